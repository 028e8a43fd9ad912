#!/usr/bin/env bash
# Installs what is missing, builds the program with its tests and runs every test, in four passes: as
# built for use, under the sanitizers (scripts/sanitize.sh), the Windows build under Wine
# (scripts/test-windows.sh) and the web page in headless Chromium (scripts/test-web.sh). The end-to-end
# tests start their own X servers and window managers, so no display is needed. Independent tests run side
# by side, VZ_TEST_JOBS at a time (twice the cores by default: most of them wait on an X server).
#
# Steps, in order:
#   1. the first pass is built with every core;
#   2. its tests run, and the sanitizer and Windows passes are built beside them;
#   3. the sanitizer tests run, and the Windows tests beside them;
#   4. the web pass is built and tested.
# At the end it prints how long each step took, and fails if any step failed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
export VZ_TEST_JOBS=${VZ_TEST_JOBS:-$(($(nproc) * 2))}
logs="$top/build-test-logs"
started=$SECONDS

times=()
failed=0
# noted <what> <seconds it took> <status>
noted() {
    times+=("$(printf '%-40s %4d s%s' "$1" "$2" "$([ "$3" -eq 0 ] || echo ', FAILED')")")
    [ "$3" -eq 0 ] || failed=1
}

# step <what> <command>...: runs one step and notes it.
step() {
    local what=$1 start=$SECONDS status=0
    shift
    "$@" || status=$?
    noted "$what" $((SECONDS - start)) $status
}

# What runs in the background while the script waits: its process group, until it has been waited for.
running=""
on_exit() {
    if [ -n "$running" ]; then
        kill -TERM -- "-$running" 2>/dev/null || true
    fi
    if [ ${#times[@]} -gt 0 ]; then
        echo "Time per step:"
        printf '  %s\n' "${times[@]}"
        echo "  all: $((SECONDS - started)) s"
    fi
}
trap on_exit EXIT

# beside <what> <command>... -- <what> <command>...: runs the first command and, beside it, the second,
# which mostly waits or makes do with what CPU the first leaves. The second runs in a process group of its
# own with its output in build-test-logs/, printed whole when it ends, so each step's output stays in one
# piece; it writes its own time and exit status to a file beside its log when it ends. Both are noted;
# $beside_status is the second's exit status.
beside_status=0
beside() {
    local first=$1 first_command=()
    shift
    while [ "$1" != -- ]; do first_command+=("$1"); shift; done
    shift
    local second=$1
    shift
    local log="$logs/${second//[^a-z]/-}.log"
    setsid bash -c 'start=$SECONDS; status=0; "${@:2}" || status=$?; echo "$((SECONDS - start)) $status" >"$1"' \
        "$second" "$log.ended" "$@" >"$log" 2>&1 &
    running=$!
    step "$first" "${first_command[@]}"
    wait "$running" || true
    running=""
    cat "$log"
    local seconds=0
    beside_status=1
    read -r seconds beside_status <"$log.ended" || echo "test.sh: $second ended without saying how" >&2
    noted "$second" "$seconds" "$beside_status"
}

normal_build() {
    # Line tables are debug information enough for the stacks a failing test prints. LLVM's linker links
    # the test programs in a quarter of the time the system's linker takes.
    cmake -S "$top" -B "$top/build-test" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
          -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DBUILD_TESTING=ON
    cmake --build "$top/build-test" -j"$(nproc)"
}
normal_tests() {
    ctest --test-dir "$top/build-test" --output-on-failure --timeout 600 -j"$VZ_TEST_JOBS"
}
# At a lower priority, so that the tests beside them get the CPU whenever they need it.
later_builds() {
    nice -n 10 "$top/scripts/sanitize.sh" --build-only && nice -n 10 "$top/scripts/test-windows.sh" --build-only
}

"$top/scripts/install-deps.sh" test windows
rm -rf "$logs"
mkdir -p "$logs"
export top
export -f later_builds

step "normal: build" normal_build
[ $failed -eq 0 ] || exit 1
beside "normal: tests" normal_tests -- "sanitizer and Windows: builds (beside)" later_builds
if [ $beside_status -eq 0 ]; then
    beside "sanitizer: tests" "$top/scripts/sanitize.sh" --tests-only -- \
        "windows: tests (beside)" "$top/scripts/test-windows.sh" --tests-only
fi
step "web: build and tests" "$top/scripts/test-web.sh"

[ $failed -eq 0 ]
