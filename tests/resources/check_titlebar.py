#!/usr/bin/env python3
"""Checks that the program's icon shows in its window's title bar under a real
window manager.

Usage: check_titlebar.py PROGRAM OUTPUT_DIR

On a private Xvfb with openbox as the window manager, starts PROGRAM and, as
a control, an xmessage window, which has no icon of its own. Once openbox has
framed both, takes screenshots (xwd) and looks at each title bar, the strip
of the frame above the window's inside:
- the program's title bar must hold the icon: a square patch, 8 to 40 px on
  a side, of the icon's green RGB(0, 128, 0), with near-black and near-white
  pixels inside it (the bit squares);
- the control's title bar must hold no such green, which shows that the
  theme itself does not paint it.
The last screenshot is written to OUTPUT_DIR/titlebar-screen.png and the
program's framed window alone to OUTPUT_DIR/titlebar-window.png.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402


def is_icon_green(px):
    r, g, b = px
    return r <= 60 and b <= 60 and 96 <= g <= 160


def title_bar(xvfb, window):
    """(x0, y0, x1, y1) of the title bar strip above a framed window, or
    None while the window manager has not framed it."""
    extents = xsession.frame_extents(xvfb, window)
    if not extents or extents[2] <= 0:
        return None
    left, right, top, _bottom = extents
    x, y, w, _h = xsession.window_geometry(xvfb, window)
    return (x - left, y - top, x + w + right, y)


def analyse(rows, box):
    """What the title bar strip holds: number of icon-green pixels, their
    bounding box, and dark and light pixels inside that box."""
    x0, y0, x1, y1 = box
    x0, y0 = max(x0, 0), max(y0, 0)
    greens = [(x, y) for y in range(y0, min(y1, len(rows)))
              for x in range(x0, min(x1, len(rows[0])))
              if is_icon_green(rows[y][x])]
    if not greens:
        return {"green": 0}
    gx0 = min(x for x, _ in greens)
    gx1 = max(x for x, _ in greens) + 1
    gy0 = min(y for _, y in greens)
    gy1 = max(y for _, y in greens) + 1
    inside = [rows[y][x] for y in range(gy0, gy1) for x in range(gx0, gx1)]
    return {
        "green": len(greens),
        "box": (gx0, gy0, gx1 - gx0, gy1 - gy0),
        "dark": sum(1 for p in inside if max(p) <= 60),
        "light": sum(1 for p in inside if min(p) >= 195),
    }


def icon_found(found):
    if found.get("green", 0) < 30:
        return False
    _, _, w, h = found["box"]
    return (8 <= w <= 40 and 8 <= h <= 40 and abs(w - h) <= 3
            and found["dark"] >= 2 and found["light"] >= 2)


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    program, out_dir = argv[1:]
    os.makedirs(out_dir, exist_ok=True)
    problems = []
    started = []
    config_home = tempfile.mkdtemp(prefix="titlebar-")
    try:
        with xsession.Xvfb(size="1600x900x24") as xvfb:
            env = xvfb.env({"XDG_CONFIG_HOME": config_home,
                            "QT_QPA_PLATFORM": "xcb"})
            print(f"Xvfb on display {xvfb.display}; starting openbox")
            try:
                wm = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                      stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
            except FileNotFoundError:
                raise xsession.XError("openbox not found (Debian package "
                                      "openbox)")
            started.append(wm)
            xsession.wait_for_wm(xvfb)

            app = subprocess.Popen([program], env=env,
                                   stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL,
                                   stdin=subprocess.DEVNULL)
            started.append(app)
            control = subprocess.Popen(
                ["xmessage", "-geometry", "+20+700", "control window"],
                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            started.append(control)

            app_win = xsession.wait_for_window(xvfb, app)
            control_win = xsession.wait_for_window(xvfb, control,
                                                   title="xmessage")
            print(f"program window 0x{app_win:x}, control window "
                  f"0x{control_win:x}")

            deadline = time.monotonic() + 20
            app_found = control_found = None
            rows = None
            while time.monotonic() < deadline:
                app_bar = title_bar(xvfb, app_win)
                control_bar = title_bar(xvfb, control_win)
                if app_bar and control_bar:
                    rows = xsession.screenshot(xvfb)
                    app_found = analyse(rows, app_bar)
                    control_found = analyse(rows, control_bar)
                    if icon_found(app_found):
                        break
                time.sleep(0.5)
            for proc in started[1:]:
                if proc.poll() is not None:
                    problems.append(f"{proc.args[0]} exited early with "
                                    f"{proc.returncode}")
            if rows is None:
                problems.append("openbox never framed both windows")
            else:
                shot = os.path.join(out_dir, "titlebar-screen.png")
                xsession.write_png(shot, rows)
                left, right, top, bottom = xsession.frame_extents(xvfb, app_win)
                x, y, w, h = xsession.window_geometry(xvfb, app_win)
                x0, y0 = max(x - left, 0), max(y - top, 0)
                framed = [row[x0:x + w + right]
                          for row in rows[y0:y + h + bottom]]
                window_shot = os.path.join(out_dir, "titlebar-window.png")
                xsession.write_png(window_shot, framed)
                print(f"screenshots: {shot}, {window_shot}")
                print(f"program title bar {app_bar}: {app_found}")
                print(f"control title bar {control_bar}: {control_found}")
                if not icon_found(app_found):
                    problems.append("the program's title bar shows no icon "
                                    "with the program icon's colours")
                if control_found.get("green", 0) > 3:
                    problems.append("the control window's title bar has the "
                                    "icon's green too; the check cannot tell "
                                    "the icon from the theme")
    except xsession.XError as e:
        problems.append(str(e))
    finally:
        for proc in reversed(started):
            xsession.stop_process(proc)
        shutil.rmtree(config_home, ignore_errors=True)

    for p in problems:
        print(f"FAIL: {p}")
    if problems:
        return 1
    print("OK: under openbox the program's title bar shows its icon")
    return 0


if __name__ == "__main__":
    xsession.stop_children_on_sigterm()
    sys.exit(main(sys.argv))
