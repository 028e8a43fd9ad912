/*
 * Checks the layout data reader, first on short strings and then on the main window's real data
 * file, whose path comes from VZ_LAYOUT_FILE. parseLayout turns the text into one window entry and
 * a list of control entries. Broken syntax is refused at that point, while a value of the wrong
 * kind is refused only when a test asks for it as a word, text, integer, colour or boolean. The
 * real file is read once for the LayoutMainWindow fixture, whose tests compare its entries with
 * the designed window, with the commit rule and with one another.
 */
#include "toolkit/core/layoutdescription.h"
#include "unit1/rules/commitrule.h"
#include "unitrows.h"
#include "windowdesign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#ifndef VZ_LAYOUT_FILE
#error "VZ_LAYOUT_FILE must name the main window's layout data file"
#endif

namespace vz::toolkit {

// The file's own names: the unit tests build as one unit.
namespace layoutdescription_tests {

// The keys `entry` sets, as far as `expected` names them, sorted, followed by the first key it sets that
// `expected` does not name: equal to sorted(expected) exactly when the entry sets those keys and no other.
std::vector<std::string> keysAgainst(const LayoutEntry& entry, const std::vector<std::string>& expected)
{
    // With top and left expected, an entry that sets left and zz gives left, zz, which differs
    // from left, top. A missing key leaves its name out and a foreign one adds a name that
    // `expected` does not hold, so the two cannot cancel each other.
    std::vector<std::string> found;
    for (const std::string& key : expected) {
        if (entry.has(key))
            found.push_back(key);
    }
    std::sort(found.begin(), found.end());
    const std::vector<std::string_view> known(expected.begin(), expected.end());
    // Null means there is no foreign key. Only the first one is reported, which is enough to make
    // the lists differ.
    if (const std::string* other = entry.unknownKey(known))
        found.push_back(*other);
    return found;
}


// ---------------------------------------------------------------------------------------------
// The reader on small pieces of data

TEST(LayoutParse, ReadsWindowThenControlsWithTheirValues)
{
    // Covers bare and quoted values over three entries. The last line has no line break and must
    // still be read.
    const LayoutDescription layout = parseLayout(
        "form Main class=TMain caption=\"Main window\" left=-5 color=$0080FF oncreate=FormCreate\n"
        "edit Edit1 left=16 autosize=false text=\"240\"\n"
        "shape Shape1 brushcolor=$000000 width=50");

    EXPECT_EQ(layout.window.kind(), "form");
    EXPECT_EQ(layout.window.name(), "Main");
    EXPECT_EQ(layout.window.line(), 1);
    EXPECT_EQ(layout.window.word("class"), "TMain");
    EXPECT_EQ(layout.window.text("caption"), "Main window");
    EXPECT_EQ(layout.window.integer("left"), -5);
    // Packed order: red in the low byte.
    const Colour colour = layout.window.colour("color");
    // The digits $0080FF are blue 00, green 80 and red FF. The three parts differ, so swapping red
    // and blue would fail here.
    EXPECT_EQ(colour.packed(), 0x0080FFu);
    EXPECT_EQ(colour.red(), 0xFF);
    EXPECT_EQ(colour.green(), 0x80);
    EXPECT_EQ(colour.blue(), 0x00);
    EXPECT_EQ(layout.window.word("oncreate"), "FormCreate");
    // has() answers false for a key that is not set, while a getter raises an error for it.
    EXPECT_FALSE(layout.window.has("top"));

    // The form is not counted among the controls. The size is asserted because the indexing below
    // relies on it.
    ASSERT_EQ(layout.controls.size(), 2u);
    const LayoutEntry& edit = layout.controls[0];
    EXPECT_EQ(edit.kind(), "edit");
    EXPECT_EQ(edit.name(), "Edit1");
    EXPECT_EQ(edit.line(), 2);
    EXPECT_EQ(edit.integer("left"), 16);
    EXPECT_FALSE(edit.boolean("autosize"));
    EXPECT_EQ(edit.text("text"), "240");
    EXPECT_EQ(keysAgainst(edit, {"autosize", "left", "text"}), (std::vector<std::string>{"autosize", "left", "text"}));

    const LayoutEntry& shape = layout.controls[1];
    EXPECT_EQ(shape.kind(), "shape");
    EXPECT_EQ(shape.name(), "Shape1");
    EXPECT_EQ(shape.line(), 3);
    EXPECT_EQ(shape.colour("brushcolor"), kBlack);
    EXPECT_EQ(shape.integer("width"), 50);
}

struct QuotedRow
{
    const char* name;
    std::string value;  // as written after "text="
    std::string text;   // as read
};

// PrintToString adds quotes and escapes, so blanks and line breaks in the data stay visible in a
// failure.
void PrintTo(const QuotedRow& row, std::ostream* os)
{
    *os << row.name << ": " << testing::PrintToString(row.value);
}

std::vector<QuotedRow> quotedRows()
{
    // The raw strings include the data's own outer quotes. In the row that holds only a doubled
    // quote, the first and last of the four characters are the delimiters and the two between them
    // read as one quote; in the row with x the same happens on both sides of it.
    return {
        {"Plain", R"("240")", "240"},
        {"Empty", R"("")", ""},
        {"DoubledQuoteIsOne", R"("say ""hi"" now")", R"(say "hi" now)"},
        {"OnlyADoubledQuote", R"("""")", R"(")"},
        {"DoubledQuoteAtBothEnds", R"("""x""")", R"("x")"},
        {"BlanksEqualsAndHashKept", R"("  a = b # c  ")", "  a = b # c  "},
    };
}

class LayoutQuotedText : public testing::TestWithParam<QuotedRow>
{};

TEST_P(LayoutQuotedText, ReadsAsWritten)
{
    // The key after the text shows where the value ended: if the reader stopped a quote too early
    // or too late, `after` would not read as 1.
    const LayoutDescription layout =
        parseLayout("form W text=" + GetParam().value + " after=1\n");
    EXPECT_EQ(layout.window.text("text"), GetParam().text);
    // The value ends exactly at its closing quote: the next key is still read.
    EXPECT_EQ(layout.window.integer("after"), 1);
}

// Test names come from the rows. GoogleTest needs them unique within the suite and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layout, LayoutQuotedText, testing::ValuesIn(quotedRows()),
                         [](const auto& info) { return std::string(info.param.name); });

// The first key an entry sets that a reader does not know, in key order, or none.
struct UnknownKeyRow
{
    const char* name;
    std::string line;
    // Views of string literals, which live as long as the program.
    std::vector<std::string_view> known;
    const char* unknown;  // nullptr: every key is known
};

std::vector<UnknownKeyRow> unknownKeyRows()
{
    // Key order is alphabetical, not the order of writing: zz stands before aa in the line, yet aa
    // is the one found. Names are compared whole and by case, so Left and lef are both unknown
    // although left is known.
    return {
        {"AllKnown", "edit E left=1 top=2", {"left", "top", "width"}, nullptr},
        {"NoKeysAtAll", "edit E", {"left"}, nullptr},
        {"NothingKnown", "edit E left=1", {}, "left"},
        {"OneMisspelt", "edit E left=1 colour=$000000 top=2", {"left", "top", "color"}, "colour"},
        {"FirstInKeyOrder", "edit E zz=1 aa=2 left=3", {"left"}, "aa"},
        {"CaseMatters", "edit E Left=1", {"left"}, "Left"},
        {"NoPrefixMatch", "edit E lef=1", {"left"}, "lef"},
    };
}

class LayoutUnknownKey : public testing::TestWithParam<UnknownKeyRow>
{};

TEST_P(LayoutUnknownKey, FindsTheFirstKeyNotKnown)
{
    // The form line supplies the window, so the row's entry becomes the only control.
    const LayoutDescription layout = parseLayout("form W\n" + GetParam().line + "\n");
    ASSERT_EQ(layout.controls.size(), 1u);
    const std::string* unknown = layout.controls[0].unknownKey(GetParam().known);
    if (GetParam().unknown == nullptr) {
        EXPECT_EQ(unknown, nullptr);
    } else {
        ASSERT_NE(unknown, nullptr);
        EXPECT_EQ(*unknown, GetParam().unknown);
    }
}

INSTANTIATE_TEST_SUITE_P(Layout, LayoutUnknownKey, testing::ValuesIn(unknownKeyRows()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutParse, SkipsCommentsAndBlankLinesButCountsThem)
{
    // Mixes both line endings, blank lines with and without tabs, and comments with and without an
    // indent. A # inside quotes is text, while the one in front of edit turns that whole line into
    // a comment.
    const LayoutDescription layout = parseLayout(
        "# a comment\n"
        "\n"
        "   \t \n"
        "form W caption=\"x\"\r\n"
        "    # an indented comment\r\n"
        "\r\n"
        "edit E1 text=\"#1\"\t left=3 \r\n"
        "#edit E2 left=4\n"
        "edit E3 left=5");

    EXPECT_EQ(layout.window.name(), "W");
    EXPECT_EQ(layout.window.line(), 4);
    EXPECT_EQ(layout.window.text("caption"), "x");
    ASSERT_EQ(layout.controls.size(), 2u);
    EXPECT_EQ(layout.controls[0].name(), "E1");
    EXPECT_EQ(layout.controls[0].line(), 7);
    EXPECT_EQ(layout.controls[0].text("text"), "#1");
    EXPECT_EQ(layout.controls[0].integer("left"), 3);
    EXPECT_EQ(layout.controls[1].name(), "E3");
    EXPECT_EQ(layout.controls[1].line(), 9);
}

// True when `message` names line `line` ("line 3", not the start of "line 30").
bool namesLine(const std::string& message, int line)
{
    const std::string mark = "line " + std::to_string(line);
    for (auto at = message.find(mark); at != std::string::npos; at = message.find(mark, at + 1)) {
        const auto after = at + mark.size();
        // The end is tested before the character is read. The cast is needed because isdigit is
        // undefined for negative char values.
        if (after == message.size() || !std::isdigit(static_cast<unsigned char>(message[after])))
            return true;
    }
    return false;
}

// Lines count from 1, so 0 cannot be a real one.
constexpr int kNoLine = 0;

// Data that must be refused. `read` is empty when the reading itself fails; otherwise the data reads
// and `read` asks one of its values for the wrong kind.
struct ErrorRow
{
    const char* name;
    std::string data;
    std::function<void(const LayoutDescription&)> read;
    int line;              // the line the message must name, or kNoLine
    std::string mentions;  // a word the message must hold, such as the key
};

void PrintTo(const ErrorRow& row, std::ostream* os)
{
    *os << row.name << ": " << testing::PrintToString(row.data);
}

// Every window below stands on line 2, after a comment, so that a message naming line 1 is caught.
const std::string kHead = "# the window\n";

auto onWindow(std::function<void(const LayoutEntry&)> get)
{
    // Captures by copy, since the returned function outlives the parameter.
    return [get](const LayoutDescription& layout) { get(layout.window); };
}

std::vector<ErrorRow> errorRows()
{
    using E = const LayoutEntry&;
    return {
        // Reading
        {"UnterminatedQuote", kHead + "form W a=1\nedit Edit7 text=\"abc\n", {}, 3, "unterminated"},
        {"UnterminatedAfterDoubledQuote", kHead + "form W text=\"ab\"\"\n", {}, 2, "unterminated"},
        {"KeyWithoutEquals", kHead + "form W a=1\nedit Edit7 left 5\n", {}, 3, "Edit7"},
        {"KeyWithoutEqualsAtLineEnd", kHead + "form W left\n", {}, 2, "W"},
        {"EqualsWithoutKey", kHead + "form W =5\n", {}, 2, "W"},
        {"MissingValueAtLineEnd", kHead + "form W left=\n", {}, 2, "left"},
        {"MissingValueBeforeNextKey", kHead + "form W left= top=5\n", {}, 2, "left"},
        {"MissingValueBeforeBlankAndWord", kHead + "form W left= 5\n", {}, 2, "left"},
        {"DoubledEquals", kHead + "form W left==5\n", {}, 2, "left"},
        {"KeySetTwice", kHead + "form W\n\nedit Edit7 left=1 top=2 left=1\n", {}, 4, "left"},
        {"KeySetTwiceQuotedAndBare", kHead + "form W text=\"a\" text=a\n", {}, 2, "text"},
        {"EntryWithoutName", kHead + "form\n", {}, 2, "name"},
        {"NoWindowEntryInEmptyData", "", {}, kNoLine, "window"},
        {"NoWindowEntryAmongComments", "# one\n\n   # two\n \t\n", {}, kNoLine, "window"},
        // Values asked for as the wrong kind
        {"IntegerOnWord", kHead + "form W left=abc\n", onWindow([](E e) { e.integer("left"); }), 2,
         "left"},
        {"IntegerOnQuotedDigits", kHead + "form W left=\"5\"\n", onWindow([](E e) { e.integer("left"); }),
         2, "left"},
        {"IntegerWithUnit", kHead + "form W left=5px\n", onWindow([](E e) { e.integer("left"); }), 2,
         "left"},
        {"IntegerBeyondRange", kHead + "form W left=99999999999\n",
         onWindow([](E e) { e.integer("left"); }), 2, "left"},
        {"ColourWithoutMark", kHead + "form W color=008000\n", onWindow([](E e) { e.colour("color"); }),
         2, "color"},
        {"ColourTooFewDigits", kHead + "form W color=$FFF\n", onWindow([](E e) { e.colour("color"); }), 2,
         "color"},
        {"ColourTooManyDigits", kHead + "form W color=$0008000\n",
         onWindow([](E e) { e.colour("color"); }), 2, "color"},
        {"ColourNotHex", kHead + "form W color=$00800G\n", onWindow([](E e) { e.colour("color"); }), 2,
         "color"},
        {"ColourWithSign", kHead + "form W color=$-80000\n", onWindow([](E e) { e.colour("color"); }), 2,
         "color"},
        {"ColourQuoted", kHead + "form W color=\"$008000\"\n", onWindow([](E e) { e.colour("color"); }),
         2, "color"},
        {"ColourAsName", kHead + "form W color=green\n", onWindow([](E e) { e.colour("color"); }), 2,
         "color"},
        {"BooleanYes", kHead + "form W autosize=yes\n", onWindow([](E e) { e.boolean("autosize"); }), 2,
         "autosize"},
        {"BooleanCapitalised", kHead + "form W autosize=True\n",
         onWindow([](E e) { e.boolean("autosize"); }), 2, "autosize"},
        {"BooleanDigit", kHead + "form W autosize=0\n", onWindow([](E e) { e.boolean("autosize"); }), 2,
         "autosize"},
        {"BooleanQuoted", kHead + "form W autosize=\"false\"\n",
         onWindow([](E e) { e.boolean("autosize"); }), 2, "autosize"},
        {"TextOnBareWord", kHead + "form W caption=Vedurazaravaza\n",
         onWindow([](E e) { e.text("caption"); }), 2, "caption"},
        {"WordOnQuotedText", kHead + "form W oncreate=\"FormCreate\"\n",
         onWindow([](E e) { e.word("oncreate"); }), 2, "oncreate"},
        {"MissingKey", kHead + "form W left=1\n", onWindow([](E e) { e.integer("top"); }), 2, "top"},
        {"MissingKeyOfControl", kHead + "form W\nedit Edit7 left=1\n",
         [](const LayoutDescription& layout) { layout.controls.at(0).text("text"); }, 3, "text"},
    };
}

class LayoutRefused : public testing::TestWithParam<ErrorRow>
{};

TEST_P(LayoutRefused, RaisesLayoutErrorNamingTheLine)
{
    const ErrorRow& row = GetParam();
    // There are two ways into the handler: parseLayout raises for rows without `read`, and the
    // getter raises for the others. An exception of another type passes by, and GoogleTest reports
    // it as a failure.
    try {
        const LayoutDescription layout = parseLayout(row.data);
        // Leaves the test when bad data was read after all; calling an empty std::function below
        // would raise a different exception.
        ASSERT_TRUE(row.read) << "the data was read although it must be refused";
        row.read(layout);
        ADD_FAILURE() << "the value was read although it is of the wrong kind";
    } catch (const LayoutError& error) {
        const std::string message = error.what();
        // Data without a window entry has no line to name, so only the word is checked then.
        if (row.line != kNoLine)
            EXPECT_TRUE(namesLine(message, row.line)) << message;
        EXPECT_NE(message.find(row.mentions), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Layout, LayoutRefused, testing::ValuesIn(errorRows()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The main window's real layout data, checked against the designed window (tests/support/windowdesign)

using design::kCells;
using design::kControlSize;
using design::startupLevel;
using design::startsBlack;

std::string readDataFile(const char* path)
{
    // Binary mode keeps carriage returns on Windows too, so the reader sees the file's real bytes.
    std::ifstream file(path, std::ios::binary);
    // SetUpTestSuite catches this and keeps its text for the tests to show.
    if (!file)
        throw std::runtime_error(std::string("cannot open ") + path);
    std::ostringstream data;
    data << file.rdbuf();
    return data.str();
}

// A control's box in client pixels, both ends inclusive.
struct Box
{
    int left, top, right, bottom;
};

Box boxOf(const LayoutEntry& entry)
{
    const int left = entry.integer("left");
    const int top = entry.integer("top");
    // Minus one because both ends are inside: left 16 with width 50 ends at 65.
    return {left, top, left + entry.integer("width") - 1, top + entry.integer("height") - 1};
}

bool overlap(const Box& a, const Box& b)
{
    // Inclusive ends call for <=: 0 to 49 and 50 to 99 stay apart, while 0 to 50 and 50 to 99
    // share a pixel column. All four comparisons must hold, since boxes that are apart in one
    // direction do not meet.
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

std::vector<std::string> sorted(std::vector<std::string> keys)
{
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Holds the parsed file for the whole suite. The tests only read it, through a pointer to const,
// so their order does not matter.
class LayoutMainWindow : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A failure is kept rather than raised; SetUp then reports it in each test with the
        // original message.
        try {
            s_layout = new LayoutDescription(parseLayout(readDataFile(VZ_LAYOUT_FILE)));
        } catch (const std::exception& error) {
            s_readError = error.what();
        }
    }
    static void TearDownTestSuite()
    {
        delete s_layout;
        // Null again, so a repeated run in the same process cannot use the deleted layout.
        s_layout = nullptr;
    }

    // Every check below walks all 200 controls, so each needs the whole list: the window's
    // controls, Edit1..Edit100 then Shape1..Shape100.
    void SetUp() override
    {
        // After a fatal failure in SetUp, GoogleTest skips the test body, so the tests can use
        // s_layout without checking it.
        ASSERT_NE(s_layout, nullptr) << s_readError;
        ASSERT_EQ(s_layout->controls.size(), std::size_t(2 * kCells));
    }

    // n counts from 1 while the list counts from 0: edit(1) is index 0, shape(1) index 100 and
    // shape(100) index 199.
    static const LayoutEntry& edit(int n) { return s_layout->controls.at(n - 1); }
    static const LayoutEntry& shape(int n) { return s_layout->controls.at(kCells + n - 1); }

    static inline const LayoutDescription* s_layout = nullptr;
    static inline std::string s_readError;
};

TEST_F(LayoutMainWindow, WindowEntry)
{
    const LayoutEntry& window = s_layout->window;
    EXPECT_EQ(window.kind(), "form");
    EXPECT_EQ(window.name(), design::kCaption);
    const std::vector<std::string> windowKeys = {"class", "caption", "left", "top", "clientwidth",
                                                 "clientheight", "color", "borderstyle", "oncreate"};
    // An extra key fails just as a missing one does, so a key added to the window entry has to be
    // added to this list too.
    EXPECT_EQ(keysAgainst(window, windowKeys), sorted(windowKeys));
    EXPECT_EQ(window.word("class"), design::kWindowClass);
    EXPECT_EQ(window.text("caption"), design::kCaption);
    EXPECT_EQ(window.integer("left"), design::kFrameLeft);
    EXPECT_EQ(window.integer("top"), design::kFrameTop);
    EXPECT_EQ(window.integer("clientwidth"), design::kClientWidth);
    EXPECT_EQ(window.integer("clientheight"), design::kClientHeight);
    const auto [red, green, blue] = design::kGroundRgb;
    EXPECT_EQ(window.colour("color"), Colour::fromRgb(std::uint8_t(red), std::uint8_t(green), std::uint8_t(blue)));
    EXPECT_EQ(window.word("borderstyle"), "single");
    EXPECT_EQ(window.word("oncreate"), "FormCreate");
}

TEST_F(LayoutMainWindow, TwoHundredControlsInCreationOrder)
{
    // edit() and shape() pick by position, so a control out of place shows up as a wrong kind or
    // name. The other tests of this fixture rely on the order checked here.
    for (int n = 1; n <= kCells; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(edit(n).kind(), "edit");
        EXPECT_EQ(edit(n).name(), "Edit" + std::to_string(n));
        EXPECT_EQ(shape(n).kind(), "shape");
        EXPECT_EQ(shape(n).name(), "Shape" + std::to_string(n));
    }
}

TEST_F(LayoutMainWindow, ValueCells)
{
    const auto expectedKeys = sorted({"left", "top", "width", "height", "autosize", "text", "color",
                                      "taborder", "oneditingdone"});
    for (int n = 1; n <= kCells; ++n) {
        SCOPED_TRACE("Edit" + std::to_string(n));
        const LayoutEntry& cell = edit(n);
        EXPECT_EQ(keysAgainst(cell, expectedKeys), expectedKeys);
        EXPECT_EQ(cell.integer("left"), design::cellLeft(n));
        EXPECT_EQ(cell.integer("top"), design::cellTop(n));
        EXPECT_EQ(cell.integer("width"), kControlSize);
        EXPECT_EQ(cell.integer("height"), kControlSize);
        EXPECT_FALSE(cell.boolean("autosize"));
        EXPECT_EQ(cell.text("text"), std::to_string(startupLevel(n)));
        // The background is the grey of the same level that the text shows as a number.
        EXPECT_EQ(cell.colour("color"), Colour::grey(std::uint8_t(startupLevel(n))));
        // Tab order counts from 0, so Edit1 has 0 and Edit100 has 99.
        EXPECT_EQ(cell.integer("taborder"), n - 1);
        EXPECT_EQ(cell.word("oneditingdone"), "Edit" + std::to_string(n) + "EditingDone");
    }
}

TEST_F(LayoutMainWindow, BitSquares)
{
    const auto expectedKeys = sorted({"left", "top", "width", "height", "brushcolor"});
    for (int n = 1; n <= kCells; ++n) {
        SCOPED_TRACE("Shape" + std::to_string(n));
        const LayoutEntry& square = shape(n);
        EXPECT_EQ(keysAgainst(square, expectedKeys), expectedKeys);
        EXPECT_EQ(square.integer("left"), design::squareLeft(n));
        EXPECT_EQ(square.integer("top"), design::squareTop(n));
        EXPECT_EQ(square.integer("width"), kControlSize);
        EXPECT_EQ(square.integer("height"), kControlSize);
        EXPECT_EQ(square.colour("brushcolor"), startsBlack(n) ? kBlack : kWhite);
    }
}

TEST_F(LayoutMainWindow, StoredColoursAreWhatCommittingTheStoredTextGives)
{
    for (int n = 1; n <= kCells; ++n) {
        SCOPED_TRACE(n);
        // Runs the commit rule on the stored text. The file stores the text, the cell's colour and
        // the square's colour separately, and this ties the three together without using the
        // designed levels.
        const CommitOutcome outcome = commitOutcome(edit(n).text("text"));
        EXPECT_EQ(outcome.cell, edit(n).colour("color"));
        // The outcome may hold no square colour, so this must pass before the dereference.
        ASSERT_TRUE(outcome.square.has_value());
        EXPECT_EQ(*outcome.square, shape(n).colour("brushcolor"));
    }
}

TEST_F(LayoutMainWindow, GridsStaySideBySideInsideTheClientArea)
{
    // The right edge of each grid: its last column's controls, both ends of a box being inside it.
    const int lastColumnOffset = design::kPitch * (design::kSide - 1) + kControlSize - 1;
    // The offset is one pitch for each column after the first, plus the last control's size less
    // one, so adding it to the first column's left edge gives the last pixel inside the grid.
    const int valueGridRight = design::kCellLeft + lastColumnOffset;
    const int bitGridRight = design::kSquareLeft + lastColumnOffset;

    // Starts inside out, with the low ends at the client size and the high ends at -1, so the
    // first box inside the client area replaces all four values.
    Box cells{design::kClientWidth, design::kClientHeight, -1, -1};
    Box squares = cells;
    auto grow = [](Box& all, const Box& one) {
        all = {std::min(all.left, one.left), std::min(all.top, one.top), std::max(all.right, one.right),
               std::max(all.bottom, one.bottom)};
    };
    for (int n = 1; n <= kCells; ++n) {
        grow(cells, boxOf(edit(n)));
        grow(squares, boxOf(shape(n)));
    }
    EXPECT_EQ(cells.left, design::kCellLeft);
    EXPECT_EQ(cells.right, valueGridRight);
    EXPECT_EQ(squares.left, design::kSquareLeft);
    EXPECT_EQ(squares.right, bitGridRight);
    // The left edges are pinned above. Bottom and right lie inside the box, so they must be
    // strictly less than the client size.
    for (const Box& grid : {cells, squares}) {
        EXPECT_GE(grid.top, 0);
        EXPECT_LT(grid.bottom, design::kClientHeight);
        EXPECT_LT(grid.right, design::kClientWidth);
    }

    // The checks above do not compare one grid with the other; this goes through all 100 * 100
    // pairs of an edit and a shape.
    for (int e = 1; e <= kCells; ++e)
        for (int s = 1; s <= kCells; ++s)
            EXPECT_FALSE(overlap(boxOf(edit(e)), boxOf(shape(s)))) << "Edit" << e << " and Shape" << s;
}

} // namespace layoutdescription_tests
} // namespace vz::toolkit
