#include "programtitle.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vz {
namespace {

// One executable path and the error box title it must give: the file name without its
// folder and without its last extension.
struct TitleRow
{
    const char* name;
    std::string path;
    std::string title;
};

void PrintTo(const TitleRow& row, std::ostream* os)
{
    *os << row.name << ": " << testing::PrintToString(row.path) << " -> "
        << testing::PrintToString(row.title);
}

std::string rowName(const testing::TestParamInfo<TitleRow>& info)
{
    return info.param.name;
}

std::vector<TitleRow> titleRows()
{
    std::vector<TitleRow> rows = {
        {"PlainName", "/usr/bin/vedurazaravaza", "vedurazaravaza"},
        {"OnlyTheLastExtensionGoes", "/opt/x/grid.view.exe", "grid.view"},
        {"NoFolderNoDot", "grid", "grid"},
        {"DotInFolderDoesNotCount", "/a.b/noext", "noext"},
        {"RelativePathSeveralDots", "./v.1.2", "v.1"},
        {"TrailingDot", "/tmp/trailingdot.", "trailingdot"},
        {"HiddenNameIsAllExtension", "/tmp/.hidden", ""},
    };
#ifdef _WIN32
    // On Windows the module path uses backslashes.
    rows.push_back({"BackslashFolders", "D:\\Tools\\grid.view.exe", "grid.view"});
    rows.push_back({"BackslashFolderWithDot", "C:\\a.b\\noext", "noext"});
#endif
    return rows;
}

class ProgramTitleRule : public testing::TestWithParam<TitleRow>
{};

TEST_P(ProgramTitleRule, DropsFolderAndLastExtension)
{
    EXPECT_EQ(programTitle(GetParam().path), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(ProgramTitle, ProgramTitleRule, testing::ValuesIn(titleRows()), rowName);

} // namespace
} // namespace vz
