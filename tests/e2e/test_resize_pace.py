#!/usr/bin/python3
"""A resize of the fixed frame at a person's pace: a drag of an edge or corner that holds the button still
before letting go, and the window manager's keyboard resize with keys typed one by one. Once the window
manager's resize ends, the window is back at its designed place and size. Prints where each resize left
the window and how long it took to come back."""

import time

from frame_resizes import DESIGNED, FrameTestCase
from xsession import holds_for, main, wait_until

DESIGNED_FRAME_CORNER, DESIGNED_CLIENT = DESIGNED
# A drag pulls 100 pixels in five steps of a hand's pace, then holds the button still before letting go.
DRAG_STEPS = 5
DRAG_STEP = 20
HAND_STEP_PAUSE = 0.05
HOLD_BEFORE_RELEASE = 0.6
CORNER_INSET = 2
TYPING_PAUSE = 0.3


class ResizePaceTest(FrameTestCase):

    def grips(self, program):
        """Where each grip of the frame is, and which way a drag on it pulls outward."""
        (x, y, width, height), (left, right, _, bottom) = self.frame_geometry(program)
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

    def test_the_window_goes_back_once_a_resize_at_a_persons_pace_ends(self):
        program = None
        for name in ("right edge", "left edge", "bottom edge", "bottom-right corner", "keyboard resize"):
            with self.subTest(resize=name):
                program = self.program_at_design(program)
                session = program.session
                if name == "keyboard resize":
                    self.resize_by_keyboard(program, ("Right",), TYPING_PAUSE)
                else:
                    start, direction = self.grips(program)[name]
                    # The hand rests before it lets go; the window manager's resize goes on meanwhile.
                    session.input.drag(start, (direction[0] * DRAG_STEP, direction[1] * DRAG_STEP), DRAG_STEPS,
                                 step_pause=HAND_STEP_PAUSE, hold=HOLD_BEFORE_RELEASE)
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
                session.input.key("Escape")


if __name__ == "__main__":
    main()
