#!/usr/bin/env bash
# Installs what is missing, builds the program with its tests and runs every test, in three passes: as
# built for use, under the sanitizers, and the Windows build under Wine. The end-to-end tests
# start their own X server and window manager, so no display is needed. Independent tests run side by side
# (VZ_TEST_JOBS at a time, twice the cores by default: most of them wait on an X server or a window manager).
# At the end it prints how long each pass took, its build included.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${VZ_TEST_JOBS:-$(($(nproc) * 2))}
export VZ_TEST_JOBS=$jobs

passes=()
report() {
    [ ${#passes[@]} -gt 0 ] || return 0
    echo "Time per pass:"
    printf '  %s\n' "${passes[@]}"
}
trap report EXIT
# timed <name> <command>...: runs one pass and notes its wall-clock time; a failed pass ends the run.
timed() {
    local name=$1 start=$SECONDS status=0
    shift
    "$@" || status=$?
    passes+=("$(printf '%-10s %4d s%s' "$name" $((SECONDS - start)) "$([ $status -eq 0 ] || echo ', FAILED')")")
    return $status
}

normal_pass() {
    local build="$top/build-test"
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON
    cmake --build "$build" -j"$(nproc)"
    ctest --test-dir "$build" --output-on-failure --timeout 600 -j"$jobs"
}

"$top/scripts/install-deps.sh" test
timed normal normal_pass
# The program's own code paths again, built with clang under AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer, with the bounded fuzzing run; any sanitizer report fails it.
timed sanitizer "$top/scripts/sanitize.sh"
# The Windows program, cross-built with MinGW-w64 and run under Wine: its resources, its window and
# commits driven by real input, its error box and exit codes, and its installer.
timed windows "$top/scripts/test-windows.sh"
# The program as a web page (Qt for WebAssembly), driven in Debian's headless Chromium with real input
# through the session helper.
timed web "$top/scripts/test-web.sh"
