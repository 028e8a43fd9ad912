#pragma once

#include "unit1/rules/cellgrid.h"

#include <array>
#include <cstdint>
#include <span>

// A picture of any size shrunk to the 10 x 10 grid by area averaging: each cell's level is the average grey
// of the part of the picture that the cell covers, whole pixels and parts of pixels weighed by the area
// they cover (an exact box filter). A picture smaller than the grid is spread out the same way.
//
// The grey of a pixel is its luma with the Rec. 601 weights: 0.299 red + 0.587 green + 0.114 blue, on the
// stored 8-bit values as they are (no gamma is undone). A pixel that is not opaque is first laid over
// white: each channel becomes value * alpha + 255 * (1 - alpha). The average is computed exactly, in
// integers, and rounded once, to the nearest level (a half rounds up).
namespace vz::lab {

// The weights of red, green and blue in a grey, in thousandths.
inline constexpr std::uint32_t kRedWeight = 299;
inline constexpr std::uint32_t kGreenWeight = 587;
inline constexpr std::uint32_t kBlueWeight = 114;

class GridShrink
{
public:
    // The most pixels a picture may have here: the sums stay exact in 64 bits up to this.
    static constexpr std::uint64_t kMostPixels = 100'000'000'000;

    // A picture of width x height pixels, each at least 1 (std::invalid_argument otherwise).
    GridShrink(int width, int height);

    // Adds row y of the picture, 0 at the top: `width` pixels from the left, each 0xAARRGGBB with alpha
    // not premultiplied (QImage::Format_ARGB32 read as 32-bit words). Each row is added once.
    void addRow(int y, std::span<const std::uint32_t> pixels);

    // The levels of the cells for the rows added so far.
    LevelGrid levels() const;

private:
    std::uint64_t m_width;
    std::uint64_t m_height;
    // For each cell: the sum of grey * covered area, the area in hundredths of a pixel.
    std::array<std::array<std::uint64_t, kColumnCount>, kRowsPerColumn> m_sums{};
};

} // namespace vz::lab
