#!/usr/bin/env bash
# The normal pass: installs what is missing, builds the program with every test as built for use (Debug,
# line tables only) and runs the tests: unit, widget, stress, accessibility, fuzzing over the seeds,
# benchmarks' smoke runs, packaging checks and every end-to-end test in its own X session.
#
#   scripts/test-normal.sh [--build-only | --tests-only] [ctest options, e.g. -R e2e_]
#
# Environment: VZ_TEST_BUILD, the build folder (default build-test; scripts/test.sh gives the pass in a
# root of the other Debian release a folder of its own); VZ_TEST_JOBS, tests at a time (twice the cores by
# default: most of them wait on an X server).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VZ_TEST_BUILD:-$top/build-test}
build_step=true test_step=true
case "${1:-}" in
    --build-only) test_step=false; shift ;;
    --tests-only) build_step=false; shift ;;
esac

if $build_step; then
    "$top/scripts/install-deps.sh" test
    # Line tables are debug information enough for the stacks a failing test prints. LLVM's linker links
    # the test programs in a quarter of the time the system's linker takes.
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
          -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DBUILD_TESTING=ON
    cmake --build "$build" -j"${VZ_BUILD_JOBS:-$(nproc)}"
fi
$test_step || exit 0
ctest --test-dir "$build" --output-on-failure --timeout 600 -j"${VZ_TEST_JOBS:-$(($(nproc) * 2))}" "$@"
