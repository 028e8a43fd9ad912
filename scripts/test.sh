#!/usr/bin/env bash
# Installs what is missing, builds the program with its tests and runs every test, in three passes: as
# built for use, under the sanitizers, and the Windows build under Wine. The end-to-end tests
# start their own X server and window manager, so no display is needed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" test
build="$top/build-test"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure --timeout 600
# The same suite again, built with clang under AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer, with the bounded fuzzing run; any sanitizer report fails it.
"$top/scripts/sanitize.sh"
# The Windows program, cross-built with MinGW-w64 and run under Wine: its resources, its window and
# commits driven by real input, its error box and exit codes, and its installer.
"$top/scripts/test-windows.sh"
