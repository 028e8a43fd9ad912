#!/usr/bin/python3
"""The error box of a rejected cell text: one box per failed commit, OK goes on, Cancel ends the program,
its title follows the executable's file name, and closing the main window never shows it."""

import os
import shutil
import tempfile

from xsession import E2EError, MapWatcher, SessionTestCase, cell_centre, main, square_centre, startup_colours

# The cell the user types into, with its start-up colours.
CELL = 5
CELL_COLOURS = startup_colours(CELL)


def expected_title(executable):
    name = os.path.basename(executable)
    if "." in name:
        raise E2EError(f"the executable's name {name!r} is expected to have no extension")
    return name


class ErrorBoxOkTest(SessionTestCase):
    """Each occasion of a commit shows exactly one box for a rejected text; OK leaves everything as it was."""

    def test_ok_closes_the_one_box_and_nothing_changes(self):
        occasions = (
            ("Enter", lambda program: program.session.input.key("Return")),
            ("Tab", lambda program: program.session.input.key("Tab")),
            ("click into another cell", lambda program: program.click_client(*cell_centre(CELL + 1))),
            ("press on a bit square", lambda program: program.click_client(*square_centre(3))),
        )
        for occasion, commit in occasions:
            with self.subTest(occasion=occasion):
                program = self.start_program()
                try:
                    self.wait_for_startup_picture(program)
                    program.click_client(*cell_centre(CELL))
                    program.session.input.type_text("abc")
                    with MapWatcher(program.session) as maps:
                        commit(program)
                        box = program.wait_for_error_box()
                        self.assertEqual(program.session.windows.window_title(box), expected_title(self.executable))
                        program.session.input.key("Return")
                        program.wait_box_closed()
                        program.expect_no_other_window()
                        self.assertEqual(len(maps.mapped()), 1, "windows mapped for one failed commit")
                    self.assertIsNone(program.process.poll(), "the program ended after OK")
                    self.assertIn(program.window, program.session.windows.managed_windows())
                    program.wait_for_pixels(CELL_COLOURS, f"Edit{CELL} and Shape{CELL} as before")
                finally:
                    program.stop()


class ErrorBoxCancelTest(SessionTestCase):
    """Cancel in the box, by Esc or by closing the box, ends the program with exit code 0."""

    def fail_commit_by_enter(self, program):
        program.click_client(*cell_centre(CELL))
        program.session.input.type_text("abc")
        program.session.input.key("Return")
        return program.wait_for_error_box()

    def test_escape_after_a_second_failed_enter_ends_the_program(self):
        program = self.start_program()
        self.wait_for_startup_picture(program)
        self.fail_commit_by_enter(program)
        program.session.input.key("Return")
        program.wait_box_closed()
        program.expect_no_other_window()

        # The focus is back in the cell, which still holds the rejected text: Enter fails again.
        program.session.input.key("Return")
        program.wait_for_error_box()
        program.session.input.key("Escape")
        self.assertEqual(program.wait_exit(), 0)

    def test_title_is_the_file_name_without_its_last_extension(self):
        # A name that is all extension gives an empty title, not the name itself.
        for name, title in (("grid.view.bin", "grid.view"), (".hidden", "")):
            with self.subTest(name=name):
                folder = tempfile.mkdtemp(prefix="vz-e2e-copy-")
                self.addCleanup(shutil.rmtree, folder, True)
                copy = os.path.join(folder, name)
                shutil.copy2(self.executable, copy)

                program = self.start_program(copy)
                self.wait_for_startup_picture(program)
                box = self.fail_commit_by_enter(program)
                self.assertEqual(program.session.windows.window_title(box), title)
                # Closing the box through the window manager counts as Cancel.
                program.session.input.key("alt+F4")
                self.assertEqual(program.wait_exit(), 0)


class CloseWindowTest(SessionTestCase):

    def test_closing_the_main_window_with_a_rejected_text_shows_no_box(self):
        program = self.start_program()
        self.wait_for_startup_picture(program)
        program.click_client(*cell_centre(CELL))
        program.session.input.type_text("abc")
        with MapWatcher(program.session) as maps:
            program.session.input.key("alt+F4")
            self.assertEqual(program.wait_exit(), 0)
            self.assertEqual(maps.mapped(), [], "windows mapped while the program closed")


if __name__ == "__main__":
    main()
