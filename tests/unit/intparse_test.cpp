#include "toolkit/core/intparse.h"
#include "testseed.h"
#include "unitrows.h"
#include "windowdesign.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace vz::toolkit {
// The file's own names: the unit tests build as one unit.
namespace intparse_tests {

using namespace std::string_literals;

constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t kLengthLimit = 255;
constexpr std::size_t kBitsInPattern = 32;

std::string blanks(std::size_t count)
{
    return std::string(count, ' ');
}

// The message, from the designed error text rather than from the code under test.
std::string expectedMessage(const std::string& text)
{
    return design::invalidInteger(text);
}

struct AcceptRow
{
    const char* name;
    std::string text;
    std::int32_t value;
};

struct RejectRow
{
    const char* name;
    std::string text;
};

void PrintTo(const AcceptRow& row, std::ostream* os)
{
    *os << row.name << ": " << testing::PrintToString(row.text) << " -> " << row.value;
}

void PrintTo(const RejectRow& row, std::ostream* os)
{
    *os << row.name << ": " << testing::PrintToString(row.text);
}

std::vector<AcceptRow> acceptedTexts()
{
    return {
        // Decimal and its limits.
        {"Zero", "0", 0},
        {"Seven", "7", 7},
        {"PlusSeven", "+7", 7},
        {"MinusSeven", "-7", -7},
        {"LeadingZeros", "007", 7},
        {"MinusZero", "-0", 0},
        {"DoubleZero", "00", 0},
        {"DecimalMax", "2147483647", kInt32Max},
        {"PlusDecimalMax", "+2147483647", kInt32Max},
        {"DecimalMin", "-2147483648", kInt32Min},
        {"ManyLeadingZerosMax", std::string(200, '0') + "2147483647", kInt32Max},
        {"ManyLeadingZerosMin", "-" + std::string(200, '0') + "2147483648", kInt32Min},
        // Leading blanks: spaces and tabs only.
        {"LeadingBlank", " 7", 7},
        {"LeadingTab", "\t7", 7},
        {"MixedBlanksThenSign", " \t \t-7", -7},
        {"LongestText", blanks(kLengthLimit - 3) + "240", 240},
        // Hexadecimal, every prefix, and its two's-complement reading.
        {"DollarHex", "$10", 16},
        {"LowerXHex", "x10", 16},
        {"UpperXHex", "X10", 16},
        {"ZeroLowerXHex", "0x10", 16},
        {"ZeroUpperXHex", "0X10", 16},
        {"HexLowerLetters", "$ff", 255},
        {"HexUpperLetters", "$FF", 255},
        {"HexMixedLetters", "$aBcDeF", 0xABCDEF},
        {"HexZero", "$0", 0},
        {"HexLargestPositive", "$7FFFFFFF", kInt32Max},
        {"HexTopBitOnly", "$80000000", kInt32Min},
        {"HexAllOnes", "$FFFFFFFF", -1},
        {"HexAllOnesLongZeroX", "0x" + std::string(200, '0') + "FFFFFFFF", -1},
        {"MinusHex", "-$10", -16},
        {"MinusZeroXHex", "-0x10", -16},
        {"PlusXHex", "+x10", 16},
        {"MinusHexZero", "-$0", 0},
        {"MinusHexAllOnes", "-$FFFFFFFF", 1},
        {"MinusHexTopBitOnly", "-$80000000", kInt32Min},
        {"BlanksSignHex", "  -$1", -1},
        // Binary.
        {"Binary", "%101", 5},
        {"BinaryAllOnes", "%" + std::string(kBitsInPattern, '1'), -1},
        {"BinaryTopBitOnly", "%1" + std::string(kBitsInPattern - 1, '0'), kInt32Min},
        {"MinusBinary", "-%1", -1},
        // Octal.
        {"Octal", "&17", 15},
        {"OctalLargestPositive", "&17777777777", kInt32Max},
        {"OctalAllOnes", "&37777777777", -1},
        {"MinusOctal", "-&10", -8},
    };
}

std::vector<RejectRow> rejectedTexts()
{
    return {
        // Nothing to read.
        {"Empty", ""},
        {"OneBlank", " "},
        {"OneTab", "\t"},
        {"LoneMinus", "-"},
        {"LonePlus", "+"},
        {"LoneDollar", "$"},
        {"LoneX", "x"},
        {"LoneUpperX", "X"},
        {"LoneZeroX", "0x"},
        {"LoneZeroUpperX", "0X"},
        {"LonePercent", "%"},
        {"LoneAmpersand", "&"},
        {"SignAndPrefixOnly", "-$"},
        // Magnitudes beyond the limit of each radix.
        {"DecimalMaxPlusOne", "2147483648"},
        {"PlusDecimalMaxPlusOne", "+2147483648"},
        {"DecimalMinMinusOne", "-2147483649"},
        {"DecimalAllOnesPattern", "4294967295"},
        {"DecimalTwentyDigits", "99999999999999999999"},
        {"HexThirtyThreeBits", "$100000000"},
        {"MinusHexThirtyThreeBits", "-$100000000"},
        {"HexFortyDigits", "$" + std::string(40, 'F')},
        {"BinaryThirtyThreeBits", "%1" + std::string(kBitsInPattern, '0')},
        {"OctalThirtyThreeBits", "&40000000000"},
        // Blanks anywhere but in front.
        {"TrailingBlank", "7 "},
        {"TrailingTab", "7\t"},
        {"BlankAfterSign", "- 7"},
        {"BlankAfterPrefix", "$ 7"},
        {"BlankInsideDigits", "1 000"},
        // Other whitespace is no blank.
        {"LeadingNewline", "\n7"},
        {"LeadingCarriageReturn", "\r7"},
        {"LeadingVerticalTab", "\v7"},
        {"LeadingFormFeed", "\f7"},
        {"LeadingNoBreakSpace", "\xC2\xA0" "7"},
        {"TrailingNewline", "7\n"},
        // Parts out of order or repeated.
        {"SignAfterPrefix", "$-7"},
        {"PlusMinus", "+-7"},
        {"MinusMinus", "--7"},
        {"TwoPrefixes", "$$7"},
        {"ZeroXAfterDollar", "$0x7"},
        {"ZeroXAfterLeadingZero", "00x10"},
        {"ZeroXInsideDigits", "10x10"},
        // Digits not of the radix, and other number notations.
        {"HexLetterInDecimal", "0A"},
        {"LetterBeyondF", "$G"},
        {"EightInOctal", "&8"},
        {"TwoInBinary", "%2"},
        {"Exponent", "1e2"},
        {"Fraction", "12.0"},
        {"ThousandsSeparator", "1,000"},
        {"Word", "abc"},
        {"FullwidthDigit", "\xEF\xBC\x97"},   // U+FF17 FULLWIDTH DIGIT SEVEN
        {"ArabicIndicDigit", "\xD9\xA7"},    // U+0667 ARABIC-INDIC DIGIT SEVEN
        // Embedded NUL bytes are characters like any other.
        {"NulInsideDigits", "7\0"s + "8"},
        {"TrailingNul", "7\0"s},
        {"LoneNul", "\0"s},
        // Too long, whatever the text holds; the message still quotes all of it.
        {"OneOverLengthLimit", blanks(kLengthLimit - 2) + "240"},
        {"LongRunOfZeros", std::string(kLengthLimit + 1, '0')},
        {"FarOverLengthLimit", blanks(300) + "7"},
    };
}

class AcceptedText : public testing::TestWithParam<AcceptRow>
{};

TEST_P(AcceptedText, GivesItsValue)
{
    const AcceptRow& row = GetParam();
    EXPECT_EQ(tryParseInt(row.text), std::optional<std::int32_t>(row.value));
    EXPECT_EQ(parseInt(row.text), row.value);
}

INSTANTIATE_TEST_SUITE_P(IntParse, AcceptedText, testing::ValuesIn(acceptedTexts()),
                         test::rowName<AcceptRow>);

class RejectedText : public testing::TestWithParam<RejectRow>
{};

TEST_P(RejectedText, FailsWithTheWholeTextQuoted)
{
    const RejectRow& row = GetParam();
    const std::string expected = expectedMessage(row.text);

    EXPECT_EQ(tryParseInt(row.text), std::nullopt);
    EXPECT_EQ(invalidIntegerMessage(row.text), expected);

    try {
        parseInt(row.text);
        ADD_FAILURE() << "parseInt accepted the text";
    } catch (const ConvertError& error) {
        // what() is a C string, so it ends at the first NUL of the text.
        EXPECT_EQ(std::string(error.what()), expected.substr(0, expected.find('\0')));
    }
}

INSTANTIATE_TEST_SUITE_P(IntParse, RejectedText, testing::ValuesIn(rejectedTexts()),
                         test::rowName<RejectRow>);

// The message is the designed one: the text exactly as given, in quotes, and no full stop (the error box
// adds it).
TEST(IntParseMessage, HasQuotesAndNoFullStop)
{
    for (const std::string text : {""s, "abc"s, " \t7 "s, "2147483648"s}) {
        SCOPED_TRACE(testing::PrintToString(text));
        const std::string message = invalidIntegerMessage(text);
        EXPECT_EQ(message, design::invalidInteger(text));
        EXPECT_EQ(message.substr(0, text.size() + 2), "\"" + text + "\"");
        EXPECT_NE(message.back(), '.');
        EXPECT_EQ(ConvertError(text).what(), message);
    }
}

TEST(IntParseMessage, ConvertErrorIsARuntimeError)
{
    EXPECT_THROW(parseInt("abc"), std::runtime_error);
}

// Writes `bits` in `base` the way std::to_chars does (lower-case letters).
std::string digitsOf(std::uint32_t bits, int base)
{
    std::array<char, kBitsInPattern> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), bits, base);
    return std::string(buffer.data(), result.ptr);
}

std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

// Every int32, written by the standard library in each radix, reads back as itself.
TEST(IntParseRoundTrip, EveryRadixReadsBackTheValue)
{
    constexpr int kRandomSamples = 2000;
    const std::uint64_t seed = test::seed("round-trip samples");
    // Every failure below reports the seed that draws the same samples again.
    SCOPED_TRACE(test::repeatNote(seed));

    std::vector<std::int32_t> values = {kInt32Min, kInt32Min + 1, -256, -255, -1, 0, 1,
                                        255,       256,           kInt32Max - 1, kInt32Max};
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<std::int32_t> anyValue(kInt32Min, kInt32Max);
    for (int i = 0; i < kRandomSamples; ++i)
        values.push_back(anyValue(random));

    for (const std::int32_t value : values) {
        SCOPED_TRACE(value);
        const auto bits = static_cast<std::uint32_t>(value);
        const std::uint32_t negatedBits = 0u - bits;

        std::array<char, 16> decimal{};
        const auto end = std::to_chars(decimal.data(), decimal.data() + decimal.size(), value).ptr;
        EXPECT_EQ(tryParseInt(std::string(decimal.data(), end)), value);

        EXPECT_EQ(tryParseInt("$" + digitsOf(bits, 16)), value);
        EXPECT_EQ(tryParseInt("0X" + upper(digitsOf(bits, 16))), value);
        EXPECT_EQ(tryParseInt("-x" + digitsOf(negatedBits, 16)), value);
        EXPECT_EQ(tryParseInt("%" + digitsOf(bits, 2)), value);
        EXPECT_EQ(tryParseInt("-%" + digitsOf(negatedBits, 2)), value);
        EXPECT_EQ(tryParseInt("&" + digitsOf(bits, 8)), value);
        EXPECT_EQ(tryParseInt("\t +&" + digitsOf(bits, 8)), value);
    }
}

} // namespace intparse_tests
} // namespace vz::toolkit
