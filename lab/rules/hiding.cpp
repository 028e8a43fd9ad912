/*
 * Keeps one bit per cell in the lowest bit of its level, and reads it back. A message is checked
 * by messageRefusal, turned into a row of bits and laid over a copy of the picture; readMessage
 * gathers the bits again in groups of eight, so both sides must agree on the bit order and on the
 * zero byte as the end. A black-and-white form goes in and out cell by cell, with no end mark. The
 * functions share no state and leave the pictures they are given unchanged.
 */
#include "lab/rules/hiding.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace vz::lab {

namespace {

constexpr int kBitsPerByte = 8;
constexpr std::uint8_t kLowestBit = 1;
// Cannot occur inside a message, whose characters start at the space (0x20).
constexpr std::uint8_t kEndOfMessage = 0;
// The last ASCII code, DEL, is a control character.
constexpr char32_t kLastAscii = 0x7F;

constexpr std::string_view kWhatAMessageHolds =
    " A message holds only English letters, digits, punctuation and spaces.";

// Pads with zeros up to `digits` but never cuts: with 4 digits, 0xE9 gives "00E9" and 0x1F600
// gives "1F600".
std::string hexText(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// A character as UTF-8, for a refusal's text.
std::string utf8(char32_t c)
{
    std::string bytes;
    if (c < 0x80) {
        bytes += char(c);
    } else if (c < 0x800) {
        // U+00E9 becomes 0xC3 0xA9: its upper bits are 3, its lower six 0x29.
        bytes += char(0xC0 | c >> 6);
        bytes += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes += char(0xE0 | c >> 12);
        bytes += char(0x80 | (c >> 6 & 0x3F));
        bytes += char(0x80 | (c & 0x3F));
    } else {
        bytes += char(0xF0 | c >> 18);
        bytes += char(0x80 | (c >> 12 & 0x3F));
        bytes += char(0x80 | (c >> 6 & 0x3F));
        bytes += char(0x80 | (c & 0x3F));
    }
    return bytes;
}

// What a character that cannot be hidden is, for the refusal: "a tab", "\"é\" (U+00E9)".
std::string describe(char32_t c)
{
    if (c == '\t')
        return "a tab";
    if (c == '\n' || c == '\r')
        return "a line break";
    // The tab and the line breaks lie in this range too, so they have to be named before it.
    if (c < static_cast<char32_t>(kFirstPrintable) || c == kLastAscii)
        return "a control character (U+" + hexText(unsigned(c), 4) + ")";
    // Appended, not "\"" + utf8(c): GCC 12 warns falsely (-Wrestrict) of that sum at -O2.
    std::string quoted(1, '"');
    quoted += utf8(c);
    return quoted + "\" (U+" + hexText(unsigned(c), 4) + ")";
}

bool isPrintable(char32_t c) { return c >= char32_t(kFirstPrintable) && c <= char32_t(kLastPrintable); }

// The bits hideMessage writes, in cell order: the message's bytes, most significant bit first, then the
// zero byte, cut off where the cells end.
std::vector<bool> messageBits(std::u32string_view message)
{
    std::vector<bool> bits;
    const auto add = [&](std::uint8_t byte) {
        // Twelve characters fill 96 cells, so only 4 bits of the zero byte are added; "A" (0x41)
        // gives 0 1 0 0 0 0 0 1 and then eight zeros.
        for (int bit = kBitsPerByte - 1; bit >= 0 && int(bits.size()) < kCellCount; --bit)
            bits.push_back((byte >> bit & 1) != 0);
    };
    // The cast loses nothing: hideMessage has already refused whatever is not printable ASCII.
    for (const char32_t c : message)
        add(static_cast<std::uint8_t>(c));
    add(kEndOfMessage);
    return bits;
}

std::uint8_t withLowestBit(std::uint8_t level, bool bit)
{
    // Clears the bit, then sets it, so nothing carries: 120 with true gives 121, 255 with false
    // gives 254.
    return static_cast<std::uint8_t>((level & ~kLowestBit) | (bit ? kLowestBit : 0));
}

} // namespace

std::optional<Refusal> messageRefusal(std::u32string_view message)
{
    // The length comes first, so a text that is both too long and not ASCII is refused for its
    // length.
    if (message.size() > std::size_t(kMaxMessageLength))
        return Refusal{"The message has " + std::to_string(message.size()) + " characters; at most " +
                       std::to_string(kMaxMessageLength) + " fit in the lowest bits of the " +
                       std::to_string(kCellCount) + " cells."};
    for (std::size_t i = 0; i < message.size(); ++i) {
        const char32_t c = message[i];
        if (isPrintable(c))
            continue;
        const std::string_view why = c <= kLastAscii ? ", which cannot be hidden." : ", not ASCII.";
        return Refusal{"Character " + std::to_string(i + 1) + " of the message is " + describe(c) +
                       std::string(why) + std::string(kWhatAMessageHolds)};
    }
    return std::nullopt;
}

Result<LevelGrid> hideMessage(const LevelGrid& picture, std::u32string_view message)
{
    if (std::optional<Refusal> refusal = messageRefusal(message))
        return *std::move(refusal);
    LevelGrid hidden = picture;
    const std::vector<bool> bits = messageBits(message);
    // messageBits stops at kCellCount bits, so n stays within the cells.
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
        // `first` runs 1, 9, ... 97; from 97 only 4 cells are left.
        const int bitCount = std::min(kBitsPerByte, kCellCount - first + 1);
        unsigned byte = 0;
        for (int n = first; n < first + bitCount; ++n)
            byte = byte << 1 | (picture.at(n) & kLowestBit);
        // Tested before the half byte is dropped, so four zero bits in the last cells still end a
        // message of 12 characters.
        if (byte == kEndOfMessage) {
            message.ended = true;
            break;
        }
        if (bitCount < kBitsPerByte)
            break; // half a byte that is not zero: noise, not a character
        // Doubled so that a backslash in the message cannot be taken for the start of a "\xNN".
        if (byte == '\\')
            message.text += "\\\\";
        else if (isPrintable(byte))
            message.text += char(byte);
        else
            message.text += "\\x" + hexText(byte, 2);
    }
    return message;
}

LevelGrid hideForm(const LevelGrid& picture, const BitGrid& form)
{
    LevelGrid hidden;
    // Every cell is set, so nothing of the default grid remains, and lowestBits of the result
    // gives `form` back.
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

LevelChanges levelChanges(const LevelGrid& before, const LevelGrid& after)
{
    LevelChanges changes;
    for (int n = 1; n <= kCellCount; ++n) {
        const int by = std::abs(int(after.at(n)) - int(before.at(n)));
        if (by == 0)
            continue;
        ++changes.levels;
        changes.largest = std::max(changes.largest, by);
        // A step from 120 to 121 changes the lowest bit; one from 120 to 122 counts as a changed
        // level only.
        if (((after.at(n) ^ before.at(n)) & kLowestBit) != 0)
            ++changes.lowestBits;
    }
    return changes;
}

BitGrid darkForm(const LevelGrid& picture)
{
    BitGrid form;
    // Level 127 is dark and 128 is not; the result can go to hideForm as it is.
    for (int n = 1; n <= kCellCount; ++n)
        form.set(n, picture.at(n) < kFirstLightLevel);
    return form;
}

} // namespace vz::lab
