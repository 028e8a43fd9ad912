#!/usr/bin/env python3
"""Checks that the program's icon shows in its window's title bar under a real
window manager.

Usage: check_titlebar.py PROGRAM OUTPUT_DIR

On a private Xvfb with openbox as the window manager, starts PROGRAM and, as
a control, an xmessage window, which has no icon of its own. Once openbox has
framed both, takes screenshots and looks at each title bar, the strip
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
import sys

from xsession import START_TIMEOUT, E2EError, Program, XSession, wait_until


def is_icon_green(px):
    r, g, b = px
    return r <= 60 and b <= 60 and 96 <= g <= 160


def title_bar(session, window):
    """(x0, y0, x1, y1) of the title bar strip above a framed window, or
    None while the window manager has not framed it."""
    try:
        left, right, top, _bottom = session.windows.frame_extents(window)
    except E2EError:
        return None
    if top <= 0:
        return None
    x, y, w, _h = session.windows.client_geometry(window)
    return (x - left, y - top, x + w + right, y)


def analyse(image, box):
    """What the title bar strip holds: number of icon-green pixels, their
    bounding box, and dark and light pixels inside that box."""
    x0, y0, x1, y1 = box
    x0, y0 = max(x0, 0), max(y0, 0)
    greens = [(x, y) for y in range(y0, min(y1, image.height))
              for x in range(x0, min(x1, image.width))
              if is_icon_green(image.pixel(x, y))]
    if not greens:
        return {"green": 0}
    gx0 = min(x for x, _ in greens)
    gx1 = max(x for x, _ in greens) + 1
    gy0 = min(y for _, y in greens)
    gy1 = max(y for _, y in greens) + 1
    inside = [image.pixel(x, y) for y in range(gy0, gy1)
              for x in range(gx0, gx1)]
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
    try:
        # openbox by name: the control window shows that its theme does not
        # paint the icon's green itself.
        with XSession(window_manager="openbox") as session:
            print(f"Xvfb on display {session.display} with openbox")
            app = Program(session, os.path.abspath(program), wait_active=False)
            control = session.spawn(
                ["xmessage", "-geometry", "+20+700", "control window"],
                log="xmessage.log")
            control_win = wait_until(
                lambda: session.windows.find_window("xmessage"), "the control window",
                START_TIMEOUT)
            print(f"program window 0x{app.window:x}, control window "
                  f"0x{control_win:x}")

            # The latest look at both title bars, for the report.
            seen = {}

            def icon_shows():
                app_bar = title_bar(session, app.window)
                control_bar = title_bar(session, control_win)
                if not (app_bar and control_bar):
                    return False
                image = session.pixels.screenshot()
                seen.update(image=image, app_bar=app_bar,
                            control_bar=control_bar,
                            app=analyse(image, app_bar),
                            control=analyse(image, control_bar))
                return icon_found(seen["app"])

            try:
                wait_until(icon_shows, "the icon in the program's title bar",
                           START_TIMEOUT)
            except E2EError:
                pass  # reported below from what was seen last
            for proc in (app.process, control):
                if proc.poll() is not None:
                    problems.append(f"{proc.args[0]} exited early with "
                                    f"{proc.returncode}")
            if not seen:
                problems.append("openbox never framed both windows")
            else:
                image = seen["image"]
                shot = os.path.join(out_dir, "titlebar-screen.png")
                image.save_png(shot)
                left, right, top, bottom = session.windows.frame_extents(app.window)
                x, y, w, h = session.windows.client_geometry(app.window)
                window_shot = os.path.join(out_dir, "titlebar-window.png")
                image.crop(x - left, y - top, w + left + right,
                           h + top + bottom).save_png(window_shot)
                print(f"screenshots: {shot}, {window_shot}")
                print(f"program title bar {seen['app_bar']}: {seen['app']}")
                print(f"control title bar {seen['control_bar']}: "
                      f"{seen['control']}")
                if not icon_found(seen["app"]):
                    problems.append("the program's title bar shows no icon "
                                    "with the program icon's colours")
                if seen["control"].get("green", 0) > 3:
                    problems.append("the control window's title bar has the "
                                    "icon's green too; the check cannot tell "
                                    "the icon from the theme")
    except E2EError as e:
        problems.append(str(e))

    for p in problems:
        print(f"FAIL: {p}")
    if problems:
        return 1
    print("OK: under openbox the program's title bar shows its icon")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
