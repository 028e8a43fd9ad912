#!/usr/bin/env python3
"""Under Wine: the error box of a rejected cell text. One box per failed commit, titled after the .exe's own
name, with the exact text; OK or Enter goes on, Esc (Cancel) ends the program with exit code 0; closing the
main window with a rejected text ends it with exit code 0 and shows no box."""

import os
import shutil
import tempfile

import windowdesign
from winsession import MapWatcher, WineTestCase, box_lines, cell_centre, main, startup_colours, wait_until

CELL = 5
CELL_COLOURS = startup_colours(CELL)
BOX_LINES = box_lines(windowdesign.invalid_integer("abc") + ".")


class ErrorBoxTest(WineTestCase):

    def fail_commit_by_enter(self, program):
        program.click_client(*cell_centre(CELL))
        program.session.input.type_text("abc")
        program.session.input.key("Return")
        return program.wait_for_error_box()

    def test_enter_gives_one_box_and_ok_goes_on(self):
        program = self.start_program()
        self.wait_for_startup_picture(program)
        with MapWatcher(program.session) as maps:
            box = self.fail_commit_by_enter(program)
            self.assertEqual(self.session.windows.window_title(box), "vedurazaravaza")
            self.session.input.key("Return")
            program.wait_box_closed()
            program.expect_no_other_window()
            self.assertEqual(len(maps.mapped()), 1, "windows mapped for one failed commit")
        self.assertIsNone(program.process.poll(), "the program ended after OK")
        program.wait_for_pixels(CELL_COLOURS, f"Edit{CELL} and Shape{CELL} as before")

        # The focus is back in the cell, which still holds the rejected text: Enter fails again; Esc is
        # Cancel and ends the program.
        self.session.input.key("Return")
        program.wait_for_error_box()
        self.session.input.key("Escape")
        self.assertEqual(program.wait_exit(), 0)

    # The text is read through the box's context menu and the clipboard. Under Wine the keyboard focus
    # does not come back into the cell after that (it does without the menu), so this box ends by Esc.
    def test_the_box_shows_the_exact_text(self):
        program = self.start_program()
        self.wait_for_startup_picture(program)
        box = self.fail_commit_by_enter(program)
        self.assertEqual(self.box_text(box), BOX_LINES)
        wait_until(lambda: self.session.windows.active_window() == box, "the box to have the focus again")
        self.session.input.key("Escape")
        self.assertEqual(program.wait_exit(), 0)

    def test_title_is_the_file_name_without_its_last_extension(self):
        folder = tempfile.mkdtemp(prefix="vz-wine-copy-")
        self.addCleanup(shutil.rmtree, folder, True)
        # The copy finds its DLLs and plugins beside it, as the original does.
        source = os.path.dirname(self.executable)
        for name in os.listdir(source):
            if not name.lower().endswith(".exe"):
                os.symlink(os.path.join(source, name), os.path.join(folder, name))
        copy = os.path.join(folder, "grid.view.exe")
        shutil.copy2(self.executable, copy)

        program = self.start_program(copy)
        self.wait_for_startup_picture(program)
        box = self.fail_commit_by_enter(program)
        self.assertEqual(self.session.windows.window_title(box), "grid.view")
        self.session.input.key("Escape")
        self.assertEqual(program.wait_exit(), 0)

    def test_closing_the_main_window_with_a_rejected_text_shows_no_box(self):
        program = self.start_program()
        self.wait_for_startup_picture(program)
        program.click_client(*cell_centre(CELL))
        self.session.input.type_text("abc")
        with MapWatcher(program.session) as maps:
            self.session.input.click(*program.frame_state(buttons=True).button("close"))
            self.session.input.park_pointer()
            self.assertEqual(program.wait_exit(), 0)
            self.assertEqual(maps.mapped(), [], "windows mapped while the program closed")


if __name__ == "__main__":
    main()
