#include "lab/rules/celllevels.h"

#include "toolkit/core/intparse.h"
#include "unit1/rules/commitrule.h"
#include "unit1/rules/teachingtext.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace vz::lab {

namespace {

// A longer text is quoted only this far (in characters), so the reason fits a message box.
constexpr std::size_t kLongestQuote = 20;
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

constexpr bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

// The text in quotation marks, cut after kLongestQuote characters of UTF-8, never inside one.
std::string quoted(std::string_view text)
{
    std::size_t characters = 0;
    std::size_t end = 0;
    for (; end < text.size(); ++end) {
        if (!isContinuationByte(text[end]) && characters++ == kLongestQuote)
            break;
    }
    // Appended, not "\"" + std::string(...): GCC 12 warns falsely (-Wrestrict) of that sum at -O2.
    std::string quote(1, '"');
    quote += text.substr(0, end);
    if (end < text.size())
        quote += kEllipsis;
    return quote + "\"";
}

} // namespace

Result<LevelGrid, CellRefusal> levelsFromTexts(std::span<const std::string> texts)
{
    if (texts.size() != std::size_t(kCellCount))
        throw std::invalid_argument("a picture is read from " + std::to_string(kCellCount) + " texts, not " +
                                    std::to_string(texts.size()));
    LevelGrid levels;
    for (int n = 1; n <= kCellCount; ++n) {
        const std::string& text = texts[std::size_t(n - 1)];
        const std::optional<std::int32_t> value = toolkit::tryParseInt(text);
        if (value && *value >= kMinLevel && *value <= kMaxLevel) {
            levels.set(n, static_cast<std::uint8_t>(*value));
            continue;
        }
        const std::string what = value ? ", a number outside the levels " + std::to_string(kMinLevel) + " to " +
                                             std::to_string(kMaxLevel) + "."
                                       : ", which is not a number.";
        return CellRefusal{n, "Edit" + std::to_string(n) + " (" + placeText(n) + ") holds " + quoted(text) + what};
    }
    return levels;
}

} // namespace vz::lab
