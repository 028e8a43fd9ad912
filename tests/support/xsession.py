"""A private X session for the tests that run the real program, and the program running in it.

One session is: Xvfb on a display number the server picks itself (-displayfd), no TCP, reachable only with
a private cookie; optionally a private D-Bus session bus and the accessibility bus, as a desktop starts
them; a window manager chosen by the caller (openbox unless told otherwise); then the executable under
test. The tests drive it with real input through XTEST (xdotool) and read what a user would see: the
managed windows, their properties and the pixels on the screen. Everything started here dies with the
test, also when the test fails or is killed: each child runs in its own process group, is stopped by its
group id, and has the kernel kill it if the test process dies (a ctest timeout sends SIGKILL).

Deadlines: every limit here grows with one factor, the environment variable VZ_TEST_TIME_SCALE (1 when
unset; the sanitizer pass sets it larger). Waits poll and end as soon as their condition holds, so the
factor costs time only when something is wrong.

Only the standard library, libX11 (through ctypes) and command-line tools are used: Xvfb, the window
manager, dbus-daemon, at-spi-bus-launcher, xdotool, xprop, xwininfo, xset, xev and wmctrl.

CTest puts this folder on PYTHONPATH; to run a script by hand, do the same, e.g.
    PYTHONPATH=tests/support VZ_TEST_WINDOW_MANAGER=xfwm4 tests/e2e/test_window.py build/vedurazaravaza
"""

import atexit
import ctypes
import ctypes.util
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib
from typing import NamedTuple

# --- deadlines ------------------------------------------------------------------------------------------

TIME_SCALE_VARIABLE = "VZ_TEST_TIME_SCALE"


def _time_scale():
    text = os.environ.get(TIME_SCALE_VARIABLE, "").strip()
    if not text:
        return 1.0
    try:
        value = float(text)
    except ValueError:
        value = 0.0
    if value <= 0:
        sys.exit(f"{TIME_SCALE_VARIABLE}={text!r}: expected a positive number")
    return value


TIME_SCALE = _time_scale()


def scaled(seconds):
    """A limit in seconds, grown by the session's time scale."""
    return seconds * TIME_SCALE


# Generous limits for a slow shared machine: every wait polls and ends as soon as its condition holds.
START_TIMEOUT = scaled(30.0)
STEP_TIMEOUT = scaled(10.0)
# How long to pause between two looks at the screen or the window list; not a limit, so not scaled.
POLL_INTERVAL = 0.05
# How long a state is watched to stay as it is, counted from the moment the program has handled every
# input sent before (see Program.settle): it covers what the program would do later from a timer or a
# window manager's answer. Scaled, since a slow program reacts late.
QUIET_PERIOD = scaled(1.0)
# How long a window manager that has just started gets to activate one probe window before the next.
PROBE_TIMEOUT = scaled(2.0)
# How long a stopped process may take to end before it is killed.
STOP_TIMEOUT = scaled(5.0)

# The screen is large enough for the window at its designed place and for a maximised window to differ
# clearly from the designed size.
SCREEN_WIDTH = 1600
SCREEN_HEIGHT = 900
SCREEN_DEPTH = 24

_PR_SET_PDEATHSIG = 1
_PR_SET_CHILD_SUBREAPER = 36
# Bytes read at a time from a server's readiness pipe; its one line is short.
_PIPE_CHUNK = 256


class E2EError(AssertionError):
    """A condition the test waited for did not come about."""


def wait_until(condition, what, timeout=None):
    """Polls `condition` until it returns a true value, which is returned; fails after `timeout` seconds
    (STEP_TIMEOUT when not given; a given timeout is already scaled by the caller)."""
    timeout = STEP_TIMEOUT if timeout is None else timeout
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise E2EError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(POLL_INTERVAL)


def holds_for(observe, expected, what, period=None, settle=None):
    """Checks that `observe()` keeps returning `expected`: first once `settle()` has returned (it brings
    whoever could change the state up to date, e.g. Program.settle), then throughout `period` seconds
    (QUIET_PERIOD when not given); fails as soon as it differs."""
    period = QUIET_PERIOD if period is None else period
    if settle is not None:
        settle()
    deadline = time.monotonic() + period
    while True:
        seen = observe()
        if seen != expected:
            raise E2EError(f"{what}: saw {seen!r}, expected {expected!r} throughout {period:.1f} s")
        if time.monotonic() >= deadline:
            return
        time.sleep(POLL_INTERVAL)


# --- pictures -------------------------------------------------------------------------------------------

class Image:
    """A picture as 24-bit RGB rows; read from the screen or a binary PPM, written as PNG."""

    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = bytes(rgb)

    @classmethod
    def from_ppm(cls, data):
        # P6 header: magic, width, height, maximum value, each followed by white space.
        match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        if not match or int(match.group(3)) != 255:
            raise E2EError("the picture is not an 8-bit binary PPM")
        width, height = int(match.group(1)), int(match.group(2))
        rgb = data[match.end():match.end() + width * height * 3]
        if len(rgb) != width * height * 3:
            raise E2EError("the picture is truncated")
        return cls(width, height, rgb)

    @classmethod
    def from_zpixmap(cls, width, height, data, bytes_per_line, bits_per_pixel, byte_order, masks):
        """Reads the pixels of a true-colour X image in ZPixmap format (24 or 32 bits a pixel);
        `byte_order` is 0 for least significant byte first, `masks` the red, green and blue masks."""
        if bits_per_pixel not in (24, 32):
            raise E2EError(f"screen images of {bits_per_pixel} bits a pixel are not handled")
        step = bits_per_pixel // 8
        if len(data) < bytes_per_line * height:
            raise E2EError("the screen image is truncated")
        order = "little" if byte_order == 0 else "big"
        shifts = [(mask & -mask).bit_length() - 1 for mask in masks]
        # Which byte of a pixel holds each channel, for masks that are whole bytes (every usual screen).
        whole_bytes = all(mask >> shift == 0xFF and shift % 8 == 0 for mask, shift in zip(masks, shifts))
        channel_bytes = [shift // 8 if order == "little" else step - 1 - shift // 8 for shift in shifts]
        rgb = bytearray(width * height * 3)
        for row in range(height):
            line = data[row * bytes_per_line:row * bytes_per_line + width * step]
            out = row * width * 3
            if whole_bytes:
                for channel, offset in enumerate(channel_bytes):
                    rgb[out + channel:out + width * 3:3] = line[offset::step]
                continue
            for x in range(width):
                pixel = int.from_bytes(line[x * step:(x + 1) * step], order)
                for channel, (mask, shift) in enumerate(zip(masks, shifts)):
                    rgb[out + 3 * x + channel] = ((pixel & mask) >> shift) & 0xFF
        return cls(width, height, rgb)

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise E2EError(f"pixel ({x}, {y}) is outside the {self.width}x{self.height} picture")
        offset = (y * self.width + x) * 3
        return tuple(self.rgb[offset:offset + 3])

    def crop(self, x, y, width, height):
        """The part of the picture at (x, y) of the given size, clipped to the picture."""
        x0, y0 = max(x, 0), max(y, 0)
        x1, y1 = min(x + width, self.width), min(y + height, self.height)
        rows = [self.rgb[(row * self.width + x0) * 3:(row * self.width + x1) * 3] for row in range(y0, y1)]
        return Image(max(x1 - x0, 0), max(y1 - y0, 0), b"".join(rows))

    def save_png(self, path):
        def chunk(kind, payload):
            return (struct.pack(">I", len(payload)) + kind + payload +
                    struct.pack(">I", zlib.crc32(kind + payload) & 0xFFFFFFFF))
        stride = self.width * 3
        raw = b"".join(b"\x00" + self.rgb[row * stride:(row + 1) * stride] for row in range(self.height))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)  # 8-bit RGB
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                      chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# --- window managers ------------------------------------------------------------------------------------

class WindowManager(NamedTuple):
    """How to start one window manager on the session's display and tell that it manages the screen."""
    argv: tuple
    # The name it publishes on its EWMH check window (_NET_SUPPORTING_WM_CHECK's _NET_WM_NAME), or the
    # start of it when a version follows.
    wm_name: str
    # The Debian package that brings it (listed in scripts/packages-test.txt).
    package: str
    # It reads its settings over D-Bus and needs a session bus to start.
    needs_session_bus: bool = False
    # What else must hold before it manages windows as it should, once it has announced itself: a
    # function of the session returning true, or None.
    ready: object = None
    # Variables added to its environment, or None.
    env: object = None
    # Files written into its home folder before it starts, relative path → text, or None.
    home_files: object = None


# Another window manager is one entry more: its command, the name it announces itself with, and what else
# shows that it is ready.
WINDOW_MANAGERS = {
    "openbox": WindowManager(("openbox", "--sm-disable"), "Openbox", "openbox"),
    # Xvfb has no GL and no Present extension; xfwm4's compositor would only slow it down. Its settings
    # come from xfconfd, which the session bus starts on demand.
    "xfwm4": WindowManager(("xfwm4", "--compositor=off", "--sm-client-disable"), "Xfwm4", "xfwm4",
                           needs_session_bus=True),
    # GNOME's classic window manager; it reads its settings through GSettings. Here without its compositor.
    "metacity": WindowManager(("metacity", "--replace", "--sm-disable", "--no-composite"), "Metacity", "metacity",
                              needs_session_bus=True),
    # The same with its compositor on, as a GNOME Flashback desktop runs it.
    "metacity-composite": WindowManager(("metacity", "--replace", "--sm-disable", "--compositor=xrender"),
                                        "Metacity", "metacity", needs_session_bus=True),
    # GNOME's window manager in its X11 mode.
    "mutter": WindowManager(("mutter", "--x11", "--replace", "--sm-disable"), "Mutter", "mutter",
                            needs_session_bus=True),
    # IceWM names its version after its name.
    "icewm": WindowManager(("icewm",), "IceWM", "icewm"),
    # Debian's default style would have it set a wallpaper with fbsetbg, which finds no tool for it here
    # and opens an xmessage window that takes the focus at some point of the test.
    "fluxbox": WindowManager(("fluxbox",), "Fluxbox", "fluxbox",
                             home_files={".fluxbox/overlay": "background: none\n"}),
    # KDE's window manager, with its compositor off as for metacity.
    "kwin": WindowManager(("kwin_x11", "--replace"), "KWin", "kwin-x11", needs_session_bus=True,
                          env={"KWIN_COMPOSE": "N"}),
}
DEFAULT_WINDOW_MANAGER = "openbox"
# Names the window manager for a whole test run, e.g. VZ_TEST_WINDOW_MANAGER=xfwm4.
WINDOW_MANAGER_VARIABLE = "VZ_TEST_WINDOW_MANAGER"


def chosen_window_manager():
    """The window manager the environment names, openbox when it names none."""
    return os.environ.get(WINDOW_MANAGER_VARIABLE) or DEFAULT_WINDOW_MANAGER


# --- talking to the X server directly -------------------------------------------------------------------

class _XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    # Xlib's XEvent is 24 longs whatever the event.
    _fields_ = [("type", ctypes.c_int), ("xclient", _XClientMessage), ("pad", ctypes.c_long * 24)]


class _XImage(ctypes.Structure):
    # Xlib's XImage, up to its first function pointer (create_image, then destroy_image).
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong), ("obdata", ctypes.c_void_p),
                ("create_image", ctypes.c_void_p), ("destroy_image", ctypes.c_void_p)]


_X_DESTROY_IMAGE = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(_XImage))
_X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


@_X_ERROR_HANDLER
def _ignore_x_error(_display, _error):
    return 0


class _XConnection:
    """One Xlib connection of the test's own: it reads the screen's pixels and asks a client for
    _NET_WM_PING answers. A client answers a ping from its event loop, after every event the server
    queued for it before, so an answer proves that the client has taken in all input sent so far."""

    _CLIENT_MESSAGE = 33
    _STRUCTURE_NOTIFY = 1 << 17
    _SUBSTRUCTURE_NOTIFY = 1 << 19

    def __init__(self, display, authority):
        name = ctypes.util.find_library("X11")
        if not name:
            raise E2EError("libX11 not found (Debian package libx11-6)")
        xlib = ctypes.CDLL(name)
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        xlib.XInternAtom.restype = ctypes.c_ulong
        xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                    ctypes.POINTER(_XEvent)]
        xlib.XFlush.argtypes = [ctypes.c_void_p]
        xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        xlib.XPending.argtypes = [ctypes.c_void_p]
        xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
        xlib.XConnectionNumber.argtypes = [ctypes.c_void_p]
        xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
        xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                             ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                             ctypes.c_ulong]
        xlib.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
        xlib.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        xlib.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        xlib.XGetImage.restype = ctypes.POINTER(_XImage)
        xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                   ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        xlib.XSetErrorHandler.restype = ctypes.c_void_p
        xlib.XSetErrorHandler.argtypes = [_X_ERROR_HANDLER]
        # Xlib's own handler would end the test at the first protocol error, such as a window that has
        # gone; each call here checks its result instead.
        xlib.XSetErrorHandler(_ignore_x_error)
        self._xlib = xlib
        # Xlib finds the cookie through XAUTHORITY while it connects; the test's own environment keeps
        # its value afterwards.
        with _environment_lock:
            before = os.environ.get("XAUTHORITY")
            os.environ["XAUTHORITY"] = authority
            try:
                self._display = xlib.XOpenDisplay(display.encode())
            finally:
                if before is None:
                    del os.environ["XAUTHORITY"]
                else:
                    os.environ["XAUTHORITY"] = before
        if not self._display:
            raise E2EError(f"cannot connect to the X server {display}")
        self.root = xlib.XDefaultRootWindow(self._display)
        self._wm_protocols = xlib.XInternAtom(self._display, b"WM_PROTOCOLS", 0)
        self._ping = xlib.XInternAtom(self._display, b"_NET_WM_PING", 0)
        # Answers are sent to the root window for its substructure listeners.
        xlib.XSelectInput(self._display, self.root, self._STRUCTURE_NOTIFY | self._SUBSTRUCTURE_NOTIFY)
        xlib.XSync(self._display, 0)
        self._token = 0

    def round_trip(self):
        """Returns once the X server has handled every request sent before, input injected by xdotool
        included."""
        self._xlib.XSync(self._display, 0)

    def ping(self, window, timeout):
        """Pings a client window; True once it answered, False if it did not within `timeout`."""
        self._token += 1
        event = _XEvent()
        message = event.xclient
        message.type = self._CLIENT_MESSAGE
        message.window = window
        message.message_type = self._wm_protocols
        message.format = 32
        # data: protocol, time, window, and a token of ours that the answer carries back. The time is
        # the token too: a window manager that sees the answer checks it against its own pings (which
        # carry real server times) and must not be handed CurrentTime.
        message.data[0] = self._ping
        message.data[1] = self._token
        message.data[2] = window
        message.data[3] = self._token
        self._xlib.XSendEvent(self._display, window, 0, 0, ctypes.byref(event))
        self._xlib.XFlush(self._display)
        deadline = time.monotonic() + timeout
        while True:
            while self._xlib.XPending(self._display):
                self._xlib.XNextEvent(self._display, ctypes.byref(event))
                answer = event.xclient
                if (event.type == self._CLIENT_MESSAGE and answer.window == self.root and
                        answer.data[0] == self._ping and answer.data[3] == self._token):
                    return True
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            select.select([self._xlib.XConnectionNumber(self._display)], [], [], left)

    def ask_window_manager(self, window, message, data):
        """Sends the window manager an EWMH request about `window`: the client message `message` with up
        to five longs of data, to the root window, as a pager or the client itself does."""
        substructure_redirect = 1 << 20
        event = _XEvent()
        request = event.xclient
        request.type = self._CLIENT_MESSAGE
        request.window = window
        request.message_type = self._xlib.XInternAtom(self._display, message.encode(), 0)
        request.format = 32
        for index, value in enumerate(data):
            request.data[index] = value
        self._xlib.XSendEvent(self._display, self.root, 0, substructure_redirect | self._SUBSTRUCTURE_NOTIFY,
                              ctypes.byref(event))
        self._xlib.XSync(self._display, 0)

    def map_window(self, title):
        """Creates and maps a small top-level window of the test's own; returns its id."""
        window = self._xlib.XCreateSimpleWindow(self._display, self.root, 0, 0, 64, 64, 0, 0, 0)
        self._xlib.XStoreName(self._display, window, title.encode())
        self._xlib.XMapWindow(self._display, window)
        self._xlib.XSync(self._display, 0)
        return window

    def destroy_window(self, window):
        self._xlib.XDestroyWindow(self._display, window)
        self._xlib.XSync(self._display, 0)

    def image(self, x, y, width, height, window=None):
        """The screen's pixels in the given rectangle, which must lie on the screen, as an Image; or, given
        a window, the window's own pixels in a rectangle of it (what it drew, before any compositor)."""
        all_planes = ctypes.c_ulong(-1).value
        z_pixmap = 2
        found = self._xlib.XGetImage(self._display, window or self.root, x, y, width, height, all_planes,
                                     z_pixmap)
        if not found:
            raise E2EError(f"cannot read the {width}x{height} pixels at ({x}, {y}) of "
                           f"{f'window 0x{window:x}' if window else 'the screen'}")
        image = found.contents
        try:
            data = ctypes.string_at(image.data, image.bytes_per_line * image.height)
            return Image.from_zpixmap(image.width, image.height, data, image.bytes_per_line,
                                      image.bits_per_pixel, image.byte_order,
                                      (image.red_mask, image.green_mask, image.blue_mask))
        finally:
            # XDestroyImage is a macro calling the image's own destroy function.
            _X_DESTROY_IMAGE(image.destroy_image)(found)

    def close(self):
        if self._display:
            self._xlib.XCloseDisplay(self._display)
            self._display = None


_environment_lock = threading.Lock()


# --- the session ----------------------------------------------------------------------------------------

def _child_setup():
    # Runs in the child before exec: if the test process is killed (a ctest timeout sends SIGKILL), the
    # kernel kills the X server, the window manager and the program too.
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


def _raise_on_signal(signum, _frame):
    # Unwinds the test like Ctrl+C does, so every `finally` and atexit cleanup still runs.
    raise KeyboardInterrupt(f"signal {signum}")


def _become_subreaper():
    # Processes that the session's children leave behind (a service the session bus started, a bus the
    # accessibility launcher started) become children of the test when their parent ends, instead of
    # init's, so the session can still find and stop them.
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(_PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def _children_with(variable):
    """Ids of this process's living children whose environment holds `variable` ("NAME=value")."""
    me = str(os.getpid())
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="utf-8", errors="replace") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            if fields[1] != me:  # the parent's id follows the state
                continue
            with open(f"/proc/{entry}/environ", "rb") as environ:
                if variable.encode() in environ.read().split(b"\0"):
                    found.append(int(entry))
        except (OSError, IndexError):
            continue  # ended meanwhile
    return found


def _stop_child(pid, timeout):
    """Ends a child of this process that no Popen object tracks, and reaps it."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.kill(pid, sig)
        except ProcessLookupError:
            return
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                if os.waitpid(pid, os.WNOHANG)[0] == pid:
                    return
            except ChildProcessError:
                return
            time.sleep(POLL_INTERVAL)


def stop_process(process, timeout=None):
    """Ends a process started by spawn() and everything it started in turn: its process group, by id.
    A process already reaped is left alone: its id may belong to someone else by now."""
    timeout = STOP_TIMEOUT if timeout is None else timeout
    for sig in (signal.SIGTERM, signal.SIGKILL):
        # Until it is reaped, the process keeps its id, so the group id is still ours.
        if process.poll() is not None:
            break
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            pass
        try:
            process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            continue
    return process.returncode


class XSession:
    """Xvfb, optionally a private session bus (with the accessibility bus), and a window manager on a
    free display with a private cookie; a context manager.

    window_manager: a key of WINDOW_MANAGERS, or None for the one VZ_TEST_WINDOW_MANAGER names (openbox
    when unset). session_bus: start a private D-Bus session bus. accessibility: also start the
    accessibility bus with accessibility switched on, as with a screen reader running (implies the bus).
    """

    # Prefix of the session folder, which holds the cookie and every process's log.
    FOLDER_PREFIX = "vz-x-"
    # Environment that would change the program's scale or platform, or lead it to an outer desktop's
    # display, buses or accessibility switches; the session sets what it needs itself.
    LEAKY_VARIABLES = ("QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                       "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI",
                       "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_DEVICE_PIXEL_RATIO", "WAYLAND_DISPLAY",
                       "XAUTHORITY", "DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                       "QT_ACCESSIBILITY", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "NO_AT_BRIDGE")
    BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

    def __init__(self, window_manager=None, session_bus=False, accessibility=False,
                 screen=(SCREEN_WIDTH, SCREEN_HEIGHT)):
        self.window_manager = window_manager or chosen_window_manager()
        if self.window_manager not in WINDOW_MANAGERS:
            raise E2EError(f"unknown window manager {self.window_manager!r}; known: "
                           f"{', '.join(sorted(WINDOW_MANAGERS))}")
        wm = WINDOW_MANAGERS[self.window_manager]
        self.accessibility = accessibility
        self.session_bus = session_bus or accessibility or wm.needs_session_bus
        self.screen = tuple(screen)
        self.tmpdir = None
        self.env = None
        self.display = None
        self._auth = None
        self._processes = []
        self._x = None

    def __enter__(self):
        if threading.current_thread() is threading.main_thread():
            signal.signal(signal.SIGTERM, _raise_on_signal)
            signal.signal(signal.SIGINT, _raise_on_signal)
        # Also when the test ends by an exception that nothing catches (unittest lets KeyboardInterrupt
        # through its class and module fixtures).
        atexit.register(self.close)
        _become_subreaper()
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *_exc):
        self.close()
        return False

    def _start(self):
        self.tmpdir = tempfile.mkdtemp(prefix=self.FOLDER_PREFIX)
        self._auth = os.path.join(self.tmpdir, "Xauthority")
        self._write_cookie(self._auth)
        runtime = os.path.join(self.tmpdir, "runtime")
        os.mkdir(runtime, 0o700)

        width, height = self.screen
        # -noreset: the server would otherwise reset whenever its last client leaves (a short-lived xprop,
        # a bus launcher once it has published its bus) and refuse a client arriving meanwhile, such as
        # the window manager, which then fails to open the display.
        number = self._first_line(["Xvfb", "-displayfd", "{fd}", "-nolisten", "tcp", "-noreset",
                                   "-auth", self._auth, "-screen", "0", f"{width}x{height}x{SCREEN_DEPTH}"],
                                  "xvfb.log", env=os.environ.copy())
        self.display = f":{int(number)}"

        self.env = {key: value for key, value in os.environ.items() if key not in self.LEAKY_VARIABLES}
        self.env.update(DISPLAY=self.display, XAUTHORITY=self._auth, XDG_RUNTIME_DIR=runtime,
                        # No user settings of the window manager or the desktop.
                        XDG_CONFIG_HOME=os.path.join(self.tmpdir, "config"),
                        XDG_CACHE_HOME=os.path.join(self.tmpdir, "cache"),
                        XDG_DATA_HOME=os.path.join(self.tmpdir, "data"))

        if self.session_bus:
            self._start_buses()
        self._start_window_manager()
        self._start_services()
        self.park_pointer()

    def _start_services(self):
        """Whatever a kind of session starts beside the window manager (such as Wine's prefix)."""

    def _start_buses(self):
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._first_line(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address={fd}"], "dbus.log")
        if self.accessibility:
            # The launcher serves org.a11y.Bus on the session bus and starts the accessibility bus itself.
            self.spawn([self.BUS_LAUNCHER, "--launch-immediately", "--a11y=1"], log="at-spi.log")
            wait_until(self._accessibility_bus_ready, "the accessibility bus", START_TIMEOUT)

    def _accessibility_bus_ready(self):
        result = self.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                           "org.a11y.Bus.GetAddress"], check=False)
        return result.returncode == 0 and "unix:" in result.stdout

    def _start_window_manager(self):
        wm = WINDOW_MANAGERS[self.window_manager]
        if shutil.which(wm.argv[0]) is None:
            raise E2EError(f"{wm.argv[0]} not found (Debian package {wm.package})")
        # A home of its own: the user's settings stay out, and it writes none of its own there.
        home = os.path.join(self.tmpdir, "home")
        os.makedirs(home)
        for name, text in (wm.home_files or {}).items():
            path = os.path.join(home, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as out:
                out.write(text)
        process = self.spawn(list(wm.argv), env={**self.env, "HOME": home, **(wm.env or {})},
                             log=f"{self.window_manager}.log")

        def announced():
            if process.poll() is not None:
                raise E2EError(f"{self.window_manager} ended with code {process.returncode}:\n"
                               f"{self.log(self.window_manager + '.log')}")
            name = self.window_manager_name() or ""
            return name.startswith(wm.wm_name) and (wm.ready is None or wm.ready(self))
        wait_until(announced, f"{self.window_manager} to announce itself", START_TIMEOUT)
        self._wait_window_manager_activates()

    def _wait_window_manager_activates(self):
        """Waits until the window manager activates a newly mapped window, as it will the program's.
        A window manager may announce itself before it has finished starting; a window mapped meanwhile
        is taken over like one that was there before it, without the focus. So each probe window gets
        a short while, and a new one follows until one is activated."""
        connection = self._connection()
        deadline = time.monotonic() + START_TIMEOUT
        while True:
            probe = connection.map_window("vz-window-manager-probe")
            try:
                try:
                    wait_until(lambda: self.active_window() == probe, "a probe window to become active",
                               min(PROBE_TIMEOUT, max(deadline - time.monotonic(), 0)))
                    return
                except E2EError:
                    if time.monotonic() >= deadline:
                        raise E2EError(f"{self.window_manager} activated no new window within "
                                       f"{START_TIMEOUT:.0f} s:\n{self.log(self.window_manager + '.log')}") \
                            from None
            finally:
                connection.destroy_window(probe)

    def window_manager_name(self):
        """The name the running window manager announces (EWMH), or None while none does."""
        out = self.run(["xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK"], check=False).stdout
        match = re.search(r"window id # (0x[0-9a-fA-F]+)", out)
        return self.window_title(int(match.group(1), 16)) if match else None

    def park_pointer(self):
        # In a corner, away from every window, so no hover effect shows in the pictures.
        self.xdotool("mousemove", 0, self.screen[1] - 1)

    @staticmethod
    def _write_cookie(path):
        # One wildcard entry (any host, any display number), as `xauth` would write it.
        def field(data):
            return struct.pack(">H", len(data)) + data
        family_wild = 0xFFFF
        with open(path, "wb") as out:
            out.write(struct.pack(">H", family_wild) + field(b"") + field(b"") +
                      field(b"MIT-MAGIC-COOKIE-1") + field(os.urandom(16)))
        os.chmod(path, 0o600)

    def _first_line(self, argv, log, env=None):
        """Starts a server that writes one line to the pipe `{fd}` in argv once it is ready; returns it."""
        read_end, write_end = os.pipe()
        argv = [arg.replace("{fd}", str(write_end)) for arg in argv]
        try:
            server = self.spawn(argv, env=env, pass_fds=(write_end,), log=log)
        finally:
            os.close(write_end)
        text = b""
        deadline = time.monotonic() + START_TIMEOUT
        try:
            while not text.endswith(b"\n"):
                if server.poll() is not None:
                    raise E2EError(f"{argv[0]} ended with code {server.returncode} before it was ready:\n"
                                   f"{self.log(log)}")
                left = deadline - time.monotonic()
                if left <= 0:
                    raise E2EError(f"{argv[0]} did not report that it is ready")
                ready, _, _ = select.select([read_end], [], [], min(left, POLL_INTERVAL))
                if not ready:
                    continue
                chunk = os.read(read_end, _PIPE_CHUNK)
                if not chunk:
                    raise E2EError(f"{argv[0]} closed its pipe:\n{self.log(log)}")
                text += chunk
        finally:
            os.close(read_end)
        return text.decode().strip()

    def spawn(self, argv, env=None, pass_fds=(), log=None):
        """Starts a process that ends with the session, in a process group of its own; its output goes to
        `log` in the session folder. `env` defaults to the session's environment."""
        out = open(os.path.join(self.tmpdir, log), "ab") if log else subprocess.DEVNULL
        try:
            process = subprocess.Popen(argv, env=env if env is not None else self.env,
                                       stdin=subprocess.DEVNULL, stdout=out, stderr=out, pass_fds=pass_fds,
                                       start_new_session=True, preexec_fn=_child_setup)
        finally:
            if log:
                out.close()
        self._processes.append(process)
        return process

    def log(self, name):
        """The text a process of the session wrote to its log, for messages."""
        try:
            with open(os.path.join(self.tmpdir, name), encoding="utf-8", errors="replace") as text:
                return text.read()
        except (OSError, TypeError):
            return ""

    def close(self):
        # The program first, the X server last; each one only by its own process group.
        if self._x:
            self._x.close()
            self._x = None
        # What the session's processes left behind carries the session's cookie in its environment:
        # noted before they stop (once ended it cannot be told apart), then stopped and reaped after them.
        cookie = f"XAUTHORITY={self._auth}"
        tracked = {process.pid for process in self._processes}
        left_behind = [pid for pid in _children_with(cookie) if pid not in tracked] if self._auth else []
        for process in reversed(self._processes):
            stop_process(process)
        self._processes.clear()
        if self._auth:
            for pid in left_behind + [pid for pid in _children_with(cookie) if pid not in left_behind]:
                _stop_child(pid, STOP_TIMEOUT)
        if self.tmpdir:
            shutil.rmtree(self.tmpdir, ignore_errors=True)
            self.tmpdir = None

    # --- talking to the X server -------------------------------------------------------------------

    def run(self, argv, check=True, timeout=None):
        result = subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                                text=True, timeout=STEP_TIMEOUT if timeout is None else timeout)
        if check and result.returncode != 0:
            raise E2EError(f"{' '.join(argv)} failed ({result.returncode}): {result.stderr.strip()}")
        return result

    def xdotool(self, *args):
        return self.run(["xdotool", *map(str, args)]).stdout

    def screenshot(self, region=None):
        """The screen as an Image: all of it, or the part `region` = (x, y, width, height) covers, clipped
        to the screen (so its top-left pixel is at max(x, 0), max(y, 0))."""
        width, height = self.screen
        x, y, w, h = region or (0, 0, width, height)
        x0, y0, x1, y1 = max(x, 0), max(y, 0), min(x + w, width), min(y + h, height)
        if x1 <= x0 or y1 <= y0:
            raise E2EError(f"the region {region} lies off the {width}x{height} screen")
        return self._connection().image(x0, y0, x1 - x0, y1 - y0)

    def window_image(self, window, region):
        """What `window` itself holds in `region` = (x, y, width, height) of it, in its own coordinates:
        under a compositor this can differ from the screen when the compositor did not show a paint."""
        return self._connection().image(*region, window=window)

    def round_trip(self):
        """Returns once the X server has handled every request sent to it before, input included."""
        self._connection().round_trip()

    def settle_client(self, window, turns=3):
        """Returns once the client owning `window` has answered `turns` pings in a row: it has handled
        every event queued for it before, and what those events made it post to itself (a repaint, a
        queued call) has had as many turns of its event loop to run; its drawing has reached the server."""
        connection = self._connection()
        connection.round_trip()
        for _ in range(turns):
            if not connection.ping(window, STEP_TIMEOUT):
                raise E2EError(f"window 0x{window:x} did not answer a ping within {STEP_TIMEOUT:.0f} s")

    @property
    def root_window(self):
        return self._connection().root

    def ask_window_manager(self, window, message, *data):
        """An EWMH request to the window manager about `window`, such as _NET_WM_MOVERESIZE."""
        self._connection().ask_window_manager(window, message, data)

    def _connection(self):
        if self._x is None:
            self._x = _XConnection(self.display, self._auth)
        return self._x

    def property_text(self, window, name):
        """The value of one window property as xprop prints it, or None when it is not set."""
        result = self.run(["xprop", "-id", str(window), "-notype", name], check=False)
        # "NAME = value" when set; "NAME:  not found." when not; nothing when the window has gone.
        _, is_set, value = result.stdout.partition("=")
        return value.strip() if result.returncode == 0 and is_set else None

    def managed_windows(self):
        """The top-level windows the window manager manages, as ids."""
        text = self.run(["xprop", "-root", "-notype", "_NET_CLIENT_LIST"], check=False).stdout
        return [int(word, 16) for word in re.findall(r"0x[0-9a-fA-F]+", text)]

    def window_title(self, window):
        raw = self.property_text(window, "_NET_WM_NAME") or self.property_text(window, "WM_NAME")
        if raw is None:
            return None
        return raw[1:-1] if raw.startswith('"') and raw.endswith('"') else raw

    def window_pid(self, window):
        raw = self.property_text(window, "_NET_WM_PID")
        return int(raw) if raw and raw.isdigit() else None

    def find_window(self, title, pid=None):
        """A managed window titled `title` (of process `pid` when given), or None."""
        for window in self.managed_windows():
            if self.window_title(window) == title and (pid is None or self.window_pid(window) == pid):
                return window
        return None

    def active_window(self):
        out = self.run(["xprop", "-root", "-notype", "_NET_ACTIVE_WINDOW"], check=False).stdout
        match = re.search(r"0x[0-9a-fA-F]+", out)
        return int(match.group(0), 16) if match else None

    def client_geometry(self, window):
        """(x, y, width, height) of a window's client area on the screen."""
        out = self.run(["xwininfo", "-id", str(window)]).stdout

        def field(label):
            return int(re.search(rf"{label}:\s+(-?\d+)", out).group(1))
        return (field("Absolute upper-left X"), field("Absolute upper-left Y"),
                field("Width"), field("Height"))

    def outer_window(self, window):
        """The window manager's frame around a client window: its ancestor that is a child of the root."""
        while True:
            out = self.run(["xwininfo", "-children", "-id", str(window)]).stdout
            parent = re.search(r"Parent window id: (0x[0-9a-fA-F]+)(.*)", out)
            if not parent or "(the root window)" in parent.group(2):
                return window
            window = int(parent.group(1), 16)

    def frame_extents(self, window):
        """(left, right, top, bottom) of the frame the window manager draws around a window."""
        raw = self.property_text(window, "_NET_FRAME_EXTENTS")
        if raw is None:
            raise E2EError(f"window 0x{window:x} has no _NET_FRAME_EXTENTS")
        return tuple(int(part) for part in raw.split(","))

    # --- input ------------------------------------------------------------------------------------

    def click(self, x, y, button=1):
        self.xdotool("mousemove", x, y, "click", button)

    def key(self, *keys):
        self.xdotool("key", "--delay", 30, *keys)

    def type_text(self, text):
        self.xdotool("type", "--delay", 30, text)


class Program:
    """The executable under test, started in a session; its main window is found by process id.

    args: extra command-line arguments; env: the environment (the session's when None); wait_active:
    wait for the window manager to activate the main window, as every interactive test needs."""

    MAIN_TITLE = "Vedurazaravaza"
    CLIENT_WIDTH = 1030
    CLIENT_HEIGHT = 523

    def __init__(self, session, executable, args=(), env=None, wait_active=True):
        self.session = session
        self.log_name = f"program-{time.monotonic_ns()}.log"
        self.process = session.spawn([executable, *args], env=env, log=self.log_name)
        self.window = wait_until(self._find_main_window, "the main window to be mapped", START_TIMEOUT)
        if wait_active:
            try:
                wait_until(lambda: session.active_window() == self.window, "the main window to become active")
            except E2EError as error:
                raise E2EError(f"{error}: the active window is {session.active_window()!r}, the main window "
                               f"0x{self.window:x}, the managed ones {session.managed_windows()}; "
                               f"{session.window_manager} wrote:\n"
                               f"{session.log(session.window_manager + '.log')[-2000:]}") from None

    @property
    def pid(self):
        return self.process.pid

    def output(self):
        """What the program printed so far."""
        return self.session.log(self.log_name)

    def _find_main_window(self):
        if self.process.poll() is not None:
            raise E2EError(f"the program ended with code {self.process.returncode} before showing a window:\n"
                           f"{self.output()}")
        return self.session.find_window(self.MAIN_TITLE, self.pid)

    def windows(self):
        """The program's managed top-level windows."""
        return [w for w in self.session.managed_windows() if self.session.window_pid(w) == self.pid]

    def other_windows(self):
        """The program's managed top-level windows besides the main window, such as an error box."""
        return [w for w in self.windows() if w != self.window]

    def settle(self):
        """Returns once the program has handled all input sent to it so far and drawn what it made it
        draw; a check made afterwards sees the program's answer to that input, not an earlier state."""
        if self.process.poll() is None:
            self.session.settle_client(self.window)

    def client_origin(self):
        x, y, _, _ = self.session.client_geometry(self.window)
        return x, y

    def client_pixels(self, points):
        """The colours at client points, from one screenshot, as {(x, y): (r, g, b)}."""
        origin_x, origin_y = self.client_origin()
        xs = [origin_x + x for x, _ in points]
        ys = [origin_y + y for _, y in points]
        left, top = min(xs), min(ys)
        image = self.session.screenshot((left, top, max(xs) - left + 1, max(ys) - top + 1))
        if left < 0 or top < 0:
            raise E2EError(f"client points {sorted(points)} lie off the screen")
        return {(x, y): image.pixel(origin_x + x - left, origin_y + y - top) for x, y in points}

    def keep_pixels(self, expected, what, period=None):
        """Fails if any client point in `expected` does not show its colour once the program has handled
        the input sent so far, or leaves it within `period` seconds (QUIET_PERIOD) after."""
        expected = {point: tuple(colour) for point, colour in expected.items()}
        holds_for(lambda: self.client_pixels(expected), expected, what, period, settle=self.settle)

    def wait_for_pixels(self, expected, what, timeout=None):
        """Polls the screen until every client point in `expected` ({(x, y): (r, g, b)}) shows its colour."""
        expected = {point: tuple(colour) for point, colour in expected.items()}
        seen = {}

        def all_match():
            seen.update(self.client_pixels(expected))
            return seen == expected

        try:
            wait_until(all_match, what, timeout)
        except E2EError as error:
            details = ", ".join(f"({x}, {y}) is {seen[(x, y)]}, expected {colour}"
                                for (x, y), colour in sorted(expected.items()) if seen[(x, y)] != colour)
            raise E2EError(f"{error}: {details}{self._own_pixels_note(expected)}") from None

    def _own_pixels_note(self, expected):
        """For a failure message: whether the window itself holds the expected colours, which tells a
        program that did not paint from a compositor that did not show its paint."""
        try:
            own = {point: self.session.window_image(self.window, (*point, 1, 1)).pixel(0, 0)
                   for point in expected}
        except E2EError:
            return ""
        if own == expected:
            return " (the window itself holds the expected colours: the screen does not show its paint)"
        return "; the window itself holds " + ", ".join(f"{own[point]} at {point}" for point in sorted(own))

    def wait_for_error_box(self):
        """Waits for the error box to open and take the keyboard focus; fails unless it is the only one."""
        boxes = wait_until(self.other_windows, "an error box to open")
        if len(boxes) != 1:
            raise E2EError(f"expected one error box, found {len(boxes)} new windows: {self.describe(boxes)}")
        wait_until(lambda: self.session.active_window() == boxes[0], "the error box to take the focus")
        return boxes[0]

    def wait_box_closed(self):
        wait_until(lambda: not self.other_windows(), "the error box to close")
        self.wait_active()

    def expect_no_other_window(self, period=None):
        """Checks that no window besides the main window is open once the program has handled the input
        sent so far, nor opens within `period` seconds (QUIET_PERIOD) after."""
        holds_for(lambda: [self.session.window_title(w) for w in self.other_windows()], [],
                  "no window besides the main window", period, settle=self.settle)

    def describe(self, windows):
        return ", ".join(f"0x{w:x} {self.session.window_title(w)!r}" for w in windows)

    def click_client(self, x, y, button=1):
        origin_x, origin_y = self.client_origin()
        self.session.click(origin_x + x, origin_y + y, button)

    def wait_active(self):
        wait_until(lambda: self.session.active_window() == self.window, "the main window to be active again")

    def wait_exit(self, timeout=None):
        timeout = STEP_TIMEOUT if timeout is None else timeout
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise E2EError(f"the program did not end within {timeout:.0f} s") from None

    def stop(self):
        stop_process(self.process)


class MapWatcher:
    """Records every top-level window the X server maps, also one shown only for a moment, which polling
    the window list could miss. Runs `xev` on the root window; a context manager."""

    _SYNC_PROPERTY = "_VZ_E2E_SYNC"

    def __init__(self, session):
        self.session = session
        self._marks = 0
        self.log = os.path.join(session.tmpdir, f"maps-{time.monotonic_ns()}.log")
        self.process = session.spawn(["xev", "-root", "-event", "substructure", "-event", "property"],
                                      log=os.path.basename(self.log))
        # xev is listening once a change of a root property shows up in its log.
        wait_until(self._synced, "the map watcher to listen")

    def _mark(self):
        """Changes a root property of a name of its own and returns that name: xev logs the change once."""
        self._marks += 1
        name = f"{self._SYNC_PROPERTY}_{self._marks}"
        self.session.run(["xprop", "-root", "-f", name, "32c", "-set", name, "1"])
        return name

    def _logged(self, name):
        return f"({name})" in self._text()

    def _synced(self):
        return self._logged(self._mark())

    def _text(self):
        with open(self.log, encoding="utf-8", errors="replace") as out:
            return out.read()

    def _caught_up(self):
        """Returns once xev has logged every event the server sent it so far: it logs events in order,
        so once the property change made now shows up, everything before it is in the log."""
        name = self._mark()
        wait_until(lambda: self._logged(name), "the map watcher to catch up")

    def mapped(self):
        """Ids of the top-level windows mapped so far, window-manager frames included (not pop-ups)."""
        self._caught_up()
        # Each event is a paragraph; the second line names the mapped window.
        found = re.findall(r"MapNotify event.*?\n\s+event 0x[0-9a-f]+, window (0x[0-9a-f]+), override NO",
                           self._text())
        return [int(window, 16) for window in found]

    def __enter__(self):
        return self

    def __exit__(self, *_exc):
        stop_process(self.process)
        return False


# --- the window's layout, as the user sees it ----------------------------------------------------------

CELL_SIZE = 50
PITCH = 48
CELL_LEFT, GRID_TOP, SQUARE_LEFT = 16, 24, 528
# Where the layout leaves the 48-pixel pitch: Edit69 and the squares of the last two rows lie lower.
EDIT69_TOP = 409
SQUARE_ROW_TOPS = {8: 409, 9: 457}


def cell_column_row(n):
    return (n - 1) // 10, (n - 1) % 10


def cell_box(n):
    """(x, y) of the top-left corner of value cell `Edit<n>` in the client area."""
    column, row = cell_column_row(n)
    return CELL_LEFT + PITCH * column, (EDIT69_TOP if n == 69 else GRID_TOP + PITCH * row)


def square_box(n):
    """(x, y) of the top-left corner of bit square `Shape<n>` in the client area."""
    column, row = cell_column_row(n)
    top = SQUARE_ROW_TOPS.get(row, GRID_TOP + PITCH * row)
    return SQUARE_LEFT + PITCH * column, top


def cell_centre(n):
    x, y = cell_box(n)
    return x + CELL_SIZE // 2, y + CELL_SIZE // 2


# The text sits on one line at the top of a cell; the lower part of the box shows only its background.
CELL_FILL_OFFSET = (CELL_SIZE // 2, 40)


def cell_fill_point(n):
    x, y = cell_box(n)
    return x + CELL_FILL_OFFSET[0], y + CELL_FILL_OFFSET[1]


def square_centre(n):
    x, y = square_box(n)
    return x + CELL_SIZE // 2, y + CELL_SIZE // 2


def grey(level):
    return (level, level, level)


BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
RED = (255, 0, 0)
GREEN = (0, 128, 0)


# --- running a test script ----------------------------------------------------------------------------

def known_fault(window_manager, reason):
    """Skips one test under one window manager, where a fault of the program not fixed yet makes it fail
    there; `reason` names the fault. Under every other window manager the test runs as usual."""
    def decorate(test):
        def run(self, *args, **kwargs):
            if self.session is not None and self.session.window_manager == window_manager:
                self.skipTest(f"known fault under {window_manager}: {reason}")
            return test(self, *args, **kwargs)
        run.__name__, run.__doc__, run.__qualname__ = test.__name__, test.__doc__, test.__qualname__
        return run
    return decorate


class SessionTestCase(unittest.TestCase):
    """Test cases sharing one X session per class; the executable comes from the command line, the window
    manager from VZ_TEST_WINDOW_MANAGER."""

    executable = None
    session = None

    @classmethod
    def setUpClass(cls):
        cls.session = XSession().__enter__()

    @classmethod
    def tearDownClass(cls):
        if cls.session:
            cls.session.close()
            cls.session = None

    def start_program(self, executable=None):
        program = Program(self.session, executable or self.executable)
        self.addCleanup(program.stop)
        return program

    def wait_for_startup_picture(self, program):
        # The first frame is painted once the squares show their start-up fills.
        program.wait_for_pixels({square_centre(3): BLACK, square_centre(1): WHITE,
                                 cell_fill_point(1): grey(240)}, "the start-up picture")


# Exit code of a script whose tests were all skipped; CMake reports such a test as not run.
ALL_SKIPPED_EXIT_CODE = 77


def main():
    """Entry of each test script: `script.py EXECUTABLE [unittest options]`."""
    if len(sys.argv) < 2 or not os.access(sys.argv[1], os.X_OK):
        sys.exit(f"usage: {sys.argv[0]} EXECUTABLE [unittest options]")
    SessionTestCase.executable = os.path.abspath(sys.argv[1])
    print(f"window manager: {chosen_window_manager()}; time scale: {TIME_SCALE:g}", flush=True)
    result = unittest.main(module="__main__", argv=[sys.argv[0], "-v", *sys.argv[2:]], exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.testsRun and len(result.skipped) == result.testsRun:
        sys.exit(ALL_SKIPPED_EXIT_CODE)
