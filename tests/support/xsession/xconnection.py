"""The test's one connection to the X server (Debian's python3-xlib): window properties and geometry, the
screen's pixels, pings, requests to the window manager and windows of the test's own. Input goes through
XTEST with xdotool (see input.py), as a user's would."""

import os
import select
import socket
import threading
import time

try:
    from Xlib import X, Xatom
    from Xlib import display as xdisplay
    from Xlib import error as xerror
    from Xlib.protocol import event as xevent
except ImportError as missing:  # pragma: no cover - a set-up fault, reported as one
    raise ImportError(f"{missing}: the X session helper needs python3-xlib (scripts/packages-test.txt)") \
        from None

from .pictures import Image
from .timing import E2EError

# Xlib reads the cookie file named by XAUTHORITY while it connects; the test's own environment keeps its
# value afterwards.
_environment_lock = threading.Lock()
# Protocol errors that mean the window asked about has gone meanwhile: the answer is "nothing".
_GONE = (xerror.BadWindow, xerror.BadDrawable, xerror.BadMatch, xerror.BadAtom, xerror.BadValue)
_ALL_PLANES = 0xFFFFFFFF


def local_cookie_entry(cookie):
    """An Xauthority entry for this host's local connections to any display number; python-xlib matches
    no wildcard entry, libX11 takes either."""
    def field(data):
        return len(data).to_bytes(2, "big") + data
    family_local = 256
    return family_local.to_bytes(2, "big") + field(socket.gethostname().encode()) + field(b"") + \
        field(b"MIT-MAGIC-COOKIE-1") + field(cookie)


class XConnection:
    """One connection of the test's own. It also asks a client for _NET_WM_PING answers: a client answers a
    ping from its event loop, after every event the server queued for it before, so an answer proves that
    the client has taken in all input sent so far."""

    def __init__(self, display, authority):
        with _environment_lock:
            before = os.environ.get("XAUTHORITY")
            os.environ["XAUTHORITY"] = authority
            try:
                self._display = xdisplay.Display(display)
            except (xerror.DisplayError, xerror.ConnectionClosedError, OSError) as failure:
                raise E2EError(f"cannot connect to the X server {display}: {failure}") from None
            finally:
                if before is None:
                    del os.environ["XAUTHORITY"]
                else:
                    os.environ["XAUTHORITY"] = before
        # Errors of requests without a reply (a message to a window that has gone) are not the test's to
        # report; every request with a reply checks its own result.
        self._display.set_error_handler(lambda *_args: None)
        self._screen = self._display.screen()
        self._root = self._screen.root
        self.root = self._root.id
        self._atoms = {}
        self._atom_names = {}
        self._token = 0
        # Answers to pings are sent to the root window for its substructure listeners.
        self._root.change_attributes(event_mask=X.StructureNotifyMask | X.SubstructureNotifyMask)
        self._display.sync()

    # --- names ----------------------------------------------------------------------------------------

    def atom(self, name):
        if name not in self._atoms:
            self._atoms[name] = self._display.intern_atom(name)
        return self._atoms[name]

    def atom_name(self, atom):
        if atom not in self._atom_names:
            self._atom_names[atom] = self._display.get_atom_name(atom)
        return self._atom_names[atom]

    def _window(self, window):
        return self._display.create_resource_object("window", window)

    # --- properties and geometry ----------------------------------------------------------------------

    def property(self, window, name):
        """(type name, format, values) of a window property, or None when it is not set or the window
        has gone; values are bytes for 8-bit properties, else a list of numbers."""
        try:
            found = self._window(window).get_full_property(self.atom(name), X.AnyPropertyType)
        except _GONE:
            return None
        if found is None:
            return None
        values = found.value
        if found.format != 8:
            values = list(values)
        elif isinstance(values, str):
            values = values.encode("latin-1")
        return self.atom_name(found.property_type), found.format, values

    def set_property(self, window, name, values):
        """Sets a 32-bit CARDINAL property of a window and waits until the server has done it."""
        self._window(window).change_property(self.atom(name), Xatom.CARDINAL, 32, list(values))
        self._display.sync()

    def geometry(self, window):
        """(x, y, width, height) of a window on the screen, the corner outside its border (as xwininfo's
        absolute upper-left corner), or None when it has gone."""
        try:
            handle = self._window(window)
            shape = handle.get_geometry()
            corner = self._root.translate_coords(handle, -shape.border_width, -shape.border_width)
        except _GONE:
            return None
        return corner.x, corner.y, shape.width, shape.height

    def parent(self, window):
        """The parent of a window, or None for the root window or a window that has gone."""
        try:
            tree = self._window(window).query_tree()
        except _GONE:
            return None
        return tree.parent.id if tree.parent else None

    def normal_hints(self, window):
        """The window's WM_NORMAL_HINTS as python-xlib reads them, or None."""
        try:
            return self._window(window).get_wm_normal_hints()
        except _GONE:
            return None

    # --- synchronising --------------------------------------------------------------------------------

    def round_trip(self):
        """Returns once the X server has handled every request sent before, input injected by xdotool
        included."""
        self._display.sync()

    def ping(self, window, timeout):
        """Pings a client window; True once it answered, False if it did not within `timeout`."""
        self._token += 1
        # data: protocol, time, window, and a token of ours that the answer carries back. The time is the
        # token too: a window manager that sees the answer checks it against its own pings (which carry
        # real server times) and must not be handed CurrentTime.
        message = xevent.ClientMessage(window=self._window(window), client_type=self.atom("WM_PROTOCOLS"),
                                       data=(32, [self.atom("_NET_WM_PING"), self._token, window,
                                                  self._token, 0]))
        self._window(window).send_event(message, event_mask=0)
        self._display.flush()
        deadline = time.monotonic() + timeout
        ping = self.atom("_NET_WM_PING")
        while True:
            while self._display.pending_events():
                answer = self._display.next_event()
                if answer.type == X.ClientMessage and answer.window.id == self.root:
                    data = answer.data[1]
                    if data[0] == ping and data[3] == self._token:
                        return True
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            select.select([self._display.fileno()], [], [], left)

    # --- requests and windows of the test's own ---------------------------------------------------------

    def ask_window_manager(self, window, message, data):
        """Sends the window manager an EWMH request about `window`: the client message `message` with up
        to five longs of data, to the root window, as a pager or the client itself does."""
        values = list(data) + [0] * (5 - len(data))
        request = xevent.ClientMessage(window=self._window(window), client_type=self.atom(message),
                                       data=(32, values))
        self._root.send_event(request, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self._display.sync()

    def map_window(self, title):
        """Creates and maps a small top-level window of the test's own; returns its id."""
        window = self._root.create_window(0, 0, 64, 64, 0, self._screen.root_depth)
        window.set_wm_name(title)
        window.map()
        self._display.sync()
        return window.id

    def destroy_window(self, window):
        self._window(window).destroy()
        self._display.sync()

    # --- pixels ---------------------------------------------------------------------------------------

    def image(self, x, y, width, height, window=None):
        """The screen's pixels in the given rectangle, which must lie on the screen, as an Image; or, given
        a window, the window's own pixels in a rectangle of it (what it drew, before any compositor)."""
        try:
            reply = self._window(window or self.root).get_image(x, y, width, height, X.ZPixmap, _ALL_PLANES)
        except (xerror.XError, xerror.BadMatch) as failure:
            raise E2EError(f"cannot read the {width}x{height} pixels at ({x}, {y}) of "
                           f"{f'window 0x{window:x}' if window else 'the screen'}: {failure}") from None
        info = self._display.display.info
        bits = next(form.bits_per_pixel for form in info.pixmap_formats if form.depth == reply.depth)
        pad = next(form.scanline_pad for form in info.pixmap_formats if form.depth == reply.depth)
        bytes_per_line = (width * bits + pad - 1) // pad * pad // 8
        visual = self._visual(reply.visual) if reply.visual else self._visual(self._screen.root_visual)
        return Image.from_zpixmap(width, height, reply.data, bytes_per_line, bits, info.image_byte_order,
                                  (visual.red_mask, visual.green_mask, visual.blue_mask))

    def _visual(self, visual_id):
        for depth in self._screen.allowed_depths:
            for visual in depth.visuals:
                if visual.visual_id == visual_id:
                    return visual
        raise E2EError(f"the screen has no visual 0x{visual_id:x}")

    def close(self):
        if self._display is not None:
            self._display.close()
            self._display = None
