#!/usr/bin/env python3
"""Checks the desktop entry and the AppStream metainfo of the program.

Usage: check_metadata.py DESKTOP_FILE METAINFO_FILE [ICON_THEME_DIR]

- desktop-file-validate accepts DESKTOP_FILE (hints are printed, errors
  fail);
- `appstreamcli validate --no-net` accepts METAINFO_FILE;
- the desktop entry is an application named Vedurazaravaza with a comment,
  categories Education and Graphics, Exec=vedurazaravaza, Icon=vedurazaravaza
  and no terminal;
- the desktop file is named vedurazaravaza.desktop, after the executable:
  that is the window's WM_CLASS on X11 and Qt's default app id on Wayland,
  which is how desktops match the running window to its entry and icon;
- the two files agree: the metainfo <id> is the metainfo file's name without
  .metainfo.xml, its launchable is the desktop file's name, its categories
  include Education and Graphics and it provides the binary vedurazaravaza;
- with ICON_THEME_DIR (an installed share/icons/hicolor), the icon named by
  the entry exists there at 16 to 256 px and as scalable svg.
"""

import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

PROGRAM = "vedurazaravaza"
SIZES = [16, 32, 48, 64, 128, 256]


# The program has no homepage to name. AppStream 1.0 (Debian 13) fails a metainfo file that names none,
# 0.16 (Debian 12) does not mention it (and knows no such tag to override), so that finding alone is
# accepted; any other error or warning still fails.
ACCEPTED_APPSTREAM_FINDINGS = {"url-homepage-missing"}
APPSTREAM_FINDING = re.compile(r"^- tag: (\S+)\n(?:  .*\n)*?  severity: (error|warning)$", re.MULTILINE)


def appstream_rejects(command):
    """Runs an `appstreamcli validate` or `validate-tree` command (its arguments after the subcommand's
    name); returns its exit code, or 0 when every error and warning it reports is an accepted one."""
    rc, _ = run(["appstreamcli", *command])
    if rc == 0:
        return 0
    report = subprocess.run(["appstreamcli", command[0], "--format", "yaml", *command[1:]],
                            capture_output=True, text=True).stdout
    findings = {tag for tag, _severity in APPSTREAM_FINDING.findall(report)}
    return 0 if findings and findings <= ACCEPTED_APPSTREAM_FINDINGS else rc


def run(cmd):
    print("running:", " ".join(cmd))
    try:
        proc = subprocess.run(cmd, capture_output=True, text=True)
    except FileNotFoundError:
        return 127, f"{cmd[0]} not found"
    output = (proc.stdout + proc.stderr).strip()
    if output:
        print("  " + output.replace("\n", "\n  "))
    return proc.returncode, output


def read_desktop(path):
    groups = {}
    current = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if line.startswith("[") and line.endswith("]"):
                current = groups.setdefault(line[1:-1], {})
            elif "=" in line and current is not None:
                key, value = line.split("=", 1)
                current[key.strip()] = value.strip()
    return groups


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    desktop_path, metainfo_path = argv[1:3]
    theme_dir = argv[3] if len(argv) == 4 else None
    problems = []

    rc, _ = run(["desktop-file-validate", desktop_path])
    if rc != 0:
        problems.append(f"desktop-file-validate rejects {desktop_path} "
                        f"(exit {rc})")
    rc = appstream_rejects(["validate", "--no-net", "--explain", metainfo_path])
    if rc != 0:
        problems.append(f"appstreamcli validate rejects {metainfo_path} "
                        f"(exit {rc})")

    entry = read_desktop(desktop_path).get("Desktop Entry", {})
    wanted = {"Type": "Application", "Name": "Vedurazaravaza",
              "Icon": PROGRAM, "Terminal": "false"}
    for key, value in wanted.items():
        if entry.get(key) != value:
            problems.append(f"desktop entry {key}={entry.get(key)!r}, "
                            f"expected {value!r}")
    if not entry.get("Comment"):
        problems.append("desktop entry has no Comment")
    exec_words = entry.get("Exec", "").split()
    if not exec_words or exec_words[0] != PROGRAM:
        problems.append(f"desktop entry Exec={entry.get('Exec')!r} does not "
                        f"start the program {PROGRAM}")
    categories = [c for c in entry.get("Categories", "").split(";") if c]
    for c in ("Education", "Graphics"):
        if c not in categories:
            problems.append(f"desktop entry categories {categories} lack {c}")

    desktop_id = os.path.basename(desktop_path)
    if desktop_id != PROGRAM + ".desktop":
        problems.append(f"desktop file is named {desktop_id}, not "
                        f"{PROGRAM}.desktop after the executable")
    try:
        root = ET.parse(metainfo_path).getroot()
    except ET.ParseError as e:
        problems.append(f"{metainfo_path}: {e}")
        root = None
    if root is not None:
        app_id = (root.findtext("id") or "").strip()
        if metainfo_path.endswith(".metainfo.xml") and \
                os.path.basename(metainfo_path) != app_id + ".metainfo.xml":
            problems.append(f"metainfo file name does not match its id "
                            f"{app_id!r}")
        if root.get("type") != "desktop-application":
            problems.append("metainfo component type is not "
                            "desktop-application")
        launchables = [(l.get("type"), (l.text or "").strip())
                       for l in root.findall("launchable")]
        if ("desktop-id", desktop_id) not in launchables:
            problems.append(f"metainfo launchables {launchables} do not name "
                            f"{desktop_id}")
        meta_cats = [(c.text or "").strip()
                     for c in root.findall("categories/category")]
        for c in ("Education", "Graphics"):
            if c not in meta_cats:
                problems.append(f"metainfo categories {meta_cats} lack {c}")
        binaries = [(b.text or "").strip()
                    for b in root.findall("provides/binary")]
        if PROGRAM not in binaries:
            problems.append(f"metainfo provides binaries {binaries}, not "
                            f"{PROGRAM}")
        if (root.findtext("name") or "").strip() != "Vedurazaravaza":
            problems.append("metainfo name is not Vedurazaravaza")
        print(f"id {app_id}, launchables {launchables}, categories "
              f"{meta_cats}, binaries {binaries}")

    if theme_dir:
        icon = entry.get("Icon", "")
        for n in SIZES:
            p = os.path.join(theme_dir, f"{n}x{n}", "apps", icon + ".png")
            if not os.path.isfile(p):
                problems.append(f"icon {p} missing")
        p = os.path.join(theme_dir, "scalable", "apps", icon + ".svg")
        if not os.path.isfile(p):
            problems.append(f"icon {p} missing")

    for p in problems:
        print(f"FAIL: {p}")
    if problems:
        return 1
    print("OK: desktop entry and metainfo are valid and agree")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
