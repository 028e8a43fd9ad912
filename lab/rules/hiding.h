#pragma once

#include "lab/rules/result.h"
#include "unit1/rules/cellgrid.h"

#include <optional>
#include <string>
#include <string_view>

// Hiding in the lowest bits: a message or a black-and-white picture goes into the lowest bit of each
// level, one bit per cell in the cells' own order (cell 1, 2, 3 ... down each column). Only lowest bits
// change, so every level moves by at most one and stays within 0 to 255.
namespace vz::lab {

// The longest message: its 96 bits, then as much of a zero byte as the 100 cells still hold (4 bits).
inline constexpr int kMaxMessageLength = 12;
// A message holds printable ASCII only: the space up to the tilde.
inline constexpr char kFirstPrintable = ' ';
inline constexpr char kLastPrintable = '~';

// Why `message` cannot be hidden: more than kMaxMessageLength characters, or a character that is not
// printable ASCII (a letter outside English, a tab, a line break); nullopt for a message that can.
// `message` is a text's characters (QString::toStdU32String()).
std::optional<Refusal> messageRefusal(std::u32string_view message);

// `picture` with `message` hidden in its lowest bits. The message's bytes, each from its most significant
// bit down, then a zero byte that ends it, go into cells 1, 2, 3 ...: bit k of that stream sets the lowest
// bit of cell k + 1, as far as there are cells. Cells past the zero byte keep their levels.
// Refused, changing nothing, with the reason messageRefusal gives.
Result<LevelGrid> hideMessage(const LevelGrid& picture, std::u32string_view message);

// What the lowest bits of a picture say when read as a message.
struct HiddenMessage
{
    // The bytes in the order hideMessage writes them, up to the first zero byte. Printable ASCII stands
    // for itself, but a backslash is written "\\"; any other byte is written "\xNN" in hexadecimal. So a
    // picture that hides nothing reads as visible noise.
    std::string text;
    // Whether a zero byte ended the text. The last 4 cells hold half a byte, which ends the text when all
    // four bits are 0 and is not shown otherwise.
    bool ended = false;

    friend bool operator==(const HiddenMessage&, const HiddenMessage&) = default;
};

HiddenMessage readMessage(const LevelGrid& picture);

// `picture` with the lowest bit of each cell set from `form`: true (black, dark) makes the level odd.
LevelGrid hideForm(const LevelGrid& picture, const BitGrid& form);

// The lowest bit of each level, as the squares show it: true for an odd level.
BitGrid lowestBits(const LevelGrid& picture);

// How two pictures of the same cells differ: in how many levels, by how much at most, and in how many
// lowest bits.
struct LevelChanges
{
    int levels = 0;
    int largest = 0;
    int lowestBits = 0;

    friend bool operator==(const LevelChanges&, const LevelChanges&) = default;
};

LevelChanges levelChanges(const LevelGrid& before, const LevelGrid& after);

// Levels below this are dark; it lies halfway between black (0) and white (255).
inline constexpr int kFirstLightLevel = 128;

// The black-and-white form of a picture: true (dark) where the level is below kFirstLightLevel.
BitGrid darkForm(const LevelGrid& picture);

} // namespace vz::lab
