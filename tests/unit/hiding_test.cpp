/*
 * Checks how a message or a black-and-white form is hidden in the lowest bits of a picture's 100
 * levels, and how it is read back. The table-driven tests share one shape: a list of rows, a
 * fixture that takes one row as its parameter, and a body that compares the library's answer with
 * the row. Round trips write with hideMessage or hideForm, read the result back, and use
 * expectCloseTo to limit how far the levels moved. Reading is also tested alone, on pictures whose
 * lowest bits withLowestBits sets. The last tests cover counting the changes between two pictures
 * and splitting one into dark and light cells.
 */
#include "lab/rules/hiding.h"

#include "testseed.h"
#include "unitpictures.h"
#include "unitrows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The file's own names: the unit tests build as one unit.
namespace hiding_tests {

using vz::LevelGrid;
using vz::test::startupPicture;
using vz::test::withLowestBits;

// Every level moved by at most one, and only cells from `firstUntouched` on kept theirs exactly.
void expectCloseTo(const LevelGrid& hidden, const LevelGrid& picture, int firstUntouched = vz::kCellCount + 1)
{
    for (int n = 1; n <= vz::kCellCount; ++n) {
        EXPECT_LE(std::abs(int(hidden.at(n)) - int(picture.at(n))), 1) << "cell " << n;
        // With the default of kCellCount + 1 this holds for no cell, which suits callers that may
        // change the whole picture.
        if (n >= firstUntouched)
            EXPECT_EQ(hidden.at(n), picture.at(n)) << "cell " << n << " lies past the message";
    }
}

// --- the worked example --------------------------------------------------------------------------------

// "HELLO" and its zero byte are 48 bits: H 01001000, E 01000101, L 01001100, L, O 01001111, 00000000. Bit k
// goes into the lowest bit of cell k + 1; in the start-up picture 21 of those 48 cells change, each by one.
struct Change
{
    int cell;
    int from;
    int to;
};

// Cells whose lowest bit already fits are left out. Cell 2 takes bit 1 of H, a 1, so the even 240
// becomes 241; cell 3 takes bit 2, a 0, so the odd 217 becomes 216. Cell 42 takes a bit of the
// zero byte, so 255 goes down to 254.
constexpr Change kHelloChanges[] = {
    {2, 240, 241},  {3, 217, 216},  {5, 240, 241},  {10, 60, 61},   {13, 217, 216}, {16, 240, 241}, {18, 60, 61},
    {21, 240, 241}, {22, 120, 121}, {23, 217, 216}, {24, 217, 216}, {26, 240, 241}, {29, 120, 121}, {30, 60, 61},
    {34, 120, 121}, {37, 120, 121}, {38, 120, 121}, {39, 120, 121}, {40, 120, 121}, {42, 255, 254}, {48, 201, 200},
};

TEST(HideMessage, HelloGoesIntoTheFirst48CellsOfTheStartUpPicture)
{
    const LevelGrid picture = startupPicture();
    const vz::lab::Result<LevelGrid> hidden = vz::lab::hideMessage(picture, U"HELLO");
    // Stops here on a refusal, because the dereferences below need a value.
    ASSERT_TRUE(hidden) << hidden.error().reason;

    LevelGrid expected = picture;
    for (const Change& change : kHelloChanges) {
        // Ties the table to the start-up picture: a different starting level is reported by cell
        // instead of as a plain grid mismatch below.
        ASSERT_EQ(picture.at(change.cell), change.from) << "cell " << change.cell;
        expected.set(change.cell, static_cast<std::uint8_t>(change.to));
    }
    // Comparing the whole grid also covers cells 49 to 100 and the 27 cells among the first 48
    // that already had the right bit.
    EXPECT_EQ(*hidden, expected);
    EXPECT_EQ(*hidden, withLowestBits(picture, "01001000 01000101 01001100 01001100 01001111 00000000"));
    EXPECT_EQ(vz::lab::readMessage(*hidden), (vz::lab::HiddenMessage{"HELLO", true}));
}

// --- round trips ---------------------------------------------------------------------------------------

struct RoundTripRow
{
    const char* name;
    std::u32string message;
    std::string read; // what reading it back shows
};

// GoogleTest finds this through argument-dependent lookup and prints the name instead of the row's
// raw bytes.
void PrintTo(const RoundTripRow& row, std::ostream* os) { *os << row.name; }

std::vector<RoundTripRow> roundTripRows()
{
    // Lengths run from 0 to the limit of 12. Only the backslash row reads back differently: the 6
    // characters C:\x41 come back as the 7 characters C:\\x41, so a typed \x41 cannot be mistaken
    // for an escaped byte.
    return {
        {"Empty", U"", ""},
        {"OneLetter", U"A", "A"},
        {"Hello", U"HELLO", "HELLO"},
        {"TwelveCharacters", U"Hello, World", "Hello, World"},
        {"SpaceAndTilde", U" ~ ", " ~ "},
        {"EveryPunctuationKind", U"!\"#$%&'()*+,", "!\"#$%&'()*+,"},
        {"BackslashReadsEscaped", U"C:\\x41", "C:\\\\x41"},
        {"TwelveSpaces", std::u32string(12, U' '), std::string(12, ' ')},
    };
}

class MessageRoundTrip : public testing::TestWithParam<RoundTripRow>
{};

// Whatever the picture, the message reads back, no level moves by more than one and the cells past the
// zero byte keep their levels.
TEST_P(MessageRoundTrip, ReadsBackWhatWasHidden)
{
    const RoundTripRow& row = GetParam();
    const std::uint64_t seed = vz::test::seed("random picture");
    // Eight cells for each character and for the zero byte, then the next one: HELLO gives 8 * 6 +
    // 1 = 49, the empty message 9. Twelve characters give 105, beyond the last cell, so no level
    // has to stay exact.
    const int firstUntouched = 8 * int(row.message.size() + 1) + 1;
    // The uniform pictures are the ends of the range: 0 can only go up and 255 only down, so a
    // step the wrong way would leave the range or wrap.
    for (const LevelGrid& picture : {startupPicture(), vz::test::uniformPicture(0), vz::test::uniformPicture(255),
                                     vz::test::randomPicture(seed)}) {
        EXPECT_FALSE(vz::lab::messageRefusal(row.message).has_value());
        const vz::lab::Result<LevelGrid> hidden = vz::lab::hideMessage(picture, row.message);
        ASSERT_TRUE(hidden) << hidden.error().reason;
        EXPECT_EQ(vz::lab::readMessage(*hidden), (vz::lab::HiddenMessage{row.read, true}))
            << vz::test::repeatNote(seed);
        expectCloseTo(*hidden, picture, firstUntouched);
    }
}

INSTANTIATE_TEST_SUITE_P(HideMessage, MessageRoundTrip, testing::ValuesIn(roundTripRows()),
                         vz::test::rowName<RoundTripRow>);

// Twelve characters leave room for only 4 bits of the zero byte, in cells 97 to 100: they are set to 0,
// and that half byte ends the message.
TEST(HideMessage, TwelveCharactersEndInHalfAZeroByte)
{
    // All levels are odd, so the zero bits show only if they were really written; on even levels
    // the loop below would pass without any writing.
    const LevelGrid odd = vz::test::uniformPicture(255);
    const vz::lab::Result<LevelGrid> hidden = vz::lab::hideMessage(odd, U"ABCDEFGHIJKL");
    ASSERT_TRUE(hidden);
    for (int n = 97; n <= 100; ++n)
        EXPECT_EQ(hidden->at(n), 254) << "cell " << n;
    EXPECT_EQ(vz::lab::readMessage(*hidden), (vz::lab::HiddenMessage{"ABCDEFGHIJKL", true}));
}

// --- refusals ------------------------------------------------------------------------------------------

struct RefusalRow
{
    const char* name;
    std::u32string message;
    std::string reason;
};

void PrintTo(const RefusalRow& row, std::ostream* os) { *os << row.name; }

std::u32string repeated(const std::u32string& text, int times)
{
    std::u32string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// Starts with a blank because it is appended right after a full stop. Refusals of a character
// carry it, refusals of the length do not.
const std::string kWhatAMessageHolds = " A message holds only English letters, digits, punctuation and spaces.";

std::vector<RefusalRow> refusalRows()
{
    // Length is judged first: thirteen é are refused for their number, although none is ASCII.
    // Seven é take 14 bytes in UTF-8 but are under the limit of 12 characters, so the first
    // character is the reason. Positions count from 1. The U+0000 row passes its length of 3,
    // since a string built from the literal alone would stop at the zero.
    return {
        {"ThirteenCharacters", U"HELLO, WORLD!",
         "The message has 13 characters; at most 12 fit in the lowest bits of the 100 cells."},
        // Counted in characters: thirteen é are too long, seven are not ASCII.
        {"ThirteenAccentedCharacters", repeated(U"\u00E9", 13),
         "The message has 13 characters; at most 12 fit in the lowest bits of the 100 cells."},
        {"SevenAccentedCharacters", repeated(U"\u00E9", 7),
         "Character 1 of the message is \"\xC3\xA9\" (U+00E9), not ASCII." + kWhatAMessageHolds},
        {"AccentedLetter", U"Caf\u00E9",
         "Character 4 of the message is \"\xC3\xA9\" (U+00E9), not ASCII." + kWhatAMessageHolds},
        {"ThreeBytesInUtf8", U"\u20AC", "Character 1 of the message is \"\xE2\x82\xAC\" (U+20AC), not ASCII." +
                                            kWhatAMessageHolds},
        {"OutsideTheBasicPlane", U"A\U0001F642",
         "Character 2 of the message is \"\xF0\x9F\x99\x82\" (U+1F642), not ASCII." + kWhatAMessageHolds},
        {"Tab", U"a\tb", "Character 2 of the message is a tab, which cannot be hidden." + kWhatAMessageHolds},
        {"LineBreak", U"ab\n", "Character 3 of the message is a line break, which cannot be hidden." + kWhatAMessageHolds},
        {"CarriageReturn", U"\r", "Character 1 of the message is a line break, which cannot be hidden." + kWhatAMessageHolds},
        {"ZeroByte", std::u32string(U"a\0b", 3),
         "Character 2 of the message is a control character (U+0000), which cannot be hidden." + kWhatAMessageHolds},
        {"Delete", U"\x7F", "Character 1 of the message is a control character (U+007F), which cannot be hidden." +
                                kWhatAMessageHolds},
        {"Latin1Letter", U"\u00FF", "Character 1 of the message is \"\xC3\xBF\" (U+00FF), not ASCII." +
                                        kWhatAMessageHolds},
    };
}

class MessageRefusal : public testing::TestWithParam<RefusalRow>
{};

// The message dialog refuses as it is typed what hiding would refuse, for the same reason.
TEST_P(MessageRefusal, GivesTheReason)
{
    const vz::lab::Result<LevelGrid> hidden = vz::lab::hideMessage(startupPicture(), GetParam().message);
    ASSERT_FALSE(hidden);
    EXPECT_EQ(hidden.error().reason, GetParam().reason);
    // An empty optional is unequal to any refusal, so this also fails if messageRefusal accepts
    // the message.
    EXPECT_EQ(vz::lab::messageRefusal(GetParam().message), vz::lab::Refusal{GetParam().reason});
}

INSTANTIATE_TEST_SUITE_P(HideMessage, MessageRefusal, testing::ValuesIn(refusalRows()), vz::test::rowName<RefusalRow>);

// --- reading what the lowest bits say ------------------------------------------------------------------

struct ReadRow
{
    const char* name;
    std::string bits; // the lowest bits of cells 1, 2, 3 ...; the cells past them are even
    // The text shown, and whether a zero byte or a zero half byte ended it.
    vz::lab::HiddenMessage message;
};

void PrintTo(const ReadRow& row, std::ostream* os) { *os << row.name; }

std::vector<ReadRow> readRows()
{
    // Twelve bytes of FF and four bits over; those four are not zero, so the row expects false.
    const std::string ones(100, '1');
    const std::string twelveA = "01000001 01000001 01000001 01000001 01000001 01000001 "
                                "01000001 01000001 01000001 01000001 01000001 01000001 ";
    // With no bits set the first byte is already zero, which reads as an empty message with a
    // proper end. The backslash row gets its end from the even cells after its four characters.
    return {
        {"NothingHidden", "", {"", true}},
        {"StopsAtTheFirstZeroByte", "01000001 01000010 00000000 01000011", {"AB", true}},
        {"AllOddIsNoise", ones, {std::string("\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF"), false}},
        {"ControlAndHighBytesAreEscaped", "00000001 01111111 10000000 00001010 00000000",
         {"\\x01\\x7F\\x80\\x0A", true}},
        {"BackslashIsEscaped", "01011100 01111000 00110000 00110000", {"\\\\x00", true}},
        {"TwelveCharactersAndAZeroHalfByte", twelveA + "0000", {"AAAAAAAAAAAA", true}},
        {"TwelveCharactersAndANonZeroHalfByte", twelveA + "0001", {"AAAAAAAAAAAA", false}},
    };
}

class MessageReading : public testing::TestWithParam<ReadRow>
{};

TEST_P(MessageReading, ShowsTextUpToTheZeroByteAndEscapesTheRest)
{
    const ReadRow& row = GetParam();
    // Both backgrounds are even, so cells without a given bit read as 0, and the answer must not
    // depend on the level itself.
    for (const LevelGrid& picture : {vz::test::uniformPicture(0), vz::test::uniformPicture(200)})
        EXPECT_EQ(vz::lab::readMessage(withLowestBits(picture, row.bits)), row.message);
}

INSTANTIATE_TEST_SUITE_P(ReadMessage, MessageReading, testing::ValuesIn(readRows()), vz::test::rowName<ReadRow>);

// --- hiding a black-and-white picture ------------------------------------------------------------------

TEST(HideForm, PutsTheFormIntoTheLowestBitsMovingEachLevelByOneAtMost)
{
    const std::uint64_t seed = vz::test::seed("random picture");
    vz::BitGrid checkerboard;
    // Neighbours along a row differ, so a form written one cell off would not compare equal.
    for (int n = 1; n <= vz::kCellCount; ++n)
        checkerboard.set(n, (vz::cellPlace(n).row + vz::cellPlace(n).column) % 2 == 0);
    for (const LevelGrid& picture : {startupPicture(), vz::test::uniformPicture(0), vz::test::uniformPicture(255),
                                     vz::test::randomPicture(seed)}) {
        const LevelGrid hidden = vz::lab::hideForm(picture, checkerboard);
        EXPECT_EQ(vz::lab::lowestBits(hidden), checkerboard) << vz::test::repeatNote(seed);
        expectCloseTo(hidden, picture);
    }
    // At the ends of the range the level moves inwards.
    EXPECT_EQ(vz::lab::hideForm(vz::test::uniformPicture(255), vz::BitGrid()), vz::test::uniformPicture(254));
    vz::BitGrid black;
    for (int n = 1; n <= vz::kCellCount; ++n)
        black.set(n, true);
    EXPECT_EQ(vz::lab::hideForm(vz::test::uniformPicture(0), black), vz::test::uniformPicture(1));
}

// --- how much a picture changed --------------------------------------------------------------------------

struct ChangesRow
{
    const char* name;
    std::vector<std::pair<int, int>> moved;  // cell, by how much its level moves from 100
    // In order: how many levels changed, the largest move, how many lowest bits changed.
    vz::lab::LevelChanges changes;
};

void PrintTo(const ChangesRow& row, std::ostream* os) { *os << row.name; }

// Shares its name with vz::lab::LevelChanges, so the library type is written in full here.
class LevelChanges : public testing::TestWithParam<ChangesRow>
{};

TEST_P(LevelChanges, CountLevelsTheLargestMoveAndLowestBits)
{
    const LevelGrid before = vz::test::uniformPicture(100);
    LevelGrid after = before;
    // The sum has to stay within 0 to 255 or the cast would wrap; the largest move in the rows,
    // 155, gives exactly 255.
    for (const auto& [cell, by] : GetParam().moved)
        after.set(cell, static_cast<std::uint8_t>(100 + by));
    EXPECT_EQ(vz::lab::levelChanges(before, after), GetParam().changes);
    // Swapping the pictures must change nothing: a move counts by its size, not its direction.
    EXPECT_EQ(vz::lab::levelChanges(after, before), GetParam().changes);
}

// In the mixed row the levels become 97, 102 and 255. All three changed, the largest move is 155,
// and only 97 and 255 differ from 100 in the lowest bit, hence 3, 155 and 2.
INSTANTIATE_TEST_SUITE_P(
    Pictures, LevelChanges,
    testing::Values(ChangesRow{"Same", {}, {0, 0, 0}},
                    ChangesRow{"OneUpByOne", {{1, 1}}, {1, 1, 1}},
                    // An even move keeps the lowest bit: the level changed, its square did not.
                    ChangesRow{"EvenMovesKeepTheBit", {{1, 2}, {50, -4}}, {2, 4, 0}},
                    ChangesRow{"MixedMoves", {{1, -3}, {2, 2}, {100, 155}}, {3, 155, 2}}),
    vz::test::rowName<ChangesRow>);

TEST(DarkForm, LevelsBelow128AreDark)
{
    // Starts on the light side of the boundary: cell 2 tests the last dark level, 127, and cells 4
    // to 100 the first light one, 128.
    LevelGrid picture = vz::test::uniformPicture(128);
    picture.set(1, 0);
    picture.set(2, 127);
    picture.set(3, 255);
    const vz::BitGrid form = vz::lab::darkForm(picture);
    EXPECT_TRUE(form.at(1));
    EXPECT_TRUE(form.at(2));
    EXPECT_FALSE(form.at(3));
    for (int n = 4; n <= vz::kCellCount; ++n)
        EXPECT_FALSE(form.at(n)) << "cell " << n;
}

} // namespace hiding_tests
