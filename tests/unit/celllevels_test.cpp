#include "lab/rules/celllevels.h"

#include "unitpictures.h"
#include "unitrows.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

// The file's own names: the unit tests build as one unit.
namespace celllevels_tests {

using vz::LevelGrid;

std::vector<std::string> startupTexts()
{
    std::vector<std::string> texts;
    for (int n = 1; n <= vz::design::kCells; ++n)
        texts.push_back(std::to_string(vz::design::startupLevel(n)));
    return texts;
}

TEST(LevelsFromTexts, ReadTheStartUpPicture)
{
    const vz::lab::Result<LevelGrid, vz::lab::CellRefusal> levels = vz::lab::levelsFromTexts(startupTexts());
    ASSERT_TRUE(levels) << levels.error().reason;
    EXPECT_EQ(*levels, vz::test::startupPicture());
}

// Every text a commit paints grey is a level: the parse is the commit's, prefixes and blanks included.
TEST(LevelsFromTexts, ReadEveryFormACommitAccepts)
{
    std::vector<std::string> texts = startupTexts();
    texts[0] = "$FF";
    texts[1] = " 7";
    texts[2] = "-0";
    texts[3] = "%101";
    texts[4] = "&17";
    texts[5] = "0x10";
    const vz::lab::Result<LevelGrid, vz::lab::CellRefusal> levels = vz::lab::levelsFromTexts(texts);
    ASSERT_TRUE(levels) << levels.error().reason;
    EXPECT_EQ(levels->at(1), 255);
    EXPECT_EQ(levels->at(2), 7);
    EXPECT_EQ(levels->at(3), 0);
    EXPECT_EQ(levels->at(4), 5);
    EXPECT_EQ(levels->at(5), 15);
    EXPECT_EQ(levels->at(6), 16);
}

struct BadCellRow
{
    const char* name;
    int cell;
    std::string text;
    std::string reason;
};

void PrintTo(const BadCellRow& row, std::ostream* os) { *os << row.name; }

std::vector<BadCellRow> badCellRows()
{
    return {
        {"Word", 23, "abc", "Edit23 (column 3, row 3) holds \"abc\", which is not a number."},
        {"Empty", 1, "", "Edit1 (column 1, row 1) holds \"\", which is not a number."},
        {"TrailingBlank", 100, "7 ", "Edit100 (column 10, row 10) holds \"7 \", which is not a number."},
        {"AboveTheLevels", 69, "256", "Edit69 (column 7, row 9) holds \"256\", a number outside the levels 0 to 255."},
        {"BelowTheLevels", 10, "-1", "Edit10 (column 1, row 10) holds \"-1\", a number outside the levels 0 to 255."},
        {"LongTextIsCut", 11, "1234567890\xC3\xA9" "234567890123",
         "Edit11 (column 2, row 1) holds \"1234567890\xC3\xA9" "234567890\xE2\x80\xA6\", which is not a number."},
    };
}

class BadCell : public testing::TestWithParam<BadCellRow>
{};

TEST_P(BadCell, IsNamedWithItsPlace)
{
    const BadCellRow& row = GetParam();
    std::vector<std::string> texts = startupTexts();
    texts[std::size_t(row.cell - 1)] = row.text;
    const vz::lab::Result<LevelGrid, vz::lab::CellRefusal> levels = vz::lab::levelsFromTexts(texts);
    ASSERT_FALSE(levels);
    EXPECT_EQ(levels.error(), (vz::lab::CellRefusal{row.cell, row.reason}));
}

INSTANTIATE_TEST_SUITE_P(LevelsFromTexts, BadCell, testing::ValuesIn(badCellRows()), vz::test::rowName<BadCellRow>);

// The first bad cell in cell order is named: down each column, not along each row.
TEST(LevelsFromTexts, NameTheFirstBadCellInCellOrder)
{
    std::vector<std::string> texts = startupTexts();
    texts[20] = "x"; // cell 21: column 3, row 1
    texts[11] = "y"; // cell 12: column 2, row 2, which comes first
    const vz::lab::Result<LevelGrid, vz::lab::CellRefusal> levels = vz::lab::levelsFromTexts(texts);
    ASSERT_FALSE(levels);
    EXPECT_EQ(levels.error().cell, 12);
}

TEST(LevelsFromTexts, NeedExactlyOneTextPerCell)
{
    std::vector<std::string> texts = startupTexts();
    texts.pop_back();
    EXPECT_THROW(vz::lab::levelsFromTexts(texts), std::invalid_argument);
}

} // namespace celllevels_tests
