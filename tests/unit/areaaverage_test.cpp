#include "lab/rules/areaaverage.h"

#include "unitrows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <vector>

// The file's own names: the unit tests build as one unit.
namespace areaaverage_tests {

using vz::LevelGrid;

constexpr std::uint32_t opaqueGrey(std::uint32_t grey)
{
    return 0xFF000000u | grey << 16 | grey << 8 | grey;
}

// The levels of a width x height picture whose pixel (x, y) is pixel(x, y), as 0xAARRGGBB.
LevelGrid shrink(int width, int height, const std::function<std::uint32_t(int, int)>& pixel)
{
    vz::lab::GridShrink grid(width, height);
    std::vector<std::uint32_t> row(std::size_t(width), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            row[std::size_t(x)] = pixel(x, y);
        grid.addRow(y, row);
    }
    return grid.levels();
}

// The grid with every cell at `level` except the ones given, as {row, column, level}.
struct CellLevel
{
    int row;
    int column;
    int level;
};

LevelGrid gridOf(int level, std::initializer_list<CellLevel> others = {})
{
    LevelGrid grid;
    for (int n = 1; n <= vz::kCellCount; ++n)
        grid.set(n, static_cast<std::uint8_t>(level));
    for (const CellLevel& other : others)
        grid.set(other.row, other.column, static_cast<std::uint8_t>(other.level));
    return grid;
}

// A picture twice the grid's size: each cell covers a block of 2 x 2 whole pixels.
TEST(GridShrink, AveragesBlocksOfWholePixels)
{
    const LevelGrid levels = shrink(20, 20, [](int x, int y) { return opaqueGrey(std::uint32_t(y / 2 * 25 + x / 2)); });
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 10; ++column)
            EXPECT_EQ(levels.at(row, column), row * 25 + column) << "row " << row << ", column " << column;
    }
}

// In 15 x 15 pixels a cell covers 1.5 x 1.5 pixels: a pixel on a cell's edge counts half into each side,
// one on a corner a quarter into each of four. A white pixel on black gives 255 * 1 / 2.25 = 113.3 to the
// cell that holds it whole, and 255 * 0.25 / 2.25 = 28.3 to each cell a quarter of it lies in.
TEST(GridShrink, WeighsPartsOfPixelsByTheirArea)
{
    const auto white = [](int x, int y) {
        const bool lit = (x == 0 && y == 0) || (x == 4 && y == 4) || (x == 14 && y == 14);
        return opaqueGrey(lit ? 255 : 0);
    };
    EXPECT_EQ(shrink(15, 15, white),
              gridOf(0, {{0, 0, 113}, {2, 2, 28}, {2, 3, 28}, {3, 2, 28}, {3, 3, 28}, {9, 9, 113}}));
}

// The averages are exact before the one rounding, and a half rounds up: in blocks of 2 x 2 pixels, 0 to 3
// pixels at level 1 and the rest at 0 average 0, 0.25, 0.5 and 0.75, by the block's column.
TEST(GridShrink, RoundsOnceToTheNearestLevel)
{
    const LevelGrid levels = shrink(20, 20, [](int x, int y) {
        const int ones = x / 2 % 4, inside = y % 2 * 2 + x % 2;
        return opaqueGrey(inside < ones ? 1 : 0);
    });
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 10; ++column)
            EXPECT_EQ(levels.at(row, column), column % 4 >= 2 ? 1 : 0) << "row " << row << ", column " << column;
    }
}

// A picture smaller than the grid is spread over it the same way: in 3 pixels across, column 3 of the grid
// covers [0.9, 1.2) pixels, a third of it in pixel 0 and two thirds in pixel 1; column 6 covers [1.8, 2.1).
TEST(GridShrink, SpreadsASmallPictureOverTheGrid)
{
    const LevelGrid levels = shrink(3, 1, [](int x, int) { return opaqueGrey(x == 1 ? 255 : 0); });
    const int expectedRow[10] = {0, 0, 0, 170, 255, 255, 170, 0, 0, 0};
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 10; ++column)
            EXPECT_EQ(levels.at(row, column), expectedRow[column]) << "row " << row << ", column " << column;
    }

    const LevelGrid quarters = shrink(2, 2, [](int x, int y) { return opaqueGrey(std::uint32_t(10 + 100 * y + x)); });
    for (int n = 1; n <= vz::kCellCount; ++n) {
        const vz::CellPlace at = vz::cellPlace(n);
        EXPECT_EQ(quarters.at(n), 10 + 100 * (at.row / 5) + at.column / 5) << "cell " << n;
    }
}

struct GreyRow
{
    const char* name;
    std::uint32_t argb;
    int level;
};

void PrintTo(const GreyRow& row, std::ostream* os) { *os << row.name; }

// Each worked out by hand from 0.299 R + 0.587 G + 0.114 B, after laying the pixel over white:
// value * alpha + 255 * (1 - alpha).
std::vector<GreyRow> greyRows()
{
    return {
        {"Black", 0xFF000000, 0},
        {"White", 0xFFFFFFFF, 255},
        {"Red", 0xFFFF0000, 76},        // 76.245
        {"Green", 0xFF00FF00, 150},     // 149.685
        {"Blue", 0xFF0000FF, 29},       // 29.07
        {"Yellow", 0xFFFFFF00, 226},    // 225.93
        {"DarkMixed", 0xFF0A141E, 18},  // 10, 20, 30: 2.99 + 11.74 + 3.42 = 18.15
        {"TransparentBlack", 0x00000000, 255},
        {"TransparentRed", 0x00FF0000, 255},
        {"HalfTransparentBlack", 0x80000000, 127},   // 255 * 127 / 255
        {"HalfTransparentRed", 0x80FF0000, 165},     // 255, 127, 127: 76.245 + 74.549 + 14.478 = 165.272
        {"AlmostOpaqueBlack", 0xFE000000, 1},        // 255 * 1 / 255
    };
}

class PixelGrey : public testing::TestWithParam<GreyRow>
{};

// A picture of one pixel fills every cell with that pixel's grey.
TEST_P(PixelGrey, FollowsTheLumaWeightsOverWhite)
{
    const GreyRow& row = GetParam();
    EXPECT_EQ(shrink(1, 1, [&](int, int) { return row.argb; }), gridOf(row.level));
}

INSTANTIATE_TEST_SUITE_P(GridShrink, PixelGrey, testing::ValuesIn(greyRows()), vz::test::rowName<GreyRow>);

TEST(GridShrink, RefusesWhatIsNoPictureRow)
{
    EXPECT_THROW(vz::lab::GridShrink(0, 5), std::invalid_argument);
    EXPECT_THROW(vz::lab::GridShrink(5, -1), std::invalid_argument);
    vz::lab::GridShrink grid(4, 4);
    const std::vector<std::uint32_t> row(4, 0xFF000000);
    EXPECT_THROW(grid.addRow(4, row), std::invalid_argument);
    EXPECT_THROW(grid.addRow(0, std::vector<std::uint32_t>(3, 0)), std::invalid_argument);
}

} // namespace areaaverage_tests
