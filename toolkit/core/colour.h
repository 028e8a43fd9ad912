#pragma once

#include <cstdint>

namespace vz::toolkit {

// A 24-bit colour in the packed order the layout data uses: 0x00BBGGRR, red in the low byte.
class Colour
{
public:
    constexpr Colour() = default;
    constexpr explicit Colour(std::uint32_t packed) : m_packed(packed & 0xFFFFFFu) {}

    static constexpr Colour fromRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        return Colour(std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16);
    }
    // The grey of a level 0..255: the level in all three channels, level * 0x010101.
    static constexpr Colour grey(std::uint8_t level) { return Colour(level * kGreyStep); }

    constexpr std::uint32_t packed() const { return m_packed; }
    constexpr std::uint8_t red() const { return std::uint8_t(m_packed); }
    constexpr std::uint8_t green() const { return std::uint8_t(m_packed >> 8); }
    constexpr std::uint8_t blue() const { return std::uint8_t(m_packed >> 16); }

    friend constexpr bool operator==(Colour, Colour) = default;

private:
    static constexpr std::uint32_t kGreyStep = 0x010101u;
    std::uint32_t m_packed = 0;
};

inline constexpr Colour kBlack{0x000000u};
inline constexpr Colour kWhite{0xFFFFFFu};
inline constexpr Colour kRed{0x0000FFu};    // RGB(255, 0, 0)
inline constexpr Colour kGreen{0x008000u};  // RGB(0, 128, 0), the window's ground
// The text of a classic edit box: black on any background and under any colour scheme of the desktop, so
// the numbers stay readable on light cells in a dark style. On a level-0 cell it hides the number.
inline constexpr Colour kEditText = kBlack;

} // namespace vz::toolkit
