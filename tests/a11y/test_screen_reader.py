#!/usr/bin/python3
"""The program as a screen reader reads it: the real executable on Xvfb with the accessibility bus, read
through AT-SPI with Debian's pyatspi and driven by real input (XTEST).

Usage: test_screen_reader.py <executable> [unittest arguments]
"""

import os
import sys
import unittest

import windowdesign
from xsession.accessibility import AccessibilityEvents, atspi
from xsession import START_TIMEOUT, E2EError as SessionError, XSession, holds_for, stop_process, wait_until

EXECUTABLE = None
SESSION = None
pyatspi = None  # imported once the session's buses are known: the client finds its bus at import

MAIN_TITLE = windowdesign.CAPTION
# Roles are compared as AT-SPI's values, not by their names: AT-SPI 2.56 (Debian 13) names a push button
# "button" where 2.46 (Debian 12) says "push button".

# Cell 23 as the program starts: level 217 (odd), so its square is black.
CELL_23 = "Cell 23, column 3, row 3"
SQUARE_23 = "Bit of cell 23, column 3, row 3"
# Cell 1 holds the focus at start-up with its text 240 selected; its square is white.
CELL_1 = "Cell 1, column 1, row 1"
SQUARE_1 = "Bit of cell 1, column 1, row 1"

LEVEL_240 = "Level 240: bits 1111000 and lowest bit 0 (even)"
LEVEL_217 = "Level 217: bits 1101100 and lowest bit 1 (odd)"
LEVEL_77 = "Level 77: bits 0100110 and lowest bit 1 (odd)"
OUT_OF_RANGE = "Red: the number lies outside 0 to 255"
BIT_1 = "Lowest bit 1, black (odd level)"
BIT_0 = "Lowest bit 0, white (even level)"


def setUpModule():
    global SESSION, pyatspi
    # Xvfb, a private session bus with the accessibility bus switched on, and a window manager.
    SESSION = unittest.enterModuleContext(XSession(accessibility=True))
    for name in ("DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
        os.environ[name] = SESSION.env[name]
    pyatspi = atspi()[0]


def text_of(accessible):
    text = accessible.queryText()
    return text.getText(0, text.characterCount)


def has_state(accessible, state):
    return accessible.getState().contains(state)


class Program:
    """The running executable and its main window as AT-SPI presents them."""

    def __init__(self):
        # Qt's accessibility bridge on, as with a screen reader running.
        env = dict(SESSION.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.process = SESSION.spawn([EXECUTABLE], env=env, log="program.log")
        self.application = wait_until(self._registered_application, "the program on the accessibility bus",
                                      START_TIMEOUT)
        self.window = wait_until(lambda: self._top_level(MAIN_TITLE), "the main window to be readable")
        self.names = {}
        self.x_window = None

    def _registered_application(self):
        if self.process.poll() is not None:
            raise SessionError(f"the program ended with code {self.process.returncode}:\n"
                               f"{SESSION.log('program.log')}")
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and application.get_process_id() == self.process.pid:
                return application
        return None

    def _top_level(self, name):
        for window in self.application:
            if window is not None and window.name == name:
                return window
        return None

    def control(self, name):
        """The cell or square the reader names `name`; looked up once by walking the window's children."""
        if not self.names:
            self.names = {child.name: index for index, child in enumerate(self.window)}
        if name not in self.names:
            raise SessionError(f"the window has no child named {name!r}")
        return self.window[self.names[name]]

    def error_boxes(self):
        return [window for window in self.application
                if window is not None and window.getRole() == pyatspi.ROLE_DIALOG and has_state(
                    window, pyatspi.STATE_SHOWING)]

    def settle(self):
        """Returns once the program has handled all input sent to it so far (see XSession.settle_client)."""
        if self.x_window is None:
            self.x_window = wait_until(lambda: SESSION.windows.find_window(MAIN_TITLE, self.process.pid),
                                       "the main window to be managed")
        SESSION.settle_client(self.x_window)

    def stop(self):
        stop_process(self.process)


class ScreenReaderTest(unittest.TestCase):

    def setUp(self):
        self.program = Program()
        self.addCleanup(self.program.stop)
        # Real input goes where the keyboard focus is: the first cell, once the window is active.
        wait_until(lambda: has_state(self.program.control(CELL_1), pyatspi.STATE_FOCUSED),
                   "the first cell to hold the keyboard focus")

    def description_of(self, name):
        return self.program.control(name).description

    def wait_description(self, name, expected):
        try:
            wait_until(lambda: self.description_of(name) == expected, f"{name} to be described {expected!r}")
        except SessionError:
            self.assertEqual(self.description_of(name), expected)

    def keep_description(self, name, expected):
        """Checks that `name` is described `expected` once the program has handled the input sent so far,
        and stays so for the session's quiet period."""
        holds_for(lambda: self.description_of(name), expected, f"the description of {name}",
                  settle=self.program.settle)

    def type_text(self, text):
        SESSION.input.type_text(text)

    def press(self, key):
        SESSION.input.key(key)

    def test_cells_and_squares_read_as_the_eye_sees_them(self):
        cell = self.program.control(CELL_23)
        self.assertEqual(cell.getRole(), pyatspi.ROLE_TEXT)
        self.assertEqual(text_of(cell), "217")
        self.assertEqual(cell.description, LEVEL_217)
        self.assertTrue(has_state(cell, pyatspi.STATE_EDITABLE))

        square = self.program.control(SQUARE_23)
        self.assertEqual(square.getRole(), pyatspi.ROLE_IMAGE)
        self.assertEqual(square.description, BIT_1)
        self.assertTrue(has_state(square, pyatspi.STATE_READ_ONLY))
        self.assertFalse(has_state(square, pyatspi.STATE_FOCUSABLE))

        self.assertEqual(self.description_of(CELL_1), LEVEL_240)
        self.assertEqual(self.description_of(SQUARE_1), BIT_0)
        # Every cell and every square is named, once each.
        self.assertEqual(len(self.program.names), 200)
        self.assertEqual(self.program.window.childCount, 200)

    def test_descriptions_follow_commits_made_by_real_input(self):
        with AccessibilityEvents("object:property-change:accessible-description") as events:
            self.type_text("77")
            self.keep_description(CELL_1, LEVEL_240)  # typing alone changes nothing
            self.assertEqual(text_of(self.program.control(CELL_1)), "77")
            self.assertEqual(events.names(), [])

            self.press("Return")
            self.wait_description(CELL_1, LEVEL_77)
            self.assertEqual(self.description_of(SQUARE_1), BIT_1)
            wait_until(lambda: set(events.names()) == {CELL_1, SQUARE_1}, "both changes to be announced")

            # Out of range: the cell turns red, the square keeps the bit it showed.
            self.type_text("300")
            self.press("Return")
            self.wait_description(CELL_1, OUT_OF_RANGE)
            self.assertEqual(self.description_of(SQUARE_1), BIT_1)

    def test_error_box_text_is_readable_and_a_failed_commit_changes_nothing(self):
        self.type_text("abc")
        self.press("Return")
        boxes = wait_until(self.program.error_boxes, "the error box to be readable")
        self.assertEqual(len(boxes), 1)
        box = boxes[0]
        self.assertEqual(box.name, os.path.basename(EXECUTABLE))
        texts = pyatspi.findAllDescendants(box, lambda child: child.getRole() == pyatspi.ROLE_TEXT)
        self.assertEqual(len(texts), 1)
        # The box's lines as designed; an accessible text ends each line with one line feed.
        expected = "\n".join(windowdesign.box_lines(windowdesign.invalid_integer("abc") + "."))
        self.assertEqual(text_of(texts[0]), expected)
        buttons = pyatspi.findAllDescendants(box, lambda child: child.getRole() == pyatspi.ROLE_PUSH_BUTTON)
        self.assertEqual(sorted(button.name for button in buttons), ["Cancel", "OK"])

        self.press("Return")  # OK
        wait_until(lambda: not self.program.error_boxes(), "the error box to close")
        self.keep_description(CELL_1, LEVEL_240)
        self.assertEqual(self.description_of(SQUARE_1), BIT_0)
        self.assertEqual(text_of(self.program.control(CELL_1)), "abc")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    EXECUTABLE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
