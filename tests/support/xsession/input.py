"""Real input, as a user gives it: through the X server's XTEST extension, at a human pace."""

import time

from .timing import scaled

# Milliseconds between two keys typed, as a person types.
KEY_DELAY_MS = 30
# A hand's pace with the pointer: a mouse reports its moves about 60 times a second, and a click holds the
# button for a moment.
POINTER_INTERVAL = 0.016
CLICK_HOLD = 0.05
# How long a release waits for whoever holds the pointer to let it go (see button_up): a window manager
# lets go at once; an open menu holds it until it closes.
GRAB_WAIT = scaled(1.0)
# Modifier names a key chord may use, such as "ctrl+a", and the keys that give them.
MODIFIER_KEYS = {"ctrl": "Control_L", "alt": "Alt_L", "shift": "Shift_L", "super": "Super_L"}


class Input:
    """A session's keyboard and pointer, through its connection to the X server. Each call returns once the
    X server has taken the input in."""

    def __init__(self, connection, screen):
        """`connection` gives the session's XConnection; `screen` is the screen's (width, height)."""
        self._connection = connection
        self._screen = screen

    def _key_code(self, name):
        connection = self._connection()
        return connection.keycode(connection.keysym(MODIFIER_KEYS.get(name.lower(), name)))

    def key_down(self, name):
        self._connection().fake_key(self._key_code(name)[0], True)

    def key_up(self, name):
        self._connection().fake_key(self._key_code(name)[0], False)

    def _stroke(self, held, code):
        """Presses `code` with the keys `held` down, and lets them all go; half a key delay after the
        press and after the release."""
        connection = self._connection()
        for modifier in held:
            connection.fake_key(modifier, True)
        connection.fake_key(code, True)
        time.sleep(KEY_DELAY_MS / 2000)
        connection.fake_key(code, False)
        for modifier in reversed(held):
            connection.fake_key(modifier, False)
        time.sleep(KEY_DELAY_MS / 2000)

    def key(self, *chords):
        """Types each chord in turn: a key name ("Return", "Right") or modifiers and a key ("ctrl+a")."""
        for chord in chords:
            *modifiers, name = chord.split("+")
            code, shifted = self._key_code(name)
            held = [self._key_code(modifier)[0] for modifier in modifiers]
            if shifted and "shift" not in (modifier.lower() for modifier in modifiers):
                held.append(self._key_code("shift")[0])
            self._stroke(held, code)

    def type_text(self, text):
        """Types `text` character by character, with Shift where a character needs it."""
        shift = self._key_code("shift")[0]
        for character in text:
            code, shifted = self._key_code(character)
            self._stroke([shift] if shifted else [], code)

    def move_pointer(self, x, y):
        self._connection().fake_motion(x, y)
        time.sleep(POINTER_INTERVAL)

    def button_down(self, button=1):
        self._connection().fake_button(button, True)
        time.sleep(POINTER_INTERVAL)

    def button_up(self, button=1):
        """Lets the button go, and returns once no client holds the pointer any more (see
        _wait_pointer_free)."""
        self._connection().fake_button(button, False)
        self._wait_pointer_free()

    def _wait_pointer_free(self):
        """Returns once no client holds the pointer: a window manager that takes a press on its way to the
        window (to focus or raise it) has passed it on, the window has had the release, and keys typed next
        reach the window the click chose, as a person's would. A grab that lasts, such as an open menu's,
        is waited on for GRAB_WAIT only."""
        connection = self._connection()
        deadline = time.monotonic() + GRAB_WAIT
        while not connection.pointer_free() and time.monotonic() < deadline:
            time.sleep(POINTER_INTERVAL)

    def click(self, x, y, button=1, count=1, gap=0.0, hold=CLICK_HOLD):
        """Moves the pointer to (x, y) and clicks `count` times, `gap` seconds apart, each time holding the
        button `hold` seconds: the clicks of a double click keep that pace whatever the window manager
        does meanwhile."""
        self.move_pointer(x, y)
        connection = self._connection()
        for number in range(count):
            if number:
                time.sleep(gap)
            connection.fake_button(button, True)
            time.sleep(hold)
            connection.fake_button(button, False)
        self._wait_pointer_free()

    def drag(self, start, pull, steps, button=1, modifier=None, step_pause=0.0, hold=0.0, while_held=None):
        """Presses `button` at `start` (with `modifier` held), moves `steps` steps of `pull` pixels, pausing
        `step_pause` before each, rests `hold` seconds, calls `while_held()` if given, lets go and parks the
        pointer."""
        x, y = start
        if modifier:
            self.key_down(modifier)
        try:
            self.move_pointer(x, y)
            self.button_down(button)
            try:
                for step in range(1, steps + 1):
                    time.sleep(step_pause)
                    self.move_pointer(x + pull[0] * step, y + pull[1] * step)
                time.sleep(hold)
                if while_held is not None:
                    while_held()
            finally:
                self.button_up(button)
        finally:
            if modifier:
                self.key_up(modifier)
            self.park_pointer()

    def focus(self, window):
        """The keyboard focus straight to `window` through the X server, as a window manager that hands
        the focus over itself does."""
        self._connection().focus(window)

    def activate(self, window):
        """Asks the window manager to activate `window`, as a pager or task bar does."""
        source_pager = 2
        self._connection().ask_window_manager(window, "_NET_ACTIVE_WINDOW", (source_pager, 0, 0))

    def park_pointer(self):
        # In a corner, away from every window, so no hover effect shows in the pictures.
        self.move_pointer(0, self._screen[1] - 1)
