#!/usr/bin/python3
"""A resize of the fixed frame at a person's pace: a drag of an edge or corner that holds the button still
before letting go, and the window manager's keyboard resize with keys typed one by one. Once the window
manager's resize ends, the window is back at its designed place and size. Prints where each resize left
the window and how long it took to come back."""

import time

import windowdesign
from xsession import SessionTestCase, holds_for, main, wait_until

DESIGNED_FRAME_CORNER = windowdesign.FRAME_CORNER
DESIGNED_CLIENT = windowdesign.CLIENT_SIZE
DESIGNED = (DESIGNED_FRAME_CORNER, DESIGNED_CLIENT)
# A drag pulls 100 pixels in five steps of a hand's pace, then holds the button still before letting go.
DRAG_STEPS = 5
DRAG_STEP = 20
HAND_STEP_PAUSE = 0.05
HOLD_BEFORE_RELEASE = 0.6
CORNER_INSET = 2
# _NET_WM_MOVERESIZE's keyboard sizing, which the Resize entry of a window menu starts.
MOVERESIZE_SIZE_KEYBOARD = 9
SOURCE_APPLICATION = 1
KEYBOARD_STEPS = 5
TYPING_PAUSE = 0.3


class ResizePaceTest(SessionTestCase):

    def frame_corner_and_size(self, program):
        session = program.session
        x, y, width, height = session.client_geometry(program.window)
        left, _, top, _ = session.frame_extents(program.window)
        return (x - left, y - top), (width, height)

    def grips(self, program):
        """Where each grip of the frame is, and which way a drag on it pulls outward."""
        session = program.session
        x, y, width, height = session.client_geometry(program.window)
        left, right, _, bottom = session.frame_extents(program.window)
        outer_right, outer_bottom = x + width + right - 1, y + height + bottom - 1
        middle_x, middle_y = x + width // 2, y + height // 2
        # The outermost pixel of a corner is not a grip in every theme (xfwm4's); two pixels in it is.
        corner_x, corner_y = outer_right - min(CORNER_INSET, right - 1), outer_bottom - min(CORNER_INSET, bottom - 1)
        return {
            "right edge": ((outer_right, middle_y), (1, 0)),
            "left edge": ((x - left, middle_y), (-1, 0)),
            "bottom edge": ((middle_x, outer_bottom), (0, 1)),
            "bottom-right corner": ((corner_x, corner_y), (1, 1)),
        }

    def drag_and_hold(self, session, start, direction):
        x, y = start
        session.xdotool("mousemove", x, y, "mousedown", 1)
        try:
            for step in range(1, DRAG_STEPS + 1):
                time.sleep(HAND_STEP_PAUSE)
                session.xdotool("mousemove", x + direction[0] * DRAG_STEP * step,
                                y + direction[1] * DRAG_STEP * step)
            # The hand rests before it lets go; the window manager's resize goes on meanwhile.
            time.sleep(HOLD_BEFORE_RELEASE)
        finally:
            session.xdotool("mouseup", 1)
        session.park_pointer()

    def resize_by_keyboard(self, program):
        session = program.session
        x, y, width, height = session.client_geometry(program.window)
        session.ask_window_manager(program.window, "_NET_WM_MOVERESIZE", x + width // 2, y + height // 2,
                                   MOVERESIZE_SIZE_KEYBOARD, 0, SOURCE_APPLICATION)
        program.settle()
        for _ in range(KEYBOARD_STEPS):
            time.sleep(TYPING_PAUSE)
            session.key("Right")
        time.sleep(TYPING_PAUSE)
        session.key("Return")
        session.park_pointer()

    def test_the_window_goes_back_once_a_resize_at_a_persons_pace_ends(self):
        program = None
        for name in ("right edge", "left edge", "bottom edge", "bottom-right corner", "keyboard resize"):
            with self.subTest(resize=name):
                # Each resize starts from the window as it opens, also after one that failed.
                if program is None or self.frame_corner_and_size(program) != DESIGNED:
                    if program is not None:
                        program.stop()
                    program = self.start_program()
                    self.wait_for_startup_picture(program)
                session = program.session
                if name == "keyboard resize":
                    self.resize_by_keyboard(program)
                else:
                    start, direction = self.grips(program)[name]
                    self.drag_and_hold(session, start, direction)
                ended = time.monotonic()
                print(f"  {session.window_manager}: {name}: left at {self.frame_corner_and_size(program)}",
                      flush=True)
                wait_until(lambda: self.frame_corner_and_size(program) == DESIGNED,
                           f"the window back at {DESIGNED_FRAME_CORNER} in {DESIGNED_CLIENT} after the {name}")
                print(f"  {session.window_manager}: {name}: back after {time.monotonic() - ended:.2f} s",
                      flush=True)
                holds_for(lambda: self.frame_corner_and_size(program), DESIGNED,
                          f"the window's place and size after the {name}", settle=program.settle)
                # A mode the resize left open would swallow the next one.
                session.key("Escape")


if __name__ == "__main__":
    main()
