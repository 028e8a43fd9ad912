#!/usr/bin/env python3
"""Under Wine: the value cells and the error box draw their text in the system's message font, the platform's
default UI font (Segoe UI 9 pt on Windows 10 and 11; Tahoma 9 pt in the tests' prefix), never in a fallback.

Usage: test_wine_font.py FONTCHECK.exe [unittest options]
"""

import os
import sys
import unittest

from winsession import MESSAGE_FONT_FACE, MESSAGE_FONT_HEIGHT, WineSession


class FontTest(unittest.TestCase):
    fontcheck = None

    def test_cells_and_box_use_the_system_message_font(self):
        with WineSession() as session:
            result = session.wine(self.fontcheck)
        lines = [line.split("=", 1) for line in result.stdout.splitlines() if "=" in line]
        message = [value for key, value in lines if key == "message"]
        expected = f"{MESSAGE_FONT_FACE},{MESSAGE_FONT_HEIGHT}"
        self.assertEqual(message, [expected], "the message font the system reports")
        self.assertEqual([value for key, value in lines if key == "cells"], [expected], "the cells' font")
        self.assertEqual([value for key, value in lines if key == "box"], [expected], "the error box's font")


if __name__ == "__main__":
    if len(sys.argv) < 2 or not os.path.isfile(sys.argv[1]):
        sys.exit(__doc__)
    FontTest.fontcheck = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[2:]])
