#!/usr/bin/python3
"""The main window's frame has no sizing border: no drag of its edges or corners, nor the window manager's
own resize drag, leaves the window resized or moved. Prints where each drag left the window."""

from frame_resizes import DESIGNED, FrameTestCase
from xsession import holds_for, main, wait_until

DESIGNED_FRAME_CORNER, DESIGNED_CLIENT = DESIGNED
# How far each drag pulls, in steps a user's hand would make.
DRAG_STEPS = 5
STEP = (20, 12)
GRIPS = ("right edge", "bottom edge", "bottom-right corner", "left edge", "bottom-left corner",
         "modifier + right-button drag", "modifier + middle-button drag", "keyboard resize")
# The key that turns a drag anywhere on a window into the window manager's move or resize: Alt, but Meta
# (the Windows key) for KDE's.
WINDOW_ACTION_KEY = {"kwin": "super"}
# Fluxbox sizes a window only by the grips of its bottom handle and Alt + right-button; its one-pixel border
# is a move handle like the title bar, and a move by either is a new place the program keeps.
MOVING_BORDERS = {"fluxbox": {"right edge", "bottom edge", "left edge"}}


class FixedFrameTest(FrameTestCase):

    def test_no_drag_resizes_or_moves_the_window(self):
        program = None

        def grips():
            (x, y, width, height), (left, right, _, bottom) = self.frame_geometry(program)
            modifier = WINDOW_ACTION_KEY.get(program.session.window_manager, "alt")
            outer_right, outer_bottom = x + width + right - 1, y + height + bottom - 1
            middle_x, middle_y = x + width // 2, y + height // 2
            return {
                "right edge": ((outer_right, middle_y), (1, 0), 1, None),
                "bottom edge": ((middle_x, outer_bottom), (0, 1), 1, None),
                "bottom-right corner": ((outer_right, outer_bottom), (1, 1), 1, None),
                "left edge": ((x - left, middle_y), (-1, 0), 1, None),
                "bottom-left corner": ((x - left, outer_bottom), (-1, 1), 1, None),
                "modifier + right-button drag": ((x + width - 40, y + height - 40), (1, 1), 3, modifier),
                "modifier + middle-button drag": ((x + width - 40, y + height - 40), (1, 1), 2, modifier),
            }

        for name in GRIPS:
            with self.subTest(drag=name):
                program = self.program_at_design(program)
                session = program.session
                if name == "keyboard resize":
                    self.resize_by_keyboard(program, ("Right", "Down"))
                else:
                    start, direction, button, modifier = grips()[name]
                    session.input.drag(start, (direction[0] * STEP[0], direction[1] * STEP[1]), DRAG_STEPS, button,
                                 modifier)
                program.settle()
                print(f"  {session.window_manager}: {name}: left at {self.frame_corner_and_size(program)}",
                      flush=True)
                if name in MOVING_BORDERS.get(session.window_manager, ()):
                    # Moved as a whole: the size stays, and so does the new place.
                    moved_to = self.frame_corner_and_size(program)[0]
                    holds_for(lambda: self.frame_corner_and_size(program), (moved_to, DESIGNED_CLIENT),
                              f"the window's size after the {name} moved it", settle=program.settle)
                    session.input.key("Escape")
                    continue
                # A window manager that lets the drag through sees the window go back at once.
                wait_until(lambda: self.frame_corner_and_size(program) == (DESIGNED_FRAME_CORNER, DESIGNED_CLIENT),
                           f"the window back at {DESIGNED_FRAME_CORNER} in {DESIGNED_CLIENT} after the {name}")
                holds_for(lambda: self.frame_corner_and_size(program), (DESIGNED_FRAME_CORNER, DESIGNED_CLIENT),
                          f"the window's place and size after the {name}", settle=program.settle)
                print(f"  {session.window_manager}: {name}: back at {self.frame_corner_and_size(program)}",
                      flush=True)
                # A menu or mode the drag left open would swallow the next drag.
                session.input.key("Escape")


if __name__ == "__main__":
    main()
