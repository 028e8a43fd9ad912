#!/usr/bin/env python3
"""Under Wine: the start-up picture by pixels (the grey picture, the nine black squares, the green ground),
then cells committed through real input: Enter, Tab, a click into another cell, a press on a bit square."""

import os
import sys

from winsession import (BLACK, GREEN, RED, WHITE, WineTestCase, cell_centre, cell_fill_point, grey, main,
                        square_box, square_centre)

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from test_startup_picture import BLACK_SQUARES, GROUND_POINTS, startup_level  # noqa: E402

# A point of the ground between the two grids.
BACKGROUND = (505, 260)


class CommitTest(WineTestCase):

    def test_startup_picture_then_one_user_session_of_commits(self):
        program = self.start_program()
        self.wait_for_startup_picture(program)
        session = program.session

        origin_x, origin_y = program.client_origin()
        image = session.screenshot()

        def seen(point):
            return image.pixel(origin_x + point[0], origin_y + point[1])

        for n in range(1, 101):
            with self.subTest(cell=n):
                self.assertEqual(seen(cell_fill_point(n)), grey(startup_level(n)), f"Edit{n} background")
                self.assertEqual(seen(square_centre(n)), BLACK if n in BLACK_SQUARES else WHITE,
                                 f"Shape{n} fill")
                left, top = square_box(n)
                self.assertEqual(seen((left, top + 25)), BLACK, f"Shape{n} left outline")
        black = [n for n in range(1, 101) if seen(square_centre(n)) == BLACK]
        self.assertEqual(len(black), 9, f"black squares: {black}")
        for point in GROUND_POINTS:
            self.assertEqual(seen(point), GREEN, f"ground at {point}")

        def cell_and_square(n, cell_colour, square_colour):
            return {cell_fill_point(n): cell_colour, square_centre(n): square_colour}

        steps = (
            ("click Edit23, type 77, Enter",
             lambda: (program.click_client(*cell_centre(23)), session.type_text("77"), session.key("Return")),
             cell_and_square(23, grey(77), BLACK)),
            ("type 240, Tab",
             lambda: (session.type_text("240"), session.key("Tab")),
             cell_and_square(23, grey(240), WHITE)),
            ("type 256, Enter",
             lambda: (session.type_text("256"), session.key("Return")),
             {**cell_and_square(24, RED, BLACK), cell_fill_point(23): grey(240)}),
            ("click Edit57, type 7, press on Shape3",
             lambda: (program.click_client(*cell_centre(57)), session.type_text("7"),
                      program.click_client(*square_centre(3))),
             {**cell_and_square(57, grey(7), BLACK), square_centre(3): BLACK, cell_fill_point(24): RED}),
            ("click Edit58, type 9, right-button press on Shape100",
             lambda: (program.click_client(*cell_centre(58)), session.type_text("9"),
                      program.click_client(*square_centre(100), button=3)),
             {**cell_and_square(58, grey(9), BLACK), square_centre(100): WHITE}),
        )
        for what, act, expected in steps:
            with self.subTest(step=what):
                act()
                program.wait_for_pixels(expected, f"the screen after: {what}")

        # A press on the ground commits nothing; the typed text waits for the next Enter.
        program.click_client(*cell_centre(59))
        session.type_text("8")
        program.click_client(*BACKGROUND)
        program.keep_pixels({**cell_and_square(59, grey(201), BLACK), BACKGROUND: GREEN},
                            "Edit59 after a press on the ground")
        session.key("Return")
        program.wait_for_pixels(cell_and_square(59, grey(8), WHITE), "Edit59 committed by Enter")


if __name__ == "__main__":
    main()
