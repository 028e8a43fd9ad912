#!/usr/bin/python3
"""The program's first picture reaches the screen at every start, also under a compositing window manager:
what the screen shows over the client area (read from the root window, as a user sees it, not from the
window's own pixels) becomes the designed start-up picture. Several starts, since a compositor that misses
the first paint does so in some starts only."""

from user_scenarios import designed_picture
from xsession import SessionTestCase, main

STARTS = 5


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
