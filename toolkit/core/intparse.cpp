#include "toolkit/core/intparse.h"

#include <cstddef>

namespace vz::toolkit {

namespace {

// A text longer than this fails whatever it holds; it is never cut short first.
constexpr std::size_t kMaxTextLength = 255;

constexpr unsigned kBinary = 2;
constexpr unsigned kOctal = 8;
constexpr unsigned kDecimal = 10;
constexpr unsigned kHexadecimal = 16;

// Largest magnitudes: a decimal number must fit int32 after its sign is applied, while
// a hexadecimal, binary or octal number is a 32-bit pattern, with or without "-".
constexpr std::uint64_t kMaxDecimalMagnitude = 2147483647u;
constexpr std::uint64_t kMaxNegativeDecimalMagnitude = 2147483648u;
constexpr std::uint64_t kMaxBitPatternMagnitude = 4294967295u;

// Not below any radix, so a character that is no digit fails the radix check.
constexpr unsigned kNotADigit = 0xFFu;
constexpr unsigned kFirstLetterDigit = 10;

constexpr const char* kMessageTail = "\" is an invalid integer";

// Only a space and a horizontal tab count as blanks; line breaks, vertical tab,
// form feed and non-ASCII spaces do not.
constexpr bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

constexpr unsigned digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return unsigned(c - '0');
    if (c >= 'A' && c <= 'F')
        return unsigned(c - 'A') + kFirstLetterDigit;
    if (c >= 'a' && c <= 'f')
        return unsigned(c - 'a') + kFirstLetterDigit;
    return kNotADigit;
}

constexpr bool isHexMark(char c)
{
    return c == 'x' || c == 'X';
}

} // namespace

std::string invalidIntegerMessage(std::string_view text)
{
    std::string message;
    message.reserve(text.size() + 2 + std::char_traits<char>::length(kMessageTail));
    message += '"';
    message.append(text.data(), text.size()); // every byte, also past the length limit
    message += kMessageTail;
    return message;
}

ConvertError::ConvertError(std::string_view text) : std::runtime_error(invalidIntegerMessage(text)) {}

std::optional<std::int32_t> tryParseInt(std::string_view text) noexcept
{
    if (text.size() > kMaxTextLength)
        return std::nullopt;

    const std::size_t end = text.size();
    std::size_t pos = 0;

    while (pos < end && isBlank(text[pos]))
        ++pos;

    bool negative = false;
    if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }

    unsigned radix = kDecimal;
    if (pos < end) {
        switch (text[pos]) {
        case '$':
        case 'x':
        case 'X':
            radix = kHexadecimal;
            ++pos;
            break;
        case '%':
            radix = kBinary;
            ++pos;
            break;
        case '&':
            radix = kOctal;
            ++pos;
            break;
        case '0':
            // "0x" in the prefix place is always the prefix, even with no digit behind it.
            if (pos + 1 < end && isHexMark(text[pos + 1])) {
                radix = kHexadecimal;
                pos += 2;
            }
            break;
        default:
            break;
        }
    }

    if (pos == end)
        return std::nullopt; // at least one digit is required

    const std::uint64_t limit = radix != kDecimal ? kMaxBitPatternMagnitude
                                : negative        ? kMaxNegativeDecimalMagnitude
                                                  : kMaxDecimalMagnitude;

    // The magnitude is checked after every digit, so it never exceeds 32 bits before a
    // multiplication and 64 bits cannot overflow however many leading zeros there are.
    std::uint64_t magnitude = 0;
    for (; pos < end; ++pos) {
        const unsigned digit = digitValue(text[pos]);
        if (digit >= radix)
            return std::nullopt;
        magnitude = magnitude * radix + digit;
        if (magnitude > limit)
            return std::nullopt;
    }

    if (radix == kDecimal) {
        const std::int64_t value = negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
        return static_cast<std::int32_t>(value); // in range by the limit above
    }

    // A 32-bit pattern, negated modulo 2^32 and read as two's complement.
    std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
    if (negative)
        bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
}

std::int32_t parseInt(std::string_view text)
{
    if (const std::optional<std::int32_t> value = tryParseInt(text))
        return *value;
    throw ConvertError(text);
}

} // namespace vz::toolkit
