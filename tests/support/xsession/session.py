"""Processes and the X server: Xvfb on a display number the server picks itself (-displayfd), no TCP,
reachable only with a private cookie; optionally a private D-Bus session bus and the accessibility bus, as a
desktop starts them; a window manager (windowmanagers.py). Everything started here dies with the test, also
when the test fails or is killed: each child runs in its own process group, is stopped by its group id, and
has the kernel kill it if the test process dies (a ctest timeout sends SIGKILL)."""

import atexit
import ctypes
import os
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import threading
import time

from .input import Input
from .pictures import Screenshots
from .properties import WindowProperties
from .scale import chosen_scale
from .timing import (POLL_INTERVAL, PROBE_TIMEOUT, START_TIMEOUT, STEP_TIMEOUT, STOP_TIMEOUT, E2EError,
                     wait_until)
from .windowmanagers import WINDOW_MANAGERS, chosen_window_manager
from .xconnection import EmptyClipboard, XConnection, local_cookie_entry

# The screen is large enough for the window at its designed place and for a maximised window to differ
# clearly from the designed size; in logical pixels, so a scaled session's screen is as many times larger.
SCREEN_WIDTH = 1600
SCREEN_HEIGHT = 900
SCREEN_DEPTH = 24

_PR_SET_PDEATHSIG = 1
_PR_SET_CHILD_SUBREAPER = 36
# Bytes read at a time from a server's readiness pipe; its one line is short.
_PIPE_CHUNK = 256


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


def stop_with_leftovers(processes, mark):
    """Ends `processes` (started by spawn(), the last first), then every child of this process whose
    environment holds `mark` ("NAME=value"; None for none): what they left behind is noted before they
    stop (once ended it cannot be told apart), then stopped and reaped after them."""
    tracked = {process.pid for process in processes}
    left_behind = [pid for pid in _children_with(mark) if pid not in tracked] if mark else []
    for process in reversed(processes):
        stop_process(process)
    if mark:
        for pid in left_behind + [pid for pid in _children_with(mark) if pid not in left_behind]:
            _stop_child(pid, STOP_TIMEOUT)


class GuardedProcesses:
    """A context manager for what a session starts (its `_start`) and ends (its `close`): a signal, an
    exception or the test's end closes it, and children that lose their parent come to this process."""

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


class XSession(GuardedProcesses):
    """Xvfb, optionally a private session bus (with the accessibility bus), and a window manager on a
    free display with a private cookie; a context manager.

    window_manager: a key of WINDOW_MANAGERS, or None for the one VZ_TEST_WINDOW_MANAGER names (openbox
    when unset). session_bus: start a private D-Bus session bus. accessibility: also start the
    accessibility bus with accessibility switched on, as with a screen reader running (implies the bus).
    key_repeat: (delay in milliseconds, presses a second) of the keyboard's repeat, else the server's own.
    scale: the desktop's scale (scale.DesktopScale), or None for the one VZ_TEST_SCALE names (100 % when
    unset); screen: its size in device pixels, by default SCREEN_WIDTH × SCREEN_HEIGHT logical pixels.

    What it offers besides its processes: `input` (keys and the pointer, input.py), `windows` (what the X
    server tells about windows, properties.py) and `pixels` (the screen's pixels, pictures.py), each talking
    to the X server through the session's one connection.
    """

    # Prefix of the session folder, which holds the cookie and every process's log.
    FOLDER_PREFIX = "vz-x-"
    # Environment that would change the program's scale or platform, or lead it to an outer desktop's
    # display, buses or accessibility switches; the session sets what it needs itself.
    LEAKY_VARIABLES = ("QT_QPA_PLATFORM", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "GTK_THEME",
                       "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                       "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI",
                       "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_DEVICE_PIXEL_RATIO", "WAYLAND_DISPLAY",
                       "XAUTHORITY", "DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                       "QT_ACCESSIBILITY", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "NO_AT_BRIDGE")
    BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

    def __init__(self, window_manager=None, session_bus=False, accessibility=False,
                 screen=None, key_repeat=None, scale=None):
        self.window_manager = window_manager or chosen_window_manager()
        if self.window_manager not in WINDOW_MANAGERS:
            raise E2EError(f"unknown window manager {self.window_manager!r}; known: "
                           f"{', '.join(sorted(WINDOW_MANAGERS))}")
        wm = WINDOW_MANAGERS[self.window_manager]
        self.accessibility = accessibility
        self.session_bus = session_bus or accessibility or wm.needs_session_bus
        self.scale = scale or chosen_scale()
        factor = self.scale.factor
        self.screen = tuple(screen or (round(SCREEN_WIDTH * factor), round(SCREEN_HEIGHT * factor)))
        self.key_repeat = key_repeat
        self.tmpdir = None
        self.env = None
        self.display = None
        self._auth = None
        self._processes = []
        self._x = None
        self._empty_clipboard = None
        self.input = Input(self._connection, self.screen)
        self.windows = WindowProperties(self._connection)
        self.pixels = Screenshots(self._connection, self.screen)

    def _start(self):
        self.tmpdir = tempfile.mkdtemp(prefix=self.FOLDER_PREFIX)
        self._auth = os.path.join(self.tmpdir, "Xauthority")
        self._write_cookie(self._auth)
        runtime = os.path.join(self.tmpdir, "runtime")
        os.mkdir(runtime, 0o700)

        width, height = self.screen
        # -noreset: the server would otherwise reset whenever its last client leaves (a short-lived client,
        # a bus launcher once it has published its bus) and refuse a client arriving meanwhile, such as
        # the window manager, which then fails to open the display.
        repeat = []
        if self.key_repeat:
            delay_ms, rate = self.key_repeat
            repeat = ["-ardelay", str(delay_ms), "-arinterval", str(round(1000 / rate))]
        number = self._first_line(["Xvfb", "-displayfd", "{fd}", "-nolisten", "tcp", "-noreset",
                                   "-auth", self._auth, "-screen", "0", f"{width}x{height}x{SCREEN_DEPTH}",
                                   *repeat], "xvfb.log", env=os.environ.copy())
        self.display = f":{int(number)}"

        self.env = {key: value for key, value in os.environ.items() if key not in self.LEAKY_VARIABLES}
        self.env.update(DISPLAY=self.display, XAUTHORITY=self._auth, XDG_RUNTIME_DIR=runtime,
                        # No user settings of the window manager or the desktop.
                        XDG_CONFIG_HOME=os.path.join(self.tmpdir, "config"),
                        XDG_CACHE_HOME=os.path.join(self.tmpdir, "cache"),
                        XDG_DATA_HOME=os.path.join(self.tmpdir, "data"))
        # The desktop's scale, before any client starts, as a desktop session loads its resources first.
        self.env.update(self.scale.environment)
        if self.scale.resources:
            self._connection().merge_resources(self.scale.resources)

        if self.session_bus:
            self._start_buses()
        self._start_window_manager()
        self._start_services()
        self.input.park_pointer()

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
            name = self.windows.window_manager_name() or ""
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
                    wait_until(lambda: self.windows.active_window() == probe, "a probe window to become active",
                               min(PROBE_TIMEOUT, max(deadline - time.monotonic(), 0)))
                    return
                except E2EError:
                    if time.monotonic() >= deadline:
                        raise E2EError(f"{self.window_manager} activated no new window within "
                                       f"{START_TIMEOUT:.0f} s:\n{self.log(self.window_manager + '.log')}") \
                            from None
            finally:
                connection.destroy_window(probe)

    @staticmethod
    def _write_cookie(path):
        # One wildcard entry (any host, any display number), as `xauth` would write it.
        def field(data):
            return struct.pack(">H", len(data)) + data
        family_wild = 0xFFFF
        cookie = os.urandom(16)
        with open(path, "wb") as out:
            out.write(struct.pack(">H", family_wild) + field(b"") + field(b"") +
                      field(b"MIT-MAGIC-COOKIE-1") + field(cookie))
            out.write(local_cookie_entry(cookie))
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
        self._close_empty_clipboard()
        if self._x:
            self._x.close()
            self._x = None
        # What the session's processes left behind carries the session's cookie in its environment.
        stop_with_leftovers(self._processes, f"XAUTHORITY={self._auth}" if self._auth else None)
        self._processes.clear()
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

    def atom(self, name):
        return self._connection().atom(name)

    def clear_clipboard(self):
        """Empties the clipboard: the test holds it, with nothing on it, until a program copies."""
        self._close_empty_clipboard()
        self._empty_clipboard = EmptyClipboard(self.new_connection())

    def _close_empty_clipboard(self):
        if self._empty_clipboard:
            self._empty_clipboard.close()
            self._empty_clipboard = None

    def clipboard_text(self):
        empty = self._empty_clipboard.window if self._empty_clipboard else None
        return self._connection().clipboard_text(STEP_TIMEOUT, empty)

    def ask_window_manager(self, window, message, *data):
        """An EWMH request to the window manager about `window`, such as _NET_WM_MOVERESIZE."""
        self._connection().ask_window_manager(window, message, data)

    def _connection(self):
        if self._x is None:
            self._x = XConnection(self.display, self._auth)
        return self._x

    def new_connection(self):
        """A connection of the caller's own, for a watcher that reads the events it asks for; the caller
        closes it."""
        return XConnection(self.display, self._auth)
