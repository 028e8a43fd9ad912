#!/usr/bin/env python3
"""Builds the .deb with CPack, unpacks it into a scratch root and runs the
unpacked program on a private Xvfb until its window shows.

Usage: check_deb.py CPACK BUILD_DIR --config=CONFIG SCRATCH APP_ID PACKAGE VERSION
                    RESOURCES_DIR PACKAGING_DIR

- `CPACK -G DEB` in BUILD_DIR (output under SCRATCH/out) makes exactly one
  PACKAGE_VERSION_<arch>.deb;
- its control fields name the package and version, a maintainer, a
  description and a Depends line with the Qt libraries the program links
  (libqt6widgets6, libqt6gui6, libqt6core6); `apt-get --simulate install`
  finds every dependency satisfiable on this machine;
- `dpkg-deb -x` into SCRATCH/root yields the same files `cmake --install`
  does (see check_install.py), all under /usr;
- SCRATCH/root/usr/bin/vedurazaravaza starts on Xvfb with the system's Qt and
  shows a window titled Vedurazaravaza within 30 s, whose _NET_WM_ICON holds
  the program icon in the sizes its windows carry (16 to 128 px, see
  toolkit/widgets/windowicon.h), each picture matching the committed hicolor PNG
  (RESOURCES_DIR/icons/hicolor); then the program is stopped.
"""

import glob
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_install  # noqa: E402
import icofile  # noqa: E402
from xsession import E2EError, Program, XSession  # noqa: E402

QT_LIBRARIES = ["libqt6widgets6", "libqt6gui6", "libqt6core6"]
# Debian 13 renamed the packages of libraries whose interface holds a time_t (the 64-bit time_t
# transition): QtCore's is libqt6core6t64 there.
TIME_T_SUFFIX = "t64"
# The window icon stops at 128 px: decoding and sending the 256 px picture (twice, as Qt sets the property
# when it creates the window and again for the widget) was two thirds of the icon's start-up cost,
# 6.6 of 10 M instructions (callgrind), and 2 x 262 KB to the X server. Desktops that show icons larger than
# 128 px take them from the installed hicolor theme (all six sizes, checked by check_install.py).
SIZES = [128, 64, 48, 32, 16]


def show(cmd, **kw):
    print("running:", " ".join(cmd))
    run = subprocess.run(cmd, capture_output=True, text=True, **kw)
    text = (run.stdout + run.stderr).strip()
    if text:
        print("  " + text.replace("\n", "\n  "))
    return run


def check_package(deb, package, version):
    problems = []
    fields = {}
    for name in ("Package", "Version", "Architecture", "Maintainer",
                 "Depends", "Section", "Description"):
        run = subprocess.run(["dpkg-deb", "-f", deb, name],
                             capture_output=True, text=True)
        fields[name] = run.stdout.strip()
        print(f"  {name}: {fields[name].splitlines()[0] if fields[name] else ''}")
    if fields["Package"] != package:
        problems.append(f"Package is {fields['Package']!r}, not {package!r}")
    if fields["Version"] != version:
        problems.append(f"Version is {fields['Version']!r}, not {version!r}")
    for name in ("Maintainer", "Description", "Architecture"):
        if not fields[name]:
            problems.append(f"no {name} field")
    depends = [d.strip().split()[0] for d in fields["Depends"].split(",")
               if d.strip()]
    for lib in QT_LIBRARIES:
        if lib not in depends and lib + TIME_T_SUFFIX not in depends:
            problems.append(f"Depends ({fields['Depends']}) lacks {lib}")
    return problems


def premultiplied_difference(rows_a, rows_b):
    """Largest channel difference with colours premultiplied by alpha, so the
    colour of (nearly) transparent pixels, which nobody sees, does not
    count more than it shows."""
    worst = 0
    for ra, rb in zip(rows_a, rows_b):
        for pa, pb in zip(ra, rb):
            worst = max(worst, abs(pa[3] - pb[3]))
            for ca, cb in zip(pa[:3], pb[:3]):
                worst = max(worst, abs(ca * pa[3] - cb * pb[3]) // 255)
    return worst


def check_runs(root, hicolor):
    problems = []
    exe = os.path.join(root, "usr/bin/vedurazaravaza")
    try:
        with XSession() as session:
            print(f"Xvfb on display {session.display} with "
                  f"{session.window_manager}; starting {exe}")
            # The unpacked program runs with the system's Qt only.
            env = dict(session.env)
            env.pop("LD_LIBRARY_PATH", None)
            env.pop("QT_PLUGIN_PATH", None)
            program = None
            try:
                program = Program(session, exe, env=env, wait_active=False)
                problems += _check_window(session, program, hicolor)
            finally:
                if program:
                    program.stop()
                    text = program.output().strip()
                    if text:
                        print("  program output:\n    "
                              + text.replace("\n", "\n    "))
    except E2EError as e:
        problems.append(str(e))
    return problems


def _check_window(session, program, hicolor):
    problems = []
    window = program.window
    print(f"  window 0x{window:x} titled {Program.MAIN_TITLE!r} is visible")
    icons = session.windows.window_icons(window)
    problems += [f"_NET_WM_ICON holds a non-square {width}x{len(rows)} image"
                 for width, rows in icons.items() if len(rows) != width]
    sizes = sorted(icons, reverse=True)
    print(f"  _NET_WM_ICON sizes: {sizes}")
    if sizes != SIZES:
        problems.append(f"window icon sizes {sizes}, expected {SIZES}")
    for n in sizes:
        png = os.path.join(hicolor, f"{n}x{n}", "apps", "vedurazaravaza.png")
        if not os.path.isfile(png):
            continue
        with open(png, "rb") as f:
            want = icofile.decode_png(f.read())
        diff = premultiplied_difference(icons[n], want)
        print(f"  {n:3d} px window icon: largest premultiplied channel "
              f"difference to {png}: {diff}")
        if diff > 1:
            problems.append(f"the {n} px window icon is not the program "
                            f"icon (differs by {diff})")
    if program.process.poll() is not None:
        problems.append(f"the program exited with {program.process.returncode}"
                        " while being checked")
    return problems


def main(argv):
    if len(argv) != 10:
        print(__doc__, file=sys.stderr)
        return 2
    (cpack, build, config, scratch, app_id, package, version, resources,
     packaging) = argv[1:]
    config = config.removeprefix("--config=")
    hicolor = os.path.join(resources, "icons", "hicolor")
    shutil.rmtree(scratch, ignore_errors=True)
    out = os.path.join(scratch, "out")
    root = os.path.join(scratch, "root")
    os.makedirs(out)

    cmd = [cpack, "-G", "DEB", "-B", out,
           "--config", os.path.join(build, "CPackConfig.cmake")]
    if config:
        cmd += ["-C", config]
    run = show(cmd, cwd=build)
    if run.returncode != 0:
        print(f"FAIL: cpack exited with {run.returncode}")
        return 1
    debs = glob.glob(os.path.join(out, f"{package}_{version}_*.deb"))
    if len(debs) != 1:
        print(f"FAIL: expected one {package}_{version}_<arch>.deb in {out}, "
              f"found {os.listdir(out)}")
        return 1
    deb = debs[0]
    print(f"built {os.path.basename(deb)} ({os.path.getsize(deb)} bytes)")

    problems = check_package(deb, package, version)
    listing = show(["dpkg-deb", "--contents", deb])
    if listing.returncode != 0:
        problems.append("dpkg-deb cannot list the package")
    outside = [line.split()[-1] for line in listing.stdout.splitlines()
               if line.split() and not line.split()[-1].startswith("./usr/")
               and line.split()[-1] != "./"]
    if outside:
        problems.append(f"files outside /usr: {outside}")

    sim = show(["apt-get", "--simulate", "install", os.path.abspath(deb)])
    if sim.returncode != 0:
        problems.append("apt-get --simulate install cannot satisfy the "
                        "package's dependencies")

    if show(["dpkg-deb", "-x", deb, root]).returncode != 0:
        print("FAIL: dpkg-deb -x failed")
        return 1
    problems += check_install.check_tree(root, app_id, resources, packaging)
    if os.path.isfile(os.path.join(root, "usr/bin/vedurazaravaza")):
        problems += check_runs(root, hicolor)

    for p in problems:
        print(f"FAIL: {p}")
    if problems:
        return 1
    print(f"OK: {os.path.basename(deb)} unpacks the program and its desktop "
          "files; the unpacked program shows its window with the program "
          "icon on Xvfb")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
