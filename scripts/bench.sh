#!/usr/bin/env bash
# Builds the program's benchmarks in Release (build-bench) and prints the table of figures and targets:
# start-up and memory against a bare Qt window and the floor of the design, start-up on a desktop at 200 %
# against the bare window there (rounds of their own), repaints per activation change, one commit, the
# parse, the box of a huge text and idling. Figures only: a missed target is printed, never an error.
#   scripts/bench.sh [runs]     (start-up rounds of the probes, default 31, at 100 % and at 200 % each)
# The web page's load beside a bare Qt-for-WebAssembly window built alike follows (scripts/bench-web.sh), in
# VZ_BENCH_WEB_ROUNDS rounds (default 7; VZ_BENCH_WEB=0 leaves it out, VZ_BENCH_DESKTOP=0 leaves the rest
# out). Each folder of VZ_BENCH_WEB_BUILDS (default: the web build, build-web) is one variant of the page,
# linked as its CMake options say (see docs/performance.md); VZ_BENCH_WEB_BASELINE=<revision> adds that
# revision's page as it was, built by its own scripts; all are measured in the same rounds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-31}
build="$top/build-bench"
desktop=${VZ_BENCH_DESKTOP:-1}
if [ "$desktop" != 0 ]; then
    "$top/scripts/install-deps.sh" test
    # bench.py starts its X session through the helper package in tests/support, which needs Debian's own
    # python3 (python3-xlib).
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
    cmake --build "$build" -j"$(nproc)" --target startupprobe barewindow floorwindow inprocess_bench
fi
export PYTHONPATH="$top/tests/support${PYTHONPATH:+:$PYTHONPATH}"
mkdir -p "$build"

web=()
if [ "${VZ_BENCH_WEB:-1}" != 0 ]; then
    if [ -n "${VZ_BENCH_WEB_BASELINE:-}" ]; then
        # The earlier revision's tree, for scripts/bench-web.sh to build its page as it was; taken out of git
        # here, before the web part goes into its Debian root, and again only for another revision.
        baseline="$top/build-web-baseline"
        revision=$(git -C "$top" rev-parse --short "$VZ_BENCH_WEB_BASELINE^{commit}")
        if [ "$(cat "$baseline/source/.revision" 2>/dev/null)" != "$revision" ]; then
            rm -rf "$baseline"
            mkdir -p "$baseline/source"
            git -C "$top" archive "$revision" | tar -x -C "$baseline/source"
            echo "$revision" >"$baseline/source/.revision"
        fi
    fi
    "$top/scripts/bench-web.sh" "$build/web-figures.json"
    web=(--web-figures "$build/web-figures.json")
fi
if [ "$desktop" != 0 ]; then
    /usr/bin/python3 -B "$top/tests/bench/bench.py" --build "$build" --runs "$runs" "${web[@]}"
elif [ ${#web[@]} -gt 0 ]; then
    /usr/bin/python3 -B "$top/tests/bench/bench.py" --web-only "${web[@]}"
fi
