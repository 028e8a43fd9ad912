"""The window managers a session can run, one entry each: how to start it and how to tell that it manages
the screen."""

import os
from typing import NamedTuple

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
