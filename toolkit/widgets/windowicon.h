#pragma once

#include <QIcon>

#include <array>

namespace vz::toolkit {

// The pictures the program's windows carry as their icon: title bars and task bars (16 to 32 px) up to the
// window switchers that show a window's own icon (up to 128 px). Larger pictures come from where desktops
// look for them: the installed icon theme (hicolor, found through the desktop entry) and, on Windows, the
// executable's icon group MAINICON, which keeps all six sizes up to 256 px.
inline constexpr std::array<int, 5> kWindowIconSizes = {16, 32, 48, 64, 128};

// The window icon from the pictures compiled into the program (":/MAINICON-<size>.png"); without
// them, as in a test built without the program's resources, an icon with no pictures.
QIcon programWindowIcon();

} // namespace vz::toolkit
