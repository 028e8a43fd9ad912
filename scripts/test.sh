#!/usr/bin/env bash
# Installs what is missing, builds the program with its tests and runs every test, in five passes: as built
# for use (scripts/test-normal.sh), under the sanitizers (scripts/sanitize.sh), the Windows build under Wine
# (scripts/test-windows.sh), the web page in headless Chromium and Firefox (scripts/test-web.sh), and once more as built
# for use with the other Debian release's Qt. Debian 12 has Qt 6.4, Debian 13 Qt 6.8: the host's passes run
# on the host, and the rest in a root of the other release (scripts/in-root.sh, made once and kept outside
# the tree): the Windows pass needs Debian 12's MinGW and host Qt tools, the web pass Debian 13's
# Emscripten and host Qt tools, which the Qt builds for Windows and WebAssembly in ../shared/ were made
# with. The end-to-end tests start their own X servers and window managers, so no
# display is needed. Independent tests run side by side, VZ_TEST_JOBS at a time (twice the cores by
# default: most of them wait on an X server).
#
# Steps, in order:
#   1. the first pass is built with every core, and the other release's root made or checked beside it;
#   2. its tests run, and the sanitizer and Windows passes are built beside them;
#   3. the sanitizer tests run, and the Windows tests beside them;
#   4. the normal pass is built in the other release's root;
#   5. its tests run, and the web pass is built and tested beside them.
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

host=$("$top/scripts/in-root.sh" --host-release)
case "$host" in
    bookworm) other=trixie other_name="Debian 13" host_lists=(test windows) other_lists=(test web) ;;
    trixie) other=bookworm other_name="Debian 12" host_lists=(test web) other_lists=(test windows) ;;
    *) echo "test.sh: runs on Debian 12 (bookworm) or 13 (trixie), not on '$host'" >&2; exit 1 ;;
esac
# The pass in the other release's root builds in a folder of its own beside the host's.
other_build="$top/build-test-$other"
in_other() { "$top/scripts/in-root.sh" "$other" "${other_lists[@]}" -- "$@"; }
# The Windows pass goes into a Debian 12 root by itself on another Debian.
windows_pass() { "$top/scripts/test-windows.sh" "$@"; }
# The page is built with the Qt 6.8.2 for WebAssembly in ../shared/wasm-qt-6.8/, made with Debian 13's
# Emscripten and host Qt tools; its browser runs there too (the web pass goes into a Debian 13 root by
# itself on another Debian).
web_pass() { "$top/scripts/test-web.sh"; }
other_normal() { VZ_TEST_BUILD=$other_build in_other "$top/scripts/test-normal.sh" "$@"; }
# At a lower priority, so that the tests beside them get the CPU whenever they need it.
later_builds() {
    renice -n 10 -p $BASHPID >/dev/null
    "$top/scripts/sanitize.sh" --build-only && windows_pass --build-only
}
later_web() {
    renice -n 10 -p $BASHPID >/dev/null
    web_pass
}

"$top/scripts/install-deps.sh" "${host_lists[@]}"
rm -rf "$logs"
mkdir -p "$logs"
export top other other_build
export -f later_builds later_web windows_pass web_pass

# The other release's root is made (the first time) and given its packages while the host builds.
beside "normal: build" "$top/scripts/test-normal.sh" --build-only -- \
    "$other_name root: made and checked (beside)" "$top/scripts/in-root.sh" "$other" "${other_lists[@]}" -- true
[ $failed -eq 0 ] || exit 1
beside "normal: tests" "$top/scripts/test-normal.sh" --tests-only -- \
    "sanitizer and Windows: builds (beside)" later_builds
if [ $beside_status -eq 0 ]; then
    beside "sanitizer: tests" "$top/scripts/sanitize.sh" --tests-only -- \
        "windows: tests (beside)" windows_pass --tests-only
fi
step "$other_name normal: build" other_normal --build-only
if [ $failed -eq 0 ]; then
    beside "$other_name normal: tests" other_normal --tests-only -- "web: build and tests (beside)" later_web
else
    step "web: build and tests" web_pass
fi

[ $failed -eq 0 ]
