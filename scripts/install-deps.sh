#!/usr/bin/env bash
# Installs the Debian packages the program needs to build and run; with "test", also those its tests need.
# Only missing packages are installed, so a machine that has them all is left alone.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

lists=("$here/packages-build.txt")
[ "${1:-}" = "test" ] && lists+=("$here/packages-test.txt")

mapfile -t wanted < <(cat "${lists[@]}" | sed 's/#.*//; /^[[:space:]]*$/d' | sort -u)
missing=()
for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
