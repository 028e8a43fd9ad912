"""A private X session for the end-to-end tests, and the program running in it.

Each test script starts its own Xvfb (on a display number the server picks itself, no TCP, a private
cookie) and the openbox window manager, runs the real executable in it, drives it with real input
through XTEST (xdotool) and reads what a user would see: the managed windows, their properties and the
pixels on the screen. Everything started here dies with the test, also when the test fails or is killed.

Only the standard library and command-line tools are used: Xvfb, openbox, xdotool, xprop, xwininfo,
xset, xev, wmctrl and ImageMagick's import.
"""

import ctypes
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

# The screen is large enough for the window at its designed place and for a maximised window to differ
# clearly from the designed size.
SCREEN_WIDTH = 1600
SCREEN_HEIGHT = 900
SCREEN_DEPTH = 24

# Generous limits for a slow shared machine: every wait polls and ends as soon as its condition holds.
START_TIMEOUT = 30.0
STEP_TIMEOUT = 10.0
POLL_INTERVAL = 0.05
# How long a closed error box is watched to make sure it does not come back.
QUIET_PERIOD = 1.5

_PR_SET_PDEATHSIG = 1
# Bytes read at a time from a server's readiness pipe; its one line is short.
_PIPE_CHUNK = 256


class E2EError(AssertionError):
    """A condition the test waited for did not come about."""


def _die_with_parent():
    # Runs in the child before exec: if the test process is killed (a ctest timeout sends SIGKILL), the
    # kernel kills the X server, the window manager and the program too.
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


def _raise_on_signal(signum, _frame):
    raise KeyboardInterrupt(f"signal {signum}")


def wait_until(condition, what, timeout=STEP_TIMEOUT):
    """Polls `condition` until it returns a true value, which is returned; fails after `timeout`."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise E2EError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(POLL_INTERVAL)


def holds_for(observe, expected, what, period=QUIET_PERIOD):
    """Polls `observe()` for `period` seconds; fails as soon as it differs from `expected`."""
    deadline = time.monotonic() + period
    while time.monotonic() < deadline:
        seen = observe()
        if seen != expected:
            raise E2EError(f"{what}: saw {seen!r}, expected {expected!r} throughout {period} s")
        time.sleep(POLL_INTERVAL)


class Image:
    """A screenshot: 24-bit RGB rows, read from ImageMagick's binary PPM output."""

    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = rgb

    @classmethod
    def from_ppm(cls, data):
        # P6 header: magic, width, height, maximum value, each followed by white space.
        match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        if not match or int(match.group(3)) != 255:
            raise E2EError("the screenshot is not an 8-bit binary PPM")
        width, height = int(match.group(1)), int(match.group(2))
        rgb = data[match.end():match.end() + width * height * 3]
        if len(rgb) != width * height * 3:
            raise E2EError("the screenshot is truncated")
        return cls(width, height, rgb)

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise E2EError(f"pixel ({x}, {y}) is outside the {self.width}x{self.height} screen")
        offset = (y * self.width + x) * 3
        return tuple(self.rgb[offset:offset + 3])

    def crop(self, x, y, width, height):
        rows = [self.rgb[((y + row) * self.width + x) * 3:((y + row) * self.width + x + width) * 3]
                for row in range(height)]
        return Image(width, height, b"".join(rows))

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


class XSession:
    """Xvfb plus openbox on a free display, with a private cookie; a context manager."""

    # Prefix of the session folder, which holds the cookie and every process's log.
    FOLDER_PREFIX = "vz-e2e-"
    # Environment that would change the program's scale or platform; the program must choose them itself.
    LEAKY_VARIABLES = ("QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                       "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI",
                       "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_DEVICE_PIXEL_RATIO", "WAYLAND_DISPLAY",
                       "XAUTHORITY", "DISPLAY")

    def __init__(self):
        self.tmpdir = None
        self.env = None
        self.display = None
        self._processes = []

    def __enter__(self):
        signal.signal(signal.SIGTERM, _raise_on_signal)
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
        auth = os.path.join(self.tmpdir, "Xauthority")
        self._write_cookie(auth)
        runtime = os.path.join(self.tmpdir, "runtime")
        os.mkdir(runtime, 0o700)

        # -noreset: the server would otherwise reset whenever its last client leaves (a short-lived xprop,
        # a bus launcher once it has published its bus) and refuse a client arriving meanwhile, such as
        # openbox, which then fails to open the display.
        number = self._first_line(["Xvfb", "-displayfd", "{fd}", "-nolisten", "tcp", "-noreset",
                                   "-auth", auth, "-screen", "0",
                                   f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x{SCREEN_DEPTH}"],
                                  "xvfb.log", env=os.environ.copy())
        self.display = f":{int(number)}"

        self.env = {key: value for key, value in os.environ.items() if key not in self.LEAKY_VARIABLES}
        self.env.update(DISPLAY=self.display, XAUTHORITY=auth, XDG_RUNTIME_DIR=runtime,
                        XDG_CONFIG_HOME=os.path.join(self.tmpdir, "config"),  # no user openbox config
                        XDG_CACHE_HOME=os.path.join(self.tmpdir, "cache"))

        self._start_services()
        self.spawn(["openbox", "--sm-disable"], log="openbox.log")
        wait_until(self._window_manager_ready, "openbox to manage the screen", START_TIMEOUT)
        self.park_pointer()

    def _start_services(self):
        """What a session needs running before the window manager starts; the plain one needs nothing."""

    def park_pointer(self):
        # In a corner, away from every window, so no hover effect shows in the pictures.
        self.xdotool("mousemove", 0, SCREEN_HEIGHT - 1)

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
        server = self.spawn(argv, env=env, pass_fds=(write_end,), log=log)
        os.close(write_end)
        text = b""
        deadline = time.monotonic() + START_TIMEOUT
        os.set_blocking(read_end, False)
        try:
            while not text.endswith(b"\n"):
                if server.poll() is not None:
                    raise E2EError(f"{argv[0]} ended with code {server.returncode} before it was ready")
                if time.monotonic() > deadline:
                    raise E2EError(f"{argv[0]} did not report that it is ready")
                try:
                    chunk = os.read(read_end, _PIPE_CHUNK)
                except BlockingIOError:
                    time.sleep(POLL_INTERVAL)
                    continue
                if not chunk:
                    raise E2EError(f"{argv[0]} closed its pipe")
                text += chunk
        finally:
            os.close(read_end)
        return text.decode().strip()

    def _window_manager_ready(self):
        result = self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
        return result.returncode == 0 and "window id" in result.stdout

    def spawn(self, argv, env=None, pass_fds=(), log=None):
        """Starts a process that ends with the session; its output goes to `log` in the session folder."""
        out = open(os.path.join(self.tmpdir, log), "ab") if log else subprocess.DEVNULL
        process = subprocess.Popen(argv, env=env if env is not None else self.env, stdin=subprocess.DEVNULL,
                                   stdout=out, stderr=out, pass_fds=pass_fds, preexec_fn=_die_with_parent)
        if log:
            out.close()
        self._processes.append(process)
        return process

    def close(self):
        # The program first, the X server last; each one only by its own process id.
        for process in reversed(self._processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self._processes.clear()
        if self.tmpdir:
            shutil.rmtree(self.tmpdir, ignore_errors=True)
            self.tmpdir = None

    # --- talking to the X server -------------------------------------------------------------------

    def run(self, argv, check=True, timeout=STEP_TIMEOUT):
        result = subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                                text=True, timeout=timeout)
        if check and result.returncode != 0:
            raise E2EError(f"{' '.join(argv)} failed ({result.returncode}): {result.stderr.strip()}")
        return result

    def xdotool(self, *args):
        return self.run(["xdotool", *map(str, args)]).stdout

    def screenshot(self):
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=STEP_TIMEOUT,
                              check=True).stdout
        return Image.from_ppm(data)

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
    """The executable under test, started in a session; its main window is found by process id."""

    MAIN_TITLE = "Vedurazaravaza"
    CLIENT_WIDTH = 1030
    CLIENT_HEIGHT = 523

    def __init__(self, session, executable):
        self.session = session
        self.process = session.spawn([executable], log=f"program-{time.monotonic_ns()}.log")
        self.window = wait_until(self._find_main_window, "the main window to be mapped", START_TIMEOUT)
        wait_until(lambda: session.active_window() == self.window, "the main window to become active")

    @property
    def pid(self):
        return self.process.pid

    def _find_main_window(self):
        if self.process.poll() is not None:
            raise E2EError(f"the program ended with code {self.process.returncode} before showing a window")
        for window in self.session.managed_windows():
            if (self.session.window_pid(window) == self.pid and
                    self.session.window_title(window) == self.MAIN_TITLE):
                return window
        return None

    def windows(self):
        """The program's managed top-level windows."""
        return [w for w in self.session.managed_windows() if self.session.window_pid(w) == self.pid]

    def other_windows(self):
        """The program's managed top-level windows besides the main window, such as an error box."""
        return [w for w in self.windows() if w != self.window]

    def client_origin(self):
        x, y, _, _ = self.session.client_geometry(self.window)
        return x, y

    def client_pixels(self, points):
        """The colours at client points, from one screenshot, as {(x, y): (r, g, b)}."""
        origin_x, origin_y = self.client_origin()
        image = self.session.screenshot()
        return {(x, y): image.pixel(origin_x + x, origin_y + y) for x, y in points}

    def keep_pixels(self, expected, what, period=QUIET_PERIOD):
        """Fails if any client point in `expected` leaves its colour within `period` seconds."""
        expected = {point: tuple(colour) for point, colour in expected.items()}
        holds_for(lambda: self.client_pixels(expected), expected, what, period)

    def wait_for_pixels(self, expected, what, timeout=STEP_TIMEOUT):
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
            raise E2EError(f"{error}: {details}") from None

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

    def expect_no_other_window(self, period=QUIET_PERIOD):
        """Watches for `period` seconds that no window besides the main window opens."""
        holds_for(lambda: [self.session.window_title(w) for w in self.other_windows()], [],
                  "no window besides the main window", period)

    def describe(self, windows):
        return ", ".join(f"0x{w:x} {self.session.window_title(w)!r}" for w in windows)

    def click_client(self, x, y, button=1):
        origin_x, origin_y = self.client_origin()
        self.session.click(origin_x + x, origin_y + y, button)

    def wait_active(self):
        wait_until(lambda: self.session.active_window() == self.window, "the main window to be active again")

    def wait_exit(self, timeout=STEP_TIMEOUT):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise E2EError(f"the program did not end within {timeout:.0f} s") from None

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class MapWatcher:
    """Records every top-level window the X server maps, also one shown only for a moment, which polling
    the window list could miss. Runs `xev` on the root window; a context manager."""

    _SYNC_PROPERTY = "_VZ_E2E_SYNC"

    def __init__(self, session):
        self.session = session
        self.log = os.path.join(session.tmpdir, f"maps-{time.monotonic_ns()}.log")
        self.process = session.spawn(["xev", "-root", "-event", "substructure", "-event", "property"],
                                      log=os.path.basename(self.log))
        # xev is listening once a change of a root property shows up in its log.
        wait_until(self._synced, "the map watcher to listen")

    def _synced(self):
        self.session.run(["xprop", "-root", "-f", self._SYNC_PROPERTY, "32c", "-set", self._SYNC_PROPERTY,
                          str(time.monotonic_ns() % 1000)])
        with open(self.log, encoding="utf-8", errors="replace") as out:
            return self._SYNC_PROPERTY in out.read()

    def mapped(self):
        """Ids of the top-level windows mapped so far, window-manager frames included (not pop-ups)."""
        with open(self.log, encoding="utf-8", errors="replace") as out:
            text = out.read()
        # Each event is a paragraph; the second line names the mapped window.
        found = re.findall(r"MapNotify event.*?\n\s+event 0x[0-9a-f]+, window (0x[0-9a-f]+), override NO",
                           text)
        return [int(window, 16) for window in found]

    def __enter__(self):
        return self

    def __exit__(self, *_exc):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait()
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

class SessionTestCase(unittest.TestCase):
    """Test cases sharing one X session per script; the executable comes from the command line."""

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
    result = unittest.main(module="__main__", argv=[sys.argv[0], "-v", *sys.argv[2:]], exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.testsRun and len(result.skipped) == result.testsRun:
        sys.exit(ALL_SKIPPED_EXIT_CODE)
