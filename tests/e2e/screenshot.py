#!/usr/bin/python3
"""Writes a PNG picture of the main window, frame included, as it looks right after start-up.

Usage: screenshot.py EXECUTABLE OUTPUT.png
"""

import os
import sys

from xsession import BLACK, WHITE, Program, XSession, cell_fill_point, grey, square_centre


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip())
    executable, output = sys.argv[1], sys.argv[2]
    with XSession() as session:
        program = Program(session, os.path.abspath(executable))
        program.wait_for_pixels({square_centre(3): BLACK, square_centre(1): WHITE,
                                 cell_fill_point(1): grey(240)}, "the start-up picture")
        frame = session.outer_window(program.window)
        x, y, width, height = session.client_geometry(frame)
        session.screenshot().crop(x, y, width, height).save_png(output)
        program.stop()
    print(f"wrote {output} ({width}x{height})")


if __name__ == "__main__":
    main()
