#!/usr/bin/python3
"""The main window activated while the error box is open, by a click on it or by a request to the window
manager: after OK the cells still commit on Tab, the entered cell selects its text and shows its focus."""

from xsession import BLACK, WHITE, SessionTestCase, cell_centre, cell_fill_point, grey, main, square_centre

# The cell that fails, with the level typed into it afterwards and the cell clicked meanwhile.
CELL = 1
CLICKED_CELL = 30
LEVEL = 7


class ActivationWhileBoxOpenTest(SessionTestCase):

    def test_cells_commit_after_the_main_window_was_activated_under_the_box(self):
        def by_click(program):
            program.click_client(*cell_centre(CLICKED_CELL))

        def by_window_manager_request(program):
            program.session.input.activate(program.window)

        def by_title_bar_click(program):
            x, y, _, _ = program.session.windows.client_geometry(program.window)
            _, _, top, _ = program.session.windows.frame_extents(program.window)
            program.session.input.click(x + 300, y - top // 2)

        def by_input_focus(program):
            # Straight to the X server, as a window manager that hands the focus over itself.
            program.session.input.focus(program.window)

        # Each way, with the keyboard handed to the box for OK; the click also with Enter pressed wherever the
        # window manager and the program leave the keyboard, as a user would.
        ways = [(how, True) for how in (by_click, by_window_manager_request, by_title_bar_click, by_input_focus)]
        ways.append((by_click, False))
        for how, to_the_box in ways:
            with self.subTest(how=how.__name__, keyboard_to_the_box=to_the_box):
                program = self.start_program()
                try:
                    self.wait_for_startup_picture(program)
                    session = program.session
                    # Edit1 has the focus at start-up; a press on a square commits it.
                    session.input.type_text("abc")
                    program.click_client(*square_centre(3))
                    box = program.wait_for_error_box()
                    how(program)
                    program.settle()
                    if to_the_box:
                        # The keyboard goes to the box, as the program asks and the user sees.
                        session.input.focus(box)
                    # OK is chosen.
                    session.input.key("Return")
                    program.wait_box_closed()
                    program.expect_no_other_window()

                    # The failing cell is entered again with its text: replacing it and leaving by Tab commits.
                    session.input.key("ctrl+a")
                    session.input.type_text(str(LEVEL))
                    session.input.key("Tab")
                    program.wait_for_pixels({cell_fill_point(CELL): grey(LEVEL), square_centre(CELL): BLACK},
                                            f"Edit{CELL} committed by Tab")
                    # Tab entered Edit2 with its text selected: typing replaces it, Enter commits it.
                    session.input.type_text("5")
                    session.input.key("Return")
                    program.wait_for_pixels({cell_fill_point(CELL + 1): grey(5),
                                             square_centre(CELL + 1): BLACK},
                                            f"Edit{CELL + 1} replaced by 5 and committed")
                    program.expect_no_other_window()
                    self.assertEqual(program.client_pixels({square_centre(CLICKED_CELL): WHITE}),
                                     {square_centre(CLICKED_CELL): WHITE})
                finally:
                    program.stop()


if __name__ == "__main__":
    main()
