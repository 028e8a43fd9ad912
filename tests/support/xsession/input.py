"""Real input, as a user gives it: through the X server's XTEST extension, with xdotool, at a human pace."""

# Milliseconds between two keys typed, as a person types.
KEY_DELAY_MS = 30


class Input:
    """Mixed into XSession: runs xdotool on the session's display."""

    def xdotool(self, *args):
        return self.run(["xdotool", *map(str, args)]).stdout

    def click(self, x, y, button=1):
        self.xdotool("mousemove", x, y, "click", button)

    def key(self, *keys):
        self.xdotool("key", "--delay", KEY_DELAY_MS, *keys)

    def type_text(self, text):
        self.xdotool("type", "--delay", KEY_DELAY_MS, text)

    def park_pointer(self):
        # In a corner, away from every window, so no hover effect shows in the pictures.
        self.xdotool("mousemove", 0, self.screen[1] - 1)
