"""A private desktop session with the accessibility bus, for reading the program as a screen reader does.

The end-to-end tests' X session (tests/e2e/xsession.py: Xvfb on a display number the server picks, no
TCP, a private cookie, and openbox) plus a private D-Bus session bus and the accessibility bus launcher,
started before the window manager; the real executable runs in it with Qt's accessibility bridge switched
on. Everything started here is a child of the test and dies with it, also when the test is killed. The
accessibility client (pyatspi) is imported by the test once the session's buses are known.
"""

import os
import sys

# One session helper for both suites: the X server, the window manager and the process handling live in
# the end-to-end tests' folder.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "e2e"))

# The screen-reader test takes its failure type, its waiting and its limits from here.
from xsession import START_TIMEOUT, E2EError as SessionError, XSession, wait_until  # noqa: E402,F401

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


class A11ySession(XSession):
    """Xvfb, a session bus, the accessibility bus and openbox; a context manager."""

    FOLDER_PREFIX = "vz-a11y-"
    # The session sets up its own buses; an outer desktop's must not leak in, nor its accessibility switches.
    LEAKY_VARIABLES = XSession.LEAKY_VARIABLES + ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                                                  "QT_ACCESSIBILITY", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON",
                                                  "NO_AT_BRIDGE")

    def _start_services(self):
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._first_line(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address={fd}"], "dbus.log")
        # The launcher serves org.a11y.Bus on the session bus and starts the accessibility bus itself.
        self.spawn([BUS_LAUNCHER, "--launch-immediately", "--a11y=1"], log="at-spi.log")
        wait_until(self._accessibility_bus_ready, "the accessibility bus", START_TIMEOUT)

    def _accessibility_bus_ready(self):
        result = self.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                           "org.a11y.Bus.GetAddress"], check=False)
        return result.returncode == 0 and "unix:" in result.stdout

    def log(self, name):
        """The text a process of the session wrote, for failure messages."""
        try:
            with open(os.path.join(self.tmpdir, name), encoding="utf-8", errors="replace") as text:
                return text.read()
        except OSError:
            return ""

    def start_program(self, executable):
        """Runs the program with Qt's accessibility bridge on, as with a screen reader running; the session
        bus address comes with the session's environment."""
        env = dict(self.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        return self.spawn([executable], env=env, log="program.log")
