/*
 * Checks the sentences that describe a cell and its square: their names, the cell number read from
 * a control's name, and what a painted colour tells. Table rows pin the exact wording and the
 * edges of the ranges. The last test goes the other way: it runs numbers through the commit rule
 * and hands the resulting colours to the same text functions, so painting and wording cannot drift
 * apart unnoticed.
 */
#include "unit1/rules/teachingtext.h"

#include "unit1/rules/commitrule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

// The file's own names: the unit tests build as one unit.
namespace teachingtext_tests {

using vz::toolkit::Colour;

// Colours written out as packed 0x00BBGGRR values, independently of Colour::grey.
constexpr Colour kGrey0{0x000000u};
constexpr Colour kGrey1{0x010101u};
constexpr Colour kGrey77{0x4D4D4Du};
constexpr Colour kGrey128{0x808080u};
constexpr Colour kGrey240{0xF0F0F0u};
constexpr Colour kGrey255{0xFFFFFFu};
// The same values as grey 0 and grey 255, named for their use in a square: there black stands for
// bit 1 and white for bit 0, whereas a black cell is level 0, whose lowest bit is 0.
constexpr Colour kBlack{0x000000u};
constexpr Colour kWhite{0xFFFFFFu};
constexpr Colour kRed{0x0000FFu};
constexpr Colour kGreen{0x008000u};
// Only the blue byte differs, so a check for grey that compared just red with green would take
// this for level 77.
constexpr Colour kAlmostGrey{0x4E4D4Du};  // RGB(77, 77, 78)
constexpr Colour kBlue{0xFF0000u};

// --- names ---------------------------------------------------------------------------------------------

struct NameRow
{
    const char *name;
    int cell;
    std::string cellName;
    std::string squareName;
};

// googletest prints a failing row through this. The suites here pass no name function, so their
// tests are numbered and the names may hold spaces.
void PrintTo(const NameRow &row, std::ostream *os) { *os << row.name; }

class PlaceNames : public testing::TestWithParam<NameRow>
{
};

TEST_P(PlaceNames, CountColumnsAndRowsFromOne)
{
    const NameRow &row = GetParam();
    EXPECT_EQ(vz::cellName(row.cell), row.cellName);
    EXPECT_EQ(vz::squareName(row.cell), row.squareName);
    // The lab's boxes name the cell in the same words, inside a sentence.
    EXPECT_EQ("C" + vz::cellReference(row.cell).substr(1), row.cellName);
}

// Cells run down the columns, 10 to each: cell 69 is in column 68 / 10 + 1 = 7 and row 68 % 10 + 1
// = 9. Cells 10 and 11 lie on either side of a column change, where forgetting to subtract 1 first
// would show.
INSTANTIATE_TEST_SUITE_P(
    TeachingText, PlaceNames,
    testing::Values(
        NameRow{"first", 1, "Cell 1, column 1, row 1", "Bit of cell 1, column 1, row 1"},
        NameRow{"bottom of the first column", 10, "Cell 10, column 1, row 10", "Bit of cell 10, column 1, row 10"},
        NameRow{"top of the second column", 11, "Cell 11, column 2, row 1", "Bit of cell 11, column 2, row 1"},
        NameRow{"inside", 23, "Cell 23, column 3, row 3", "Bit of cell 23, column 3, row 3"},
        NameRow{"row 9 of column 7", 69, "Cell 69, column 7, row 9", "Bit of cell 69, column 7, row 9"},
        NameRow{"last", 100, "Cell 100, column 10, row 10", "Bit of cell 100, column 10, row 10"}));

class NoSuchCell : public testing::TestWithParam<int>
{
};

TEST_P(NoSuchCell, HasNoName)
{
    EXPECT_THROW(vz::cellName(GetParam()), std::invalid_argument);
    EXPECT_THROW(vz::cellReference(GetParam()), std::invalid_argument);
    EXPECT_THROW(vz::squareName(GetParam()), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(TeachingText, NoSuchCell, testing::Values(0, -1, 101));

// --- cell numbers in control names ---------------------------------------------------------------------

struct NumberRow
{
    const char *name;
    std::string control;
    std::string prefix;
    std::optional<int> number;
};

void PrintTo(const NumberRow &row, std::ostream *os) { *os << row.name; }

class CellNumbers : public testing::TestWithParam<NumberRow>
{
};

TEST_P(CellNumbers, AreReadFromTheControlName)
{
    const NumberRow &row = GetParam();
    EXPECT_EQ(vz::cellNumberInName(row.control, row.prefix), row.number);
}

// All that follows the prefix must be a number from 1 to 100 without sign or leading zero;
// anything else gives nullopt, not an exception. That holds even for 99999999999, far above the
// largest 32-bit int, 2147483647.
INSTANTIATE_TEST_SUITE_P(
    TeachingText, CellNumbers,
    testing::Values(NumberRow{"first cell", "Edit1", "Edit", 1},
                    NumberRow{"a square", "Shape23", "Shape", 23},
                    NumberRow{"last cell", "Edit100", "Edit", 100},
                    NumberRow{"beyond the grid", "Edit101", "Edit", std::nullopt},
                    NumberRow{"zero", "Edit0", "Edit", std::nullopt},
                    NumberRow{"leading zero", "Edit023", "Edit", std::nullopt},
                    NumberRow{"sign", "Edit-3", "Edit", std::nullopt},
                    NumberRow{"plus sign", "Edit+3", "Edit", std::nullopt},
                    NumberRow{"no number", "Edit", "Edit", std::nullopt},
                    NumberRow{"trailing letter", "Edit23x", "Edit", std::nullopt},
                    NumberRow{"too long for an int", "Edit99999999999", "Edit", std::nullopt},
                    NumberRow{"other kind of control", "Shape23", "Edit", std::nullopt},
                    NumberRow{"unnamed", "", "Edit", std::nullopt}));

// --- what a colour teaches -----------------------------------------------------------------------------

struct ColourRow
{
    const char *name;
    Colour colour;
    std::string text;
};

void PrintTo(const ColourRow &row, std::ostream *os) { *os << row.name; }

class CellTeaching : public testing::TestWithParam<ColourRow>
{
};

TEST_P(CellTeaching, TellsWhatTheBackgroundShows)
{
    EXPECT_EQ(vz::cellTeaching(GetParam().colour), GetParam().text);
}

// The text splits a level into its upper seven bits, leading zeros kept, and its lowest: 77 = 38 *
// 2 + 1, and 38 is 0100110.
INSTANTIATE_TEST_SUITE_P(
    TeachingText, CellTeaching,
    testing::Values(ColourRow{"level 77", kGrey77, "Level 77: bits 0100110 and lowest bit 1 (odd)"},
                    ColourRow{"level 0", kGrey0, "Level 0: bits 0000000 and lowest bit 0 (even)"},
                    ColourRow{"level 1", kGrey1, "Level 1: bits 0000000 and lowest bit 1 (odd)"},
                    ColourRow{"level 128", kGrey128, "Level 128: bits 1000000 and lowest bit 0 (even)"},
                    ColourRow{"level 240", kGrey240, "Level 240: bits 1111000 and lowest bit 0 (even)"},
                    ColourRow{"level 255", kGrey255, "Level 255: bits 1111111 and lowest bit 1 (odd)"},
                    ColourRow{"red", kRed, "Red: the number lies outside 0 to 255"},
                    ColourRow{"green", kGreen, "Colour RGB(0, 128, 0): no grey level"},
                    ColourRow{"blue is not red", kBlue, "Colour RGB(0, 0, 255): no grey level"},
                    ColourRow{"almost grey", kAlmostGrey, "Colour RGB(77, 77, 78): no grey level"}));

class SquareTeaching : public testing::TestWithParam<ColourRow>
{
};

TEST_P(SquareTeaching, TellsWhichBitTheFillShows)
{
    EXPECT_EQ(vz::squareTeaching(GetParam().colour), GetParam().text);
}

// Red has no meaning of its own here, unlike in a cell: like grey 77 it is a fill that shows no
// bit.
INSTANTIATE_TEST_SUITE_P(TeachingText, SquareTeaching,
                         testing::Values(ColourRow{"black", kBlack, "Lowest bit 1, black (odd level)"},
                                         ColourRow{"white", kWhite, "Lowest bit 0, white (even level)"},
                                         ColourRow{"grey", kGrey77, "Fill RGB(77, 77, 77): shows no bit"},
                                         ColourRow{"red", kRed, "Fill RGB(255, 0, 0): shows no bit"}));

// --- agreement with the commit rule --------------------------------------------------------------------

// Reads back the level that a grey cell's text spells in bits: "Level L: bits UUUUUUU and lowest bit B".
std::optional<int> levelSpelledIn(const std::string &text)
{
    const std::string bitsMark = ": bits ";
    const std::string lowestMark = " and lowest bit ";
    const std::size_t bits = text.find(bitsMark);
    const std::size_t lowest = text.find(lowestMark);
    if (bits == std::string::npos || lowest == std::string::npos)
        return std::nullopt;
    // In "Level 77: bits 0100110 and lowest bit 1 (odd)" the marks stand at 8 and 22, so 22 - 8 -
    // 7 = 7 characters are taken from 15 on; the digit after the second mark makes it 01001101,
    // which is 77.
    std::string binary = text.substr(bits + bitsMark.size(), lowest - bits - bitsMark.size());
    binary += text.substr(lowest + lowestMark.size(), 1);
    // Exactly eight binary digits may pass, so a dropped leading zero counts as a failure, and
    // stoi below cannot throw or exceed 255.
    if (binary.size() != 8 || binary.find_first_not_of("01") != std::string::npos)
        return std::nullopt;
    return std::stoi(binary, nullptr, 2);
}

// Every number a commit can meet, from below the range to above it: what the cell and the square are
// painted must read back as that number's level and bit, or as out of range.
TEST(TeachingText, AgreesWithWhatEveryCommitPaints)
{
    constexpr std::int32_t kBelow = vz::kMinLevel - 2;
    constexpr std::int32_t kAbove = vz::kMaxLevel + 2;
    for (std::int32_t value = kBelow; value <= kAbove; ++value) {
        SCOPED_TRACE("value " + std::to_string(value));
        const vz::CommitOutcome painted = vz::commitOutcomeForValue(value);
        const std::string cell = vz::cellTeaching(painted.cell);
        // No square means the number was out of range; the loop must move on before the square is
        // dereferenced further down.
        if (!painted.square) {
            EXPECT_EQ(cell.rfind("Red: ", 0), 0u) << cell;
            continue;
        }
        // rfind from position 0 can match only at the start of the text. The colon after the
        // number keeps "Level 7" from matching "Level 77".
        EXPECT_EQ(cell.rfind("Level " + std::to_string(value) + ": ", 0), 0u) << cell;
        EXPECT_EQ(levelSpelledIn(cell), std::optional<int>(value)) << cell;
        const std::string bit = std::to_string(value % 2);
        EXPECT_EQ(vz::squareTeaching(*painted.square).rfind("Lowest bit " + bit + ", ", 0), 0u);
    }
}

} // namespace teachingtext_tests
