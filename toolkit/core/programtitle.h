#pragma once

#include <string>
#include <string_view>

namespace vz::toolkit {

// The title of the error box: the running executable's file name without its folder and without its
// last extension ("D:\Tools\grid.view.exe" gives "grid.view" where `folderSeparators` holds '\\' and
// ':'); a name without a dot is taken whole. Any of `folderSeparators` ends a folder.
std::string programTitle(std::string_view executablePath, std::string_view folderSeparators);

} // namespace vz::toolkit
