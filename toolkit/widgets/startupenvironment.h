#pragma once

// What the program sets up before its application object exists, and the messages of the platform plugin
// while the object is being made.
namespace vz::toolkit {
class WindowSystem;
} // namespace vz::toolkit

namespace vz::toolkit::startupenvironment {

// Process exit code when no window system could be reached at all.
inline constexpr int kNoDisplayExitCode = 1;

// Must run before the application object exists: the layout is in the desktop's logical pixels, scaled by
// Qt at the desktop's own factor, and `windowSystem` picks the platform plugin and the environment of
// its libraries. Qt's options that would move or size the first window are taken out of the arguments, so
// the window keeps its designed place. Until windowSystemReached(), a failure to reach any display ends
// the process with one line on standard error and kNoDisplayExitCode.
void prepare(int &argc, char **argv, const WindowSystem &windowSystem);

// The application object exists: what the platform said on the way is shown as usual from now on.
void windowSystemReached();

} // namespace vz::toolkit::startupenvironment
