#!/usr/bin/python3
"""The real main window under a window manager: its place, size, hints and title, maximise and restore. On a
scaled desktop (VZ_TEST_SCALE) the design's pixels are logical: the screen shows them that many times
larger."""

import windowdesign
from xsession import (BLACK, GREEN, SessionTestCase, cell_fill_point, chosen_scale, corner_slack, frame_on_screen,
                      grey, holds_for, main, square_box, square_centre, wait_until)

FACTOR = chosen_scale().factor
DESIGNED_FRAME_CORNER, DESIGNED_CLIENT = frame_on_screen(FACTOR)
CORNER_SLACK = corner_slack(FACTOR)
# Window managers whose frame window reaches beyond the visible frame.
INVISIBLE_FRAME_BORDERS = {"metacity-composite", "mutter"}
# Far right and bottom of a maximised client area, beyond the designed client size.
BEYOND_DESIGN = ((1100, 100), (1300, 480), (500, 700))
# The corner drag: five steps of this many pixels right and down.
CORNER_PULL_STEPS = 5
CORNER_PULL = (16, 8)


def near(seen, expected, slack):
    return all(abs(a - b) <= slack for a, b in zip(seen, expected))


class WindowTest(SessionTestCase):

    def assertCornerAtDesign(self, corner, what):
        self.assertTrue(near(corner, DESIGNED_FRAME_CORNER, CORNER_SLACK),
                        f"{what}: {corner}, designed {DESIGNED_FRAME_CORNER} (give or take {CORNER_SLACK})")

    def test_opens_at_its_designed_place_and_size(self):
        program = self.start_program()
        session = program.session
        x, y, width, height = session.windows.client_geometry(program.window)
        left, right, top, bottom = session.windows.frame_extents(program.window)
        self.assertEqual((width, height), DESIGNED_CLIENT, "client area")
        self.assertCornerAtDesign((x - left, y - top), "frame corner from the frame extents")

        # The same corner read from the window manager's own frame window. A compositing one's frame window
        # also holds invisible borders (shadows, resize handles) around the visible frame the extents give.
        frame = session.windows.outer_window(program.window)
        frame_x, frame_y, frame_width, frame_height = session.windows.client_geometry(frame)
        if session.window_manager in INVISIBLE_FRAME_BORDERS:
            self.assertLessEqual((frame_x, frame_y), DESIGNED_FRAME_CORNER, "frame window corner")
            self.assertGreaterEqual((frame_x + frame_width, frame_y + frame_height),
                                    (x + width + right, y + height + bottom), "frame window's far corner")
        else:
            self.assertCornerAtDesign((frame_x, frame_y), "frame window corner")
            self.assertEqual((frame_width, frame_height), (width + left + right, height + top + bottom))

        self.assertEqual(session.windows.window_title(program.window), windowdesign.CAPTION)
        self.assertEqual(session.windows.property_text(program.window, "WM_NAME"), f'"{windowdesign.CAPTION}"')
        self.assertEqual(session.windows.minimum_size(program.window), DESIGNED_CLIENT)
        self.assertIsNone(session.windows.maximum_size(program.window), "a maximum size would take maximise away")
        self.assertNotIn("MAXIMIZED", session.windows.property_text(program.window, "_NET_WM_STATE") or "")

        allowed = session.windows.property_text(program.window, "_NET_WM_ALLOWED_ACTIONS")
        for action in ("MAXIMIZE_HORZ", "MAXIMIZE_VERT", "MINIMIZE", "CLOSE"):
            self.assertIn(f"_NET_WM_ACTION_{action}", allowed)

    def test_maximise_keeps_the_grids_at_the_top_left_and_restore_brings_back_the_size(self):
        program = self.start_program()
        self.wait_for_startup_picture(program)
        session = program.session

        def by_window_manager_request(add):
            # _NET_WM_STATE: remove 0 or add 1, both maximised states, from a pager.
            session.ask_window_manager(program.window, "_NET_WM_STATE", 1 if add else 0,
                                       session.atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                                       session.atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 2)

        def by_title_bar_double_click(_add):
            x, y, _, _ = session.windows.client_geometry(program.window)
            _, _, top, _ = session.windows.frame_extents(program.window)
            session.input.click(x + 300, y - top // 2, count=2, gap=0.08)
            session.input.park_pointer()

        for how in (by_window_manager_request, by_title_bar_double_click):
            with self.subTest(how=how.__name__):
                how(True)
                wait_until(lambda: session.windows.client_geometry(program.window)[2] > DESIGNED_CLIENT[0],
                           "the window to be maximised")
                _, _, width, height = session.windows.client_geometry(program.window)
                self.assertGreater(width, DESIGNED_CLIENT[0])
                self.assertGreater(height, DESIGNED_CLIENT[1])
                self.assertIn("MAXIMIZED_HORZ", session.windows.property_text(program.window, "_NET_WM_STATE"))
                program.wait_for_pixels(
                    {cell_fill_point(1): grey(240), cell_fill_point(43): BLACK, square_centre(3): BLACK,
                     square_box(100): BLACK, **{point: GREEN for point in BEYOND_DESIGN}},
                    "the grids at the top left and green ground beyond them")

                how(False)

                # The window manager may give back the size before the place and the frame: both are waited for.
                def frame_corner_and_client_size():
                    x, y, width, height = session.windows.client_geometry(program.window)
                    left, _, top, _ = session.windows.frame_extents(program.window)
                    return (x - left, y - top), (width, height)

                def restored():
                    corner, size = frame_corner_and_client_size()
                    return size == DESIGNED_CLIENT and near(corner, DESIGNED_FRAME_CORNER, CORNER_SLACK)

                wait_until(restored, f"the window to be restored to {DESIGNED_CLIENT} at {DESIGNED_FRAME_CORNER}")
                self.assertCornerAtDesign(frame_corner_and_client_size()[0], "frame corner after restore")
                program.wait_for_pixels({cell_fill_point(1): grey(240), square_centre(3): BLACK},
                                        "the restored picture")

    # Window managers offer maximise only to windows they may resize, so openbox lets the user drag the
    # frame's corner; the window then goes straight back to its designed size.
    def test_dragging_the_frame_corner_does_not_resize(self):
        program = self.start_program()
        session = program.session
        x, y, width, height = session.windows.client_geometry(program.window)
        _, right, _, bottom = session.windows.frame_extents(program.window)
        grip_x, grip_y = x + width + right - 2, y + height + bottom - 2
        session.input.drag((grip_x, grip_y), CORNER_PULL, CORNER_PULL_STEPS)
        wait_until(lambda: session.windows.client_geometry(program.window)[2:] == DESIGNED_CLIENT,
                   f"the client size to go back to {DESIGNED_CLIENT} after the drag")
        holds_for(lambda: session.windows.client_geometry(program.window)[2:], DESIGNED_CLIENT,
                  "the client size after the drag", settle=program.settle)


if __name__ == "__main__":
    main()
