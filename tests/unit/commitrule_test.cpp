/*
 * Checks how a committed text turns into colours. A whole number from 0 to 255 paints the cell
 * that grey and the square black for odd, white for even; any other 32-bit number paints the cell
 * red and leaves the square alone; a text the integer parse rejects throws ConvertError. Two
 * tables hold the edge cases of accepted and refused texts, and a last test sweeps every level
 * against a second way of building the grey.
 */
#include "toolkit/core/intparse.h"
#include "unit1/rules/commitrule.h"

#include "unitrows.h"
#include "windowdesign.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vz {

// GoogleTest finds PrintTo by argument-dependent lookup, so this overload stands in vz with
// CommitOutcome, outside the test namespace below.
void PrintTo(const CommitOutcome& outcome, std::ostream* os)
{
    *os << "cell ";
    PrintTo(outcome.cell, os);
    *os << ", square ";
    if (outcome.square)
        PrintTo(*outcome.square, os);
    else
        *os << "untouched";
}

// The file's own names: the unit tests build as one unit.
namespace commitrule_tests {

using namespace toolkit;

// Colours written out as packed 0x00BBGGRR values, independently of Colour::grey.
constexpr Colour kGrey240{0xF0F0F0u};
constexpr Colour kGrey77{0x4D4D4Du};
constexpr Colour kGrey254{0xFEFEFEu};
constexpr Colour kGrey1{0x010101u};
constexpr std::nullopt_t kSquareUntouched = std::nullopt;

struct OutcomeRow
{
    const char* name;
    std::string text;
    CommitOutcome outcome;
};

// A text the commit refuses: its error carries the designed message for it.
struct ErrorRow
{
    const char* name;
    std::string text;
};

void PrintTo(const OutcomeRow& row, std::ostream* os)
{
    *os << row.name << ": " << testing::PrintToString(row.text) << " -> ";
    PrintTo(row.outcome, os);
}

void PrintTo(const ErrorRow& row, std::ostream* os)
{
    *os << row.name << ": " << testing::PrintToString(row.text);
}

// Hex texts fill 32 bits and are then read as signed: $FFFFFFFF is -1, hence red, while -$FFFFFFFF
// negates that to 1, an odd level with a black square.
std::vector<OutcomeRow> outcomeRows()
{
    return {
        {"EvenLevel", "240", {kGrey240, kWhite}},
        {"OddLevel", "77", {kGrey77, kBlack}},
        {"LowestLevel", "0", {kBlack, kWhite}},
        {"HighestLevel", "255", {kWhite, kBlack}},
        {"HighestEvenLevel", "254", {kGrey254, kWhite}},
        {"MinusZero", "-0", {kBlack, kWhite}},
        {"LeadingBlank", " 1", {kGrey1, kBlack}},
        {"HexLevel", "$FF", {kWhite, kBlack}},
        {"MinusHexAllOnesIsOne", "-$FFFFFFFF", {kGrey1, kBlack}},
        {"JustBelowRange", "-1", {kRed, kSquareUntouched}},
        {"JustAboveRange", "256", {kRed, kSquareUntouched}},
        {"HexAllOnesIsMinusOne", "$FFFFFFFF", {kRed, kSquareUntouched}},
        {"HexJustAboveRange", "$100", {kRed, kSquareUntouched}},
        {"Int32Min", "-2147483648", {kRed, kSquareUntouched}},
        {"Int32Max", "2147483647", {kRed, kSquareUntouched}},
    };
}

// The numeric rows lie just past a limit: 2147483648 is one above the largest signed 32-bit value,
// and $100000000 needs 33 bits. A blank is refused only behind the number; the table above accepts
// one in front.
std::vector<ErrorRow> errorRows()
{
    return {
        {"Word", "abc"},
        {"Empty", ""},
        {"BeyondInt32", "2147483648"},
        {"BeyondThirtyTwoBits", "$100000000"},
        {"TrailingBlank", "7 "},
    };
}

class CommitText : public testing::TestWithParam<OutcomeRow>
{};

TEST_P(CommitText, PaintsCellAndSquare)
{
    EXPECT_EQ(commitOutcome(GetParam().text), GetParam().outcome);
}

INSTANTIATE_TEST_SUITE_P(Commit, CommitText, testing::ValuesIn(outcomeRows()), test::rowName<OutcomeRow>);

class CommitRejectedText : public testing::TestWithParam<ErrorRow>
{};

TEST_P(CommitRejectedText, RaisesConvertError)
{
    const ErrorRow& row = GetParam();
    try {
        commitOutcome(row.text);
        // Reached only when nothing was thrown; without it, a commit that accepted the text would
        // pass unnoticed.
        ADD_FAILURE() << "the commit decided colours for a rejected text";
    } catch (const ConvertError& error) {
        EXPECT_EQ(std::string(error.what()), design::invalidInteger(row.text));
    }
}

INSTANTIATE_TEST_SUITE_P(Commit, CommitRejectedText, testing::ValuesIn(errorRows()),
                         test::rowName<ErrorRow>);

// The program's grey for level v is the text "$" + v as two upper-case hex digits, three
// times, read by the integer parse. Every level's outcome must agree with that route.
TEST(CommitLevels, EveryLevelAgreesWithTheHexGreyAndItsParity)
{
    for (std::int32_t level = kMinLevel; level <= kMaxLevel; ++level) {
        SCOPED_TRACE(level);
        char twoDigits[3];
        std::snprintf(twoDigits, sizeof twoDigits, "%02X", unsigned(level));
        // Level 77 gives "$4D4D4D". Its three bytes are equal, so the order of the colour channels
        // does not matter.
        const std::string greyText = std::string("$") + twoDigits + twoDigits + twoDigits;

        const CommitOutcome outcome = commitOutcome(std::to_string(level));
        EXPECT_EQ(outcome.cell.packed(), std::uint32_t(parseInt(greyText)));
        // Stops the test here if the square is empty, because the next line dereferences it.
        ASSERT_TRUE(outcome.square.has_value());
        EXPECT_EQ(*outcome.square, level % 2 == 1 ? kBlack : kWhite);
        // And the grey reads back as its level, as the hiding lab reads the cells.
        EXPECT_EQ(greyLevel(outcome.cell), std::optional<std::uint8_t>(std::uint8_t(level)));
    }
    EXPECT_FALSE(greyLevel(kRed).has_value());
    // One channel off by one is enough for a colour to have no grey level.
    EXPECT_FALSE(greyLevel(Colour::fromRgb(77, 77, 78)).has_value());
    // The numbers next to the range, -1 and 256, go in directly here, without passing through the
    // text parse.
    EXPECT_EQ(commitOutcomeForValue(kMinLevel - 1), (CommitOutcome{kRed, kSquareUntouched}));
    EXPECT_EQ(commitOutcomeForValue(kMaxLevel + 1), (CommitOutcome{kRed, kSquareUntouched}));
}

} // namespace commitrule_tests
} // namespace vz
