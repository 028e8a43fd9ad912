#!/usr/bin/env bash
# Installs what is missing, builds the program and opens its window on the current display.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
build="$top/build-release"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build "$build" -j"$(nproc)"
# The program's place in a build folder is bin/ (app/CMakeLists.txt).
exec "$build/bin/vedurazaravaza"
