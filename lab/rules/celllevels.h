#pragma once

#include "lab/rules/result.h"
#include "unit1/rules/cellgrid.h"

#include <span>
#include <string>

// The picture that the cells' texts hold, read as a commit reads a cell.
namespace vz::lab {

// A cell whose text is no level: its number and why, naming it as "Edit23 (column 3, row 3)".
struct CellRefusal
{
    int cell;
    std::string reason;

    friend bool operator==(const CellRefusal&, const CellRefusal&) = default;
};

// The levels of the 100 cells, texts[n - 1] being the text of cell n, each read with the program's integer
// parse. Refused at the first cell, in cell order, whose text is not a number or is a number outside
// kMinLevel to kMaxLevel. `texts` must hold exactly kCellCount texts (std::invalid_argument otherwise).
Result<LevelGrid, CellRefusal> levelsFromTexts(std::span<const std::string> texts);

} // namespace vz::lab
