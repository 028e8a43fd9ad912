#include "toolkit/core/programtitle.h"
#include "unitrows.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vz::toolkit {
// The file's own names: the unit tests build as one unit.
namespace programtitle_tests {

// The characters that end a folder on Linux, and on Windows.
constexpr std::string_view kSlash = "/";
constexpr std::string_view kWindowsSeparators = "\\/:";

// One executable path, the folder separators of its system and the error box title it must give: the
// file name without its folder and without its last extension.
struct TitleRow
{
    const char* name;
    std::string path;
    std::string title;
    std::string_view separators = kSlash;
};

void PrintTo(const TitleRow& row, std::ostream* os)
{
    *os << row.name << ": " << testing::PrintToString(row.path) << " -> "
        << testing::PrintToString(row.title);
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
    // On Windows the module path uses backslashes, and a drive letter ends with a colon.
    rows.push_back({"BackslashFolders", "D:\\Tools\\grid.view.exe", "grid.view", kWindowsSeparators});
    rows.push_back({"BackslashFolderWithDot", "C:\\a.b\\noext", "noext", kWindowsSeparators});
    rows.push_back({"SlashOnWindows", "C:/Program Files/grid.exe", "grid", kWindowsSeparators});
    rows.push_back({"DriveRelative", "D:grid.view.exe", "grid.view", kWindowsSeparators});
    // On Linux a backslash or a colon is part of the file name.
    rows.push_back({"BackslashInLinuxName", "/opt/a\\b.exe", "a\\b", kSlash});
    return rows;
}

class ProgramTitleRule : public testing::TestWithParam<TitleRow>
{};

TEST_P(ProgramTitleRule, DropsFolderAndLastExtension)
{
    EXPECT_EQ(programTitle(GetParam().path, GetParam().separators), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(ProgramTitle, ProgramTitleRule, testing::ValuesIn(titleRows()),
                         test::rowName<TitleRow>);

} // namespace programtitle_tests
} // namespace vz::toolkit
