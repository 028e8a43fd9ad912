// Pictures the unit tests of the hiding lab share: the start-up picture, as the designed window holds it,
// and pictures whose lowest bits are written out as text, independently of the code under test.
#pragma once

#include "unit1/rules/cellgrid.h"
#include "windowdesign.h"

#include <cstdint>
#include <random>
#include <string_view>

namespace vz::test {

inline LevelGrid startupPicture()
{
    LevelGrid picture;
    for (int n = 1; n <= design::kCells; ++n)
        picture.set(n, static_cast<std::uint8_t>(design::startupLevel(n)));
    return picture;
}

inline LevelGrid uniformPicture(std::uint8_t level)
{
    LevelGrid picture;
    for (int n = 1; n <= design::kCells; ++n)
        picture.set(n, level);
    return picture;
}

// Levels drawn from `seed`, every level from 0 to 255 possible.
inline LevelGrid randomPicture(std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> level(0, 255);
    LevelGrid picture;
    for (int n = 1; n <= design::kCells; ++n)
        picture.set(n, static_cast<std::uint8_t>(level(random)));
    return picture;
}

// `base` with the lowest bits of cells 1, 2, 3 ... set from `bits`, a text of '0' and '1' (spaces are
// skipped, to group the bits by eight); the cells past the text keep their levels.
inline LevelGrid withLowestBits(LevelGrid base, std::string_view bits)
{
    int n = 1;
    for (const char bit : bits) {
        if (bit == ' ')
            continue;
        base.set(n, static_cast<std::uint8_t>(base.at(n) / 2 * 2 + (bit == '1' ? 1 : 0)));
        ++n;
    }
    return base;
}

} // namespace vz::test
