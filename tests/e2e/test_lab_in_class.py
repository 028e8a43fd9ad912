#!/usr/bin/python3
"""The hiding lab as a class uses it, through real input alone (keys typed at a person's pace, the pointer
where a person points), judged by the screen's pixels and by what a screen reader reads (the cells' texts,
the menus' items and shortcuts, the boxes' texts):

- Shift+F10 opens the focused cell's menu, whose items a mnemonic chooses, and the lab's shortcuts reach
  hiding and reading without any menu;
- the message dialog refuses what does not fit as it is typed, says why, and keeps the text;
- hiding rewrites only the cells whose level changes: a level typed as $FF stays $FF;
- Read and Save take the levels the grids show, never text typed but not committed, and say which cell
  holds such text, named as the reader names it;
- undo (Ctrl+Alt+Z, or the menu) brings back what opening a picture overwrote, redo (Ctrl+Alt+Shift+Z)
  the picture again;
- saving as JPEG tells how many levels the file changed and that the lowest bits did not survive, and
  reading the reopened JPEG says that the bits hold no message.

Usage: test_lab_in_class.py <executable> [unittest arguments]
"""

import os
import re

import windowdesign
from lab_scenarios import CELLS, choose_file, grid_colours, picture_levels, wait_for_dialog, with_message
from lab_session import LabSessionTest, cell_name
from xsession import (BLACK, RED, WHITE, cell_centre, cell_fill_point, grey, main, square_centre, wait_until)

MESSAGE = "HELLO"
OPEN, HIDE_PICTURE, HIDE_MESSAGE, READ, SAVE = ("Open a picture\u2026", "Hide a picture\u2026", "Hide a message\u2026",
                                                "Read the hidden message", "Save the picture\u2026")
# The lab's shortcuts as a screen reader tells them beside the items.
SHORTCUTS = {OPEN: "Ctrl+O", HIDE_PICTURE: "Ctrl+Alt+P", HIDE_MESSAGE: "Ctrl+Alt+M", READ: "Ctrl+Alt+R",
             SAVE: "Ctrl+S"}


def startup_levels():
    return {n: windowdesign.startup_level(n) for n in CELLS}


def quoted(message):
    return f"\u201c{message}\u201d"


def not_taken(n):
    """What a box says of cell n, whose typed text the lab did not take."""
    return f"{cell_name(n)} holds typed text not yet committed; it was not taken"


class LabInClassTest(LabSessionTest):

    def commit(self, n, text):
        """Types `text` into cell n and lets Enter go, as a student commits a level."""
        self.program.click_client(*cell_centre(n))
        self.session.input.type_text(text)
        self.session.input.key("Return")

    def hide_message(self, typed, shortcut="ctrl+alt+m"):
        """Asks for the message dialog by `shortcut`, types `typed` into it and lets Enter go; returns once
        the dialog has closed."""
        self.session.input.key(shortcut)
        wait_for_dialog(self.program, "the message dialog")
        self.session.input.type_text(typed)
        self.session.input.key("Return")
        wait_until(lambda: not self.program.other_windows(), "the message dialog to close")
        self.program.wait_active()

    def dialog_field_and_why(self):
        """What the message dialog's field holds and what its lines say, as the reader reads them."""
        fields = self.shown_beside_the_window("text")
        if len(fields) != 1:
            raise AssertionError(f"the message dialog shows {len(fields)} fields")
        text = fields[0].queryText()
        labels = [label.name for label in self.shown_beside_the_window("label") if label.name]
        return text.getText(0, text.characterCount), "\n".join(labels)

    def wait_for_why(self, part, what):
        """The message dialog's field and lines, once its lines say `part`."""
        seen = []

        def said():
            seen[:] = self.dialog_field_and_why()
            return part in seen[1]

        wait_until(said, what)
        return tuple(seen)

    def test_keyboard_reaches_the_lab_and_hiding_rewrites_only_what_changes(self):
        session, program = self.session, self.program
        # A level written the student's way, in a cell the message does not reach.
        self.commit(60, "$FF")
        program.wait_for_pixels({cell_fill_point(60): WHITE, square_centre(60): BLACK}, "Edit60 after $FF and Enter")
        levels = {**startup_levels(), 60: 255}

        # Shift+F10 in the cell: Qt's edit actions, then the lab's, each with its shortcut.
        self.open_menu_by_key()
        heard = self.walk_menu()
        self.assertEqual(heard[-len(SHORTCUTS):], list(SHORTCUTS), f"the cell's menu holds {heard}")
        self.assertGreater(len(heard), len(SHORTCUTS), "Qt's edit actions above the lab's")
        self.assertEqual({name: key for name, key in self.menu_shortcuts().items() if name in SHORTCUTS}, SHORTCUTS)
        self.close_menu()

        # Its mnemonic M opens the message dialog, which refuses a thirteenth character as it is typed.
        self.open_menu_by_key()
        session.input.key("m")
        wait_for_dialog(program, "the message dialog")
        session.input.type_text("HELLO, WORLD!")
        field, why = self.wait_for_why("13 characters", "the dialog to say why it refused the thirteenth character")
        self.assertEqual(field, "HELLO, WORLD")
        self.assertIn("at most 12 fit in the lowest bits of the 100 cells", why)
        # The text stays to be corrected.
        session.input.key("ctrl+a")
        session.input.type_text(MESSAGE)
        session.input.key("Return")
        wait_until(lambda: not program.other_windows(), "the message dialog to close")
        program.wait_active()

        hidden = with_message(levels, MESSAGE)
        program.wait_for_pixels(grid_colours(hidden), f"the picture with {MESSAGE} hidden")
        # Only the cells whose level changed took a new text; the others, $FF among them, keep theirs.
        texts = {n: self.cell_text(n) for n in CELLS}
        expected = {n: str(hidden[n]) if hidden[n] != levels[n] else str(levels[n]) for n in CELLS}
        expected[60] = "$FF"
        self.assertEqual({n: texts[n] for n in CELLS if texts[n] != expected[n]}, {}, "cells with another text")

        # Ctrl+Alt+R reads it back, the message's edges shown.
        session.input.key("ctrl+alt+r")
        self.assertEqual(self.answer_box().splitlines()[-1], quoted(MESSAGE))
        program.expect_no_other_window()

    def test_read_and_save_take_what_the_grids_show(self):
        session, program = self.session, self.program
        levels = startup_levels()
        self.hide_message(MESSAGE)
        hidden = with_message(levels, MESSAGE)
        program.wait_for_pixels(grid_colours(hidden), f"the picture with {MESSAGE} hidden")

        # 99 typed into cell 1, which has kept the focus, and not committed: its square and its description
        # still tell the level it shows.
        session.input.key("ctrl+a")
        session.input.type_text("99")
        description = self.cell_description(1)
        self.assertTrue(description.startswith(f"Level {hidden[1]}:"), description)
        session.input.key("ctrl+alt+r")
        read = self.answer_box()
        self.assertIn(quoted(MESSAGE), read)
        self.assertIn(not_taken(1), read)
        program.keep_pixels({cell_fill_point(1): grey(hidden[1]), square_centre(1): WHITE},
                            "Edit1 and Shape1 after Read")
        self.assertEqual(self.cell_text(1), "99")
        self.assertEqual(self.cell_description(1), description)

        # Saved as JPEG, the file is read back: how many levels it changed, and that the bits are lost.
        jpeg = os.path.join(self.folder, "lesson.jpg")
        choose_file(program, "ctrl+s", jpeg, "the file dialog to save the picture", replace_name=True,
                    keyboard_back=False)
        told = self.answer_box()
        self.assertTrue(os.path.exists(jpeg))
        self.assertIn('"lesson.jpg" is saved as JPEG.', told)
        changed = re.search(r"(\d+) of the 100 levels differs? from the cells", told)
        self.assertIsNotNone(changed, told)
        self.assertGreater(int(changed.group(1)), 0, told)
        self.assertIn("the lowest bits do not survive", told)
        self.assertIn(not_taken(1), told)

        # Opened again, the lowest bits no longer hold HELLO.
        choose_file(program, "ctrl+o", jpeg, "the file dialog to open lesson.jpg")
        wait_until(lambda: self.cell_text(60) != str(hidden[60]) or self.cell_text(2) != str(hidden[2]),
                   "the cells of lesson.jpg")
        session.input.key("ctrl+alt+r")
        read = self.answer_box()
        self.assertNotIn(quoted(MESSAGE), read)

    def test_undo_brings_back_what_opening_a_picture_overwrote(self):
        session, program = self.session, self.program
        self.commit(60, "$FF")
        self.commit(7, "300")
        # Cell 7 is red over the square of its start-up level.
        edited = {cell_fill_point(60): WHITE, square_centre(60): BLACK, cell_fill_point(7): RED,
                  square_centre(7): BLACK if windowdesign.startup_level(7) % 2 else WHITE}
        program.wait_for_pixels(edited, "Edit60 and Edit7 as committed")
        before = {n: self.cell_text(n) for n in CELLS}

        picture = picture_levels()
        self.open_picture(picture)

        session.input.key("ctrl+alt+z")
        program.wait_for_pixels(edited, "Edit60 and Edit7 back")
        self.assertEqual({n: self.cell_text(n) for n in CELLS}, before)
        session.input.key("ctrl+alt+shift+z")
        program.wait_for_pixels(grid_colours(picture), "picture.pgm again")

        # And from the cell's menu, where the item names the step.
        self.choose_from_menu("Undo Open a picture", self.open_menu_by_key)
        program.wait_for_pixels(edited, "Edit60 and Edit7 back once more")
        self.assertEqual(self.cell_text(60), "$FF")
        self.assertEqual(self.cell_text(7), "300")
        program.expect_no_other_window()


if __name__ == "__main__":
    main()
