#!/usr/bin/python3
"""Writes a PNG picture of the main window, frame included, as it looks right after start-up.

Usage: screenshot.py EXECUTABLE OUTPUT.png
"""

import os
import sys

from xsession import Program, XSession, startup_picture_sample


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip())
    executable, output = sys.argv[1], sys.argv[2]
    with XSession() as session:
        program = Program(session, os.path.abspath(executable))
        program.wait_for_pixels(startup_picture_sample(), "the start-up picture")
        frame = session.windows.outer_window(program.window)
        x, y, width, height = session.windows.client_geometry(frame)
        session.pixels.screenshot().crop(x, y, width, height).save_png(output)
        program.stop()
    print(f"wrote {output} ({width}x{height})")


if __name__ == "__main__":
    main()
