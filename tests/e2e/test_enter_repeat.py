#!/usr/bin/python3
"""Enter held down with the X server's key repeat: nothing happens while it is held, and its release
commits the cell exactly once."""

from xsession import (BLACK, MapWatcher, SessionTestCase, XSession, cell_centre, cell_fill_point, grey, holds_for,
                      main, square_centre, startup_colours, wait_until)

# Key repeat starts after 250 ms and runs at 30 presses a second, so a one-second hold repeats often.
REPEAT_DELAY_MS = 250
REPEAT_RATE = 30
HOLD_SECONDS = 1.0
# Presses a held key must at least produce for the hold to count as repeating.
MIN_PRESSES = 5
ENTER_KEYS = ("Return", "KP_Enter")


# Left to themselves, X servers report a held key as release/press pairs that Qt 6.4 often does not mark
# as repeats; the program asks for presses only, so a held Enter ends in exactly one release.
class RepeatingSession(XSession):
    def __init__(self):
        super().__init__(key_repeat=(REPEAT_DELAY_MS, REPEAT_RATE))


class EnterRepeatTest(SessionTestCase):

    session_class = RepeatingSession

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.require_repeating_enter()

    @classmethod
    def require_repeating_enter(cls):
        # Without repeats these tests would prove nothing: count what a plain X client receives.
        session = cls.session
        connection = session.new_connection()
        try:
            window = connection.map_window("repeat-probe", hear_keys=True)
            wait_until(lambda: session.windows.active_window() == window, "the key probe window to be active")
            for key in ENTER_KEYS:
                cls.hold_key(key)
                presses = connection.key_presses(window).count(connection.keycode(connection.keysym(key))[0])
                if presses < MIN_PRESSES:
                    raise AssertionError(f"the X server sent {presses} presses for a held {key}")
        finally:
            connection.close()

    @classmethod
    def hold_key(cls, key, observe=lambda: None, expected=None, what="the hold", settle=None):
        """Holds `key` down for HOLD_SECONDS while `observe()` must keep returning `expected`; with
        `settle`, checks once more before the release, after the program has handled every repeat sent
        so far, so a slow program cannot hide a reaction to a repeat behind the release."""
        cls.session.input.key_down(key)
        try:
            holds_for(observe, expected, what, HOLD_SECONDS)
            if settle is not None:
                holds_for(observe, expected, what, 0, settle=settle)
        finally:
            cls.session.input.key_up(key)

    def test_a_held_enter_commits_a_number_once_on_its_release(self):
        program = self.start_program()
        self.wait_for_startup_picture(program)
        for key, cell, text, level in (("Return", 5, "9", 9), ("KP_Enter", 6, "11", 11)):
            with self.subTest(key=key):
                before = startup_colours(cell)
                program.click_client(*cell_centre(cell))
                self.session.input.type_text(text)
                self.hold_key(key, lambda: program.client_pixels(before), before,
                              f"Edit{cell} uncommitted while {key} is held", program.settle)
                program.wait_for_pixels({cell_fill_point(cell): grey(level), square_centre(cell): BLACK},
                                        f"Edit{cell} committed on the release of {key}")
                program.expect_no_other_window()

    def test_a_held_enter_around_a_rejected_text_shows_one_box(self):
        # Held on the rejected text, Enter opens the box on its release; a plain Return then answers it.
        # Held to choose OK, the box closes on its press, and its repeats and release reach the cell, which
        # commits nothing.
        for held in ("on the rejected text", "to choose OK"):
            program = self.start_program()
            self.wait_for_startup_picture(program)
            # One cell for both keys: leaving a cell that holds "abc" would itself commit it and show a box.
            cell = 5
            program.click_client(*cell_centre(cell))
            self.session.input.type_text("abc")
            for key in ENTER_KEYS:
                with self.subTest(held=held, key=key):
                    with MapWatcher(self.session) as maps:
                        if held == "on the rejected text":
                            self.hold_key(key, maps.mapped, [], f"no window mapped while {key} is held",
                                          program.settle)
                            program.wait_for_error_box()
                            self.session.input.key("Return")
                        else:
                            self.session.input.key("Return")
                            program.wait_for_error_box()
                            self.hold_key(key)
                        program.wait_box_closed()
                        program.expect_no_other_window()
                        self.assertEqual(len(maps.mapped()), 1, f"windows mapped for an Enter held {held}")
                    program.wait_for_pixels(startup_colours(cell), f"Edit{cell} unchanged after the box")
            program.stop()

    def test_an_enter_whose_release_went_to_another_window_does_not_count_as_held(self):
        # The Enter that chooses OK closes the box on its press; its release can reach another window
        # before the window manager hands the main window the keyboard. The next Enter is a new press.
        program = self.start_program()
        self.wait_for_startup_picture(program)
        session = self.session
        cell = 5
        program.click_client(*cell_centre(cell))
        session.input.type_text("abc")
        session.input.key("Return")
        box = program.wait_for_error_box()
        session.input.focus(box)
        session.input.key_down("Return")
        program.wait_box_closed()
        # Released over the root window, which takes no keys, while it has the keyboard for a moment.
        session.input.park_pointer()
        session.input.focus(session.root_window)
        session.input.key_up("Return")
        session.input.focus(program.window)
        program.expect_no_other_window()
        # The failed cell is entered again with its text: a level typed in its place, Enter commits.
        session.input.key("ctrl+a")
        session.input.type_text("9")
        session.input.key("Return")
        program.wait_for_pixels({cell_fill_point(cell): grey(9), square_centre(cell): BLACK},
                                f"Edit{cell} committed by the next Enter")
        program.expect_no_other_window()


if __name__ == "__main__":
    main()
