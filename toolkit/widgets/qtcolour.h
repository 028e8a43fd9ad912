#pragma once

#include "toolkit/core/colour.h"

#include <QColor>

// The program's packed colours as Qt paints them, and back.
inline QColor toQColor(vz::Colour colour) { return QColor(colour.red(), colour.green(), colour.blue()); }

inline vz::Colour fromQColor(const QColor &colour)
{
    return vz::Colour::fromRgb(std::uint8_t(colour.red()), std::uint8_t(colour.green()), std::uint8_t(colour.blue()));
}
