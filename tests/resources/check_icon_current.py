#!/usr/bin/env python3
"""Checks that the committed icon files are current renderings of
resources/mainicon.svg.

Usage: check_icon_current.py RENDER_SCRIPT RESOURCES_DIR

Runs RENDER_SCRIPT (scripts/render-icon.sh) into a scratch directory and
compares, pixel by pixel, each fresh hicolor PNG with the committed one
(RESOURCES_DIR/icons/hicolor/<N>x<N>/apps/vedurazaravaza.png), each fresh
web app icon with the committed one (RESOURCES_DIR/icons/web/
vedurazaravaza-<N>.png) and each image of the fresh .ico with the committed
mainicon.ico. A small difference per
channel is allowed, so a different build of librsvg with other rounding
does not fail the check; a changed picture does.
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import icofile  # noqa: E402

SIZES = [256, 128, 64, 48, 32, 16]
WEB_SIZES = [192, 512]
TOLERANCE = 3


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    script, resources = argv[1:]
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        run = subprocess.run([script, tmp], capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stdout + run.stderr)
            print(f"FAIL: {script} exited with {run.returncode}")
            return 1
        pngs = [(f"{n:3d} px PNG", os.path.join("icons", "hicolor", f"{n}x{n}",
                                                "apps", "vedurazaravaza.png"))
                for n in SIZES]
        pngs += [(f"{n:3d} px web icon", os.path.join("icons", "web",
                                                      f"vedurazaravaza-{n}.png"))
                 for n in WEB_SIZES]
        for label, rel in pngs:
            committed = os.path.join(resources, rel)
            if not os.path.isfile(committed):
                problems.append(f"{committed} is missing")
                continue
            with open(committed, "rb") as f:
                old = icofile.decode_png(f.read())
            with open(os.path.join(tmp, rel), "rb") as f:
                new = icofile.decode_png(f.read())
            diff = icofile.max_channel_difference(old, new, 1)
            print(f"{label}: largest channel difference {diff}")
            if diff > TOLERANCE:
                problems.append(f"{committed} differs from a fresh rendering "
                                f"of the svg by {diff}")

        with open(os.path.join(resources, "mainicon.ico"), "rb") as f:
            old_ico = icofile.read_ico(f.read())
        with open(os.path.join(tmp, "mainicon.ico"), "rb") as f:
            new_ico = icofile.read_ico(f.read())
        old_sizes = [e.width for e in old_ico]
        new_sizes = [e.width for e in new_ico]
        if old_sizes != new_sizes:
            problems.append(f"committed .ico has sizes {old_sizes}, a fresh "
                            f"one has {new_sizes}")
        else:
            for a, b in zip(old_ico, new_ico):
                if a.is_png != b.is_png:
                    problems.append(f"{a.width} px image: stored as "
                                    f"{'PNG' if a.is_png else 'BMP'}, fresh "
                                    f"one as {'PNG' if b.is_png else 'BMP'}")
                    continue
                diff = icofile.max_channel_difference(
                    icofile.decode_entry(a), icofile.decode_entry(b), 1)
                print(f"{a.width:3d} px .ico image: largest channel "
                      f"difference {diff}")
                if diff > TOLERANCE:
                    problems.append(f"mainicon.ico {a.width} px image differs "
                                    f"from a fresh rendering by {diff}")
    for p in problems:
        print(f"FAIL: {p}")
    if problems:
        print("Run scripts/render-icon.sh and commit its output.")
        return 1
    print("OK: committed icon files match the svg")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
