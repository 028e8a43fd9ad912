/*
 * Checks that the two ways of naming a cell of the 10 x 10 grid agree: a number from 1 to 100, and
 * a zero-based row and column. A table of hand-written pairs runs through the conversion functions
 * and then through a grid, written one way and read the other. A separate test pins where access
 * starts to throw.
 */
#include "unit1/rules/cellgrid.h"

#include "unitrows.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <vector>

// The file's own names: the unit tests build as one unit.
namespace cellgrid_tests {

using vz::CellPlace;

struct PlaceRow
{
    const char* name;
    int cell;
    CellPlace place;
};

void PrintTo(const PlaceRow& row, std::ostream* os) { *os << row.name; }

// The number is column * 10 + row + 1: row 8, column 6 gives 69, where counting along the rows
// would give 87.
std::vector<PlaceRow> placeRows()
{
    return {
        {"First", 1, {0, 0}},
        {"BottomOfTheFirstColumn", 10, {9, 0}},
        {"TopOfTheSecondColumn", 11, {0, 1}},
        {"Inside", 23, {2, 2}},
        {"Row8Column6", 69, {8, 6}},
        {"Last", 100, {9, 9}},
    };
}

class CellNumbering : public testing::TestWithParam<PlaceRow>
{};

// Numbers run down each column first, and a grid reaches the same value by number and by place.
TEST_P(CellNumbering, RunsDownEachColumn)
{
    const PlaceRow& row = GetParam();
    EXPECT_EQ(vz::cellPlace(row.cell), row.place);
    EXPECT_EQ(vz::cellNumber(row.place.row, row.place.column), row.cell);

    vz::LevelGrid grid;
    grid.set(row.place.row, row.place.column, 77);
    EXPECT_EQ(grid.at(row.cell), 77);
    // Cell numbers start at 1 but the sequence at 0, so cell 23 is element 22.
    EXPECT_EQ(grid.inCellOrder()[std::size_t(row.cell - 1)], 77);
    // A new value, so the read by place cannot pass on the 77 left from before.
    grid.set(row.cell, 78);
    EXPECT_EQ(grid.at(row.place.row, row.place.column), 78);
}

INSTANTIATE_TEST_SUITE_P(CellGrid, CellNumbering, testing::ValuesIn(placeRows()), vz::test::rowName<PlaceRow>);

TEST(CellGrid, RefusesPlacesOutsideTheGrid)
{
    vz::LevelGrid grid;
    for (const int n : {0, -1, 101})
        EXPECT_THROW(grid.at(n), std::out_of_range) << n;
    EXPECT_THROW(grid.set(101, 1), std::out_of_range);
    // Row 10 in column 0 would work out as cell 11, a valid number, so row and column need their
    // own bounds.
    EXPECT_THROW(grid.at(10, 0), std::out_of_range);
    EXPECT_THROW(grid.at(0, 10), std::out_of_range);
    EXPECT_THROW(grid.set(-1, 0, 1), std::out_of_range);
}

} // namespace cellgrid_tests
