#pragma once

#include <QRect>

class QWidget;

// The window system's own pixels and Qt's logical ones, for what reaches the window system past Qt (a
// rectangle read back from it or handed to it). On a scaled desktop Qt lays out and paints in logical
// pixels, and the window system places windows in device pixels. Everything else in the program is logical.
//
// A screen keeps its native top-left corner as its logical one; from there a logical length is the native
// one divided by the window's device pixel ratio. Both ways round to the nearest pixel, as Qt does.
namespace vz::toolkit::devicepixels {

// A rectangle of the window system (screen coordinates, device pixels) on the screen of `window`, in Qt's
// logical pixels.
QRect toLogical(const QRect &native, const QWidget &window);

// A rectangle in Qt's logical pixels on the screen of `window`, in the window system's device pixels.
QRect toNative(const QRect &logical, const QWidget &window);

} // namespace vz::toolkit::devicepixels
