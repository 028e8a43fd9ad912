#pragma once

#include "lab/rules/result.h"
#include "toolkit/core/colour.h"
#include "unit1/rules/cellgrid.h"

#include <span>
#include <string>
#include <vector>

// The picture that the grids show: each cell's level is the one its last commit painted, whatever has been
// typed into it since. Typed text that no commit took stays the cell's own: the lab neither reads it nor
// commits it (a commit of a text that is no number would open the error box).
namespace vz::lab {

// What one value cell and its bit square show: the cell's text, its background and the square's fill.
struct CellShown
{
    std::string text;
    toolkit::Colour background;
    toolkit::Colour square;

    friend bool operator==(const CellShown&, const CellShown&) = default;
};

// Whether a commit of the cell's text would paint the background it has: false for text typed since the
// last commit (or a text whose commit failed).
bool holdsCommittedText(const CellShown& cell);

// A cell that shows no level: its number and why, naming it as a screen reader does.
struct CellRefusal
{
    int cell;
    std::string reason;

    friend bool operator==(const CellRefusal&, const CellRefusal&) = default;
};

struct ShownLevels
{
    LevelGrid levels;
    // The cells, in cell order, whose text holds something the commit has not taken.
    std::vector<int> uncommitted;
};

// The levels the 100 cells show, cells[n - 1] being cell n. Refused at the first cell, in cell order, that
// shows no level: a red one. `cells` must hold exactly kCellCount cells (std::invalid_argument otherwise).
Result<ShownLevels, CellRefusal> shownLevels(std::span<const CellShown> cells);

// "Cell 6, column 1, row 6 holds typed text not yet committed; it was not taken: the lab used the level the
// cell shows." for one cell or more; empty for none.
std::string notTakenNote(std::span<const int> cells);

// The texts to commit into a cell, one after the other, so that it shows `wanted`: the colours come from
// the commits, as typing gives them, and none of the texts can fail. Its text is then set to wanted.text
// without a commit, where that differs from the last text committed (typed text that was not committed).
// A red cell first takes a level whose lowest bit its square shows. `wanted` shows a grey or red cell.
std::vector<std::string> commitsToShow(const CellShown& wanted);

} // namespace vz::lab
