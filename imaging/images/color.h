/*
 * Holds a colour as four separate channels and converts it to and from one packed ARGB word.
 * Channels are stored as given, without a range check; only packing cuts them to eight bits.
 */
#pragma once
// A colour of the framework: red, green, blue and alpha as int32, 0 to 255.
#include <cstdint>

namespace fw {

struct Color {
    int32_t m_red = 0, m_green = 0, m_blue = 0, m_alpha = 255;

    constexpr Color() = default;
    constexpr Color(int32_t red, int32_t green, int32_t blue, int32_t alpha = 255)
        : m_red(red), m_green(green), m_blue(blue), m_alpha(alpha)
    {
    }
    // From a 32-bit 0xAARRGGBB value.
    static constexpr Color from_argb(uint32_t argb)
    {
        // 0x80FF4000 gives alpha 128, red 255, green 64 and blue 0.
        return Color(int32_t(argb >> 16 & 255), int32_t(argb >> 8 & 255), int32_t(argb & 255), int32_t(argb >> 24));
    }
    constexpr uint32_t ToInt() const
    {
        // The masks wrap and do not clamp: 256 packs as 0 and -1 as 255.
        return uint32_t(m_alpha & 255) << 24 | uint32_t(m_red & 255) << 16 | uint32_t(m_green & 255) << 8 |
               uint32_t(m_blue & 255);
    }
    constexpr int32_t GetRed() const { return m_red; }
    constexpr int32_t GetGreen() const { return m_green; }
    constexpr int32_t GetBlue() const { return m_blue; }
    constexpr int32_t GetAlpha() const { return m_alpha; }
    constexpr bool operator==(const Color&) const = default;

    static const Color Black;
    static const Color White;
};

// Defined out here because Color is still incomplete inside its own body.
inline constexpr Color Color::Black{0, 0, 0, 255};
inline constexpr Color Color::White{255, 255, 255, 255};

} // namespace fw
