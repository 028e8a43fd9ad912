// The platform seam for any Qt platform without a source file of its own: the plain behaviour of
// windowsystem.cpp and userfiles.cpp.

#include "toolkit/widgets/platform.h"

#include "toolkit/widgets/userfiles.h"
#include "toolkit/widgets/windowsystem.h"

namespace vz::toolkit {

const Platform &Platform::current()
{
    static const WindowSystem windowSystem;
    static const UserFiles userFiles(windowSystem);
    static const Platform plain{windowSystem, userFiles};
    return plain;
}

} // namespace vz::toolkit
