#!/usr/bin/env python3
"""Under Wine: the hiding lab's open and save through Windows' own file dialog, a path typed into it as a
user types it. A PGM opened with Ctrl+O shows in all 100 cells and squares; Ctrl+S saves it as a PNG of
8-bit grey with the same levels; a GIF opens, and a picture saved as JPEG, which the lab reads back and tells
of in a box, opens again close to what it was, through the image plugins deployed beside the program.

Once Windows' file dialog has closed, Wine leaves the keyboard with no window (openbox still names the
closed dialog active), so each time, once the picture shows or the file is there, a click on the green
ground gives it back to the main window, as a user would click, before the next shortcut."""

import os
import shutil
import sys
import tempfile

from winsession import E2EError, WineTestCase, cell_fill_point, main, wait_until

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from lab_scenarios import (CELLS, cell_number, choose_file, grey_png_levels, grid_colours, levels_by_cell,  # noqa: E402
                           pgm_bytes, picture_levels, wait_for_dialog)
from user_scenarios import BETWEEN_GRIDS  # noqa: E402

# How far a level may come back from JPEG, which keeps a smooth picture close but not exact.
JPEG_TOLERANCE = 12


def windows_path(path):
    """The path as a Windows program names it: Wine's drive Z: is the root of the file system."""
    return "Z:" + path.replace("/", "\\")


def keyboard_back(program):
    """A click on the green ground, which commits nothing, gives the main window the keyboard again."""
    program.click_client(*BETWEEN_GRIDS)
    program.wait_active()


def gif_bytes(levels):
    """A GIF of 10 x 10 pixels from {cell number: level}, written by hand (Qt writes none): the 256 greys as
    its colours, and one 9-bit LZW code per pixel after a clear code, few enough that the code size never
    grows."""
    side = 10
    clear, end = 256, 257
    codes = [clear] + [levels[cell_number(row, column)] for row in range(side) for column in range(side)] + [end]
    bits = 0
    for shift, code in enumerate(codes):
        bits |= code << (9 * shift)
    packed = bits.to_bytes((9 * len(codes) + 7) // 8, "little")
    screen = side.to_bytes(2, "little") * 2 + bytes([0xF7, 0, 0])  # a table of 256 colours follows
    palette = b"".join(bytes([level] * 3) for level in range(256))
    image = b"\x2c" + bytes(4) + side.to_bytes(2, "little") * 2 + b"\x00"
    return (b"GIF89a" + screen + palette + image + b"\x08" + bytes([len(packed)]) + packed + b"\x00" + b"\x3b")


class LabTest(WineTestCase):

    def test_open_and_save_through_the_windows_file_dialog(self):
        folder = tempfile.mkdtemp(prefix="vz-wine-lab-", dir="/tmp")
        self.addCleanup(shutil.rmtree, folder, True)
        picture = picture_levels()
        pgm = os.path.join(folder, "picture.pgm")
        with open(pgm, "wb") as out:
            out.write(pgm_bytes(picture))

        program = self.start_program()
        self.wait_for_startup_picture(program)
        choose_file(program, "ctrl+o", windows_path(pgm), "the file dialog to open a picture", keyboard_back=False)
        program.wait_for_pixels(grid_colours(picture), "the 100 cells and squares of picture.pgm")
        keyboard_back(program)

        saved = os.path.join(folder, "saved.png")
        choose_file(program, "ctrl+s", windows_path(saved), "the file dialog to save the picture",
                    replace_name=True, keyboard_back=False)
        # Windows' dialog answers from a thread of its own: the file comes a moment after the dialog goes.
        wait_until(lambda: os.path.exists(saved), "saved.png")
        with open(saved, "rb") as data:
            self.assertEqual(grey_png_levels(data.read()), picture, "the levels of saved.png")
        keyboard_back(program)

        # The plugins beside the program: a GIF opens, and a JPEG is written and read.
        flat = levels_by_cell(lambda row, column: 40 + 20 * (row // 5) + 100 * (column // 5))
        gif = os.path.join(folder, "blocks.gif")
        with open(gif, "wb") as out:
            out.write(gif_bytes(flat))
        choose_file(program, "ctrl+o", windows_path(gif), "the file dialog to open a GIF", keyboard_back=False)
        program.wait_for_pixels(grid_colours(flat), "the 100 cells and squares of blocks.gif")
        keyboard_back(program)

        jpeg = os.path.join(folder, "lesson.jpg")
        # Wine's dialog gives a name the first ending of the chosen format whenever it has another (Windows
        # keeps any ending the format lists): the user chooses JPEG in the list.
        choose_file(program, "ctrl+s", windows_path(jpeg), "the file dialog to save a JPEG", replace_name=True,
                    keyboard_back=False, format_key="J")
        wait_until(lambda: os.path.exists(jpeg), "lesson.jpg")
        # The lab reads the JPEG back and tells what it changed, in a box that OK closes.
        wait_for_dialog(program, "the box that tells what the JPEG kept")
        program.session.input.key("Return")
        wait_until(lambda: not program.other_windows(), "the box to close")
        keyboard_back(program)
        # Another picture first, so that the JPEG's shows when it comes.
        choose_file(program, "ctrl+o", windows_path(pgm), "the file dialog to open picture.pgm again",
                    keyboard_back=False)
        program.wait_for_pixels(grid_colours(picture), "picture.pgm again")
        keyboard_back(program)
        choose_file(program, "ctrl+o", windows_path(jpeg), "the file dialog to open lesson.jpg", keyboard_back=False)
        far = {}

        def close_to_what_was_saved():
            seen = program.client_pixels([cell_fill_point(n) for n in CELLS])
            far.clear()
            far.update({n: (seen[cell_fill_point(n)][0], flat[n]) for n in CELLS
                        if abs(seen[cell_fill_point(n)][0] - flat[n]) > JPEG_TOLERANCE})
            return not far

        try:
            wait_until(close_to_what_was_saved, "the cells of lesson.jpg")
        except E2EError:
            self.fail(f"cells of lesson.jpg far from the levels saved (seen, saved): {far}")
        program.expect_no_other_window()


if __name__ == "__main__":
    main()
