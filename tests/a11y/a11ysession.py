"""A private desktop session with the accessibility bus, for reading the program as a screen reader does.

Starts Xvfb (on a display number the server picks, no TCP, a private cookie), a private D-Bus session bus,
the accessibility bus launcher and the openbox window manager, then the real executable with Qt's
accessibility bridge switched on. Everything started here is a child of the test and dies with it, also
when the test is killed. Only the standard library and Debian's command-line tools are used here; the
accessibility client (pyatspi) is imported by the test once the session's buses are known.
"""

import ctypes
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import time

SCREEN_SIZE = "1600x900x24"

# Generous limits for a slow shared machine: every wait polls and ends as soon as its condition holds.
START_TIMEOUT = 30.0
STEP_TIMEOUT = 10.0
POLL_INTERVAL = 0.05

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

_PR_SET_PDEATHSIG = 1
# Environment that would change the program's scale, platform or buses; the session sets its own.
_LEAKY_VARIABLES = ("QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                    "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI",
                    "WAYLAND_DISPLAY", "XAUTHORITY", "DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                    "AT_SPI_BUS_ADDRESS", "QT_ACCESSIBILITY", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON",
                    "NO_AT_BRIDGE")


class SessionError(AssertionError):
    """A condition the test waited for did not come about."""


def _die_with_parent():
    # Runs in the child before exec: if the test process is killed (a ctest timeout sends SIGKILL), the
    # kernel ends the child too.
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


def _raise_on_signal(signum, _frame):
    raise KeyboardInterrupt(f"signal {signum}")


def wait_until(condition, what, timeout=STEP_TIMEOUT):
    """Polls `condition` until it returns a true value, which is returned; fails after `timeout`."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise SessionError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(POLL_INTERVAL)


class A11ySession:
    """Xvfb, a session bus, the accessibility bus and openbox; a context manager."""

    def __init__(self):
        self.tmpdir = None
        self.env = None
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
        self.tmpdir = tempfile.mkdtemp(prefix="vz-a11y-")
        auth = os.path.join(self.tmpdir, "Xauthority")
        self._write_cookie(auth)
        runtime = os.path.join(self.tmpdir, "runtime")
        os.mkdir(runtime, 0o700)
        self.env = {key: value for key, value in os.environ.items() if key not in _LEAKY_VARIABLES}
        self.env.update(XAUTHORITY=auth, XDG_RUNTIME_DIR=runtime,
                        XDG_CONFIG_HOME=os.path.join(self.tmpdir, "config"),
                        XDG_CACHE_HOME=os.path.join(self.tmpdir, "cache"))

        # -noreset: the server would otherwise reset whenever its last client leaves, such as the bus
        # launcher after it has published the accessibility bus, and refuse a client arriving meanwhile.
        display = self._first_line(["Xvfb", "-displayfd", "{fd}", "-nolisten", "tcp", "-noreset", "-auth", auth,
                                    "-screen", "0", SCREEN_SIZE], "xvfb.log")
        self.env["DISPLAY"] = f":{int(display)}"
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._first_line(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address={fd}"], "dbus.log")
        # The launcher serves org.a11y.Bus on the session bus and starts the accessibility bus itself.
        self.spawn([BUS_LAUNCHER, "--launch-immediately", "--a11y=1"], log="at-spi.log")
        wait_until(self._accessibility_bus_ready, "the accessibility bus", START_TIMEOUT)
        self.spawn(["openbox", "--sm-disable"], log="openbox.log")
        wait_until(self._window_manager_ready, "openbox to manage the screen", START_TIMEOUT)

    def _first_line(self, argv, log):
        """Starts a server that writes one line to the pipe `{fd}` in argv once it is ready; returns it."""
        read_end, write_end = os.pipe()
        argv = [arg.replace("{fd}", str(write_end)) for arg in argv]
        server = self.spawn(argv, pass_fds=(write_end,), log=log)
        os.close(write_end)
        text = b""
        deadline = time.monotonic() + START_TIMEOUT
        os.set_blocking(read_end, False)
        try:
            while not text.endswith(b"\n"):
                if server.poll() is not None:
                    raise SessionError(f"{argv[0]} ended with code {server.returncode} before it was ready")
                if time.monotonic() > deadline:
                    raise SessionError(f"{argv[0]} did not report that it is ready")
                try:
                    chunk = os.read(read_end, 256)
                except BlockingIOError:
                    time.sleep(POLL_INTERVAL)
                    continue
                if not chunk:
                    raise SessionError(f"{argv[0]} closed its pipe")
                text += chunk
        finally:
            os.close(read_end)
        return text.decode().strip()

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

    def _accessibility_bus_ready(self):
        result = self.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                           "org.a11y.Bus.GetAddress"], check=False)
        return result.returncode == 0 and "unix:" in result.stdout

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
        # Last started first, each one only by its own process id.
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

    def log(self, name):
        """The text a process of the session wrote, for failure messages."""
        try:
            with open(os.path.join(self.tmpdir, name), encoding="utf-8", errors="replace") as text:
                return text.read()
        except OSError:
            return ""

    def run(self, argv, check=True, timeout=STEP_TIMEOUT):
        result = subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                                text=True, timeout=timeout)
        if check and result.returncode != 0:
            raise SessionError(f"{' '.join(argv)} failed ({result.returncode}): {result.stderr.strip()}")
        return result

    def xdotool(self, *args):
        return self.run(["xdotool", *map(str, args)]).stdout

    def start_program(self, executable):
        """Runs the program with Qt's accessibility bridge on, as with a screen reader running."""
        env = dict(self.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        return self.spawn([executable], env=env, log="program.log")
