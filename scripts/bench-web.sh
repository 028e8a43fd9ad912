#!/usr/bin/env bash
# The web page's load beside a bare Qt-for-WebAssembly window built alike (tests/web/bench_load.js), in
# Debian 13's headless Chromium: builds each variant of the page with its bare window, measures them all in
# the same rounds and writes the figures as JSON to the file given (scripts/bench.sh prints them).
#   scripts/bench-web.sh FIGURES.json
# A variant is a web build folder, linked as its CMake options say (VZ_BENCH_WEB_BUILDS, default build-web),
# or an earlier revision's page whole (VZ_BENCH_WEB_BASELINE=<revision>, e.g. main): its tree, exported by
# scripts/bench.sh into build-web-baseline/source, builds its program, bare window and page with its own
# scripts into build-web-baseline/build, so that its figures are those of the page as it was.
# VZ_BENCH_WEB_ROUNDS rounds (default 7).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 1 ] || { echo "usage: $0 FIGURES.json" >&2; exit 2; }
figures=$(realpath -m "$1")
# The page is built with Debian 13's Emscripten and measured in its Chromium, as the web tests run it.
if [ "${VZ_RELEASE:-}" != trixie ]; then
    exec "$top/scripts/in-root.sh" trixie web -- bash "$top/scripts/bench-web.sh" "$figures"
fi
# Every tree's build unpacks the Qt for WebAssembly that this tree's does.
export VZ_WASM_QT_ARCHIVE=${VZ_WASM_QT_ARCHIVE:-$top/../shared/wasm-qt-6.8/qt6-wasm.tar.xz}

# How a web build folder is linked, from its CMake cache: the name of its variant.
link_of() {
    local cache=$1/CMakeCache.txt nested level extra resources
    nested=$(sed -n 's/^VZ_WASM_NESTED_EVENT_LOOPS:BOOL=//p' "$cache")
    level=$(sed -n 's/^VZ_WASM_OPTIMIZATION:STRING=//p' "$cache")
    extra=$(sed -n 's/^VZ_WASM_LINK_OPTIONS:STRING=//p' "$cache")
    # A tree from before VZ_WASM_ALL_QT_RESOURCES linked them all.
    resources=$(sed -n 's/^VZ_WASM_ALL_QT_RESOURCES:BOOL=//p' "$cache")
    case ${nested^^} in
        ON | 1 | TRUE | YES | Y) nested="ASYNCIFY" ;;
        *) nested="no ASYNCIFY" ;;
    esac
    case ${resources^^} in
        OFF | 0 | FALSE | NO | N) resources=", Qt's resource files it shows" ;;
        *) resources=", all of Qt's resource files" ;;
    esac
    echo "$nested $level${extra:+ $extra}$resources"
}

# build_variant <label> <source tree> <build folder>: builds the program's and the bare window's pages with
# the tree's own scripts and adds them to the variants.
variants=()
build_variant() {
    local label=$1 source=$2 build=$3 site
    site=$(VZ_WEB_BUILD=$build VZ_WEB_SITE=$build/site bash "$source/scripts/build-web.sh" webbarewindow | tail -n 1)
    # The yardstick's page is made and served as the program's is.
    /usr/bin/python3 -B "$source/scripts/web-site.py" --program webbarewindow "$build/tests/web" "$build/bare-site"
    variants+=("$label: $(link_of "$build")" "$site" "$build/bare-site")
}

if [ -n "${VZ_BENCH_WEB_BASELINE:-}" ]; then
    baseline="$top/build-web-baseline"
    [ -f "$baseline/source/scripts/build-web.sh" ] ||
        { echo "bench-web: no tree of $VZ_BENCH_WEB_BASELINE in $baseline/source (scripts/bench.sh puts it there)" >&2
          exit 1; }
    build_variant "$VZ_BENCH_WEB_BASELINE $(cat "$baseline/source/.revision")" "$baseline/source" "$baseline/build"
fi
read -r -a web_builds <<<"${VZ_BENCH_WEB_BUILDS:-${VZ_WEB_BUILD:-$top/build-web}}"
for web_build in "${web_builds[@]}"; do
    web_build=$(realpath -m "$web_build")
    build_variant "${web_build#"$top"/}" "$top" "$web_build"
done

driver=$(realpath -m "${web_builds[0]}")
VZ_WEB_BUILD=$driver "$top/scripts/test-web.sh" --driver-only
NODE_PATH="$driver/driver/node_modules" PYTHONPATH="$top/tests/support" /usr/bin/python3 -B -m xsession.browser \
    node "$top/tests/web/bench_load.js" "${VZ_BENCH_WEB_ROUNDS:-7}" "${variants[@]}" >"$figures"
