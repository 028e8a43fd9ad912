#pragma once

#include "toolkit/core/colour.h"
#include "unit1/rules/cellgrid.h"

#include <optional>
#include <string>
#include <string_view>

// What the cells and squares tell a student who cannot see their colours: the names and descriptions a
// screen reader speaks, and the tooltips. Every text is derived from a cell number or a colour when it is
// asked for; nothing here is stored.
namespace vz {

// The cell number in a control's name, such as 23 in "Edit23" with prefix "Edit"; nullopt for a name of
// another form or a number outside 1..kCellCount.
std::optional<int> cellNumberInName(std::string_view name, std::string_view prefix);

// "column 3, row 3": where cell n stands, columns and rows counted from 1, as people count. n must be in
// 1..kCellCount.
std::string placeText(int n);
// "cell 23, column 3, row 3": the words a screen reader names cell n by, as they stand inside a sentence.
// The lab's boxes name a cell so, and the reader and the boxes agree.
std::string cellReference(int n);
// "Cell 23, column 3, row 3".
std::string cellName(int n);
// "Bit of cell 23, column 3, row 3".
std::string squareName(int n);

// What a value cell's background shows: a grey stands for its level, given with its upper seven bits and
// its lowest bit apart ("Level 77: bits 0100110 and lowest bit 1 (odd)"); red says the committed number
// lies outside 0 to 255.
std::string cellTeaching(toolkit::Colour background);

// What a bit square's fill shows: "Lowest bit 1, black (odd level)" or "Lowest bit 0, white (even level)".
std::string squareTeaching(toolkit::Colour fill);

} // namespace vz
