#!/usr/bin/env python3
"""Under Wine at the display's DPI (VZ_TEST_SCALE=LogPixels:<dpi>, in a prefix of its own): the window's client
area and corner as Windows reports them, the design's logical pixels that many times larger; the start-up
picture at its scaled places; cells committed through real input, a press on a square among them."""

import os
import sys

import windowdesign
from winsession import WineTestCase, main
from xsession import frame_on_screen

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from user_scenarios import check_startup_picture, run_commit_session  # noqa: E402

# How far Windows' client area may differ from the design times the scale, in device pixels.
CLIENT_SLACK = 3


class ScaledWindowTest(WineTestCase):

    def test_window_picture_and_commits_at_the_display_scale(self):
        factor = self.session.scale.factor
        corner, client = frame_on_screen(factor)
        program = self.start_program()
        state = program.frame_state()
        outer_x, outer_y, _, _ = state.rect("outer")
        _, _, width, height = state.rect("client")
        print(f"  {self.session.scale}: window rectangle at {(outer_x, outer_y)}, client area {width} x {height}",
              flush=True)
        self.assertTrue(abs(width - client[0]) <= CLIENT_SLACK and abs(height - client[1]) <= CLIENT_SLACK,
                        f"the client area is {width} x {height}, not {client[0]} x {client[1]} (the design's "
                        f"{windowdesign.CLIENT_WIDTH} x {windowdesign.CLIENT_HEIGHT} at scale {factor:g})")
        self.assertEqual((outer_x, outer_y), corner, "the window rectangle's corner")

        self.wait_for_startup_picture(program)
        check_startup_picture(self, program)
        run_commit_session(self, program)


if __name__ == "__main__":
    main()
