#include "toolkit/core/errortext.h"
#include "unitrows.h"
#include "windowdesign.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace vz::toolkit {
// The file's own names: the unit tests build as one unit.
namespace errortext_tests {

// The two sentences and the line break, from the designed texts rather than from the code under test.
const std::string kConversionError = design::invalidInteger("abc");
const std::string kEmptyConversionError = design::invalidInteger("");

struct TextRow
{
    const char* name;
    std::string message;
    std::string expected;
};

void PrintTo(const TextRow& row, std::ostream* os)
{
    *os << row.name << ": " << testing::PrintToString(row.message) << " -> "
        << testing::PrintToString(row.expected);
}

// The full stop rule: a non-empty message whose last character is not "." gets exactly one.
std::vector<TextRow> fullStopRows()
{
    return {
        {"NoFullStopGetsOne", kConversionError, kConversionError + "."},
        {"EndingInFullStopUnchanged", "Something went wrong.", "Something went wrong."},
        {"EllipsisUnchanged", "...", "..."},
        {"SingleFullStopUnchanged", ".", "."},
        {"EmptyStaysEmpty", "", ""},
        {"TrailingBlankAfterFullStopGetsOne", "a. ", "a. ."},
        {"FullStopInsideOnlyGetsOne", "v1.2 failed", "v1.2 failed."},
        {"SingleCharacterGetsOne", "x", "x."},
        {"TrailingLineBreakGetsOne", "line\r\n", "line\r\n."},
    };
}

class ErrorFullStop : public testing::TestWithParam<TextRow>
{};

TEST_P(ErrorFullStop, AppendsAtMostOne)
{
    EXPECT_EQ(withFullStop(GetParam().message), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ErrorText, ErrorFullStop, testing::ValuesIn(fullStopRows()), test::rowName<TextRow>);

// The whole box text: message with its full stop, an empty line, the OK sentence, the Cancel sentence.
std::vector<TextRow> boxTextRows()
{
    return {
        {"ConversionError", kConversionError, kConversionError + "." + design::boxSentences()},
        {"MessageWithFullStop", "Layout not found.", "Layout not found." + design::boxSentences()},
        {"EmptyMessage", "", design::boxSentences()},
        {"QuotedEmptyText", kEmptyConversionError, kEmptyConversionError + "." + design::boxSentences()},
    };
}

class ErrorBoxTextLayout : public testing::TestWithParam<TextRow>
{};

TEST_P(ErrorBoxTextLayout, IsMessageThenBothSentences)
{
    EXPECT_EQ(errorBoxText(GetParam().message), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ErrorText, ErrorBoxTextLayout, testing::ValuesIn(boxTextRows()),
                         test::rowName<TextRow>);

// The box text never shortens a message: a million characters come through whole, in place.
TEST(ErrorBoxLongMessage, KeepsEveryCharacter)
{
    constexpr std::size_t kLength = 1'000'000;
    constexpr std::size_t kAlphabet = 26;
    std::string message(kLength, ' ');
    for (std::size_t i = 0; i < kLength; ++i)
        message[i] = char('a' + i % kAlphabet);

    const std::string tail = "." + design::boxSentences();
    const std::string text = errorBoxText(message);

    ASSERT_EQ(text.size(), kLength + tail.size());
    EXPECT_EQ(text.compare(0, kLength, message), 0) << "the message was altered";
    EXPECT_EQ(text.substr(kLength), tail);
    for (const std::size_t position : {std::size_t{0}, std::size_t{12'345}, kLength / 2, kLength - 1}) {
        SCOPED_TRACE(position);
        EXPECT_EQ(text[position], char('a' + position % kAlphabet));
    }
}

} // namespace errortext_tests
} // namespace vz::toolkit
