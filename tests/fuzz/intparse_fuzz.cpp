// Fuzz target for the integer parse and the commit rule. It checks properties that any correct parse
// must have, with an oracle written independently of the parse: a regular expression for the grammar and
// std::from_chars for the magnitude.
//
// Every input is used twice:
//  - as a cell text: the parse must agree with the oracle (accepted exactly when the grammar matches and
//    the magnitude is within its limit, with the oracle's value), a rejected text must raise an error
//    whose message quotes it byte for byte, and the commit rule must follow the parsed value;
//  - as the seed of a generated text: a 32-bit value written in decimal or as a bit pattern in one of the
//    prefixed forms, with leading blanks, zeros and a sign, that must read back as the value it stands for.

#include "toolkit/core/intparse.h"
#include "unit1/rules/commitrule.h"

#include "fuzzproperty.h"
#include "windowdesign.h"

#include <cctype>
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

// What the replay's sweep draws its inputs from when there is no libFuzzer (replay_main.cpp): mostly the
// characters the grammar knows.
extern const std::string_view kSweepCharacters = " \t+-$xX0%&0123456789abcdefABCDEF89";
extern const std::size_t kLongestSweepInput = 40;

namespace {

constexpr std::size_t kLongestText = 255;
constexpr std::int64_t kDecimalLimit = 2147483647;
constexpr std::int64_t kNegativeDecimalLimit = 2147483648;
constexpr std::int64_t kPatternLimit = 4294967295;
constexpr std::int64_t kPatternModulus = 4294967296;

using vz::fuzz::require;
using vz::toolkit::kBlack;
using vz::toolkit::kWhite;

// ---- The oracle -------------------------------------------------------------------------------------

// Blanks, a sign, then exactly one of: decimal digits; a hexadecimal prefix and hexadecimal digits; "%"
// and binary digits; "&" and octal digits. Groups: 1 sign, 2 decimal, 3 hexadecimal, 4 binary, 5 octal.
const std::regex &grammar()
{
    static const std::regex pattern(R"([ \t]*([+-]?)(?:([0-9]+)|(?:\$|x|X|0x|0X)([0-9A-Fa-f]+)|%([01]+)|&([0-7]+)))",
                                    std::regex::ECMAScript | std::regex::optimize);
    return pattern;
}

// The value of `digits` in `radix`, or nullopt when it exceeds `limit`.
std::optional<std::int64_t> magnitude(std::string_view digits, int radix, std::int64_t limit)
{
    const std::size_t firstSignificant = digits.find_first_not_of('0');
    if (firstSignificant == std::string_view::npos)
        return 0;
    digits.remove_prefix(firstSignificant);
    // 33 binary digits already exceed every limit, so anything longer need not be read.
    constexpr std::size_t kMostDigits = 33;
    if (digits.size() > kMostDigits)
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, radix);
    if (error != std::errc{} || end != digits.data() + digits.size() || value > std::uint64_t(limit))
        return std::nullopt;
    return std::int64_t(value);
}

// What the rules say the text is worth, or nullopt for a text they reject.
std::optional<std::int64_t> expectedValue(std::string_view text)
{
    if (text.size() > kLongestText)
        return std::nullopt;
    std::match_results<std::string_view::const_iterator> parts;
    if (!std::regex_match(text.begin(), text.end(), parts, grammar()))
        return std::nullopt;
    const bool negative = parts[1].length() == 1 && *parts[1].first == '-';
    const auto group = [&](int i) { return std::string_view(&*parts[i].first, std::size_t(parts[i].length())); };

    if (parts[2].matched) {
        const auto decimal = magnitude(group(2), 10, negative ? kNegativeDecimalLimit : kDecimalLimit);
        if (!decimal)
            return std::nullopt;
        return negative ? -*decimal : *decimal;
    }
    const int radix = parts[3].matched ? 16 : parts[4].matched ? 2 : 8;
    const auto bits = magnitude(group(parts[3].matched ? 3 : parts[4].matched ? 4 : 5), radix, kPatternLimit);
    if (!bits)
        return std::nullopt;
    // Two's complement of the pattern, negated modulo 2^32 under "-".
    std::int64_t pattern = negative ? (kPatternModulus - *bits) % kPatternModulus : *bits;
    if (pattern > kDecimalLimit)
        pattern -= kPatternModulus;
    return pattern;
}

// ---- Properties of one text ---------------------------------------------------------------------------

// The message is the designed one for the text: every byte of the text, in quotes.
void checkMessage(std::string_view message, std::string_view text)
{
    const std::string expected = vz::design::invalidInteger(text);
    require(message.size() == expected.size(), "message length", text);
    require(message.substr(1, text.size()) == text, "message quotes the text byte for byte", text);
    require(message == expected, "message as designed", text);
}

void checkRejection(const vz::toolkit::ConvertError &error, std::string_view text)
{
    checkMessage(vz::toolkit::invalidIntegerMessage(text), text);
    // what() is a C string: a NUL byte in the text ends it early, but every byte up to the full length is
    // still the message's (AddressSanitizer would catch a read past a shorter one).
    const std::size_t length = vz::design::invalidInteger(text).size();
    const char *what = error.what();
    require(std::strlen(what) == std::min(length, std::string_view(what, length).find('\0')),
            "what() ends where the message ends", text);
    checkMessage(std::string_view(what, length), text);
}

void checkCommitRule(std::string_view text, std::optional<std::int32_t> parsed)
{
    try {
        const vz::CommitOutcome outcome = vz::commitOutcome(text);
        require(parsed.has_value(), "commit of a rejected text must fail", text);
        const std::int32_t v = *parsed;
        if (v >= 0 && v <= 255) {
            require(outcome.cell.red() == v && outcome.cell.green() == v && outcome.cell.blue() == v,
                    "a level paints its grey", text);
            require(outcome.square.has_value(), "a level paints the square", text);
            require(*outcome.square == (v % 2 == 1 ? kBlack : kWhite), "square shows the low bit", text);
        } else {
            require(outcome.cell == vz::toolkit::Colour::fromRgb(255, 0, 0), "out of range is red", text);
            require(!outcome.square.has_value(), "out of range leaves the square", text);
        }
    } catch (const vz::toolkit::ConvertError &error) {
        require(!parsed.has_value(), "commit of an accepted text must not fail", text);
        checkRejection(error, text);
    }
}

void checkText(std::string_view text)
{
    const std::optional<std::int32_t> parsed = vz::toolkit::tryParseInt(text);
    const std::optional<std::int64_t> expected = expectedValue(text);
    require(parsed.has_value() == expected.has_value(), parsed ? "accepted a text off the grammar or limits"
                                                               : "rejected a text of the grammar",
            text);
    if (parsed) {
        require(text.size() <= kLongestText, "accepted text is at most 255 characters", text);
        require(std::int64_t(*parsed) == *expected, "value differs from the oracle", text);
    }

    try {
        const std::int32_t thrown = vz::toolkit::parseInt(text);
        require(parsed && thrown == *parsed, "parseInt agrees with tryParseInt", text);
    } catch (const vz::toolkit::ConvertError &error) {
        require(!parsed, "parseInt raised for an accepted text", text);
        checkRejection(error, text);
    }
    checkCommitRule(text, parsed);
}

// ---- Generated texts ----------------------------------------------------------------------------------

// Hands out the fuzz input's bytes as small numbers; zeros once they run out.
class ByteSource
{
public:
    ByteSource(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    std::uint32_t word()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | byte();
        return value;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

struct Form
{
    std::string_view prefix;
    int radix;
};

constexpr Form kForms[] = {{"", 10}, {"$", 16}, {"x", 16}, {"X", 16}, {"0x", 16}, {"0X", 16}, {"%", 2}, {"&", 8}};

void checkGenerated(const std::uint8_t *data, std::size_t size)
{
    ByteSource source(data, size);
    const Form form = kForms[source.byte() % std::size(kForms)];
    const std::uint8_t signChoice = source.byte() % 3;  // none, "+", "-"
    const std::size_t blanks = source.byte() % 8;
    const std::uint8_t blankKinds = source.byte();      // bit i: the i-th blank is a tab
    const std::size_t zeros = source.byte();            // 0..255, so some texts pass 255 characters
    const bool upperCase = source.byte() % 2 == 1;
    const bool tooLarge = source.byte() % 8 == 0;       // now and then a magnitude past its limit
    const std::uint32_t bits = source.word();

    // Decimal writes an int32 as its magnitude under its own sign ("+" or none for a non-negative one,
    // "-" for a negative one, and "-0" too); a prefixed form writes the 32-bit pattern, under any sign.
    std::uint64_t written = bits;
    char sign = signChoice == 1 ? '+' : signChoice == 2 ? '-' : '\0';
    std::int64_t expected = 0;
    if (form.radix == 10) {
        const auto value = static_cast<std::int32_t>(bits);
        if (value < 0)
            sign = '-';
        else if (sign == '-' && value != 0)
            sign = '+';
        written = value < 0 ? std::uint64_t(-std::int64_t(value)) : std::uint64_t(value);
        expected = value;
    } else {
        const std::uint32_t pattern = sign == '-' ? 0u - bits : bits;
        expected = static_cast<std::int32_t>(pattern);
    }
    // Past the limit by at least one: 2^31 above a decimal magnitude, 2^32 above a pattern.
    if (tooLarge)
        written += form.radix == 10 ? std::uint64_t(kNegativeDecimalLimit) + 1 : std::uint64_t(kPatternModulus);

    std::string text;
    for (std::size_t i = 0; i < blanks; ++i)
        text += (blankKinds >> i & 1) != 0 ? '\t' : ' ';
    if (sign != '\0')
        text += sign;
    text += form.prefix;
    text.append(zeros, '0');
    char digits[40];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), written, form.radix);
    for (char *c = digits; c != result.ptr; ++c)
        text += upperCase ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;

    const std::optional<std::int32_t> parsed = vz::toolkit::tryParseInt(text);
    if (text.size() > kLongestText || tooLarge) {
        require(!parsed.has_value(), "a generated text too long or too large must fail", text);
        checkText(text);
        return;
    }
    require(parsed.has_value(), "a generated number must be accepted", text);
    require(std::int64_t(*parsed) == expected, "a generated number must read back as its value", text);
    checkText(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    checkText(std::string_view(reinterpret_cast<const char *>(data), size));
    checkGenerated(data, size);
    return 0;
}
