#pragma once
// Text encodings at the edges of the program.
//
// Inside the program narrow text is UTF-8 and wide text is UTF-32 (wchar_t). Some
// files the system writes (and reads back) are in windows-1251; they are converted
// here, where they leave or enter the program. The windows-1251 table is taken from
// iconv once and then used by lookup, so converting costs no iconv call per text.
//
// None of these functions fails: a character that the target cannot hold becomes
// '?', and a malformed UTF-8 sequence becomes U+FFFD (wide) or '?' (windows-1251).
#include <string>
#include <string_view>

namespace platform {

// UTF-8 <-> wide.
std::wstring utf8_to_wide(std::string_view text);
std::string wide_to_utf8(std::wstring_view text);

// windows-1251 <-> wide.
std::wstring cp1251_to_wide(std::string_view text);
std::string wide_to_cp1251(std::wstring_view text);

// Whether windows-1251 holds the character, or every character of the UTF-8 text
// (false for malformed UTF-8).
bool cp1251_holds(wchar_t c);
bool cp1251_holds(std::string_view utf8);

// windows-1251 <-> UTF-8.
std::string cp1251_to_utf8(std::string_view text);
std::string utf8_to_cp1251(std::string_view text);

// True when the bytes form valid UTF-8 (no overlong forms, no surrogates).
bool is_valid_utf8(std::string_view text);

// Decodes one UTF-8 sequence at text[pos]; advances pos by the bytes used
// (at least one) and answers U+FFFD for a malformed sequence.
char32_t decode_utf8(std::string_view text, std::size_t& pos);
// Appends the UTF-8 form of one code point (U+FFFD for a value that is none).
void append_utf8(std::string& out, char32_t code);

// Generic conversion through iconv between two encodings it knows by name.
// Answers false (out unchanged) when iconv does not know an encoding or the input
// does not convert.
bool iconv_convert(const char* from, const char* to, std::string_view in, std::string& out);

} // namespace platform
