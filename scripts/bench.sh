#!/usr/bin/env bash
# Builds the program's benchmarks in Release (build-bench) and prints the table of figures and targets:
# start-up and memory against a bare Qt window and the floor of the design, start-up on a desktop at 200 %
# against the bare window there (rounds of their own), repaints per activation change, one commit, the
# parse, the box of a huge text and idling. Figures only: a missed target is printed, never an error.
#   scripts/bench.sh [runs]     (start-up rounds of the probes, default 31, at 100 % and at 200 % each)
# The web page's load beside a bare Qt-for-WebAssembly window built alike follows, in VZ_BENCH_WEB_ROUNDS
# rounds (default 7; VZ_BENCH_WEB=0 leaves it out, VZ_BENCH_DESKTOP=0 leaves the rest out). Each folder of
# VZ_BENCH_WEB_BUILDS (default: the web build, build-web) is one variant of the page, linked as its CMake
# options say (see docs/performance.md), and all are measured in the same rounds.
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

# How a web build folder is linked, from its CMake cache: the name of its variant.
web_variant() {
    local cache=$1/CMakeCache.txt nested level extra
    nested=$(sed -n 's/^VZ_WASM_NESTED_EVENT_LOOPS:BOOL=//p' "$cache")
    level=$(sed -n 's/^VZ_WASM_OPTIMIZATION:STRING=//p' "$cache")
    extra=$(sed -n 's/^VZ_WASM_LINK_OPTIONS:STRING=//p' "$cache")
    case ${nested^^} in
        ON | 1 | TRUE | YES | Y) nested="ASYNCIFY" ;;
        *) nested="no ASYNCIFY" ;;
    esac
    echo "$nested $level${extra:+ $extra}"
}

web=()
if [ "${VZ_BENCH_WEB:-1}" != 0 ]; then
    read -r -a web_builds <<<"${VZ_BENCH_WEB_BUILDS:-${VZ_WEB_BUILD:-$top/build-web}}"
    variants=()
    for web_build in "${web_builds[@]}"; do
        web_build=$(realpath -m "$web_build")
        site=$(VZ_WEB_BUILD=$web_build VZ_WEB_SITE=$web_build/site "$top/scripts/build-web.sh" webbarewindow |
            tail -n 1)
        # The yardstick's page is made and served as the program's is.
        /usr/bin/python3 -B "$top/scripts/web-site.py" --program webbarewindow "$web_build/tests/web" \
            "$web_build/bare-site"
        variants+=("$(web_variant "$web_build")" "$site" "$web_build/bare-site")
    done
    driver=$(realpath -m "${web_builds[0]}")
    VZ_WEB_BUILD=$driver "$top/scripts/test-web.sh" --driver-only
    NODE_PATH="$driver/driver/node_modules" /usr/bin/python3 -B -m xsession.browser \
        node "$top/tests/web/bench_load.js" "${VZ_BENCH_WEB_ROUNDS:-7}" "${variants[@]}" >"$build/web-figures.json"
    web=(--web-figures "$build/web-figures.json")
fi
if [ "$desktop" != 0 ]; then
    /usr/bin/python3 -B "$top/tests/bench/bench.py" --build "$build" --runs "$runs" "${web[@]}"
elif [ ${#web[@]} -gt 0 ]; then
    /usr/bin/python3 -B "$top/tests/bench/bench.py" --web-only "${web[@]}"
fi
