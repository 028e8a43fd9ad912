/*
 * Hides a short text or a black-and-white form in the lowest bits of a picture's grey levels and
 * gets it back, so no level moves by more than 1. hideMessage checks the whole text before it
 * changes a copy of the picture, and readMessage collects the bits in the same cell order, eight
 * to a character. hideForm and lowestBits do the same for one bit per cell, while darkForm goes by
 * the brightness of the levels.
 */
#include "hiding.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace vz {

namespace {

constexpr int kBitsPerByte = 8;
constexpr std::uint8_t kLowestBit = 1;
constexpr std::uint8_t kEndOfMessage = 0;
// The last ASCII code, DEL, is a control character.
constexpr char32_t kLastAscii = 0x7F;

constexpr std::string_view kWhatAMessageHolds =
    " A message holds only English letters, digits, punctuation and spaces.";

// One character of UTF-8 text: its code point, or nullopt for bytes that are not UTF-8, and its length.
struct Character
{
    std::optional<char32_t> codePoint;
    std::size_t size;
};

// The character at `pos` (< text.size()). Bytes that do not start a well-formed UTF-8 sequence (a stray
// continuation byte, an overlong form, a surrogate, a code point past U+10FFFF) count one by one.
Character characterAt(std::string_view text, std::size_t pos)
{
    // Where char is signed, a byte such as 0xC3 would be negative and fail the range tests below.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[pos + i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t size = 0;
    char32_t codePoint = 0;
    std::uint8_t lowest = 0x80, highest = 0xBF; // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        codePoint = lead & 0x0Fu;
        if (lead == 0xE0)
            lowest = 0xA0; // no overlong form
        if (lead == 0xED)
            highest = 0x9F; // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        codePoint = lead & 0x07u;
        if (lead == 0xF0)
            lowest = 0x90;
        if (lead == 0xF4)
            highest = 0x8F; // nothing past U+10FFFF
    } else {
        return {std::nullopt, 1};
    }
    // This has to come before the loop, which would otherwise read past the end of a text that
    // stops in mid-sequence.
    if (pos + size > text.size())
        return {std::nullopt, 1};
    for (std::size_t i = 1; i < size; ++i) {
        const std::uint8_t next = byte(i);
        const bool fits = i == 1 ? next >= lowest && next <= highest : next >= 0x80 && next <= 0xBF;
        if (!fits)
            return {std::nullopt, 1};
        // Each further byte adds six bits: for C3 A9 the lead leaves 3, and 3 * 64 + 0x29 gives
        // U+00E9.
        codePoint = codePoint << 6 | (next & 0x3Fu);
    }
    return {codePoint, size};
}

std::string hexText(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// What a character that cannot be hidden is, for the refusal: "a tab", "\"é\" (U+00E9)".
std::string describe(std::string_view text, std::size_t pos, const Character& character)
{
    if (!character.codePoint)
        return "the byte \\x" + hexText(static_cast<std::uint8_t>(text[pos]), 2);
    const char32_t c = *character.codePoint;
    // Tabs and line breaks are control characters too, so they get their own names before the
    // general test below takes them.
    if (c == '\t')
        return "a tab";
    if (c == '\n' || c == '\r')
        return "a line break";
    if (c < static_cast<char32_t>(kFirstPrintable) || c == kLastAscii)
        return "a control character (U+" + hexText(unsigned(c), 4) + ")";
    return "\"" + std::string(text.substr(pos, character.size)) + "\" (U+" + hexText(unsigned(c), 4) + ")";
}

bool isPrintable(std::uint8_t byte)
{
    return byte >= static_cast<std::uint8_t>(kFirstPrintable) && byte <= static_cast<std::uint8_t>(kLastPrintable);
}

// The bits hideMessage writes, in cell order: the message's bytes, most significant bit first, then the
// zero byte, cut off where the cells end.
std::vector<bool> messageBits(std::string_view message)
{
    std::vector<bool> bits;
    const auto add = [&](std::uint8_t byte) {
        // A full grid stops this in mid-byte: after 12 characters, 96 bits, only four bits of the
        // zero byte fit in the 100 cells.
        for (int bit = kBitsPerByte - 1; bit >= 0 && int(bits.size()) < kCellCount; --bit)
            bits.push_back((byte >> bit & 1) != 0);
    };
    for (const char c : message)
        add(static_cast<std::uint8_t>(c));
    add(kEndOfMessage);
    return bits;
}

// Level 200 becomes 201 for a set bit; 201 goes back to 200 for a clear one.
std::uint8_t withLowestBit(std::uint8_t level, bool bit)
{
    return static_cast<std::uint8_t>((level & ~kLowestBit) | (bit ? kLowestBit : 0));
}

} // namespace

Result<LevelGrid> hideMessage(const LevelGrid& picture, std::string_view message)
{
    // Counts characters, not bytes, and a byte that is not UTF-8 counts as one. Every size is at
    // least 1, so the loop ends.
    std::size_t length = 0;
    for (std::size_t pos = 0; pos < message.size(); pos += characterAt(message, pos).size)
        ++length;
    if (length > std::size_t(kMaxMessageLength))
        return Refusal{"The message has " + std::to_string(length) + " characters; at most " +
                       std::to_string(kMaxMessageLength) + " fit in the lowest bits of the " +
                       std::to_string(kCellCount) + " cells."};

    std::size_t number = 1;
    for (std::size_t pos = 0; pos < message.size(); ++number) {
        const Character character = characterAt(message, pos);
        const bool hideable = character.codePoint && *character.codePoint >= char32_t(kFirstPrintable) &&
                              *character.codePoint <= char32_t(kLastPrintable);
        if (!hideable) {
            const std::string_view why = !character.codePoint               ? ", which is not UTF-8 text."
                                         : *character.codePoint <= kLastAscii ? ", which cannot be hidden."
                                                                              : ", not ASCII.";
            return Refusal{"Character " + std::to_string(number) + " of the message is " +
                           describe(message, pos, character) + std::string(why) + std::string(kWhatAMessageHolds)};
        }
        pos += character.size;
    }

    // Cells after the zero byte keep their levels: "A" takes 16 bits, so cells 17 to 100 stay as
    // they were.
    LevelGrid hidden = picture;
    const std::vector<bool> bits = messageBits(message);
    for (std::size_t k = 0; k < bits.size(); ++k) {
        const int n = int(k) + 1;
        hidden.set(n, withLowestBit(picture.at(n), bits[k]));
    }
    return hidden;
}

HiddenMessage readMessage(const LevelGrid& picture)
{
    HiddenMessage message;
    for (int first = 1; first <= kCellCount; first += kBitsPerByte) {
        // Groups start at cells 1, 9 and so on up to 97, where only four cells are left.
        const int bitCount = std::min(kBitsPerByte, kCellCount - first + 1);
        unsigned byte = 0;
        for (int n = first; n < first + bitCount; ++n)
            byte = byte << 1 | (picture.at(n) & kLowestBit);
        // Tested before a short group is dropped: after 12 characters, four clear bits in cells 97
        // to 100 still count as the end.
        if (byte == kEndOfMessage) {
            message.ended = true;
            break;
        }
        if (bitCount < kBitsPerByte)
            break; // half a byte that is not zero: noise, not a character
        // A backslash is doubled so that it cannot pass for the start of an escape: byte 9 reads
        // \x09, while a hidden backslash followed by x09 reads \\x09.
        if (byte == '\\')
            message.text += "\\\\";
        else if (isPrintable(static_cast<std::uint8_t>(byte)))
            message.text += char(byte);
        else
            message.text += "\\x" + hexText(byte, 2);
    }
    return message;
}

// Unlike hideMessage this writes every cell, so lowestBits gives back exactly the same form.
LevelGrid hideForm(const LevelGrid& picture, const BitGrid& form)
{
    LevelGrid hidden;
    for (int n = 1; n <= kCellCount; ++n)
        hidden.set(n, withLowestBit(picture.at(n), form.at(n)));
    return hidden;
}

BitGrid lowestBits(const LevelGrid& picture)
{
    BitGrid bits;
    for (int n = 1; n <= kCellCount; ++n)
        bits.set(n, (picture.at(n) & kLowestBit) != 0);
    return bits;
}

// A level equal to kFirstLightLevel is already light and gives false.
BitGrid darkForm(const LevelGrid& picture)
{
    BitGrid form;
    for (int n = 1; n <= kCellCount; ++n)
        form.set(n, picture.at(n) < kFirstLightLevel);
    return form;
}

} // namespace vz
