#include "lab/rules/celllevels.h"

#include "unit1/rules/commitrule.h"
#include "unitpictures.h"
#include "unitrows.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

// The file's own names: the unit tests build as one unit.
namespace celllevels_tests {

using vz::lab::CellShown;
using vz::toolkit::Colour;

Colour grey(int level) { return Colour::grey(static_cast<std::uint8_t>(level)); }

// A cell as a commit of `text` left it: its text, its grey and its square.
CellShown committed(int level) { return {std::to_string(level), grey(level), level % 2 ? vz::toolkit::kBlack : vz::toolkit::kWhite}; }

std::vector<CellShown> startupCells()
{
    std::vector<CellShown> cells;
    for (int n = 1; n <= vz::design::kCells; ++n)
        cells.push_back(committed(vz::design::startupLevel(n)));
    return cells;
}

TEST(ShownLevels, ReadTheStartUpPicture)
{
    const auto shown = vz::lab::shownLevels(startupCells());
    ASSERT_TRUE(shown) << shown.error().reason;
    EXPECT_EQ(shown->levels, vz::test::startupPicture());
    EXPECT_TRUE(shown->uncommitted.empty());
}

// What one cell shows, and what the lab takes of it: its level from its colour, whatever its text says.
struct CellRow
{
    const char* name;
    CellShown cell;
    int level;        // -1: the cell shows none and refuses
    bool uncommitted;
    std::string reason;  // of a refusal
};

void PrintTo(const CellRow& row, std::ostream* os) { *os << row.name; }

std::vector<CellRow> cellRows()
{
    const std::string outside = "Cell 23, column 3, row 3 is red: the number committed there lies outside the "
                                "levels 0 to 255.";
    return {
        {"CommittedHex", {"$FF", vz::toolkit::kWhite, vz::toolkit::kBlack}, 255, false, ""},
        {"CommittedWithBlankAndSign", {" +7", grey(7), vz::toolkit::kBlack}, 7, false, ""},
        {"TypedNumberNotCommitted", {"99", grey(80), vz::toolkit::kWhite}, 80, true, ""},
        {"TypedWordNotCommitted", {"abc", grey(80), vz::toolkit::kWhite}, 80, true, ""},
        {"EmptyText", {"", grey(0), vz::toolkit::kWhite}, 0, true, ""},
        {"SameLevelTypedAnotherWay", {"0x50", grey(80), vz::toolkit::kWhite}, 80, false, ""},
        {"RedCommitted", {"300", vz::toolkit::kRed, vz::toolkit::kBlack}, -1, false, outside},
        {"RedWithATypedLevel", {"5", vz::toolkit::kRed, vz::toolkit::kBlack}, -1, true, outside},
        {"NoGrey", {"1", Colour::fromRgb(1, 2, 3), vz::toolkit::kBlack}, -1, true,
         "Cell 23, column 3, row 3 shows no grey level."},
    };
}

class ShownCell : public testing::TestWithParam<CellRow>
{};

TEST_P(ShownCell, GivesTheLevelItsColourShows)
{
    const CellRow& row = GetParam();
    std::vector<CellShown> cells = startupCells();
    cells[22] = row.cell;
    const auto shown = vz::lab::shownLevels(cells);
    EXPECT_EQ(vz::lab::holdsCommittedText(row.cell), !row.uncommitted);
    if (row.level < 0) {
        ASSERT_FALSE(shown);
        EXPECT_EQ(shown.error(), (vz::lab::CellRefusal{23, row.reason}));
        return;
    }
    ASSERT_TRUE(shown) << shown.error().reason;
    EXPECT_EQ(shown->levels.at(23), row.level);
    EXPECT_EQ(shown->uncommitted, row.uncommitted ? std::vector<int>{23} : std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(ShownLevels, ShownCell, testing::ValuesIn(cellRows()), vz::test::rowName<CellRow>);

// Every cell with typed text is listed, in cell order: down each column, not along each row; the first red
// cell in that order is named.
TEST(ShownLevels, GoInCellOrder)
{
    std::vector<CellShown> cells = startupCells();
    cells[20].text = "x"; // cell 21: column 3, row 1
    cells[11].text = "9"; // cell 12: column 2, row 2, which comes first
    const auto shown = vz::lab::shownLevels(cells);
    ASSERT_TRUE(shown) << shown.error().reason;
    EXPECT_EQ(shown->uncommitted, (std::vector<int>{12, 21}));

    cells[20].background = vz::toolkit::kRed;
    cells[11].background = vz::toolkit::kRed;
    const auto refused = vz::lab::shownLevels(cells);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().cell, 12);
}

TEST(ShownLevels, NeedExactlyOneCellPerPlace)
{
    std::vector<CellShown> cells = startupCells();
    cells.pop_back();
    EXPECT_THROW(vz::lab::shownLevels(cells), std::invalid_argument);
}

// The note names the cells as the screen reader names them.
struct NoteRow
{
    const char* name;
    std::vector<int> cells;
    std::string note;
};

void PrintTo(const NoteRow& row, std::ostream* os) { *os << row.name; }

class NotTakenNote : public testing::TestWithParam<NoteRow>
{};

TEST_P(NotTakenNote, NamesEveryCell) { EXPECT_EQ(vz::lab::notTakenNote(GetParam().cells), GetParam().note); }

INSTANTIATE_TEST_SUITE_P(
    Cells, NotTakenNote,
    testing::Values(
        NoteRow{"None", {}, ""},
        NoteRow{"One", {15},
                "Cell 15, column 2, row 5 holds typed text not yet committed; it was not taken: the lab used the "
                "level the cell shows."},
        NoteRow{"Two", {1, 100},
                "Cell 1, column 1, row 1 and cell 100, column 10, row 10 hold typed text not yet committed; it was "
                "not taken: the lab used the levels the cells show."},
        NoteRow{"Three", {5, 6, 7},
                "Cell 5, column 1, row 5; cell 6, column 1, row 6; and cell 7, column 1, row 7 hold typed text not "
                "yet committed; it was not taken: the lab used the levels the cells show."}),
    vz::test::rowName<NoteRow>);

// The commits that bring a cell to what it showed: run through the commit rule on a cell that shows
// something else, they leave exactly the colours wanted, none of them fails, and the last one committed is
// the text itself wherever the cell held what it showed.
struct WantedRow
{
    const char* name;
    CellShown wanted;
    std::vector<std::string> commits;
};

void PrintTo(const WantedRow& row, std::ostream* os) { *os << row.name; }

class CommitsToShow : public testing::TestWithParam<WantedRow>
{};

TEST_P(CommitsToShow, LeaveTheWantedColours)
{
    const WantedRow& row = GetParam();
    const std::vector<std::string> commits = vz::lab::commitsToShow(row.wanted);
    EXPECT_EQ(commits, row.commits);
    for (const CellShown& start : {committed(128), committed(3), CellShown{"999", vz::toolkit::kRed, vz::toolkit::kWhite}}) {
        CellShown cell = start;
        for (const std::string& text : commits) {
            const vz::CommitOutcome painted = vz::commitOutcome(text);  // throws for a text no commit takes
            cell.background = painted.cell;
            if (painted.square)
                cell.square = *painted.square;
        }
        EXPECT_EQ(cell.background, row.wanted.background);
        EXPECT_EQ(cell.square, row.wanted.square);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cells, CommitsToShow,
    testing::Values(WantedRow{"Level", committed(77), {"77"}},
                    WantedRow{"LevelAsTyped", {"$FF", vz::toolkit::kWhite, vz::toolkit::kBlack}, {"$FF"}},
                    WantedRow{"LevelWithTypedText", {"abc", grey(80), vz::toolkit::kWhite}, {"80"}},
                    WantedRow{"RedOverAnOddLevel", {"300", vz::toolkit::kRed, vz::toolkit::kBlack}, {"1", "300"}},
                    WantedRow{"RedOverAnEvenLevel", {"-1", vz::toolkit::kRed, vz::toolkit::kWhite}, {"0", "-1"}},
                    WantedRow{"RedWithTypedText", {"12a", vz::toolkit::kRed, vz::toolkit::kBlack}, {"1", "256"}}),
    vz::test::rowName<WantedRow>);

TEST(CommitsToShow, RefuseAColourNoCommitPaints)
{
    EXPECT_THROW(vz::lab::commitsToShow({"1", Colour::fromRgb(1, 2, 3), vz::toolkit::kBlack}), std::invalid_argument);
}

} // namespace celllevels_tests
