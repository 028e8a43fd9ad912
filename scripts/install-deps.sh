#!/usr/bin/env bash
# Installs the Debian packages the program needs to build and run; with "test", also those its tests need;
# with "windows", those of the Windows cross build and its tests under Wine (scripts/test-windows.sh); with
# "web", those of the web build and its tests in headless Chromium (scripts/build-web.sh, scripts/test-web.sh).
# Only missing packages are installed, so a machine that has them all is left alone.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

lists=("$here/packages-build.txt")
for extra in "$@"; do
    case "$extra" in
        test) lists+=("$here/packages-test.txt") ;;
        windows) lists+=("$here/packages-windows.txt") ;;
        web) lists+=("$here/packages-web.txt") ;;
        root) lists+=("$here/packages-root.txt") ;;
        *) echo "usage: $0 [test] [windows] [web] [root]" >&2; exit 2 ;;
    esac
done

mapfile -t wanted < <(cat "${lists[@]}" | sed 's/#.*//; /^[[:space:]]*$/d' | sort -u)
missing=()
for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
# Another apt run (unattended upgrades, a second build) may hold the lock for a while: wait for it.
wait_lock=(-o DPkg::Lock::Timeout=900)
"${sudo[@]}" apt-get "${wait_lock[@]}" update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "${wait_lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
