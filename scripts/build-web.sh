#!/usr/bin/env bash
# Builds the program as a web page with Qt for WebAssembly: a folder of static files that any web server can
# serve (scripts/web-site.py: the page, its service worker and manifest, and the program's .js and .wasm
# and Qt's loader in a folder named after the build, each with a brotli and a gzip copy). Prints the folder.
#   scripts/build-web.sh [-DOPTION=VALUE...] [extra targets...]
#     -D options configure the build folder, such as -DVZ_WASM_NESTED_EVENT_LOOPS=ON (top CMakeLists.txt);
#     an extra target is, for example, webbarewindow, the load benchmark's yardstick.
# Environment: VZ_WASM_QT_ARCHIVE (default ../shared/wasm-qt-6.8/qt6-wasm.tar.xz beside the source tree: Qt 6.8.2,
# which needs Debian 13's Emscripten and host Qt tools; scripts/in-root.sh trixie web -- runs this there),
# VZ_WEB_BUILD (default build-web), VZ_WEB_SITE (default build-web/site).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# The Qt for WebAssembly needs Debian 13's Emscripten and host Qt tools: on another Debian the build runs in
# a Debian 13 root (scripts/in-root.sh), which sees the source tree and ../shared at their own paths.
if [ "${VZ_RELEASE:-}" != trixie ]; then
    exec "$top/scripts/in-root.sh" trixie web -- bash "$top/scripts/build-web.sh" "$@"
fi
"$top/scripts/install-deps.sh" web >&2

archive=${VZ_WASM_QT_ARCHIVE:-$top/../shared/wasm-qt-6.8/qt6-wasm.tar.xz}
qt_home="$top/build-web-qt"
build=${VZ_WEB_BUILD:-$top/build-web}
site=${VZ_WEB_SITE:-$build/site}

# The Qt for WebAssembly is unpacked once; another archive, or a newer one at the same place, replaces it.
# The stamp names the archive it was unpacked from.
stamp="$qt_home/unpacked"
if [ ! -x "$qt_home/qt6-wasm/bin/qt-cmake" ] || [ "$archive" -nt "$stamp" ] ||
    [ "$(cat "$stamp" 2>/dev/null)" != "$(realpath -m "$archive")" ]; then
    [ -f "$archive" ] || { echo "build-web: no Qt for WebAssembly at $archive" >&2; exit 1; }
    rm -rf "$qt_home"
    mkdir -p "$qt_home"
    tar -xJf "$archive" -C "$qt_home"
    realpath -m "$archive" >"$stamp"
fi
# A build folder configured with an earlier Qt is configured again from nothing: its cache holds that Qt's
# findings, and its compiler may be another Emscripten.
if [ -f "$build/CMakeCache.txt" ] && [ "$stamp" -nt "$build/CMakeCache.txt" ]; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles" "$build/build.ninja"
fi

# Debian's emcc runs through a python3 that a shim on PATH could slow down; its JavaScript optimiser
# needs Debian's acorn module, which another nodejs does not find by itself.
export EMSDK_PYTHON=${EMSDK_PYTHON:-/usr/bin/python3}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

options=()
targets=()
for argument in "$@"; do
    case $argument in
        -D*) options+=("$argument") ;;
        *) targets+=("$argument") ;;
    esac
done
if [ ! -f "$build/build.ninja" ] || [ ${#options[@]} -gt 0 ]; then
    "$qt_home/qt6-wasm/bin/qt-cmake" -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_TESTING=OFF "${options[@]}" >/dev/null
fi
# Each link is a whole-program pass of binaryen over Qt and the program: two jobs at most.
cmake --build "$build" -j2 --target vedurazaravaza "${targets[@]}" >&2

/usr/bin/python3 -B "$top/scripts/web-site.py" "$build/app" "$site"
echo "$site"
