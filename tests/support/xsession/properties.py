"""What the X server tells about windows: the managed ones, their titles, owners, places and frames, read
as properties through the session's one connection (xconnection.py)."""

from .timing import E2EError

# Property types that hold text.
_TEXT_TYPES = {"STRING", "UTF8_STRING", "COMPOUND_TEXT", "TEXT"}


class WindowProperties:
    """What the X server tells about a session's windows, read through its connection."""

    def __init__(self, connection):
        """`connection` gives the session's XConnection."""
        self._connection = connection

    @property
    def root_window(self):
        return self._connection().root

    def property_values(self, window, name):
        """(type name, values) of a window property, or None when it is not set or the window has gone;
        values are text for text types, else a list of numbers."""
        found = self._connection().property(window, name)
        if found is None:
            return None
        kind, _format, values = found
        if kind in _TEXT_TYPES:
            return kind, values.decode("utf-8", errors="replace")
        return kind, list(values)

    def property_text(self, window, name):
        """The value of one window property written as xprop writes it (text in quotes, atoms by name,
        windows as "window id # 0x..."), or None when it is not set."""
        found = self.property_values(window, name)
        if found is None:
            return None
        kind, values = found
        if kind in _TEXT_TYPES:
            return ", ".join(f'"{part}"' for part in values.rstrip("\0").split("\0"))
        if kind == "ATOM":
            return ", ".join(self._connection().atom_name(atom) for atom in values)
        if kind == "WINDOW":
            return "window id # " + ", ".join(f"0x{window:x}" for window in values)
        return ", ".join(str(value) for value in values)

    def _numbers(self, window, name):
        found = self.property_values(window, name)
        return found[1] if found and not isinstance(found[1], str) else []

    def window_icons(self, window):
        """The images of the window's _NET_WM_ICON (width, height, then ARGB rows, image after image) as
        {width: rows of (r, g, b, a)}; {} when it has none."""
        numbers = self._numbers(window, "_NET_WM_ICON")
        icons = {}
        while len(numbers) >= 2:
            width, height = numbers[0], numbers[1]
            pixels = numbers[2:2 + width * height]
            if len(pixels) != width * height:
                raise E2EError(f"_NET_WM_ICON is cut short in its {width}x{height} image")
            icons[width] = [[((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, (argb >> 24) & 0xFF)
                             for argb in pixels[row * width:(row + 1) * width]] for row in range(height)]
            numbers = numbers[2 + width * height:]
        return icons

    def managed_windows(self):
        """The top-level windows the window manager manages, as ids."""
        return self._numbers(self.root_window, "_NET_CLIENT_LIST")

    def active_window(self):
        active = self._numbers(self.root_window, "_NET_ACTIVE_WINDOW")
        return active[0] if active and active[0] else None

    def window_title(self, window):
        for name in ("_NET_WM_NAME", "WM_NAME"):
            found = self.property_values(window, name)
            if found and isinstance(found[1], str):
                return found[1]
        return None

    def window_pid(self, window):
        pid = self._numbers(window, "_NET_WM_PID")
        return pid[0] if pid else None

    def find_window(self, title, pid=None):
        """A managed window titled `title` (of process `pid` when given), or None."""
        for window in self.managed_windows():
            if self.window_title(window) == title and (pid is None or self.window_pid(window) == pid):
                return window
        return None

    def window_manager_name(self):
        """The name the running window manager announces (EWMH), or None while none does."""
        check = self._numbers(self.root_window, "_NET_SUPPORTING_WM_CHECK")
        return self.window_title(check[0]) if check else None

    def client_geometry(self, window):
        """(x, y, width, height) of a window's client area on the screen."""
        geometry = self._connection().geometry(window)
        if geometry is None:
            raise E2EError(f"window 0x{window:x} has gone")
        return geometry

    def outer_window(self, window):
        """The window manager's frame around a client window: its ancestor that is a child of the root."""
        root = self.root_window
        while True:
            parent = self._connection().parent(window)
            if parent is None or parent == root:
                return window
            window = parent

    def frame_extents(self, window):
        """(left, right, top, bottom) of the frame the window manager draws around a window."""
        extents = self._numbers(window, "_NET_FRAME_EXTENTS")
        if len(extents) != 4:
            raise E2EError(f"window 0x{window:x} has no _NET_FRAME_EXTENTS")
        return tuple(extents)

    def _size_hint(self, window, flag, fields):
        hints = self._connection().normal_hints(window)
        if hints is None or not hints.flags & flag:
            return None
        return tuple(getattr(hints, field) for field in fields)

    def minimum_size(self, window):
        """The minimum size a window asks for in WM_NORMAL_HINTS, or None when it asks for none."""
        program_minimum_size = 1 << 4
        return self._size_hint(window, program_minimum_size, ("min_width", "min_height"))

    def maximum_size(self, window):
        """The maximum size a window asks for in WM_NORMAL_HINTS, or None when it asks for none."""
        program_maximum_size = 1 << 5
        return self._size_hint(window, program_maximum_size, ("max_width", "max_height"))
