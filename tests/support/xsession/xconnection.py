"""The tests' one way to the X server (Debian's python3-xlib): window properties and geometry, the screen's
pixels, pings, requests to the window manager, windows of the test's own, input through the XTEST
extension (as a user's, see input.py), and the events a watcher on a connection of its own records."""

import os
import select
import socket
import threading
import time

try:
    from Xlib import XK, X, Xatom, Xutil
    from Xlib import display as xdisplay
    from Xlib import error as xerror
    from Xlib.ext import xtest
    from Xlib.protocol import event as xevent
except ImportError as missing:  # pragma: no cover - a set-up fault, reported as one
    raise ImportError(f"{missing}: the X session helper needs python3-xlib (scripts/packages-test.txt)") \
        from None

from .pictures import Image
from .timing import POLL_INTERVAL, E2EError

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
        self._clipboard = None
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

    def merge_resources(self, resources):
        """Merges {name: value} into the root window's X resources (RESOURCE_MANAGER), as `xrdb -merge`
        does: a name already there takes the new value, and the lines stay sorted."""
        found = self.property(self.root, "RESOURCE_MANAGER")
        merged = {}
        for line in (found[2].decode("latin-1") if found else "").splitlines():
            name, colon, value = line.partition(":")
            if colon:
                merged[name.strip()] = value.strip()
        merged.update(resources)
        text = "".join(f"{name}:\t{value}\n" for name, value in sorted(merged.items()))
        self._root.change_property(self.atom("RESOURCE_MANAGER"), Xatom.STRING, 8, text.encode("latin-1"))
        self._display.sync()

    def delete_property(self, window, name):
        self._window(window).delete_property(self.atom(name))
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
        """Returns once the X server has handled every request sent before, input included."""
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

    def map_window(self, title, hear_keys=False):
        """Creates and maps a small top-level window of the test's own; returns its id. With `hear_keys`,
        it takes the keyboard focus when given and reports the keys it gets to this connection."""
        mask = X.KeyPressMask | X.KeyReleaseMask if hear_keys else 0
        window = self._root.create_window(0, 0, 64, 64, 0, self._screen.root_depth, event_mask=mask)
        window.set_wm_name(title)
        if hear_keys:
            window.set_wm_hints(flags=Xutil.InputHint, input=1)
        window.map()
        self._display.sync()
        return window.id

    def destroy_window(self, window):
        self._window(window).destroy()
        self._display.sync()

    # --- input, through XTEST: the server takes it as the keyboard's and the pointer's own ------------

    def keycode(self, keysym):
        """The key that gives `keysym`, and whether Shift must be held for it; fails for a keysym that no
        key of the server's keyboard map gives."""
        code = self._display.keysym_to_keycode(keysym)
        if not code:
            raise E2EError(f"no key of the X server's keyboard gives the keysym 0x{keysym:x}")
        return code, self._display.keycode_to_keysym(code, 0) != keysym

    @staticmethod
    def keysym(name):
        """The keysym of an X key name ("Return", "KP_Enter", "a", "F4"), or of one typed character."""
        keysym = XK.string_to_keysym(name)
        if keysym == X.NoSymbol and len(name) == 1 and ord(name) < 0x100:
            keysym = ord(name)  # Latin-1 characters are their own keysyms
        if keysym == X.NoSymbol:
            raise E2EError(f"{name!r} names no X key")
        return keysym

    def fake_key(self, keycode, down):
        xtest.fake_input(self._display, X.KeyPress if down else X.KeyRelease, keycode)
        self._display.sync()

    def fake_button(self, button, down):
        xtest.fake_input(self._display, X.ButtonPress if down else X.ButtonRelease, button)
        self._display.sync()

    def fake_motion(self, x, y):
        xtest.fake_input(self._display, X.MotionNotify, x=x, y=y)
        self._display.sync()

    def pointer_free(self):
        """True when no client holds the pointer: a grab of the test's own, let go at once, succeeds."""
        status = self._root.grab_pointer(False, 0, X.GrabModeAsync, X.GrabModeAsync, X.NONE, X.NONE,
                                         X.CurrentTime)
        if status != X.GrabSuccess:
            return False
        self._display.ungrab_pointer(X.CurrentTime)
        self._display.sync()
        return True

    def focus(self, window):
        """Gives the keyboard focus to `window` straight through the server, past the window manager."""
        self._display.set_input_focus(window, X.RevertToParent, X.CurrentTime)
        self._display.sync()

    # --- the clipboard ----------------------------------------------------------------------------------

    def _requestor(self):
        """The window the clipboard's owner hands its text to."""
        if self._clipboard is None:
            self._clipboard = self._root.create_window(0, 0, 1, 1, 0, self._screen.root_depth)
        return self._clipboard

    def take_clipboard(self):
        """Takes the clipboard over for a window of this connection's own, which holds nothing; returns its
        id. Whoever asks for the clipboard then waits for this connection to answer (see
        refuse_selection_requests)."""
        window = self._root.create_window(0, 0, 1, 1, 0, self._screen.root_depth)
        window.set_selection_owner(self.atom("CLIPBOARD"), X.CurrentTime)
        self._display.sync()
        return window.id

    def refuse_selection_requests(self, wait):
        """Answers every request for a selection this connection owns with a refusal (nothing to hand
        over), waiting up to `wait` seconds for one; False once another client has taken the selection."""
        if not self._display.pending_events():
            select.select([self._display.fileno()], [], [], wait)
        owned = True
        while self._display.pending_events():
            event = self._display.next_event()
            if event.type == X.SelectionRequest:
                event.requestor.send_event(xevent.SelectionNotify(
                    time=event.time, requestor=event.requestor, selection=event.selection, target=event.target,
                    property=X.NONE))
            elif event.type == X.SelectionClear:
                owned = False
        self._display.flush()
        return owned

    def clipboard_text(self, timeout, empty_owner=None):
        """The text on the clipboard ("" when it holds none, or when `empty_owner`, a window holding nothing,
        still owns it), as its owner hands it over within `timeout` seconds."""
        clipboard = self.atom("CLIPBOARD")
        owner = self._display.get_selection_owner(clipboard)
        if getattr(owner, "id", owner) in (X.NONE, empty_owner):
            return ""
        window = self._requestor()
        target = self.atom("_VZ_CLIPBOARD")
        window.convert_selection(clipboard, self.atom("UTF8_STRING"), target, X.CurrentTime)
        self._display.flush()
        deadline = time.monotonic() + timeout
        while True:
            while self._display.pending_events():
                event = self._display.next_event()
                if event.type == X.SelectionNotify and event.requestor.id == window.id:
                    if event.property == X.NONE:
                        return ""
                    found = window.get_full_property(target, X.AnyPropertyType)
                    window.delete_property(target)
                    value = found.value if found else b""
                    return (value.encode("latin-1") if isinstance(value, str) else bytes(value)).decode(
                        "utf-8", errors="replace")
            left = deadline - time.monotonic()
            if left <= 0:
                raise E2EError(f"the clipboard's owner did not hand over its text within {timeout:.0f} s")
            select.select([self._display.fileno()], [], [], left)

    # --- events, for a connection that watches --------------------------------------------------------

    def watch_structure(self, window):
        """Has the server report the changes of `window` itself (its sizes, its mapping) here. The root
        window's children are watched from the start."""
        self._window(window).change_attributes(event_mask=X.StructureNotifyMask)
        self._display.sync()

    def _events(self):
        """The events the server sent here since the last call, up to every one it sent before it handled
        this call's round trip."""
        self._display.sync()
        found = []
        while self._display.pending_events():
            found.append(self._display.next_event())
        return found

    def child_changes(self):
        """("map" or "unmap", window, override-redirect) for each child of the root window mapped or
        unmapped since the last call."""
        kinds = {X.MapNotify: "map", X.UnmapNotify: "unmap"}
        return [(kinds[event.type], event.window.id, bool(getattr(event, "override", False)))
                for event in self._events() if event.type in kinds and event.event.id == self.root]

    def sizes(self, window):
        """Each size `window` took since the last call (see watch_structure)."""
        return [(event.width, event.height) for event in self._events()
                if event.type == X.ConfigureNotify and event.window.id == window]

    def key_presses(self, window):
        """The keycode of each key press `window` got since the last call (see map_window)."""
        return [event.detail for event in self._events() if event.type == X.KeyPress and event.window.id == window]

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


class EmptyClipboard:
    """The clipboard held with nothing on it by a connection and a thread of their own, which answer every
    request for it at once, as an owner must: a client that asks (Wine's clipboard, for one) waits for the
    answer before it goes on. Held until another client copies, or until close()."""

    def __init__(self, connection):
        self._connection = connection
        self.window = connection.take_clipboard()
        self._closing = threading.Event()
        self._thread = threading.Thread(target=self._answer, name="empty clipboard", daemon=True)
        self._thread.start()

    def _answer(self):
        while not self._closing.is_set() and self._connection.refuse_selection_requests(POLL_INTERVAL):
            pass

    def close(self):
        self._closing.set()
        self._thread.join()
        self._connection.close()
