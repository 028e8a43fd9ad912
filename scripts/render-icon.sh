#!/bin/sh
# Renders the program icon into the files the build uses. The 48 px and larger
# images come from resources/mainicon.svg; 16 and 32 px from
# resources/mainicon-small.svg, a simpler drawing on whole pixels that stays
# sharp that small. Outputs:
#   resources/icons/hicolor/<N>x<N>/apps/vedurazaravaza.png  (N = 16 ... 256)
#   resources/icons/web/vedurazaravaza-<N>.png  (N = 192, 512: the sizes browsers
#                           ask a web app for, to install the page)
#   resources/mainicon.ico  six images 256, 128, 64, 48, 32, 16 px, 32 bits per
#                           pixel, the 256 px image stored as PNG and the
#                           others as 32-bit BMP (DIB) images
# Needs rsvg-convert (Debian package librsvg2-bin) and icotool (icoutils).
# The outputs are committed, so building the program never needs these tools.
#
# Usage: scripts/render-icon.sh [OUTPUT_DIR]
#   Without OUTPUT_DIR the files in resources/ are overwritten.  With it, the
#   same tree (mainicon.ico, icons/hicolor/...) is written below OUTPUT_DIR;
#   the resource tests use that to check the committed files are current.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
svg="$here/resources/mainicon.svg"
small_svg="$here/resources/mainicon-small.svg"
out=${1:-"$here/resources"}
sizes="256 128 64 48 32 16"
web_sizes="192 512"

for tool in rsvg-convert icotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "render-icon: '$tool' not found (apt-get install librsvg2-bin icoutils)" >&2
        exit 2
    fi
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for n in $sizes; do
    source=$svg
    if [ "$n" -le 32 ]; then
        source=$small_svg
    fi
    # --background-color=none keeps the alpha channel, so every PNG is RGBA.
    rsvg-convert --width="$n" --height="$n" --keep-aspect-ratio \
        --background-color=none --format=png \
        --output="$tmp/$n.png" "$source"
    dir="$out/icons/hicolor/${n}x${n}/apps"
    mkdir -p "$dir"
    cp "$tmp/$n.png" "$dir/vedurazaravaza.png"
done

mkdir -p "$out/icons/web"
for n in $web_sizes; do
    rsvg-convert --width="$n" --height="$n" --keep-aspect-ratio \
        --background-color=none --format=png \
        --output="$out/icons/web/vedurazaravaza-$n.png" "$svg"
done

# Largest first. -r stores the file as is (PNG); the rest become 32-bit DIBs.
icotool --create --bit-depth=32 --output="$tmp/mainicon.ico" \
    --raw="$tmp/256.png" \
    "$tmp/128.png" "$tmp/64.png" "$tmp/48.png" "$tmp/32.png" "$tmp/16.png"
mkdir -p "$out"
cp "$tmp/mainicon.ico" "$out/mainicon.ico"

icotool --list "$out/mainicon.ico"
