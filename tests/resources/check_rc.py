#!/usr/bin/env python3
"""Compiles resources/vedurazaravaza.rc with the MinGW resource compiler and
checks what it holds.

Usage: check_rc.py WINDRES CPP RC_FILE ICO MANIFEST WORK_DIR

WINDRES is x86_64-w64-mingw32-windres (Debian: binutils-mingw-w64-x86-64).
It needs a C preprocessor; without a MinGW gcc installed, CPP (the host's
cpp) does that job. The script is compiled twice:
- to a .res file, which is parsed here: there must be an icon group (type 14)
  named MAINICON with six entries, 256 down to 16 px at 32 bpp, each naming
  an icon (type 3) whose bytes are the matching image of ICO; and a manifest
  (type 24) with id 1 whose bytes are MANIFEST and which passes the manifest
  check;
- to a COFF object, as a MinGW link uses it: it must be an x86-64 object
  with a .rsrc section.
"""

import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_manifest  # noqa: E402
import icofile  # noqa: E402

RT_ICON = 3
RT_GROUP_ICON = 14
RT_MANIFEST = 24
EXPECTED_SIZES = [256, 128, 64, 48, 32, 16]


def read_name(blob, pos):
    """A .res type or name: 0xFFFF + ordinal, or a NUL-ended UTF-16 string."""
    first, = struct.unpack_from("<H", blob, pos)
    if first == 0xFFFF:
        ordinal, = struct.unpack_from("<H", blob, pos + 2)
        return ordinal, pos + 4
    end = pos
    while struct.unpack_from("<H", blob, end)[0] != 0:
        end += 2
    return blob[pos:end].decode("utf-16-le"), end + 2


def read_res(blob):
    """List of (type, name, language, data) from a 32-bit .res file."""
    resources = []
    pos = 0
    while pos + 8 <= len(blob):
        data_size, header_size = struct.unpack_from("<II", blob, pos)
        rtype, p = read_name(blob, pos + 8)
        name, p = read_name(blob, p)
        p = (p + 3) & ~3
        _dv, _flags, lang, _ver, _chars = struct.unpack_from("<IHHII", blob, p)
        data_start = pos + header_size
        data = blob[data_start:data_start + data_size]
        if len(data) != data_size:
            raise ValueError(f"resource {rtype}/{name} runs past end of file")
        if not (data_size == 0 and rtype == 0 and name == 0):
            resources.append((rtype, name, lang, data))
        pos = (data_start + data_size + 3) & ~3
    return resources


def coff_sections(blob):
    machine, count = struct.unpack_from("<HH", blob, 0)
    opt_size, = struct.unpack_from("<H", blob, 16)
    names = []
    for i in range(count):
        raw = blob[20 + opt_size + 40 * i:20 + opt_size + 40 * i + 8]
        names.append(raw.rstrip(b"\0").decode("ascii", "replace"))
    return machine, names


def main(argv):
    if len(argv) != 7:
        print(__doc__, file=sys.stderr)
        return 2
    windres, cpp, rc_file, ico_path, manifest_path, work = argv[1:]
    os.makedirs(work, exist_ok=True)
    res_path = os.path.join(work, "vedurazaravaza.res")
    obj_path = os.path.join(work, "vedurazaravaza_res.o")
    base = [windres, f"--preprocessor={cpp}", "--preprocessor-arg=-xc",
            "--preprocessor-arg=-DRC_INVOKED",
            "-I", os.path.dirname(os.path.abspath(rc_file)),
            "-i", rc_file]
    problems = []
    for out, fmt in ((res_path, "res"), (obj_path, "coff")):
        cmd = base + ["-O", fmt, "-o", out]
        print("running:", " ".join(cmd))
        try:
            run = subprocess.run(cmd, capture_output=True, text=True)
        except FileNotFoundError:
            print(f"FAIL: {windres} not found; it comes with the Debian "
                  "package binutils-mingw-w64-x86-64")
            return 1
        if run.returncode != 0 or not os.path.isfile(out):
            print(run.stdout + run.stderr)
            print(f"FAIL: windres could not compile {rc_file} to {fmt}")
            return 1

    with open(res_path, "rb") as f:
        resources = read_res(f.read())
    for rtype, name, lang, data in resources:
        print(f"  resource type {rtype!r} name {name!r} language "
              f"0x{lang:04x}: {len(data)} bytes")

    with open(ico_path, "rb") as f:
        ico_by_size = {e.width: e for e in icofile.read_ico(f.read())}
    icons = {name: data for rtype, name, _, data in resources
             if rtype == RT_ICON}

    groups = [(n, d) for t, n, _, d in resources if t == RT_GROUP_ICON]
    main_groups = [d for n, d in groups if isinstance(n, str)
                   and n.upper() == "MAINICON"]
    if len(groups) != 1 or len(main_groups) != 1:
        problems.append(f"expected exactly one icon group, named MAINICON; "
                        f"found {[n for n, _ in groups]}")
    else:
        grp = main_groups[0]
        reserved, kind, count = struct.unpack_from("<HHH", grp, 0)
        if (reserved, kind) != (0, 1):
            problems.append(f"MAINICON header is {reserved}/{kind}, not 0/1")
        sizes = []
        for i in range(count):
            w, h, colors, _r, planes, bits, nbytes, icon_id = \
                struct.unpack_from("<BBBBHHIH", grp, 6 + 14 * i)
            w = w or 256
            sizes.append(w)
            print(f"  MAINICON entry {i + 1}: {w}x{h or 256}, {bits} bpp, "
                  f"{nbytes} bytes, icon id {icon_id}")
            if bits != 32:
                problems.append(f"MAINICON {w} px entry is {bits} bpp")
            data = icons.get(icon_id)
            if data is None:
                problems.append(f"MAINICON {w} px entry names icon "
                                f"{icon_id}, which is not in the file")
            elif w not in ico_by_size or data != ico_by_size[w].data:
                problems.append(f"icon {icon_id} is not the {w} px image "
                                f"of {ico_path}")
            elif w == 256 and not data.startswith(icofile.PNG_MAGIC):
                problems.append(f"icon {icon_id} (256 px) is not "
                                "PNG-compressed")
            elif len(data) != nbytes:
                problems.append(f"MAINICON {w} px entry says {nbytes} "
                                f"bytes, icon has {len(data)}")
        if sizes != EXPECTED_SIZES:
            problems.append(f"MAINICON sizes {sizes}, expected "
                            f"{EXPECTED_SIZES}")

    manifests = [(n, d) for t, n, _, d in resources if t == RT_MANIFEST]
    if [n for n, _ in manifests] != [1]:
        problems.append(f"expected one manifest (type 24) with id 1, found "
                        f"ids {[n for n, _ in manifests]}")
    else:
        with open(manifest_path, "rb") as f:
            wanted = f.read()
        data = manifests[0][1]
        if data != wanted:
            problems.append(f"manifest resource is not the bytes of "
                            f"{manifest_path}")
        for p in check_manifest.check(data):
            problems.append(f"manifest resource: {p}")

    with open(obj_path, "rb") as f:
        machine, sections = coff_sections(f.read())
    print(f"  COFF object: machine 0x{machine:04x}, sections {sections}")
    if machine != 0x8664 or ".rsrc" not in sections:
        problems.append("the COFF object is not an x86-64 object with a "
                        ".rsrc section")

    for p in problems:
        print(f"FAIL: {p}")
    if problems:
        return 1
    print("OK: the resource script compiles; MAINICON holds the six images "
          "of the .ico and type 24 id 1 holds the manifest")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
