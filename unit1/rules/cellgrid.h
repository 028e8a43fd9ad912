#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

// The grid of the window: 10 columns of 10 places, one value cell and one bit square in each. Cells are
// numbered 1..kCellCount down each column first: cell n stands in column (n - 1) / 10 and row (n - 1) % 10,
// both counted from 0 at the top left.
namespace vz {

inline constexpr int kRowsPerColumn = 10;
inline constexpr int kColumnCount = 10;
inline constexpr int kCellCount = kRowsPerColumn * kColumnCount;

struct CellPlace
{
    int row;
    int column;

    friend bool operator==(const CellPlace&, const CellPlace&) = default;
};

constexpr bool isCellNumber(int n)
{
    return n >= 1 && n <= kCellCount;
}

// Where cell n stands. n must be in 1..kCellCount.
constexpr CellPlace cellPlace(int n)
{
    return {(n - 1) % kRowsPerColumn, (n - 1) / kRowsPerColumn};
}

// The number of the cell at a row and column, each in 0..9.
constexpr int cellNumber(int row, int column)
{
    return column * kRowsPerColumn + row + 1;
}

// One value for every cell of the grid, reached by cell number or by row and column. A place outside the
// grid is a fault of the caller: std::out_of_range.
template <typename T>
class CellGrid
{
public:
    using Values = std::array<T, kCellCount>;

    constexpr CellGrid() = default;
    // values[n - 1] is cell n's.
    constexpr explicit CellGrid(const Values& values) : m_values(values) {}

    T at(int n) const { return m_values[index(n)]; }
    void set(int n, T value) { m_values[index(n)] = value; }
    T at(int row, int column) const { return at(numberAt(row, column)); }
    void set(int row, int column, T value) { set(numberAt(row, column), value); }

    // The values in cell order, cell 1 first.
    const Values& inCellOrder() const { return m_values; }

    friend bool operator==(const CellGrid&, const CellGrid&) = default;

private:
    static std::size_t index(int n)
    {
        if (!isCellNumber(n))
            throw std::out_of_range("no cell has number " + std::to_string(n));
        return std::size_t(n - 1);
    }

    static int numberAt(int row, int column)
    {
        if (row < 0 || row >= kRowsPerColumn || column < 0 || column >= kColumnCount)
            throw std::out_of_range("no cell stands at row " + std::to_string(row) + ", column " +
                                    std::to_string(column));
        return cellNumber(row, column);
    }

    Values m_values{};
};

// A grey level for every cell: a picture of 10 x 10 pixels.
using LevelGrid = CellGrid<std::uint8_t>;
// One bit for every cell, as the squares show them: true is black.
using BitGrid = CellGrid<bool>;

} // namespace vz
