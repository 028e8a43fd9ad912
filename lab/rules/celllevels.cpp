/*
 * Reads a picture from the backgrounds of the value cells, and works out which commits give a cell
 * a wanted look. A cell's level comes from its background alone; its text is only checked against
 * that colour, by holdsCommittedText, in both directions. Cells whose text fails the check still
 * give their level, and their numbers go into a list from which notTakenNote can make a sentence.
 */
#include "lab/rules/celllevels.h"

#include "toolkit/core/intparse.h"
#include "unit1/rules/commitrule.h"
#include "unit1/rules/teachingtext.h"

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace vz::lab {

namespace {

// A number no level is: a red cell whose own text is no such number takes it, then its text back.
const std::string kOutsideTheLevels = std::to_string(kMaxLevel + 1);

// The level whose lowest bit a square shows: black stands for an odd level.
std::string levelWithBitOf(toolkit::Colour square)
{
    return square == toolkit::kBlack ? "1" : "0";
}

} // namespace

// Compares colours and keeps no history: the number already shown, typed again, counts as
// committed. Text that does not parse as a number never does.
bool holdsCommittedText(const CellShown& cell)
{
    const std::optional<std::int32_t> value = toolkit::tryParseInt(cell.text);
    return value && commitOutcomeForValue(*value).cell == cell.background;
}

Result<ShownLevels, CellRefusal> shownLevels(std::span<const CellShown> cells)
{
    if (cells.size() != std::size_t(kCellCount))
        throw std::invalid_argument("a picture is read from " + std::to_string(kCellCount) + " cells, not " +
                                    std::to_string(cells.size()));
    ShownLevels shown;
    for (int n = 1; n <= kCellCount; ++n) {
        const CellShown& cell = cells[std::size_t(n - 1)];
        const std::optional<std::uint8_t> level = greyLevel(cell.background);
        if (!level) {
            const std::string what = cell.background == toolkit::kRed
                                         ? " is red: the number committed there lies outside the levels " +
                                               std::to_string(kMinLevel) + " to " + std::to_string(kMaxLevel) + "."
                                         : " shows no grey level.";
            // One cell without a level refuses the whole picture; what was gathered from the cells
            // before it is dropped.
            return CellRefusal{n, cellName(n) + what};
        }
        shown.levels.set(n, *level);
        if (!holdsCommittedText(cell))
            shown.uncommitted.push_back(n);
    }
    return shown;
}

std::string notTakenNote(std::span<const int> cells)
{
    if (cells.empty())
        return {};
    // The names hold commas themselves, so semicolons part three or more.
    std::string names = cellName(cells.front());
    // Three cells read "A; B; and C", two read "A and B".
    for (std::size_t i = 1; i < cells.size(); ++i) {
        if (i + 1 < cells.size())
            names += "; ";
        else
            names += cells.size() > 2 ? "; and " : " and ";
        names += cellReference(cells[i]);
    }
    return cells.size() == 1
               ? names + " holds typed text not yet committed; it was not taken: the lab used the level the cell "
                         "shows."
               : names + " hold typed text not yet committed; it was not taken: the lab used the levels the cells "
                         "show.";
}

std::vector<std::string> commitsToShow(const CellShown& wanted)
{
    const std::optional<std::uint8_t> level = greyLevel(wanted.background);
    const bool red = wanted.background == toolkit::kRed;
    // Past this check a cell that is not red has a level, so *level can be read below.
    if (!level && !red)
        throw std::invalid_argument("a cell shows a grey or red, no other colour");
    // A red cell with a black square and the text "abc" gives "1", then "256"; a grey cell of
    // level 120 with that text gives "120".
    std::vector<std::string> commits;
    if (red)
        commits.push_back(levelWithBitOf(wanted.square));
    if (holdsCommittedText(wanted))
        commits.push_back(wanted.text);
    else
        commits.push_back(red ? kOutsideTheLevels : std::to_string(*level));
    return commits;
}

} // namespace vz::lab
