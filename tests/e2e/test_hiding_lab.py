#!/usr/bin/python3
"""The hiding lab through real input, from the start-up window: a known PGM opened with Ctrl+O and its path
typed into Qt's file dialog, shown in all 100 cells and squares; "HELLO" hidden through the ground's menu
and read back from the box between quotation marks; the picture saved with Ctrl+S as a PNG and opened
again. The menus' items and the boxes' texts are read as a screen reader reads them, through the
accessibility bus: a menu item is chosen by the arrow keys, as the reader names each item the keyboard
reaches.

Usage: test_hiding_lab.py <executable> [unittest arguments]
"""

import os

from lab_scenarios import (CELLS, choose_file, grey_png_levels, grid_colours, message_bits, picture_levels,
                           wait_for_dialog, with_message)
from lab_session import LabSessionTest
from xsession import (BLACK, MapWatcher, cell_centre, cell_fill_point, grey, holds_for, main, square_centre,
                      startup_colours, wait_until)

MESSAGE = "HELLO"
# The lab's actions as the menus name them; undo and redo, with nothing to undo yet, are greyed and the
# keyboard passes them by.
LAB_ACTIONS = ["Open a picture\u2026", "Hide a picture\u2026", "Hide a message\u2026", "Read the hidden message",
               "Save the picture\u2026"]


class HidingLabTest(LabSessionTest):
    """One session with the accessibility bus, as with a screen reader running."""

    def test_open_hide_read_save_and_open_again(self):
        session, program = self.session, self.program
        picture = picture_levels()
        self.open_picture(picture)

        self.choose_from_menu("Hide a message\u2026")
        wait_for_dialog(program, "the box asking for the message")
        session.input.type_text(MESSAGE)
        session.input.key("Return")
        hidden = with_message(picture, MESSAGE)
        program.wait_for_pixels(grid_colours(hidden), f"the picture with {MESSAGE} hidden")
        shown = self.screen_levels()
        moved = {n: shown[n] - picture[n] for n in CELLS if abs(shown[n] - picture[n]) > 1}
        self.assertEqual(moved, {}, "cells that moved by more than one")
        self.assertEqual([shown[n] % 2 for n in CELLS[:len(message_bits(MESSAGE))]], message_bits(MESSAGE))

        self.choose_from_menu("Read the hidden message")
        # The message stands between quotation marks, which show its edges.
        self.assertEqual(self.answer_box().splitlines()[-1], f"\u201c{MESSAGE}\u201d")

        saved = os.path.join(self.folder, "saved.png")
        choose_file(program, "ctrl+s", saved, "the file dialog to save the picture", replace_name=True)
        wait_until(lambda: os.path.exists(saved), "the saved picture")
        with open(saved, "rb") as data:
            self.assertEqual(grey_png_levels(data.read()), hidden, "the levels of saved.png")

        # A change, then the saved picture again: its 100 levels come back.
        program.click_client(*cell_centre(50))
        session.input.type_text("0")
        session.input.key("Return")
        program.wait_for_pixels({cell_fill_point(50): grey(0)}, "Edit50 after 0 and Enter")
        choose_file(program, "ctrl+o", saved, "the file dialog to open saved.png")
        program.wait_for_pixels(grid_colours(hidden), "the 100 cells and squares of saved.png")
        program.expect_no_other_window()

    def test_menus_commit_nothing_and_a_square_keeps_its_right_press(self):
        session, program = self.session, self.program
        program.click_client(*cell_centre(9))
        session.input.type_text("abc")
        with MapWatcher(session) as maps:
            self.open_menu_on_the_ground()
            self.assertEqual(self.walk_menu(), LAB_ACTIONS)
            session.input.key("Escape")
            wait_until(lambda: maps.changes()[-1][0] == "unmap", "the menu to close")
        # Neither the menu nor its closing committed the cell, which still holds abc.
        program.expect_no_other_window()
        program.keep_pixels(startup_colours(9), "Edit9 and Shape9 after the menu")

        # A right press on a square opens no menu and commits the focused cell, as it always did.
        session.input.key("ctrl+a")
        session.input.type_text("77")
        with MapWatcher(session) as maps:
            program.click_client(*square_centre(3), button=3)
            program.wait_for_pixels({cell_fill_point(9): grey(77), square_centre(9): BLACK},
                                    "Edit9 committed by a right press on Shape3")
            holds_for(lambda: [window for kind, window, override in maps.changes() if override], [],
                      "pop-up windows mapped after a right press on a square", settle=program.settle)


if __name__ == "__main__":
    main()
