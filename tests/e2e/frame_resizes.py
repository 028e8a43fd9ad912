"""What the frame tests share: where the frame stands, a window fresh at its designed place, and the window
manager's keyboard resize, as the Resize entry of a window menu starts it."""

import time

from xsession import SessionTestCase, chosen_scale, frame_on_screen

# The outer corner and the client size as the screen shows them, at the desktop's scale.
DESIGNED = frame_on_screen(chosen_scale().factor)
# _NET_WM_MOVERESIZE's keyboard sizing; the arrow keys then size the window, and Return ends it.
MOVERESIZE_SIZE_KEYBOARD = 9
SOURCE_APPLICATION = 1
KEYBOARD_STEPS = 5


class FrameTestCase(SessionTestCase):

    @staticmethod
    def frame_geometry(program):
        """The client area's place and size and the frame's widths around it, as the window manager has
        them: (x, y, width, height), (left, right, top, bottom)."""
        session = program.session
        return session.windows.client_geometry(program.window), session.windows.frame_extents(program.window)

    def frame_corner_and_size(self, program):
        """The outer corner of the frame and the client size."""
        (x, y, width, height), (left, _, top, _) = self.frame_geometry(program)
        return (x - left, y - top), (width, height)

    def program_at_design(self, program):
        """`program` while it stands at its designed place and size, else a new one: each resize starts
        from the window as it opens, also after one that failed."""
        if program is not None and self.frame_corner_and_size(program) == DESIGNED:
            return program
        if program is not None:
            program.stop()
        program = self.start_program()
        self.wait_for_startup_picture(program)
        return program

    @staticmethod
    def resize_by_keyboard(program, keys, typing_pause=0.0):
        """The window manager's keyboard resize: `keys` typed KEYBOARD_STEPS times, `typing_pause` before
        each, then Return."""
        session = program.session
        x, y, width, height = session.windows.client_geometry(program.window)
        session.ask_window_manager(program.window, "_NET_WM_MOVERESIZE", x + width // 2, y + height // 2,
                                   MOVERESIZE_SIZE_KEYBOARD, 0, SOURCE_APPLICATION)
        program.settle()
        for _ in range(KEYBOARD_STEPS):
            time.sleep(typing_pause)
            session.input.key(*keys)
        time.sleep(typing_pause)
        session.input.key("Return")
        session.input.park_pointer()
