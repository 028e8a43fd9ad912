#!/usr/bin/env python3
"""What a double click on the title bar of a plain Win32 window does under Wine, for a window with the main
window's fixed frame and for one with a sizing frame: the window's own messages (from plainframe.exe) and
whether it was maximised; and whether Wine lets the window manager maximise it. Not a test: it shows Wine's
part in a double click that does not maximise, which the Wine window test meets by clicking at a person's
pace, and in a window manager's maximise that a fixed frame does not get. Run it by hand:

    VZ_WINEPREFIX=build-windows/build/wineprefix python3 tests/windows/title_bar_double_click.py \\
        build-windows/build/bin/plainframe.exe
"""

import os
import sys

from winsession import WineSession, wait_until

# Seconds the button is held each time and between the two clicks: a machine's double click, with no time
# between press and release, and a person's.
QUICK = (0.0, 0.08)
PACED = (0.25, 0.1)
ATTEMPTS = 3


def double_click(session, x, y, pace):
    hold, gap = pace
    session.input.click(x, y, count=2, gap=gap, hold=hold)


def main():
    if len(sys.argv) != 2 or not os.path.isfile(sys.argv[1]):
        sys.exit(f"usage: {sys.argv[0]} PLAINFRAME.exe")
    with WineSession() as session:
        for frame in ("fixed", "sizing"):
            title = f"Plain {frame}"
            log = f"plainframe-{frame}.log"
            session.spawn(["wine", os.path.abspath(sys.argv[1]), title, frame], log=log)
            window = wait_until(lambda: session.windows.find_window(title), f"the window {title!r}")
            wait_until(lambda: session.windows.active_window() == window, f"the window {title!r} to become active")
            x, y, width, _ = session.windows.client_geometry(window)
            allowed = session.windows.property_text(window, "_NET_WM_ALLOWED_ACTIONS") or ""
            hints = f"minimum size {session.windows.minimum_size(window)}, maximum size {session.windows.maximum_size(window)}"
            print(f"{frame} frame: the window manager may maximise it: {'MAXIMIZE_HORZ' in allowed}; {hints}")
            for name, clicks in (("quick", QUICK), ("paced", PACED)):
                for _ in range(ATTEMPTS):
                    seen = len(session.log(log))
                    double_click(session, x + width // 3, y + 10, clicks)
                    session.input.park_pointer()
                    maximised = False
                    try:
                        wait_until(lambda: session.windows.client_geometry(window)[2] > width, "maximised", 3)
                        maximised = True
                    except AssertionError:
                        pass
                    messages = ", ".join(session.log(log)[seen:].split("\n")).strip(", ")
                    print(f"{frame} frame, {name} double click: maximised={maximised}; messages: {messages}")
                    if maximised:
                        double_click(session, x + width // 3, 10, PACED)
                        wait_until(lambda: session.windows.client_geometry(window)[2] == width, "restored")


if __name__ == "__main__":
    main()
