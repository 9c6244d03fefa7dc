#pragma once
#include <cstdint>
#include <string>

namespace korvo::test {

// An uncompressed 32-bit TGA of one colour, top row first.
inline std::string solid_tga(int width, int height, std::uint32_t argb)
{
    std::string out(18, '\0');
    out[2] = 2;
    out[12] = char(width & 255), out[13] = char(width >> 8);
    out[14] = char(height & 255), out[15] = char(height >> 8);
    out[16] = 32;
    out[17] = char(0x28);
    for (int i = 0; i < width * height; ++i)
        out.append(reinterpret_cast<const char*>(&argb), 4);
    return out;
}

} // namespace korvo::test
