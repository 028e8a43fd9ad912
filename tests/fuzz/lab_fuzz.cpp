// Fuzz target for the hiding lab's readers of untrusted input: the hidden-message reader and writer, the
// picture formats' structure walks and the picture link. Every input is used as:
//  - the levels of a picture (its first 100 bytes): reading the hidden message must give printable ASCII
//    whose escapes stand for exactly the lowest bits, read here bit by bit from the levels;
//  - a message to hide: it is accepted exactly when it is at most 12 printable ASCII bytes, and then reads
//    back as written, each level moved by one at most and the cells past it untouched;
//  - a file of each picture format: the walk must end, inside the bytes, and bytes after a whole file must
//    leave it whole; clearing a BMP's row padding stays inside the bytes and touches nothing else;
//  - a link fragment: one that is accepted must be the fragment of the levels it gives; and the link of
//    the input's picture must give that picture back.

#include "lab/files/picturelink.h"
#include "lab/rules/hiding.h"
#include "lab/rules/pictureformats.h"

#include "fuzzproperty.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What the replay's sweep draws its inputs from when there is no libFuzzer (replay_main.cpp): message text,
// the escapes' characters, base64url, and the first bytes of the formats.
extern const std::string_view kSweepCharacters =
    "HELLOhello, ~!\\x0123456789ABCDEF-_wQg\x89PNG\r\n\x1A\nIHDRIEND\xFF\xD8\xFF\xD9\xDAGIF89a\x2C\x21\x3B"
    "BMP1P5\n";
extern const std::size_t kLongestSweepInput = 160;

namespace {

using vz::fuzz::require;
using vz::lab::Completeness;
using vz::lab::PictureFormat;

constexpr bool isPrintable(unsigned char c)
{
    return c >= 0x20 && c <= 0x7E;
}

vz::LevelGrid levelsOf(std::string_view input)
{
    vz::LevelGrid levels;
    for (int n = 1; n <= vz::kCellCount && std::size_t(n) <= input.size(); ++n)
        levels.set(n, static_cast<std::uint8_t>(input[std::size_t(n - 1)]));
    return levels;
}

// The bytes that a reading's text stands for, its escapes undone, into `bytes`; false for a text that is not
// made of printable characters and well-formed escapes.
bool unescaped(const std::string& text, std::string& bytes)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!isPrintable(c))
            return false;
        if (c != '\\') {
            bytes += char(c);
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            bytes += '\\';
            ++i;
            continue;
        }
        if (i + 3 >= text.size() || text[i + 1] != 'x')
            return false;
        const std::string hex = text.substr(i + 2, 2);
        if (hex.find_first_not_of("0123456789ABCDEF") != std::string::npos)
            return false;
        const auto value = static_cast<unsigned char>(std::strtoul(hex.c_str(), nullptr, 16));
        if (isPrintable(value) && value != '\\')
            return false; // a printable byte stands for itself
        bytes += char(value);
        i += 3;
    }
    return true;
}

int lowestBit(const vz::LevelGrid& levels, int k)
{
    return levels.at(k + 1) & 1;
}

void checkReading(std::string_view input)
{
    const vz::LevelGrid levels = levelsOf(input);
    const vz::lab::HiddenMessage message = vz::lab::readMessage(levels);
    std::string bytes;
    require(unescaped(message.text, bytes), "the reading is printable ASCII with well-formed escapes", input);
    require(bytes.size() <= 12, "at most 12 bytes are read", input);
    int k = 0;
    for (const char c : bytes) {
        require(c != '\0', "no zero byte is shown", input);
        for (int bit = 7; bit >= 0; --bit, ++k)
            require(lowestBit(levels, k) == (static_cast<unsigned char>(c) >> bit & 1), "the text is the lowest bits",
                    input);
    }
    // After the text: a zero byte (or the zero half byte at the end) exactly when the reading says so.
    bool zero = true;
    for (int rest = k; rest < k + 8 && rest < vz::kCellCount; ++rest)
        zero = zero && lowestBit(levels, rest) == 0;
    require(message.ended == zero, "the reading ends at a zero byte", input);
    require(message.ended || k + 8 > vz::kCellCount, "an unended reading runs to the last whole byte", input);
}

void checkHiding(std::string_view input)
{
    const vz::LevelGrid picture = levelsOf(input);
    // Each byte of the input taken as one character (its Latin-1 reading).
    std::string_view message = input.substr(0, std::min<std::size_t>(input.size(), 16));
    std::u32string characters;
    bool hideable = message.size() <= 12;
    for (const char c : message) {
        characters += char32_t(static_cast<unsigned char>(c));
        hideable = hideable && isPrintable(static_cast<unsigned char>(c));
    }
    const vz::lab::Result<vz::LevelGrid> hidden = vz::lab::hideMessage(picture, characters);
    require(hidden.hasValue() == hideable, hideable ? "a hideable message was refused" : "a message was hidden that "
                                                                                         "cannot be",
            input);
    if (!hidden) {
        require(!hidden.error().reason.empty(), "a refusal gives a reason", input);
        return;
    }
    std::string escaped;
    for (const char c : message)
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    require(vz::lab::readMessage(*hidden) == vz::lab::HiddenMessage{escaped, true}, "the message reads back", input);
    const int firstUntouched = 8 * int(message.size() + 1) + 1;
    for (int n = 1; n <= vz::kCellCount; ++n) {
        const int moved = std::abs(int(hidden->at(n)) - int(picture.at(n)));
        require(moved <= 1, "a level moved by more than one", input);
        require(n < firstUntouched || moved == 0, "a cell past the message changed", input);
    }
}

void checkFormats(std::string_view input)
{
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    (void)vz::lab::pictureFormat(bytes);
    std::vector<std::uint8_t> cleared(bytes.begin(), bytes.end());
    vz::lab::clearBmpRowPadding(cleared);
    require(vz::lab::pictureFormat(bytes) == PictureFormat::Bmp ||
                cleared == std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
            "clearing a BMP's padding changes only a BMP", input);
    std::vector<std::uint8_t> longer(bytes.begin(), bytes.end());
    longer.insert(longer.end(), {0xFF, 0xD9, 0x3B, 0x00});
    for (const PictureFormat format : {PictureFormat::Png, PictureFormat::Jpeg, PictureFormat::Gif, PictureFormat::Bmp,
                                       PictureFormat::Pgm}) {
        if (vz::lab::completeness(format, bytes) == Completeness::Whole)
            require(vz::lab::completeness(format, longer) == Completeness::Whole, "bytes after a whole file matter",
                    input);
    }
}

void checkLink(std::string_view input)
{
    const QString fragment = QString::fromLatin1(input.data(), qsizetype(input.size()));
    const vz::lab::Result<vz::LevelGrid> levels = vz::lab::levelsFromLinkFragment(fragment);
    if (levels)
        require(vz::lab::linkFragment(*levels) == fragment, "an accepted fragment is the one its levels give", input);
    else
        require(!levels.error().reason.empty(), "a refusal gives a reason", input);

    const vz::LevelGrid picture = levelsOf(input);
    const QString own = vz::lab::linkFragment(picture);
    const vz::lab::Result<vz::LevelGrid> back = vz::lab::levelsFromLinkFragment(own);
    require(back && *back == picture, "a picture's link gives the picture back", input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    checkReading(input);
    checkHiding(input);
    checkFormats(input);
    checkLink(input);
    return 0;
}
