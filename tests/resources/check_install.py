#!/usr/bin/env python3
"""Installs the build tree under a scratch prefix and checks what arrived.

Usage: check_install.py CMAKE BUILD_DIR --config=CONFIG SCRATCH APP_ID RESOURCES_DIR
                        PACKAGING_DIR

Runs `CMAKE --install BUILD_DIR --prefix SCRATCH/usr` (with --config CONFIG
when CONFIG is not empty, as ctest -C gives it) into an emptied SCRATCH, then
requires:
- usr/bin/vedurazaravaza, an executable ELF file without a run path into
  the build tree;
- usr/share/applications/vedurazaravaza.desktop and
  usr/share/metainfo/APP_ID.metainfo.xml, byte for byte the files in
  PACKAGING_DIR, valid and in agreement (check_metadata.py);
- the icon in the hicolor theme: usr/share/icons/hicolor/<N>x<N>/apps/
  vedurazaravaza.png for N = 16 ... 256, byte for byte the committed PNGs
  and really N x N, and scalable/apps/vedurazaravaza.svg;
- `appstreamcli validate-tree --no-net` accepts the installed tree.
"""

import filecmp
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import icofile  # noqa: E402
from check_metadata import appstream_rejects  # noqa: E402

SIZES = [16, 32, 48, 64, 128, 256]


def expected_files(app_id, resources, packaging):
    """{installed path relative to the root: source file or None}."""
    files = {
        "usr/bin/vedurazaravaza": None,
        "usr/share/applications/vedurazaravaza.desktop":
            os.path.join(packaging, "vedurazaravaza.desktop"),
        f"usr/share/metainfo/{app_id}.metainfo.xml":
            os.path.join(packaging, f"{app_id}.metainfo.xml"),
        "usr/share/icons/hicolor/scalable/apps/vedurazaravaza.svg":
            os.path.join(resources, "mainicon.svg"),
    }
    for n in SIZES:
        rel = f"icons/hicolor/{n}x{n}/apps/vedurazaravaza.png"
        files[f"usr/share/{rel}"] = os.path.join(resources, rel)
    return files


def check_tree(root, app_id, resources, packaging, build_dir=None):
    """Problems with an installed tree under root (empty list when fine)."""
    problems = []
    for rel, source in expected_files(app_id, resources, packaging).items():
        path = os.path.join(root, rel)
        if not os.path.isfile(path):
            problems.append(f"{rel} is missing")
            continue
        print(f"  found {rel}")
        if source is not None and not filecmp.cmp(path, source, shallow=False):
            problems.append(f"{rel} differs from {source}")
        if rel.endswith(".png"):
            n = int(rel.split("/")[-3].split("x")[0])
            with open(path, "rb") as f:
                w, h, _, _, _ = icofile.png_header(f.read())
            if (w, h) != (n, n):
                problems.append(f"{rel} is {w}x{h}")

    exe = os.path.join(root, "usr/bin/vedurazaravaza")
    if os.path.isfile(exe):
        if not os.access(exe, os.X_OK):
            problems.append("usr/bin/vedurazaravaza is not executable")
        with open(exe, "rb") as f:
            if f.read(4) != b"\x7fELF":
                problems.append("usr/bin/vedurazaravaza is not an ELF file")
        if build_dir:
            dyn = subprocess.run(["readelf", "-d", exe], capture_output=True,
                                 text=True)
            for line in dyn.stdout.splitlines():
                if ("RPATH" in line or "RUNPATH" in line) and \
                        os.path.realpath(build_dir) in line:
                    problems.append(f"installed program keeps a run path "
                                    f"into the build tree: {line.strip()}")

    share = os.path.join(root, "usr/share")
    meta = subprocess.run(
        [sys.executable, os.path.join(HERE, "check_metadata.py"),
         os.path.join(share, "applications/vedurazaravaza.desktop"),
         os.path.join(share, f"metainfo/{app_id}.metainfo.xml"),
         os.path.join(share, "icons/hicolor")],
        capture_output=True, text=True)
    print("  " + meta.stdout.strip().replace("\n", "\n  "))
    if meta.returncode != 0:
        problems.append("installed desktop entry / metainfo fail "
                        "check_metadata.py")

    print("running: appstreamcli validate-tree --no-net", root)
    rc = appstream_rejects(["validate-tree", "--no-net", root])
    if rc != 0:
        problems.append(f"appstreamcli validate-tree rejects the installed "
                        f"tree (exit {rc})")
    return problems


def main(argv):
    if len(argv) != 8:
        print(__doc__, file=sys.stderr)
        return 2
    cmake, build, config, scratch, app_id, resources, packaging = argv[1:]
    config = config.removeprefix("--config=")
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    cmd = [cmake, "--install", build, "--prefix", os.path.join(scratch, "usr")]
    if config:
        cmd += ["--config", config]
    print("running:", " ".join(cmd))
    run = subprocess.run(cmd, capture_output=True, text=True)
    print("  " + (run.stdout + run.stderr).strip().replace("\n", "\n  "))
    if run.returncode != 0:
        print(f"FAIL: cmake --install exited with {run.returncode}")
        return 1

    problems = check_tree(scratch, app_id, resources, packaging, build)
    for p in problems:
        print(f"FAIL: {p}")
    if problems:
        return 1
    print(f"OK: cmake --install puts the program, its desktop entry, "
          f"metainfo and hicolor icons under {scratch}/usr")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
