#pragma once

namespace vz::toolkit {

class UserFiles;
class WindowSystem;

// What differs from one platform to another, in two parts that the program hands to what needs them: the
// window system (windowsystem.h: frames, activation, boxes, keys, the program's end) and the way to the
// user's files and the page's address (userfiles.h). Each part gives Qt's plain behaviour, which any Qt
// platform gets; a platform that needs more overrides it in one source file of its own, which also defines
// current(): platform_x11.cpp, platform_windows.cpp, platform_wasm.cpp, or platform_other.cpp, which keeps
// the plain behaviour. CMake builds the one that fits the target; a new platform is one new source file and
// one line in toolkit/widgets/CMakeLists.txt.
struct Platform
{
    const WindowSystem &windowSystem;
    const UserFiles &userFiles;

    // The platform this program is built for. Asked where the program starts (the application object),
    // which hands each part on; nothing else asks.
    static const Platform &current();
};

} // namespace vz::toolkit
