/*
 * Converts text between UTF-8, wide strings and windows-1251, taking each wchar_t as one whole
 * code point. UTF-8 is read and written by decode_utf8 and append_utf8, and the windows-1251
 * functions share one table that is built on first use. These conversions do not fail: malformed
 * or unmapped input turns into U+FFFD, or into '?' when the target is windows-1251. Only
 * iconv_convert, which handles encodings named by the caller, reports an error.
 */
#include "platform/os/codepage.h"

#include "platform/os/log_sink.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <unordered_map>

namespace platform {

namespace {

// Also serves as the mark for "no mapping" in the table's to_code.
constexpr char32_t replacement = 0xFFFD;

// Surrogates are excluded: they are halves of UTF-16 pairs and not characters, and UTF-8 may not
// encode them.
bool is_scalar(char32_t c) { return c < 0x110000 && (c < 0xD800 || c > 0xDFFF); }

// The windows-1251 byte table, read from iconv once. A byte iconv does not map
// (0x98 in windows-1251) decodes to U+FFFD.
struct Cp1251Table {
    std::array<char32_t, 256> to_code{};
    std::unordered_map<char32_t, unsigned char> to_byte;

    Cp1251Table()
    {
        // ASCII maps to itself without iconv. The shortcuts for codes below 0x80 in encode_cp1251
        // and cp1251_holds rely on this.
        for (int b = 0; b < 128; ++b)
            to_code[b] = static_cast<char32_t>(b);
        bool loaded = false;
        iconv_t cd = iconv_open("UTF-32LE", "WINDOWS-1251");
        // iconv_open reports failure as -1 cast to iconv_t, so a null test would not catch it.
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            loaded = true;
            for (int b = 128; b < 256; ++b) {
                char in = static_cast<char>(b);
                unsigned char out[4] = {};
                char* in_ptr = &in;
                char* out_ptr = reinterpret_cast<char*>(out);
                std::size_t in_left = 1;
                std::size_t out_left = sizeof out;
                // Returns the converter to its initial state, so a byte that failed cannot affect
                // the next one.
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                // A mapped byte must fill exactly the four bytes of one UTF-32 unit; leftover room
                // means it produced no character.
                if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1) ||
                    out_left != 0) {
                    to_code[b] = replacement;
                    continue;
                }
                // The lowest byte comes first: 0xC0 gives 10 04 00 00, which is U+0410. The top
                // byte is widened before its shift so that it cannot run into the sign bit of an
                // int.
                to_code[b] = static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) |
                                                   (static_cast<char32_t>(out[3]) << 24));
            }
            iconv_close(cd);
        }
        if (!loaded) {
            // Without the converter module the upper half cannot be told; read it
            // as Latin-1 so that nothing is lost on the way through.
            log(LogLevel::error, "platform.os", "iconv has no windows-1251 converter; reading it as Latin-1");
            for (int b = 128; b < 256; ++b)
                to_code[b] = static_cast<char32_t>(b);
        }
        // Counting down lets the lowest byte win if two share a code. Unmapped bytes are left out,
        // so U+FFFD has no entry and encodes as '?'.
        for (int b = 255; b >= 0; --b)
            if (to_code[b] != replacement)
                to_byte[to_code[b]] = static_cast<unsigned char>(b);
    }
};

const Cp1251Table& cp1251()
{
    // A local static is built once, at the first call, even when several threads arrive together.
    static const Cp1251Table table;
    return table;
}

unsigned char encode_cp1251(const Cp1251Table& table, char32_t c)
{
    if (c < 0x80)
        return static_cast<unsigned char>(c);
    auto it = table.to_byte.find(c);
    return it == table.to_byte.end() ? '?' : it->second;
}

} // namespace

// Reads one code point and moves pos past it; pos must be inside the text on entry. It advances by
// at least one byte even on bad input, which is what ends the callers' loops. D0 90 gives (0x10 <<
// 6) | 0x10 = U+0410.
char32_t decode_utf8(std::string_view text, std::size_t& pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int extra = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1; code = lead & 0x1F; minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2; code = lead & 0x0F; minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3; code = lead & 0x07; minimum = 0x10000;
    } else {
        // A stray continuation byte or a lead of F8 and above is used up alone, as one U+FFFD.
        ++pos;
        return replacement;
    }
    std::size_t i = pos + 1;
    for (int k = 0; k < extra; ++k, ++i) {
        // Covers text that ends early too. For E2 82 41, pos stops at 41, so the result is one
        // U+FFFD followed by the letter A.
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) {
            pos = i; // resynchronise on the byte that broke the sequence
            return replacement;
        }
        code = (code << 6) | (byte(i) & 0x3F);
    }
    pos = i;
    // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80. The whole sequence has
    // been consumed by then, so it yields a single U+FFFD.
    if (code < minimum || !is_scalar(code))
        return replacement;
    return code;
}

void append_utf8(std::string& out, char32_t c)
{
    // Replacing bad codes first keeps the output valid UTF-8 and limits it to four bytes. U+0410
    // takes the second branch and becomes D0 90.
    if (!is_scalar(c))
        c = replacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool is_valid_utf8(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[pos]);
        if (lead < 0x80) {
            ++pos;
            continue;
        }
        if (decode_utf8(text, pos) == replacement) {
            // U+FFFD itself is valid when it was spelled out as EF BF BD.
            if (pos < 3 || text.substr(pos - 3, 3) != "\xEF\xBF\xBD")
                return false;
        }
    }
    return true;
}

std::wstring utf8_to_wide(std::string_view text)
{
    // Never more characters than bytes: fill in place, then cut to length.
    std::wstring out(text.size(), L'\0');
    std::size_t n = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {
            out[n++] = static_cast<wchar_t>(b);
            ++pos;
        } else {
            // Each turn writes one character and consumes at least one byte, so n cannot pass the
            // size allocated above.
            out[n++] = static_cast<wchar_t>(decode_utf8(text, pos));
        }
    }
    out.resize(n);
    return out;
}

std::string wide_to_utf8(std::wstring_view text)
{
    std::string out;
    // Only a starting guess: non-ASCII characters take two to four bytes, and the string grows as
    // needed.
    out.reserve(text.size());
    for (wchar_t w : text) {
        const char32_t c = static_cast<char32_t>(w);
        if (c < 0x80)
            out += static_cast<char>(c);
        else
            append_utf8(out, c);
    }
    return out;
}

std::wstring cp1251_to_wide(std::string_view text)
{
    const Cp1251Table& table = cp1251();
    std::wstring out;
    out.reserve(text.size());
    // The cast to unsigned char matters where char is signed: bytes from 0x80 up would otherwise
    // give a negative index.
    for (char ch : text)
        out += static_cast<wchar_t>(table.to_code[static_cast<unsigned char>(ch)]);
    return out;
}

std::string wide_to_cp1251(std::wstring_view text)
{
    const Cp1251Table& table = cp1251();
    std::string out;
    out.reserve(text.size());
    // Characters that windows-1251 lacks become '?', so the way back does not restore them.
    for (wchar_t w : text)
        out += static_cast<char>(encode_cp1251(table, static_cast<char32_t>(w)));
    return out;
}

bool cp1251_holds(wchar_t c)
{
    const auto code = static_cast<char32_t>(c);
    return code < 0x80 || cp1251().to_byte.count(code) != 0;
}

bool cp1251_holds(std::string_view utf8)
{
    const Cp1251Table& table = cp1251();
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        // A malformed sequence decodes as U+FFFD, which windows-1251 lacks.
        const char32_t code = decode_utf8(utf8, pos);
        // ASCII skips the lookup, and an empty text counts as held.
        if (code >= 0x80 && table.to_byte.count(code) == 0)
            return false;
    }
    return true;
}

std::string cp1251_to_utf8(std::string_view text)
{
    const Cp1251Table& table = cp1251();
    std::string out;
    out.reserve(text.size());
    for (char ch : text)
        append_utf8(out, table.to_code[static_cast<unsigned char>(ch)]);
    return out;
}

std::string utf8_to_cp1251(std::string_view text)
{
    const Cp1251Table& table = cp1251();
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    // A malformed sequence decodes to U+FFFD and so comes out as one '?'.
    while (pos < text.size())
        out += static_cast<char>(encode_cp1251(table, decode_utf8(text, pos)));
    return out;
}

// out is assigned only on success; after a false return it still holds what the caller put there.
bool iconv_convert(const char* from, const char* to, std::string_view in, std::string& out)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string result;
    // This bounds one pass, not the whole result, because the loop empties it each time. The extra
    // 16 bytes leave room when the input is empty.
    std::string buffer(4 * in.size() + 16, '\0');
    char* in_ptr = const_cast<char*>(in.data());
    std::size_t in_left = in.size();
    bool ok = true;
    for (;;) {
        char* out_ptr = buffer.data();
        std::size_t out_left = buffer.size();
        const std::size_t rc = iconv(cd, in_left ? &in_ptr : nullptr, &in_left, &out_ptr, &out_left);
        // Runs before the result code is examined, because a call that stops with an error may
        // already have produced output.
        result.append(buffer.data(), buffer.size() - out_left);
        if (rc != static_cast<std::size_t>(-1)) {
            if (in_left == 0) {
                // Flush any shift state.
                out_ptr = buffer.data();
                out_left = buffer.size();
                iconv(cd, nullptr, nullptr, &out_ptr, &out_left);
                result.append(buffer.data(), buffer.size() - out_left);
                break;
            }
            continue;
        }
        // The buffer was merely full. Its content has been saved and in_ptr moved on, so the next
        // pass continues from there.
        if (errno == E2BIG)
            continue;
        // Other errors, such as an invalid or cut-off sequence, reject the whole conversion, and
        // the partial result is dropped.
        ok = false;
        break;
    }
    iconv_close(cd);
    if (ok)
        out = std::move(result);
    return ok;
}

} // namespace platform
