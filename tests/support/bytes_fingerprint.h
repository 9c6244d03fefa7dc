#pragma once
// A short text that pins a byte string in a test: its size and its 64-bit FNV-1a hash.
#include <cstdint>
#include <cstdio>
#include <string>

namespace korvo::test {

inline std::string bytes_fingerprint(const std::string& bytes)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : bytes)
        hash = (hash ^ c) * 1099511628211ull;
    char text[40];
    std::snprintf(text, sizeof text, "%zu:%016llx", bytes.size(), static_cast<unsigned long long>(hash));
    return text;
}

} // namespace korvo::test
