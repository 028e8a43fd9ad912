/*
 * Cuts the folder, then the extension, off a path.
 */
#include "toolkit/core/programtitle.h"

namespace vz::toolkit {

std::string programTitle(std::string_view executablePath, std::string_view folderSeparators)
{
    std::string_view name = executablePath;
    if (const auto slash = name.find_last_of(folderSeparators); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    // Searched after the folder is gone, so a dot in a folder name cannot cut the title.
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos)
        name = name.substr(0, dot);
    return std::string(name);
}

} // namespace vz::toolkit
