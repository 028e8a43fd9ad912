#pragma once

#include "toolkit/core/colour.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace vz {

// The grey levels a value cell can show; any other integer paints the cell red.
inline constexpr std::int32_t kMinLevel = 0;
inline constexpr std::int32_t kMaxLevel = 255;

// What a commit paints: the cell's background and, unless the level is out of range,
// its bit square's fill.
struct CommitOutcome
{
    toolkit::Colour cell;
    std::optional<toolkit::Colour> square; // nullopt: the square is left as it was

    friend bool operator==(const CommitOutcome&, const CommitOutcome&) = default;
};

// The colours for an already parsed integer.
CommitOutcome commitOutcomeForValue(std::int32_t value) noexcept;

// The level whose grey `background` is, as a commit paints it; nullopt for red or any colour that is no grey.
std::optional<std::uint8_t> greyLevel(toolkit::Colour background) noexcept;

// The colours for a cell's text, read exactly as the cell holds it.
// Throws ConvertError, before anything is decided, when the text is not an integer.
CommitOutcome commitOutcome(std::string_view text);

} // namespace vz
