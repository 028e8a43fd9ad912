#!/usr/bin/python3
"""Cells commit through real input: Enter, Tab, a click into another cell, a press on any bit square."""

from xsession import (BLACK, GREEN, RED, WHITE, SessionTestCase, cell_centre, cell_fill_point, grey, main,
                      square_centre)

# A point of the ground between the two grids.
BACKGROUND = (505, 260)


class CommitInputTest(SessionTestCase):

    def test_one_user_session_of_commits(self):
        program = self.start_program()
        self.wait_for_startup_picture(program)
        session = program.session

        def cell_and_square(n, cell_colour, square_colour):
            return {cell_fill_point(n): cell_colour, square_centre(n): square_colour}

        # Each step is what the user does, then what the screen must show. The click selects the whole
        # text on release, so typing replaces it; a successful Enter selects it again.
        steps = (
            ("click Edit23, type 77, Enter",
             lambda: (program.click_client(*cell_centre(23)), session.type_text("77"), session.key("Return")),
             cell_and_square(23, grey(77), BLACK)),
            ("type 240, Tab",
             lambda: (session.type_text("240"), session.key("Tab")),
             cell_and_square(23, grey(240), WHITE)),
            # Tab took the focus to Edit24 with its text selected: 256 replaces 217 there.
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

        # A press on the ground commits nothing; the focus and the typed text stay for the next Enter.
        program.click_client(*cell_centre(59))
        session.type_text("8")
        program.click_client(*BACKGROUND)
        program.keep_pixels({**cell_and_square(59, grey(201), BLACK), BACKGROUND: GREEN},
                            "Edit59 after a press on the ground")
        session.key("Return")
        program.wait_for_pixels(cell_and_square(59, grey(8), WHITE), "Edit59 committed by Enter")


if __name__ == "__main__":
    main()
