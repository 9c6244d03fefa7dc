#pragma once
// Pairs and triples of numbers as the data files write them: "x;y" (the writers put
// "; " between the numbers).
#include "k/log.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace korvo::game::lib {

namespace detail {
// The integer at the start of the text as atoi reads it (blanks, a sign, digits), but
// without atoi's undefined overflow: a number beyond the int range gives the nearest
// end of the range and sets out_of_range.
inline int leading_int(std::string_view text, bool* out_of_range = nullptr)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    bool overflow = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (!overflow)
            value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            overflow = true;
    }
    if (negative)
        value = -value;
    if (overflow || value > INT_MAX || value < INT_MIN) {
        if (out_of_range)
            *out_of_range = true;
        return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(value);
}
// A short integer at the start of the text, as strtod reads it: blanks, a sign and
// up to seven digits not followed by more of a number, which a float holds exactly (a
// negative zero included). False for any other text; end is the place after the digits.
inline bool leading_short_integer(std::string_view text, float& out, std::size_t& end)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    const std::size_t digits_from = i;
    long value = 0;
    while (i < text.size() && i - digits_from < 8 && text[i] >= '0' && text[i] <= '9')
        value = value * 10 + (text[i++] - '0');
    const std::size_t digits = i - digits_from;
    const char next = i < text.size() ? text[i] : ';';
    const bool more_number = (next >= '0' && next <= '9') || next == '.' || next == 'e' || next == 'E' || next == 'x'
                             || next == 'X';
    if (digits == 0 || digits > 7 || more_number)
        return false;
    const float result = static_cast<float>(value);
    out = negative ? -result : result;
    end = i;
    return true;
}
// The pair most data files hold: two unsigned integers of up to seven digits, the
// second ending the text ("12;7", "12; 7"). False for any other text, which the
// general reading then takes: only texts that it reads as these two numbers are
// taken here, in one scan without the general reading's checks at each number.
inline bool short_integer_pair(std::string_view text, float& x, float& y)
{
    const char* at = text.data();
    const char* const end = at + text.size();
    const auto digits = [&](std::uint32_t& value) {
        const char* const from = at;
        value = 0;
        while (at != end && at - from < 8 && static_cast<unsigned char>(*at - '0') < 10)
            value = value * 10 + static_cast<std::uint32_t>(*at++ - '0');
        const auto count = at - from;
        return count > 0 && count < 8;
    };
    std::uint32_t first, second;
    if (!digits(first) || at == end || *at != ';')
        return false;
    ++at;
    while (at != end && *at == ' ')
        ++at;
    if (!digits(second) || at != end)
        return false;
    x = static_cast<float>(first);
    y = static_cast<float>(second);
    return true;
}
inline float leading_float(std::string_view text)
{
    // Most numbers of the data files are short integers ("12;7", "12; 7").
    float value;
    std::size_t end;
    if (leading_short_integer(text, value, end))
        return value;
    // strtod follows the C locale, which the program keeps.
    return static_cast<float>(std::strtod(std::string(text).c_str(), nullptr));
}
} // namespace detail

// x = the integer at the start; y = the integer after the first ';'. A text without
// ';' gives y = 0 and, when required, a logged line.
// A number beyond the int range is held at the range's end and, when required, logged
// as an incorrect text.
inline std::pair<int, int> vector2i_from_string(std::string_view text, bool required = true)
{
    bool out_of_range = false;
    std::pair<int, int> v{detail::leading_int(text, &out_of_range), 0};
    std::size_t semicolon = text.find(';');
    if (semicolon != std::string_view::npos)
        v.second = detail::leading_int(text.substr(semicolon + 1), &out_of_range);
    if ((semicolon == std::string_view::npos || out_of_range) && required)
        soft_check_failed("incorrect string for Vector2I: ", text);
    return v;
}

inline std::pair<float, float> vector2f_from_string(std::string_view text, bool required = true)
{
    float x, y;
    if (detail::short_integer_pair(text, x, y))
        return {x, y};
    std::pair<float, float> v{detail::leading_float(text), 0.0f};
    std::size_t semicolon = text.find(';');
    if (semicolon != std::string_view::npos)
        v.second = detail::leading_float(text.substr(semicolon + 1));
    else if (required)
        soft_check_failed("incorrect string for Vector2F: ", text);
    return v;
}

template <class T>
struct Triple {
    T a = 0, b = 0, c = 0;
};
using IntTriple = Triple<int>;
using FloatTriple = Triple<float>;

namespace detail {
inline void leading_value(std::string_view text, int& out) { out = leading_int(text); }
inline void leading_value(std::string_view text, float& out) { out = leading_float(text); }

// Three numbers separated by ';'; a missing part is 0.
template <class T>
Triple<T> parse_triple(std::string_view text)
{
    Triple<T> t;
    leading_value(text, t.a);
    std::size_t first = text.find(';');
    if (first == std::string_view::npos)
        return t;
    leading_value(text.substr(first + 1), t.b);
    std::size_t second = text.find(';', first + 1);
    if (second != std::string_view::npos)
        leading_value(text.substr(second + 1), t.c);
    return t;
}
} // namespace detail

// Three integers separated by ';'; a missing part is 0, a number beyond the int range
// is held at the range's end.
inline IntTriple parse_int_triple(std::string_view text) { return detail::parse_triple<int>(text); }
inline FloatTriple parse_float_triple(std::string_view text) { return detail::parse_triple<float>(text); }

} // namespace korvo::game::lib
