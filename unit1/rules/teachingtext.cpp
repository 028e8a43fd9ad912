/*
 * Turns cell numbers and colours into the words spoken and shown for cells and squares, and reads
 * a cell number back out of a control name. The naming functions build on one another, from place
 * to reference to full name, so they share one wording and one range check. The colour functions
 * work backwards from the paint alone and never see the cell's text.
 */
#include "unit1/rules/teachingtext.h"

#include "unit1/rules/commitrule.h"

#include <charconv>
#include <stdexcept>

namespace vz {

namespace {

// A level is one byte; the lowest bit is told apart from the seven above it.
constexpr int kUpperBitCount = 7;

std::string rgbText(toolkit::Colour colour)
{
    return "RGB(" + std::to_string(colour.red()) + ", " + std::to_string(colour.green()) + ", " +
           std::to_string(colour.blue()) + ")";
}

// Stops at bit 1, so the lowest bit is left to the caller: 200 is 11001000 and gives "1100100".
std::string upperBits(int level)
{
    std::string bits;
    for (int bit = kUpperBitCount; bit >= 1; --bit)
        bits += (level >> bit) & 1 ? '1' : '0';
    return bits;
}

} // namespace

std::optional<int> cellNumberInName(std::string_view name, std::string_view prefix)
{
    if (!name.starts_with(prefix))
        return std::nullopt;
    const std::string_view digits = name.substr(prefix.size());
    // Plain decimal digits only: no sign, no leading zero.
    if (digits.empty() || digits.front() < '1' || digits.front() > '9')
        return std::nullopt;
    int n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // The earlier test saw only the first character. "23x" parses as 23 but stops before the end,
    // and a number too big for int sets ec; both are refused.
    if (ec != std::errc{} || end != digits.data() + digits.size() || n > kCellCount)
        return std::nullopt;
    return n;
}

std::string placeText(int n)
{
    if (!isCellNumber(n))
        throw std::invalid_argument("no cell has number " + std::to_string(n));
    const CellPlace at = cellPlace(n);
    return "column " + std::to_string(at.column + 1) + ", row " + std::to_string(at.row + 1);
}

std::string cellReference(int n)
{
    const std::string where = placeText(n); // refuses a number of no cell first
    return "cell " + std::to_string(n) + ", " + where;
}

std::string cellName(int n)
{
    std::string name = cellReference(n);
    // Relies on cellReference starting with the lower-case "cell".
    name.front() = 'C';
    return name;
}

std::string squareName(int n) { return "Bit of " + cellReference(n); }

std::string cellTeaching(toolkit::Colour background)
{
    // Tested before greyLevel, which gives nullopt for red as well as for other colours that are
    // no grey.
    if (background == toolkit::kRed)
        return "Red: the number lies outside " + std::to_string(kMinLevel) + " to " + std::to_string(kMaxLevel);
    const std::optional<int> level = greyLevel(background);
    if (!level)
        return "Colour " + rgbText(background) + ": no grey level";
    const int lowest = *level & 1;
    return "Level " + std::to_string(*level) + ": bits " + upperBits(*level) + " and lowest bit " +
           std::to_string(lowest) + (lowest ? " (odd)" : " (even)");
}

std::string squareTeaching(toolkit::Colour fill)
{
    if (fill == toolkit::kBlack)
        return "Lowest bit 1, black (odd level)";
    if (fill == toolkit::kWhite)
        return "Lowest bit 0, white (even level)";
    return "Fill " + rgbText(fill) + ": shows no bit";
}

} // namespace vz
