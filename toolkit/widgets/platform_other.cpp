// The platform seam for any Qt platform without a source file of its own: the plain behaviour of
// platform.cpp.

#include "toolkit/widgets/platform.h"

namespace vz::toolkit {

const Platform &Platform::current()
{
    static const Platform plain;
    return plain;
}

} // namespace vz::toolkit
