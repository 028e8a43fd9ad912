#!/usr/bin/env bash
# Builds the program as a web page with Qt for WebAssembly: a folder of static files that any web server can
# serve (scripts/web-site.py: the page, its service worker and manifest, and the program's .js and .wasm
# and Qt's loader in a folder named after the build, each with a brotli and a gzip copy). Prints the folder.
#   scripts/build-web.sh [-DOPTION=VALUE...] [extra targets...]
#     -D options configure the build folder, such as -DVZ_WASM_NESTED_EVENT_LOOPS=ON (top CMakeLists.txt);
#     an extra target is, for example, webbarewindow, the load benchmark's yardstick.
# Environment: VZ_WASM_QT_ARCHIVE (default ../shared/wasm-qt/qt6-wasm.tar.xz beside the source tree),
# VZ_WEB_BUILD (default build-web), VZ_WEB_SITE (default build-web/site).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" web >&2

archive=${VZ_WASM_QT_ARCHIVE:-$top/../shared/wasm-qt/qt6-wasm.tar.xz}
qt_home="$top/build-web-qt"
build=${VZ_WEB_BUILD:-$top/build-web}
site=${VZ_WEB_SITE:-$build/site}

# The Qt for WebAssembly is unpacked once; a newer archive replaces it.
if [ ! -x "$qt_home/qt6-wasm/bin/qt-cmake" ] || [ "$archive" -nt "$qt_home/unpacked" ]; then
    [ -f "$archive" ] || { echo "build-web: no Qt for WebAssembly at $archive" >&2; exit 1; }
    rm -rf "$qt_home"
    mkdir -p "$qt_home"
    tar -xJf "$archive" -C "$qt_home"
    touch "$qt_home/unpacked"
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
