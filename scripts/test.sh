#!/usr/bin/env bash
# Installs what is missing, builds the program with its tests and runs every test, in four passes: as
# built for use, under the sanitizers, the Windows build under Wine, and the web page in headless
# Chromium. The end-to-end tests start their own X server and window manager, so no display is needed.
# Independent tests run side by side (VZ_TEST_JOBS at a time, twice the cores by default: most of them
# wait on an X server or a window manager).
#
# The passes overlap where one waits and another computes. The Windows pass is built with one compile job
# beside the first pass's build and tests, and its tests then run beside the later steps (they take turns
# in one Wine prefix, and mostly wait on Wine). With every core the Windows build ended before the first
# pass's tests, and its tests then made those tests compete for the CPU: the whole took longer. The
# sanitizer pass is built beside the first pass's tests with one compile job, and with every core once
# those tests are done. What runs in the background is written to a log in build-test-logs/ and printed
# whole when it ends, so each step's output stays in one piece.
# At the end it prints how long each pass's build and tests took.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${VZ_TEST_JOBS:-$(($(nproc) * 2))}
export VZ_TEST_JOBS=$jobs
logs="$top/build-test-logs"
started=$SECONDS

# One line per step, in the order they end: its name, its time, and whether it failed.
times=()
failed=0
report() {
    [ ${#times[@]} -gt 0 ] || return 0
    echo "Time per pass (the later passes are built while the tests before them run):"
    printf '  %s\n' "${times[@]}"
    echo "  all passes: $((SECONDS - started)) s wall"
}
# Whatever still runs in the background when the script ends (an interrupt, a failed step) ends with it.
backgrounds=()
on_exit() {
    local pid
    for pid in "${backgrounds[@]}"; do
        kill -TERM -- "-$pid" 2>/dev/null || true
    done
    report
}
trap on_exit EXIT
# noted <what> <seconds at start> <status>: notes one step's line.
noted() {
    times+=("$(printf '%-34s %4d s%s' "$1" $((SECONDS - $2)) "$([ "$3" -eq 0 ] || echo ', FAILED')")")
    [ "$3" -eq 0 ] || failed=1
}

# step <what> <command>...: runs one step in the foreground and notes it.
step() {
    local what=$1 start=$SECONDS status=0
    shift
    "$@" || status=$?
    noted "$what" "$start" "$status"
}

# background <log> <command>...: starts a command in a process group of its own with its output in
# build-test-logs/<log>.log; its pid is left in $last_background.
background() {
    local log=$1
    shift
    setsid "$@" >"$logs/$log.log" 2>&1 &
    last_background=$!
    backgrounds+=("$last_background")
}

normal_build() {
    local build="$top/build-test"
    # Line tables are debug information enough for the stacks a failing test prints.
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
          -DBUILD_TESTING=ON
    cmake --build "$build" -j"$(nproc)"
}
normal_tests() {
    ctest --test-dir "$top/build-test" --output-on-failure --timeout 600 -j"$jobs"
}
# The Windows program cross-built with MinGW-w64 and run under Wine: its resources, its window and commits
# driven by real input, its error box and exit codes, and its installer.
windows_pass() {
    local status=0
    VZ_BUILD_JOBS=1 "$top/scripts/test-windows.sh" --build-only &&
        "$top/scripts/test-windows.sh" --tests-only || status=$?
    # When it ended, for its line in the report: the script waits for it only after the sanitizer tests.
    date +%s >"$logs/windows.ended"
    return $status
}

export top logs
export -f windows_pass
"$top/scripts/install-deps.sh" test windows
rm -rf "$logs"
mkdir -p "$logs"

windows_start=$(date +%s)
background windows bash -c windows_pass
windows=$last_background

step "normal: build" normal_build
[ $failed -eq 0 ] || exit 1

# One compile job beside the tests, which keep the other core for their X servers and programs.
sanitizer_start=$SECONDS
background sanitizer-build env VZ_BUILD_JOBS=1 "$top/scripts/sanitize.sh" --build-only
builder=$last_background
step "normal: tests" normal_tests

# The tests are done: the build gets every core. Ninja stops cleanly on an interrupt and goes on from where
# it stopped on the next run.
kill -INT -- "-$builder" 2>/dev/null || true
wait "$builder" || true
cat "$logs/sanitizer-build.log"
status=0
"$top/scripts/sanitize.sh" --build-only || status=$?
noted "sanitizer: build" "$sanitizer_start" $status

# The program's own code paths again, built with clang under AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer, with the bounded fuzzing run; any sanitizer report fails it. A failed test of the
# first pass does not stop it; a failed build does.
if [ $status -eq 0 ]; then
    step "sanitizer: tests" "$top/scripts/sanitize.sh" --tests-only
fi
status=0
wait "$windows" || status=$?
cat "$logs/windows.log"
# Its own time, from its start to its end, counted in the script's seconds.
windows_seconds=$(($(cat "$logs/windows.ended" 2>/dev/null || date +%s) - windows_start))
noted "windows: build and tests (beside)" $((SECONDS - windows_seconds)) $status

# The program as a web page, built with Qt for WebAssembly and driven in Debian's headless Chromium with
# real mouse and key events (tests/web). Its link for the nested event loop of the modal box takes minutes.
step "web: build and tests" "$top/scripts/test-web.sh"

[ $failed -eq 0 ]
