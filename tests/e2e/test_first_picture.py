#!/usr/bin/python3
"""The program's first picture reaches the screen at every start, also under a compositing window manager:
what the screen shows over the client area (read from the root window, as a user sees it, not from the
window's own pixels) becomes the designed start-up picture. Several starts, since a compositor that misses
the first paint does so in some starts only."""

from xsession import (BLACK, GREEN, WHITE, SessionTestCase, cell_fill_point, grey, main, square_box,
                      square_centre)
from test_startup_picture import BLACK_SQUARES, GROUND_POINTS, startup_level

STARTS = 5


def designed_picture():
    """{client point: colour} over the whole client area: every cell's fill, every square's fill and
    outline, and the ground between the grids."""
    expected = {}
    for n in range(1, 101):
        expected[cell_fill_point(n)] = grey(startup_level(n))
        expected[square_centre(n)] = BLACK if n in BLACK_SQUARES else WHITE
        left, top = square_box(n)
        expected[(left, top + 25)] = BLACK
    for point in GROUND_POINTS:
        expected[point] = GREEN
    return expected


class FirstPictureTest(SessionTestCase):

    def test_every_start_shows_the_designed_picture_on_the_screen(self):
        expected = designed_picture()
        for start in range(1, STARTS + 1):
            with self.subTest(start=start):
                program = self.start_program()
                try:
                    program.wait_for_pixels(expected, f"the designed picture on the screen at start {start}")
                    print(f"  {self.session.window_manager}: start {start}: the screen shows the designed "
                          f"picture", flush=True)
                finally:
                    program.stop()


if __name__ == "__main__":
    main()
