// The seed of a test that draws random samples: VZ_TEST_SEED when it is set, so a failure can be repeated,
// else a fresh one; printed either way, with how to repeat the run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace vz::test {

inline constexpr const char *kSeedVariable = "VZ_TEST_SEED";

// `what` names the samples in the printed line. An unreadable VZ_TEST_SEED is an error of the caller: it
// ends the test rather than silently testing another seed.
inline std::uint64_t seed(const char *what)
{
    std::uint64_t value = 0;
    const char *given = std::getenv(kSeedVariable);
    if (given && *given) {
        char *end = nullptr;
        const unsigned long long parsed = std::strtoull(given, &end, 10);
        if (*end != '\0' || *given == '-') {
            std::fprintf(stderr, "%s=%s: expected a whole number\n", kSeedVariable, given);
            std::exit(2);
        }
        value = parsed;
    } else {
        std::random_device device;
        value = (std::uint64_t(device()) << 32) | device();
    }
    std::printf("%s seed: %llu (repeat with %s=%llu)\n", what, static_cast<unsigned long long>(value), kSeedVariable,
                static_cast<unsigned long long>(value));
    std::fflush(stdout);
    return value;
}

// The line that names the seed in a failure message.
inline std::string repeatNote(std::uint64_t value)
{
    return "seed " + std::to_string(value) + " (repeat with " + kSeedVariable + "=" + std::to_string(value) + ")";
}

} // namespace vz::test
