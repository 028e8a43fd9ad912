/*
 * Turns the text of a cell into the colours a commit shows: the text is parsed to a number, and
 * the number picks the background and the square's colour. greyLevel goes the other way, from a
 * background to its level.
 */
#include "unit1/rules/commitrule.h"

#include "toolkit/core/intparse.h"

#include <limits>

namespace vz {

static_assert(kMinLevel >= 0 && kMaxLevel <= std::numeric_limits<std::uint8_t>::max(),
              "a level must fit the one byte of a grey channel");

namespace {

constexpr bool isOdd(std::int32_t value)
{
    return value % 2 != 0;
}

} // namespace

CommitOutcome commitOutcomeForValue(std::int32_t value) noexcept
{
    // Tested before the cast to one byte, which would turn 256 into 0.
    if (value < kMinLevel || value > kMaxLevel)
        return {toolkit::kRed, std::nullopt};
    // The square shows the level's lowest bit: black for 1, white for 0.
    return {toolkit::Colour::grey(static_cast<std::uint8_t>(value)), isOdd(value) ? toolkit::kBlack : toolkit::kWhite};
}

std::optional<std::uint8_t> greyLevel(toolkit::Colour background) noexcept
{
    if (background.red() != background.green() || background.green() != background.blue())
        return std::nullopt;
    return background.red();
}

CommitOutcome commitOutcome(std::string_view text)
{
    return commitOutcomeForValue(toolkit::parseInt(text));
}

} // namespace vz
