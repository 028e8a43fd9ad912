"""The Windows program under Wine, in the end-to-end tests' private X session.

The X session (Xvfb + openbox, real input through XTEST, screenshots) is the project's one X session helper; this
module adds Wine: a private prefix, set up once, in which Windows itself draws each window's frame, and the
program started in it. The window system's own view of the main window (styles, rectangles, the hit test,
the system menu) comes from `framestate.exe`, a small Win32 program started beside it. Openbox leaves
Alt+Space to the program, which opens the system menu with it as on Windows.

What the prefix holds beyond `wineboot`:
- Wine draws the Windows frame itself (X11 Driver "Decorated" = N): the frame, its sizing edges and its
  buttons then behave as Windows' own, and the window manager only stacks and focuses the window.
- Wine's own fonts (Debian's fonts-wine) sit in C:\\windows\\Fonts, as a Windows installation has its
  fonts; Wine does not look for them where Debian installs them.
- The system's message font is Tahoma 9 pt, as Windows 10 and 11 have Segoe UI 9 pt there while their
  old dialog font stays 8 pt: the two differ, as on Windows, so a test can tell which one the program uses.

A session whose scale is Windows' LogPixels (VZ_TEST_SCALE=LogPixels:192 for 200 %) writes that DPI into
its prefix before Wine starts, as the display settings do on Windows: such a session needs a prefix of its
own, since the DPI stays in the prefix.
"""

import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import unittest

# The one place that names the X session helper (CTest also puts tests/support on PYTHONPATH).
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import windowdesign  # noqa: E402
import xsession  # noqa: E402
from xsession import (BLACK, GREEN, RED, WHITE, E2EError, Image, MapWatcher, Program,  # noqa: E402,F401
                      XSession, cell_box, cell_centre, cell_fill_point, grey, holds_for, square_box,
                      square_centre, startup_colours, wait_until)

START_TIMEOUT = xsession.START_TIMEOUT
STEP_TIMEOUT = xsession.STEP_TIMEOUT
QUIET_PERIOD = xsession.QUIET_PERIOD
# Wine starts a program in 1 to 9 s on a busy machine; a new prefix takes longer still.
WINE_START_TIMEOUT = 4 * START_TIMEOUT
PREFIX_TIMEOUT = 300

# Where Debian's fonts-wine puts Wine's own fonts.
WINE_FONTS = "/usr/share/wine/fonts"
# The message font the prefix gets: Tahoma, 12 pixels high (9 pt at 96 dpi).
MESSAGE_FONT_FACE = "Tahoma"
MESSAGE_FONT_HEIGHT = 12
# Openbox's settings as Debian installs them, and in them the key binding that would take Alt+Space.
OPENBOX_SETTINGS = "/etc/xdg/openbox/rc.xml"
OPENBOX_ALT_SPACE = re.compile(r"\s*<keybind key=\"A-space\">.*?</keybind>", re.S)
# Marks a prefix that has been set up completely.
PREPARED_STAMP = "vedurazaravaza-prepared"
# Where Windows keeps the DPI of the display, as Wine reads it at start: the user's and the machine's.
DPI_KEYS = ("HKCU\\Control Panel\\Desktop",
            "HKLM\\System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts")

# Where the message starts inside an error box's client area: right of the error icon, on the first line.
TEXT_POINT = (0.5, 0.25)


def box_lines(message):
    """The error box's text for an error message ending in a full stop, line by line."""
    return windowdesign.box_lines(message)


# What the hit test answers (winuser.h).
HTCLIENT = 1
HTCAPTION = 2
HTBORDER = 18


def wine_environment(prefix):
    return {"WINEPREFIX": prefix, "WINEDEBUG": "-all",
            # No Mono and no Gecko: the program needs neither, and Wine would offer to download them.
            "WINEDLLOVERRIDES": "mscoree,mshtml=", "WINEARCH": "win64"}


def _logfont(face, height):
    """A LOGFONTW (92 bytes) as the registry stores the system's fonts: normal weight, default character
    set, `height` pixels high."""
    normal_weight = 400
    default_charset = 1
    header = struct.pack("<lllll8B", -height, 0, 0, 0, normal_weight, 0, 0, 0, default_charset, 0, 0, 0, 0)
    name = face.encode("utf-16-le").ljust(64, b"\0")
    return header + name


def prepare_prefix(prefix):
    """Creates and sets up the Wine prefix unless that was done before; returns the seconds it took."""
    if os.path.exists(os.path.join(prefix, PREPARED_STAMP)):
        return 0.0
    started = time.monotonic()
    env = {key: value for key, value in os.environ.items() if key != "DISPLAY"}
    env.update(wine_environment(prefix))
    shutil.rmtree(prefix, ignore_errors=True)
    subprocess.run(["wineboot", "-i"], env=env, check=True, timeout=PREFIX_TIMEOUT,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    fonts = os.path.join(prefix, "drive_c", "windows", "Fonts")
    os.makedirs(fonts, exist_ok=True)
    for font in glob.glob(os.path.join(WINE_FONTS, "*.ttf")):
        shutil.copy(font, fonts)

    message_font = _logfont(MESSAGE_FONT_FACE, MESSAGE_FONT_HEIGHT).hex(",")
    settings = os.path.join(prefix, "vedurazaravaza.reg")
    with open(settings, "w", encoding="utf-16") as out:
        out.write("Windows Registry Editor Version 5.00\r\n\r\n"
                  "[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"
                  "\"Decorated\"=\"N\"\r\n\r\n"
                  "[HKEY_CURRENT_USER\\Control Panel\\Desktop\\WindowMetrics]\r\n"
                  f"\"MessageFont\"=hex:{message_font}\r\n")
    subprocess.run(["wine", "regedit", "/S", settings], env=env, check=True, timeout=PREFIX_TIMEOUT,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], env=env, check=True, timeout=PREFIX_TIMEOUT)
    with open(os.path.join(prefix, PREPARED_STAMP), "w", encoding="utf-8") as out:
        out.write("set up by tests/windows/winsession.py\n")
    return time.monotonic() - started


class WineSession(XSession):
    """The X session with Wine's environment; every Wine process of the prefix ends with it."""

    FOLDER_PREFIX = "vz-wine-"

    def __init__(self, prefix=None):
        super().__init__()
        self.prefix = os.path.abspath(prefix or os.environ["VZ_WINEPREFIX"])

    def _start_services(self):
        prepare_prefix(self.prefix)
        self.env.update(wine_environment(self.prefix))
        if self.scale.setting == xsession.LOG_PIXELS:
            self._set_dpi(self.scale.value)
        if self.window_manager == "openbox":
            self._leave_alt_space_to_windows()

    def _set_dpi(self, dpi):
        """Sets the prefix's display DPI; Wine reads it when its server starts, which is after this."""
        for key in DPI_KEYS:
            self.run(["wine", "reg", "add", key, "/v", xsession.LOG_PIXELS, "/t", "REG_DWORD", "/d", str(dpi),
                      "/f"], timeout=PREFIX_TIMEOUT)
        self.run(["wineserver", "-w"], timeout=PREFIX_TIMEOUT)

    def _leave_alt_space_to_windows(self):
        """On Windows, Alt+Space opens the window's system menu; openbox takes that key for a window menu of
        its own. Openbox reads its usual settings again, without that one key."""
        with open(OPENBOX_SETTINGS, encoding="utf-8") as f:
            text, count = OPENBOX_ALT_SPACE.subn("", f.read())
        if count != 1:
            raise E2EError(f"{OPENBOX_SETTINGS} binds Alt+Space {count} times, not once")
        path = os.path.join(self.env["XDG_CONFIG_HOME"], "openbox", "rc.xml")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)
        # Openbox names its theme on the root window each time it has read its settings.
        self._connection().delete_property(self.root_window, "_OB_THEME")
        self.run(["openbox", "--reconfigure"])
        wait_until(lambda: self.windows.property_text(self.root_window, "_OB_THEME"), "openbox to read its settings again")

    def close(self):
        # Wine's own processes of this private prefix (wineserver, explorer) go before the X server.
        if self.env is not None and self.display is not None:
            subprocess.run(["wineserver", "-k"], env=self.env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=STEP_TIMEOUT,
                           check=False)
        super().close()

    def wine(self, *argv, check=True, timeout=None):
        """Runs a Windows program to its end; returns the finished process."""
        return self.run(["wine", *map(str, argv)], check=check, timeout=timeout or WINE_START_TIMEOUT)


class FrameState:
    """How Windows sees a window, as framestate.exe prints it."""

    def __init__(self, text):
        self.values = dict(line.split("=", 1) for line in text.splitlines() if "=" in line)

    def flag(self, name):
        return self.values[name] == "1"

    def rect(self, name):
        """(x, y, width, height) of "outer" (the window rectangle) or "client" (the client area)."""
        return tuple(int(part) for part in self.values[name].split(","))

    def button(self, name):
        """Screen point at the centre of a title-bar button: "minimize", "maximize" or "close"."""
        return tuple(int(part) for part in self.values[f"button.{name}"].split(","))

    def menu_entries(self):
        """The open system menu's entries as it shows them: name → "enabled" or "greyed"."""
        return {key[len("menu."):]: value for key, value in self.values.items() if key.startswith("menu.")}

    def hits(self):
        return {key[len("hit."):]: int(value) for key, value in self.values.items() if key.startswith("hit.")}


class WineProgram(Program):
    """A Windows program started under Wine in a session; its main window is found by title and process."""

    def __init__(self, session, executable, frame_state_exe, title=Program.MAIN_TITLE):
        self.session = session
        self.frame_state_exe = frame_state_exe
        self.MAIN_TITLE = title
        self.log_name = f"program-{time.monotonic_ns()}.log"
        self.process = session.spawn(["wine", executable], log=self.log_name)
        self.window = wait_until(self._find_main_window, f"the window {title!r} to be mapped",
                                 WINE_START_TIMEOUT)
        wait_until(lambda: session.windows.active_window() == self.window, "the main window to become active")
        self._client_origin = None
        self.refresh_frame()

    def frame_state(self, buttons=False, menu=False):
        """How Windows sees the main window; with `buttons`, also where the title-bar buttons are; with
        `menu`, also what its open system menu shows."""
        def report():
            extra = ["buttons"] if buttons else ["menu"] if menu else []
            result = self.session.wine(self.frame_state_exe, self.MAIN_TITLE, *extra, check=False)
            if result.returncode != 0:
                raise E2EError(f"framestate.exe found no window {self.MAIN_TITLE!r} ({result.returncode})")
            state = FrameState(result.stdout)
            if "end" not in state.values:
                raise E2EError(f"framestate.exe's report is cut short: {result.stdout!r}")
            return state

        return report()

    def wait_for_frame(self, condition, what):
        """Waits until `condition(state)` holds for how Windows sees the main window; a time-out says what
        Windows last reported, which tells a window left maximised from one restored elsewhere."""
        seen = []

        def holds():
            state = self.frame_state()
            seen[:] = [state]
            return condition(state)
        try:
            return wait_until(holds, what)
        except E2EError as error:
            last = seen[0]
            raise E2EError(f"{error}; Windows last reported zoomed={last.flag('zoomed')}, window rectangle "
                           f"{last.rect('outer')}, client area {last.rect('client')}") from None

    def open_system_menu(self):
        """Opens the main window's system menu as a person does, with Alt+Space; returns the frame state
        with what the menu shows."""
        self.session.input.key("alt+space")
        shown = []

        def is_open():
            state = self.frame_state(menu=True)
            shown[:] = [state] if state.values.get("menu", "none") != "none" else []
            return shown
        wait_until(is_open, "the system menu to open")
        return shown[0]

    def system_menu_closed(self):
        return self.frame_state(menu=True).values.get("menu") == "none"

    def refresh_frame(self):
        """Reads the client area's place anew, after the window moved or changed its size."""
        state = self.frame_state()
        self._client_origin = state.rect("client")[:2]
        return state

    def client_origin(self):
        # Windows draws the frame inside the X window, so the client area is where Windows says.
        return self._client_origin


class ConfigureWatcher:
    """Records every size an X window takes, also one held only for a moment, which polling could miss,
    through a connection of its own; a context manager."""

    def __init__(self, session, window):
        self._window = window
        self._sizes = []
        self._connection = session.new_connection()
        self._connection.watch_structure(window)

    def sizes(self):
        self._sizes += self._connection.sizes(self._window)
        return list(self._sizes)

    def __enter__(self):
        return self

    def __exit__(self, *_exc):
        self._connection.close()
        return False


class PopupWatcher(MapWatcher):
    """Records the pop-up windows (menus) the X server maps and unmaps; a context manager."""

    def open(self):
        """Ids of the pop-ups mapped since the watcher started and not unmapped since."""
        shown = []
        for kind, window, override in self.changes():
            if kind == "map" and override:
                shown.append(window)
            elif kind == "unmap" and window in shown:
                shown.remove(window)
        return shown


class WineTestCase(xsession.SessionTestCase):
    """Test cases sharing one X session with Wine per script; the programs come from the command line."""

    startup_failure_probe = None
    frame_state_exe = None
    session_class = WineSession

    def start_program(self, executable=None, title=Program.MAIN_TITLE):
        program = WineProgram(self.session, executable or self.executable, self.frame_state_exe, title)
        self.addCleanup(program.stop)
        return program

    def box_text(self, box):
        """The box's text as lines, through its own context menu (Select All, then Copy) and the clipboard;
        the copy has plain line breaks where the box has CR LF."""
        session = self.session
        x, y, width, height = session.windows.client_geometry(box)
        point = (x + int(width * TEXT_POINT[0]), y + int(height * TEXT_POINT[1]))
        copied = []
        # An empty clipboard first, so an earlier box's text cannot pass for this one's: the test owns the
        # clipboard until the box's Copy takes it over.
        session.clear_clipboard()

        def choose_from_context_menu(keys):
            # Keys go to the menu only once it is open; the next step waits until it has closed.
            with PopupWatcher(session) as popups:
                session.input.click(*point, button=3)
                wait_until(popups.open, "the text's context menu to open")
                session.input.key(*keys)
                wait_until(lambda: not popups.open(), "the text's context menu to close")

        def copy_once():
            choose_from_context_menu(("Up", "Return"))      # the last entry: Select All
            choose_from_context_menu(("Down", "Return"))    # the first entry: Copy
            text = session.clipboard_text()
            copied[:] = [text] if text else []
            return copied

        wait_until(copy_once, "the box's text on the clipboard")
        session.input.park_pointer()
        return copied[0].replace("\r\n", "\n").split("\n")


def main():
    """Entry of each test script: `script.py PROGRAM.exe STARTUPFAILUREPROBE.exe FRAMESTATE.exe [options]`."""
    if len(sys.argv) < 4 or not all(os.path.isfile(path) for path in sys.argv[1:4]):
        sys.exit(f"usage: {sys.argv[0]} PROGRAM.exe STARTUPFAILUREPROBE.exe FRAMESTATE.exe [unittest options]")
    WineTestCase.executable, WineTestCase.startup_failure_probe, WineTestCase.frame_state_exe = \
        (os.path.abspath(path) for path in sys.argv[1:4])
    result = unittest.main(module="__main__", argv=[sys.argv[0], "-v", *sys.argv[4:]], exit=False).result
    sys.exit(0 if result.wasSuccessful() else 1)
