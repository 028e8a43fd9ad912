#!/usr/bin/env bash
# The Windows pass: installs what is missing, cross-builds the program and its Windows tests with MinGW-w64
# against the Qt for Windows in ../shared/windows-qt, and runs those tests: the .exe's resources read back,
# the program under Wine in a private X session with openbox, and the NSIS installer under Wine.
#
#   scripts/test-windows.sh [--build-only | --tests-only] [ctest options, e.g. -R windows_wine_window]
#
# Everything goes into build-windows/ (the unpacked Qt, the build, the Wine prefix); delete it to start over.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# The Qt for Windows is Qt 6.4.2, built with Debian 12's MinGW, and the cross build runs the host's moc and
# rcc, which must not be newer than it: on another Debian the pass runs in a Debian 12 root
# (scripts/in-root.sh), which sees the source tree and ../shared at their own paths.
if [ "${VZ_RELEASE:-}" != bookworm ]; then
    exec "$top/scripts/in-root.sh" bookworm windows test -- bash "$top/scripts/test-windows.sh" "$@"
fi
started=$SECONDS
build_step=true test_step=true
case "${1:-}" in
    --build-only) test_step=false; shift ;;
    --tests-only) build_step=false; shift ;;
esac

$build_step && "$top/scripts/install-deps.sh" windows

qt_archive="$top/../shared/windows-qt/qt6-mingw.tar.xz"
work="$top/build-windows"
qt="$work/qt6-mingw"
build="$work/build"
if $build_step && [ ! -f "$qt/lib/cmake/Qt6/Qt6Config.cmake" ]; then
    [ -f "$qt_archive" ] || { echo "missing $qt_archive (Qt 6 for Windows, MinGW-w64)" >&2; exit 1; }
    # Unpacked aside and moved into place whole, so that an interrupted unpacking is never taken for a Qt.
    rm -rf "$qt" "$work/unpacking"
    mkdir -p "$work/unpacking"
    tar -xJf "$qt_archive" -C "$work/unpacking"
    mv "$work/unpacking/qt6-mingw" "$qt"
    rmdir "$work/unpacking"
fi

if $build_step; then
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
          -DCMAKE_TOOLCHAIN_FILE="$qt/toolchain-mingw.cmake" -DQT_MINGW_PREFIX="$qt"
    cmake --build "$build" -j"${VZ_BUILD_JOBS:-$(nproc)}"
fi
$test_step || exit 0
ctest --test-dir "$build" --output-on-failure -j"${VZ_TEST_JOBS:-$(($(nproc) * 2))}" "$@"
echo "Windows pass: $((SECONDS - started)) s"
