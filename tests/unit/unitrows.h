// What the table-driven unit tests share: each row names its case, and colours print as the layout data
// writes them.
#pragma once

#include "toolkit/core/colour.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace vz::toolkit {

// Beside Colour, where GoogleTest looks for it.
inline void PrintTo(const Colour& colour, std::ostream* os)
{
    char text[sizeof "$000000"];
    std::snprintf(text, sizeof text, "$%06X", unsigned(colour.packed()));
    *os << text;
}

} // namespace vz::toolkit

namespace vz::test {

// The name of a table row's case, for INSTANTIATE_TEST_SUITE_P.
template <typename Row>
std::string rowName(const testing::TestParamInfo<Row>& info)
{
    return info.param.name;
}

} // namespace vz::test
