#include "lab/rules/areaaverage.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace vz::lab {

namespace {

constexpr std::uint64_t kWeightSum = kRedWeight + kGreenWeight + kBlueWeight;
static_assert(kWeightSum == 1000, "the luma weights add up to one");
constexpr std::uint64_t kChannelMax = 255;

// The grey of one pixel, laid over white, times kWeightSum * kChannelMax: exact, in integers.
std::uint64_t scaledGrey(std::uint32_t argb)
{
    const std::uint64_t alpha = argb >> 24 & 0xFFu;
    const auto overWhite = [&](unsigned shift) {
        return (argb >> shift & 0xFFu) * alpha + kChannelMax * (kChannelMax - alpha);
    };
    return kRedWeight * overWhite(16) + kGreenWeight * overWhite(8) + kBlueWeight * overWhite(0);
}

// How much of pixel `i` lies in each of `parts` equal parts of a line of `length` pixels. Measured in
// 1/parts of a pixel, pixel i covers [parts * i, parts * i + parts) and part p covers
// [length * p, length * p + length): their overlap is a whole number, and a part's overlaps add up to
// `length`. Calls add(part, overlap) for each part the pixel reaches.
template <typename Add>
void spread(std::uint64_t i, std::uint64_t length, std::uint64_t parts, Add add)
{
    const std::uint64_t from = parts * i;
    const std::uint64_t to = from + parts;
    const std::uint64_t last = std::min(parts - 1, (to - 1) / length);
    for (std::uint64_t p = from / length; p <= last; ++p)
        add(std::size_t(p), std::min(to, length * (p + 1)) - std::max(from, length * p));
}

} // namespace

GridShrink::GridShrink(int width, int height) : m_width(std::uint64_t(width)), m_height(std::uint64_t(height))
{
    if (width < 1 || height < 1 || m_width * m_height > kMostPixels)
        throw std::invalid_argument("a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                                    " pixels cannot be shrunk");
}

void GridShrink::addRow(int y, std::span<const std::uint32_t> pixels)
{
    if (y < 0 || std::uint64_t(y) >= m_height || pixels.size() != m_width)
        throw std::invalid_argument("row " + std::to_string(y) + " of " + std::to_string(pixels.size()) +
                                    " pixels does not belong to the picture");
    std::array<std::uint64_t, kColumnCount> row{};
    for (std::size_t x = 0; x < pixels.size(); ++x) {
        const std::uint64_t grey = scaledGrey(pixels[x]);
        spread(x, m_width, kColumnCount, [&](std::size_t column, std::uint64_t overlap) { row[column] += overlap * grey; });
    }
    spread(std::uint64_t(y), m_height, kRowsPerColumn, [&](std::size_t cellRow, std::uint64_t overlap) {
        for (std::size_t column = 0; column < row.size(); ++column)
            m_sums[cellRow][column] += overlap * row[column];
    });
}

LevelGrid GridShrink::levels() const
{
    // Each cell covers width * height in its units; a level of 255 is kWeightSum * kChannelMax^2.
    const std::uint64_t whole = m_width * m_height * kWeightSum * kChannelMax;
    LevelGrid levels;
    for (int row = 0; row < kRowsPerColumn; ++row) {
        for (int column = 0; column < kColumnCount; ++column) {
            const std::uint64_t sum = m_sums[std::size_t(row)][std::size_t(column)];
            levels.set(row, column, static_cast<std::uint8_t>((2 * sum + whole) / (2 * whole)));
        }
    }
    return levels;
}

} // namespace vz::lab
