"""A private X session for the tests that run the real program, and the program running in it.

One session is: Xvfb on a display number the server picks itself (-displayfd), no TCP, reachable only with
a private cookie; optionally a private D-Bus session bus and the accessibility bus, as a desktop starts
them; a window manager chosen by the caller (openbox unless told otherwise); then the executable under
test. The tests drive it with real input through XTEST and read what a user would see: the
managed windows, their properties and the pixels on the screen. Everything started here dies with the
test, also when the test fails or is killed: each child runs in its own process group, is stopped by its
group id, and has the kernel kill it if the test process dies (a ctest timeout sends SIGKILL).

Deadlines: every limit here grows with one factor, the environment variable VZ_TEST_TIME_SCALE (1 when
unset; the sanitizer pass sets it larger). Waits poll and end as soon as their condition holds, so the
factor costs time only when something is wrong.

One module per concern: timing (deadlines and waits), session (processes and the X server),
windowmanagers (the table of window managers), xconnection (the one way to the X server, through Debian's
python3-xlib: properties, pixels, input, the clipboard, and the events a watcher hears on a connection of
its own), properties (what the server tells about windows), input (real input through XTEST), pictures
(pixels and screenshots), program (the program under test), layout (the window's places, from
windowdesign, in logical pixels and where they fall on the screen), scale (the desktop's scale: Xft.dpi or
Qt's scale variables, from VZ_TEST_SCALE), accessibility (what a screen reader hears on the
accessibility bus, through pyatspi) and testcase (running a script). The web page's tests need no X
server: browser starts Debian's headless Chromium or Firefox ESR for them, with the same clean-up (run them
with `python3 -m xsession.browser [--browser firefox] <driver> ...`). Besides Xvfb, the window manager and the buses, no X tool is
run.

CTest puts this folder on PYTHONPATH and runs the scripts with Debian's /usr/bin/python3 (which has
python3-xlib); to run a script by hand, do the same, e.g.
    PYTHONPATH=tests/support VZ_TEST_WINDOW_MANAGER=xfwm4 /usr/bin/python3 tests/e2e/test_window.py \
        build-test/bin/vedurazaravaza
"""

from .input import KEY_DELAY_MS, Input  # noqa: F401
from .layout import (BLACK, CELL_FILL_OFFSET, CELL_LEFT, CELL_SIZE, EDIT69_TOP, GREEN, GRID_TOP,  # noqa: F401
                     PITCH, RED, SQUARE_LEFT, SQUARE_ROW_TOPS, WHITE, cell_box, cell_centre, cell_column_row,
                     cell_fill_point, corner_slack, device_edge, device_pixel, device_point, frame_on_screen, grey,
                     square_box, square_centre, startup_colours)
from .pictures import Image, Screenshots  # noqa: F401
from .program import MapWatcher, Program  # noqa: F401
from .properties import WindowProperties  # noqa: F401
from .scale import LOG_PIXELS, SCALE_VARIABLE, XFT_DPI, DesktopScale, chosen_scale, parse_scale  # noqa: F401
from .session import (SCREEN_DEPTH, SCREEN_HEIGHT, SCREEN_WIDTH, XSession, stop_process)  # noqa: F401
from .testcase import ALL_SKIPPED_EXIT_CODE, SessionTestCase, main, startup_picture_sample  # noqa: F401
from .timing import (POLL_INTERVAL, PROBE_TIMEOUT, QUIET_PERIOD, START_TIMEOUT, STEP_TIMEOUT,  # noqa: F401
                     STOP_TIMEOUT, TIME_SCALE, TIME_SCALE_VARIABLE, E2EError, holds_for, scaled, wait_until)
from .windowmanagers import (DEFAULT_WINDOW_MANAGER, WINDOW_MANAGER_VARIABLE, WINDOW_MANAGERS,  # noqa: F401
                             WindowManager, chosen_window_manager)
from .xconnection import XConnection  # noqa: F401
