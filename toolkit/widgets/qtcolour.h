#pragma once

#include "toolkit/core/colour.h"

#include <QColor>

namespace vz::toolkit {

// The program's packed colours as Qt paints them, and back.
inline QColor toQColor(Colour colour) { return QColor(colour.red(), colour.green(), colour.blue()); }

inline Colour fromQColor(const QColor &colour)
{
    return Colour::fromRgb(std::uint8_t(colour.red()), std::uint8_t(colour.green()), std::uint8_t(colour.blue()));
}

} // namespace vz::toolkit
