// How the fuzz targets report a broken property: what broke and the input in hexadecimal, then abort, so
// that libFuzzer keeps the input and the replay stops with a failure.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace vz::fuzz {

[[noreturn]] inline void failed(const char *what, std::string_view input)
{
    std::fprintf(stderr, "property broken: %s\ninput (%zu bytes):", what, input.size());
    for (const char c : input)
        std::fprintf(stderr, " %02X", unsigned(static_cast<unsigned char>(c)));
    std::fprintf(stderr, "\n");
    std::abort();
}

inline void require(bool holds, const char *what, std::string_view input)
{
    if (!holds)
        failed(what, input);
}

} // namespace vz::fuzz
