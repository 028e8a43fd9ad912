#!/usr/bin/env python3
"""Checks resources/mainicon.ico, the MAINICON icon group of the program.

Usage: check_ico.py ICO HICOLOR_DIR
       check_ico.py --self-test ICO HICOLOR_DIR

Required of the icon:
- a valid ICONDIR with exactly six images of 256, 128, 64, 48, 32 and 16
  pixels square, largest first, none repeated;
- every image 32 bits per pixel, both in its directory entry and in the image
  data itself, with no palette;
- the 256 px image stored PNG-compressed (RGBA, 8 bits per channel); the
  smaller ones as PNG or 32-bit uncompressed DIB with an AND mask;
- each image carries the same picture as the committed hicolor PNG of its
  size (HICOLOR_DIR/<N>x<N>/apps/vedurazaravaza.png), and each of those PNGs
  really is N x N.

--self-test damages copies of the icon in several ways and requires the
checker to reject every one of them, then checks the real file.
"""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import icofile  # noqa: E402

EXPECTED_SIZES = [256, 128, 64, 48, 32, 16]


def check(blob, hicolor_dir, log=print):
    """Returns a list of problems (empty when the icon is right)."""
    problems = []
    try:
        entries = icofile.read_ico(blob)
    except icofile.IcoError as e:
        return [f"not a valid .ico: {e}"]

    sizes = [e.width for e in entries]
    log(f"{len(entries)} images, directory sizes {sizes}")
    if len(entries) != 6:
        problems.append(f"expected 6 images, found {len(entries)}")
    if sizes != EXPECTED_SIZES:
        problems.append(f"expected sizes {EXPECTED_SIZES} in this order, "
                        f"found {sizes}")

    for e in entries:
        tag = f"image {e.index} ({e.width}x{e.height})"
        if e.width != e.height:
            problems.append(f"{tag}: not square")
        if e.colors != 0:
            problems.append(f"{tag}: palette of {e.colors} colours, "
                            "expected none")
        if e.reserved != 0:
            problems.append(f"{tag}: reserved byte is {e.reserved}")
        if e.planes not in (0, 1):
            problems.append(f"{tag}: {e.planes} planes in directory")
        if e.bitcount != 32:
            problems.append(f"{tag}: directory says {e.bitcount} bpp, "
                            "expected 32")
        try:
            w, h, bpp, kind = icofile.describe_image(e)
        except icofile.IcoError as err:
            problems.append(f"{tag}: unreadable image data: {err}")
            continue
        log(f"  {tag}: {kind}, data says {w}x{h} at {bpp} bpp, "
            f"{e.size} bytes")
        if (w, h) != (e.width, e.height):
            problems.append(f"{tag}: image data is {w}x{h}, directory "
                            f"says {e.width}x{e.height}")
        if bpp != 32:
            problems.append(f"{tag}: image data is {bpp} bpp, expected 32")
        if e.width == 256 and kind != "PNG":
            problems.append(f"{tag}: the 256 px image must be PNG, is {kind}")
        if kind == "PNG":
            pw, ph, depth, ctype, _ = icofile.png_header(e.data)
            if (depth, ctype) != (8, 6):
                problems.append(f"{tag}: PNG is depth {depth} colour type "
                                f"{ctype}, expected 8-bit RGBA (type 6)")
        else:
            _, _, _, planes, _, comp = icofile.dib_header(e.data)
            if planes != 1 or comp != 0:
                problems.append(f"{tag}: DIB has {planes} planes and "
                                f"compression {comp}, expected 1 and BI_RGB")

        png_path = os.path.join(hicolor_dir, f"{e.width}x{e.width}", "apps",
                                "vedurazaravaza.png")
        if not os.path.isfile(png_path):
            problems.append(f"{tag}: no hicolor PNG {png_path}")
            continue
        with open(png_path, "rb") as f:
            png = f.read()
        try:
            pw, ph, _, _, _ = icofile.png_header(png)
            if (pw, ph) != (e.width, e.width):
                problems.append(f"{png_path} is {pw}x{ph}, its directory "
                                f"says {e.width}x{e.width}")
                continue
            diff = icofile.max_channel_difference(
                icofile.decode_entry(e), icofile.decode_png(png),
                ignore_colour_below_alpha=1)
        except icofile.IcoError as err:
            problems.append(f"{tag}: cannot compare with {png_path}: {err}")
            continue
        log(f"  {tag}: largest channel difference to {png_path}: {diff}")
        if diff != 0:
            problems.append(f"{tag}: picture differs from {png_path} "
                            f"(by up to {diff} per channel)")
    return problems


def _entry_offset(blob, index):
    return 6 + 16 * index


def self_test(blob, hicolor_dir):
    def patched(offset, fmt, value):
        b = bytearray(blob)
        struct.pack_into(fmt, b, offset, value)
        return bytes(b)

    entries = icofile.read_ico(blob)
    png_entry = next(e for e in entries if e.width == 256)
    dib_entry = next(e for e in entries if e.width == 32)
    damaged = {
        "type 2 (cursor)": patched(2, "<H", 2),
        "only five images": patched(4, "<H", 5),
        "first image claims 24 bpp": patched(_entry_offset(blob, 0) + 6,
                                             "<H", 24),
        "32 px DIB with 24 bpp pixel data":
            patched(dib_entry.offset + 14, "<H", 24),
        "32 px image claims to be 16 px": patched(
            _entry_offset(blob, dib_entry.index - 1), "<B", 16),
        "256 px PNG signature broken": patched(png_entry.offset, "<B", 0),
        "one pixel of the 32 px picture changed": patched(
            dib_entry.offset + 40 + 4 * (16 * 32 + 16), "<I", 0xFF123456),
        "data offset past end of file": patched(
            _entry_offset(blob, 5) + 12, "<I", len(blob)),
    }
    failures = 0
    for name, bad in damaged.items():
        problems = check(bad, hicolor_dir, log=lambda *_: None)
        if problems:
            print(f"self-test: rejected '{name}': {problems[0]}")
        else:
            print(f"self-test: FAILED to reject '{name}'")
            failures += 1
    return failures


def main(argv):
    args = argv[1:]
    selftest = False
    if args and args[0] == "--self-test":
        selftest = True
        args = args[1:]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    ico_path, hicolor_dir = args
    with open(ico_path, "rb") as f:
        blob = f.read()
    print(f"checking {ico_path} ({len(blob)} bytes)")
    if selftest:
        failures = self_test(blob, hicolor_dir)
        if failures:
            print(f"FAIL: the checker accepted {failures} damaged icon(s)")
            return 1
    problems = check(blob, hicolor_dir)
    for p in problems:
        print(f"FAIL: {p}")
    if problems:
        return 1
    print("OK: six images 256..16 px, 32 bpp, 256 px PNG, pictures match "
          "the hicolor PNGs")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
