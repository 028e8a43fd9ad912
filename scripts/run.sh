#!/usr/bin/env bash
# Installs what is missing, builds the program and opens its window on the current display.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build-release" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build "$top/build-release" -j"$(nproc)"
exec "$top/build-release/vedurazaravaza"
