#!/usr/bin/env bash
# Builds the program's benchmarks in Release (build-bench) and prints the table of figures and targets:
# start-up and memory against a bare Qt window and the floor of the design, start-up on a desktop at 200 %
# against the bare window there (rounds of their own), repaints per activation change, one commit, the
# parse, the box of a huge text and idling. Figures only: a missed target is printed, never an error.
#   scripts/bench.sh [runs]     (start-up rounds of the probes, default 31, at 100 % and at 200 % each)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-31}
"$top/scripts/install-deps.sh" test
build="$top/build-bench"
# bench.py starts its X session through the helper package in tests/support, which needs Debian's own
# python3 (python3-xlib).
export PYTHONPATH="$top/tests/support${PYTHONPATH:+:$PYTHONPATH}"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target startupprobe barewindow floorwindow inprocess_bench
# The web page beside a bare Qt-for-WebAssembly window, in headless Chromium (VZ_BENCH_WEB=0 leaves it out).
web=()
if [ "${VZ_BENCH_WEB:-1}" != 0 ]; then
    web_build=${VZ_WEB_BUILD:-$top/build-web}
    site=$("$top/scripts/build-web.sh" webbarewindow | tail -n 1)
    # The yardstick's page is made and served as the program's is.
    /usr/bin/python3 -B "$top/scripts/web-site.py" --program webbarewindow "$web_build/tests/web" "$web_build/bare-site"
    "$top/scripts/test-web.sh" --driver-only
    NODE_PATH="$web_build/driver/node_modules" PYTHONPATH="$top/tests/support" /usr/bin/python3 -B -m xsession.browser \
        node "$top/tests/web/bench_load.js" "$site" \
        "$web_build/bare-site" "${VZ_BENCH_WEB_ROUNDS:-7}" >"$build/web-figures.json"
    web=(--web-figures "$build/web-figures.json")
fi
/usr/bin/python3 -B "$top/tests/bench/bench.py" --build "$build" --runs "$runs" "${web[@]}"
