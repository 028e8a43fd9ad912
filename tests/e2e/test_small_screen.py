#!/usr/bin/python3
"""On a screen too small for it the main window still opens at its designed place, partly off the screen,
in its designed size."""

import windowdesign
from xsession import SessionTestCase, XSession, main

DESIGNED_FRAME_CORNER = windowdesign.FRAME_CORNER
DESIGNED_CLIENT = windowdesign.CLIENT_SIZE
SMALL_SCREEN = (1024, 768)


class SmallScreenTest(SessionTestCase):

    @classmethod
    def new_session(cls):
        return XSession(screen=SMALL_SCREEN)

    def test_opens_at_its_designed_place_partly_off_the_screen(self):
        program = self.start_program()
        self.wait_for_startup_picture(program)
        session = program.session
        x, y, width, height = session.windows.client_geometry(program.window)
        left, _, top, _ = session.windows.frame_extents(program.window)
        print(f"  {session.window_manager}: frame corner {(x - left, y - top)}, client {(width, height)}",
              flush=True)
        self.assertEqual((width, height), DESIGNED_CLIENT, "client area")
        self.assertEqual((x - left, y - top), DESIGNED_FRAME_CORNER, "frame corner")


if __name__ == "__main__":
    main()
