#!/usr/bin/python3
"""The hiding lab through real input, from the start-up window: a known PGM opened with Ctrl+O and its path
typed into Qt's file dialog, shown in all 100 cells and squares; "HELLO" hidden through the ground's menu
and read back from the box; the picture saved with Ctrl+S as a PNG and opened again. The menus' items and
the boxes' texts are read as a screen reader reads them, through the accessibility bus: a menu item is
chosen by the arrow keys, as the reader names each item the keyboard reaches.

Usage: test_hiding_lab.py <executable> [unittest arguments]
"""

import functools
import os
import shutil
import tempfile

from lab_scenarios import (CELLS, choose_file, grey_png_levels, grid_colours, message_bits, pgm_bytes,
                           picture_levels, wait_for_dialog, with_message)
from user_scenarios import BETWEEN_GRIDS
from xsession.accessibility import AccessibilityEvents, atspi
from xsession import (BLACK, E2EError, MapWatcher, Program, SessionTestCase, XSession, cell_centre,
                      cell_fill_point, grey, holds_for, main, square_centre, startup_colours, wait_until)

pyatspi = None  # imported once the session's buses are known: the client finds its bus at import

MESSAGE = "HELLO"
# The lab's actions as the menus name them.
LAB_ACTIONS = ["Open a picture\u2026", "Hide a picture\u2026", "Hide a message\u2026", "Read the hidden message",
               "Save the picture\u2026"]


def showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


class HidingLabTest(SessionTestCase):
    """One session with the accessibility bus, as with a screen reader running."""

    session_class = functools.partial(XSession, accessibility=True)

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        global pyatspi
        for name in ("DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            os.environ[name] = cls.session.env[name]
        pyatspi = atspi()[0]
        # Listening before the program starts: a program tells the bus only of the events that someone
        # listens to, and learns of a new listener late on a busy machine.
        cls.focus = cls.enterClassContext(
            AccessibilityEvents("object:state-changed:focused", heard=lambda event: event.detail1))

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vz-lab-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        env = dict(self.session.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.program = Program(self.session, self.executable, env=env)
        self.addCleanup(self.program.stop)
        self.wait_for_startup_picture(self.program)
        self.application = wait_until(self._registered_application, "the program on the accessibility bus")

    def _registered_application(self):
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and application.get_process_id() == self.program.pid:
                return application
        return None

    def shown_beside_the_window(self, role):
        """What the program shows beside its main window (a menu, a box) with the accessible `role`."""
        return [found for top in self.application
                if top is not None and top.name != self.program.MAIN_TITLE and showing(top)
                for found in pyatspi.findAllDescendants(top, lambda child: child.getRoleName() == role)]

    def open_menu_on_the_ground(self):
        """A right click on the green ground; returns once its menu is on the screen."""
        with MapWatcher(self.session) as maps:
            self.program.click_client(*BETWEEN_GRIDS, button=3)
            wait_until(lambda: [window for kind, window, override in maps.changes() if kind == "map" and override],
                       "the lab's menu to open")

    def walk_menu(self, wanted=None):
        """Goes down the open menu with the arrow key, item by item, until the reader names `wanted` or the
        keyboard comes back to the first item; returns the names heard, in order."""
        heard = []
        while True:
            before = len(self.focus.names())
            self.session.input.key("Down")
            name = wait_until(lambda: self.focus.names()[before:], "the reader to name a menu item")[-1]
            if heard and name == heard[0]:
                return heard
            heard.append(name)
            if name == wanted:
                return heard

    def choose_from_menu(self, name):
        """Opens the ground's menu and chooses `name`, as a user who hears the items does."""
        self.open_menu_on_the_ground()
        heard = self.walk_menu(name)
        if heard[-1] != name:
            raise E2EError(f"the menu has no item {name!r}: it holds {heard}")
        self.session.input.key("Return")

    def box_text(self):
        """The text of the box that opened over the window, read once it has the keyboard."""
        wait_for_dialog(self.program, "the lab's box")
        labels = wait_until(lambda: [label.name for label in self.shown_beside_the_window("label") if label.name],
                            "the box's text to be readable")
        return "\n".join(labels)

    def screen_levels(self):
        """Each cell's level as the screen shows it, from one screenshot: the grey below its text."""
        seen = self.program.client_pixels([cell_fill_point(n) for n in CELLS])
        return {n: seen[cell_fill_point(n)][0] for n in CELLS}

    def test_open_hide_read_save_and_open_again(self):
        session, program = self.session, self.program
        picture = picture_levels()
        path = os.path.join(self.folder, "picture.pgm")
        with open(path, "wb") as out:
            out.write(pgm_bytes(picture))

        choose_file(program, "ctrl+o", path, "the file dialog to open a picture")
        program.wait_for_pixels(grid_colours(picture), "the 100 cells and squares of picture.pgm")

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
        self.assertEqual(self.box_text().splitlines()[-1], MESSAGE)
        session.input.key("Return")
        wait_until(lambda: not program.other_windows(), "the box to close")
        program.wait_active()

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
