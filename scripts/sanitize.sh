#!/usr/bin/env bash
# Builds the program and every test with clang under AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer in build-sanitize, and runs the program's own code paths there: the unit, widget, stress,
# accessibility and bench smoke tests, the bounded fuzzing run, and every end-to-end behaviour under the
# default window manager. The same behaviours under the other window managers (label wm_variant) and the
# checks of the packaging files (label packaging) run no code of the program that these do not; the normal
# pass runs them.
# Every sanitizer report is written to a file; the pass fails if a test fails or any report was written.
# Qt and the libraries below it are not instrumented: only leaks inside them are suppressed
# (tests/fuzz/lsan.supp), never anything in the program's own code.
#   scripts/sanitize.sh [--build-only | --tests-only] [ctest options]
# (scripts/test.sh builds while the tests of the pass before it run, then runs the tests.)
# The unit tests run as one process here, not one per case: each start of an instrumented process costs
# more than most cases; a failure still names its case in the output. An X session test takes one of
# ctest's slots here, not two: with deadlines three times as long, they wait far more than they compute.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-sanitize"
reports="$build/sanitizer-reports"

# The instrumented program is several times slower: every deadline of the tests that run it in an X
# session grows by this factor (their CTest time limits too, so it is set before configuring).
export VZ_TEST_TIME_SCALE=${VZ_TEST_TIME_SCALE:-3}

build_step=true test_step=true
case "${1:-}" in
    --build-only) test_step=false; shift ;;
    --tests-only) build_step=false; shift ;;
esac

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# LLVM's linker links the instrumented programs in about a third of the time the system's linker takes.
linker="$sanitizers -fuse-ld=lld"
if $build_step; then
    # -O1 keeps the instrumented tests quick enough; line tables keep the reports' stacks readable (file
    # and line of every frame) at a fraction of the cost of full debug information.
    CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
        -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS="$sanitizers -O1" \
        -DCMAKE_EXE_LINKER_FLAGS="$linker" -DCMAKE_SHARED_LINKER_FLAGS="$linker" \
        -DCMAKE_MODULE_LINKER_FLAGS="$linker" -DVZ_UNIT_TEST_PER_CASE=OFF -DVZ_X_SESSION_PROCESSORS=1
    cmake --build "$build" -j"${VZ_BUILD_JOBS:-$(nproc)}"
fi
$test_step || exit 0

rm -rf "$reports"
mkdir -p "$reports"
# Every process of the run, children included, writes its reports to $reports/<tool>.<pid>.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
export LSAN_OPTIONS="suppressions=$top/tests/fuzz/lsan.supp:print_suppressions=0"

status=0
ctest --test-dir "$build" --output-on-failure --timeout 900 -j"${VZ_TEST_JOBS:-$(($(nproc) * 2))}" \
    -LE "wm_variant|packaging" "$@" || status=$?

if compgen -G "$reports/*" >/dev/null; then
    echo "Sanitizer reports:" >&2
    for report in "$reports"/*; do
        echo "---- $report" >&2
        cat "$report" >&2
    done
    status=1
else
    echo "Sanitizers: no reports."
fi
exit $status
