// Runs the fuzz target without libFuzzer, for compilers that have none: every corpus file given on the
// command line (a file, or a folder of files), then a fixed sweep of pseudo-random inputs drawn mostly
// from the characters the target names. It finds no new inputs; it keeps the properties checked in
// every build. The sweep's seed is a fresh one, printed; VZ_TEST_SEED=<seed> repeats a sweep.

#include "testseed.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);
// Each fuzz target says what its sweep draws from: the characters its inputs are mostly made of, and how
// long they may be.
extern const std::string_view kSweepCharacters;
extern const std::size_t kLongestSweepInput;

namespace {

constexpr int kSweepInputs = 200000;
constexpr unsigned kAnyBytePercent = 10;
constexpr unsigned kPercent = 100;

void run(const std::string &bytes)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
}

int replay(const std::filesystem::path &path)
{
    int count = 0;
    if (std::filesystem::is_directory(path)) {
        for (const auto &entry : std::filesystem::directory_iterator(path))
            count += replay(entry.path());
        return count;
    }
    std::ifstream file(path, std::ios::binary);
    run(std::string(std::istreambuf_iterator<char>(file), {}));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    int replayed = 0;
    for (int i = 1; i < argc; ++i)
        replayed += replay(argv[i]);

    // Printed before the sweep, so a broken property's report comes with the seed that repeats it.
    const std::uint64_t seed = vz::test::seed("sweep");
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<std::size_t> length(0, kLongestSweepInput);
    std::uniform_int_distribution<unsigned> percent(0, kPercent - 1);
    std::uniform_int_distribution<std::size_t> pick(0, kSweepCharacters.size() - 1);
    std::uniform_int_distribution<int> anyByte(0, 255);
    for (int i = 0; i < kSweepInputs; ++i) {
        std::string input(length(random), '\0');
        for (char &c : input)
            c = percent(random) < kAnyBytePercent ? char(anyByte(random)) : kSweepCharacters[pick(random)];
        run(input);
    }
    std::printf("replayed %d corpus inputs and %d generated inputs: every property held\n", replayed,
                kSweepInputs);
    return 0;
}
