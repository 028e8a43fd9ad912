"""The program under test in a session, found by its process id, and what a test asks of it: its windows,
its pixels on the screen, and that it has taken in the input sent so far."""

import subprocess
import time

import windowdesign

from .layout import device_point
from .session import stop_process
from .timing import START_TIMEOUT, STEP_TIMEOUT, E2EError, holds_for, wait_until


class Program:
    """The executable under test, started in a session; its main window is found by process id.

    args: extra command-line arguments; env: the environment (the session's when None); wait_active:
    wait for the window manager to activate the main window, as every interactive test needs;
    start_timeout: how long the main window may take to be mapped (START_TIMEOUT when None), longer for
    a command that builds the program before it runs it in its own process (exec)."""

    MAIN_TITLE = windowdesign.CAPTION
    CLIENT_WIDTH = windowdesign.CLIENT_WIDTH
    CLIENT_HEIGHT = windowdesign.CLIENT_HEIGHT

    def __init__(self, session, executable, args=(), env=None, wait_active=True, start_timeout=None):
        self.session = session
        self.log_name = f"program-{time.monotonic_ns()}.log"
        self.process = session.spawn([executable, *args], env=env, log=self.log_name)
        self.window = wait_until(self._find_main_window, "the main window to be mapped",
                                 START_TIMEOUT if start_timeout is None else start_timeout)
        if wait_active:
            try:
                wait_until(lambda: session.windows.active_window() == self.window, "the main window to become active")
            except E2EError as error:
                raise E2EError(f"{error}: the active window is {session.windows.active_window()!r}, the main window "
                               f"0x{self.window:x}, the managed ones {session.windows.managed_windows()}; "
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
        return self.session.windows.find_window(self.MAIN_TITLE, self.pid)

    def windows(self):
        """The program's managed top-level windows."""
        return [w for w in self.session.windows.managed_windows() if self.session.windows.window_pid(w) == self.pid]

    def other_windows(self):
        """The program's managed top-level windows besides the main window, such as an error box."""
        return [w for w in self.windows() if w != self.window]

    def settle(self):
        """Returns once the program has handled all input sent to it so far and drawn what it made it
        draw; a check made afterwards sees the program's answer to that input, not an earlier state."""
        if self.process.poll() is None:
            self.session.settle_client(self.window)

    def client_origin(self):
        x, y, _, _ = self.session.windows.client_geometry(self.window)
        return x, y

    def client_pixels(self, points):
        """The colours at client points, from one screenshot, as {(x, y): (r, g, b)}; None for a point the
        screen does not show (while a window manager moves and resizes the window, its place read a moment
        before may put far points beyond the screen's edge). Points are the design's logical pixels: each
        is read at the device pixel that shows its middle (see screen_point)."""
        origin = self.client_origin()
        on_screen = {point: self.screen_point(point, origin) for point in points}
        xs = [x for x, _ in on_screen.values()]
        ys = [y for _, y in on_screen.values()]
        left, top = min(xs), min(ys)
        image = self.session.pixels.screenshot((left, top, max(xs) - left + 1, max(ys) - top + 1))
        if left < 0 or top < 0:
            raise E2EError(f"client points {sorted(points)} lie off the screen")
        return {point: image.pixel(x - left, y - top) if x - left < image.width and y - top < image.height
                else None for point, (x, y) in on_screen.items()}

    def screen_point(self, point, origin=None):
        """The screen's device pixel that shows the logical client pixel `point` at the session's scale;
        `origin` is the client area's place on the screen when already known."""
        origin_x, origin_y = origin or self.client_origin()
        x, y = device_point(point, self.session.scale.factor)
        return origin_x + x, origin_y + y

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
            details = ", ".join(f"({x}, {y}) is {seen.get((x, y))}, expected {colour}"
                                for (x, y), colour in sorted(expected.items()) if seen.get((x, y)) != colour)
            raise E2EError(f"{error}: {details}{self._own_pixels_note(expected)}") from None

    def _own_pixels_note(self, expected):
        """For a failure message: whether the window itself holds the expected colours, which tells a
        program that did not paint from a compositor that did not show its paint."""
        try:
            factor = self.session.scale.factor
            own = {point: self.session.pixels.window_image(self.window, (*device_point(point, factor), 1, 1)).pixel(0, 0)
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
        wait_until(lambda: self.session.windows.active_window() == boxes[0], "the error box to take the focus")
        return boxes[0]

    def wait_box_closed(self):
        wait_until(lambda: not self.other_windows(), "the error box to close")
        self.wait_active()

    def expect_no_other_window(self, period=None):
        """Checks that no window besides the main window is open once the program has handled the input
        sent so far, nor opens within `period` seconds (QUIET_PERIOD) after."""
        holds_for(lambda: [self.session.windows.window_title(w) for w in self.other_windows()], [],
                  "no window besides the main window", period, settle=self.settle)

    def describe(self, windows):
        return ", ".join(f"0x{w:x} {self.session.windows.window_title(w)!r}" for w in windows)

    def click_client(self, x, y, button=1):
        """A click on the logical client pixel (x, y)."""
        self.session.input.click(*self.screen_point((x, y)), button)

    def wait_active(self):
        wait_until(lambda: self.session.windows.active_window() == self.window, "the main window to be active again")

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
    the window list could miss: a connection of its own hears of every change among the root window's
    children. A context manager."""

    def __init__(self, session):
        self._connection = session.new_connection()
        self._changes = []

    def changes(self):
        """("map" or "unmap", window, override-redirect) for every change so far, in order."""
        self._changes += self._connection.child_changes()
        return list(self._changes)

    def mapped(self):
        """Ids of the top-level windows mapped so far, window-manager frames included (not pop-ups)."""
        return [window for kind, window, override in self.changes() if kind == "map" and not override]

    def __enter__(self):
        return self

    def __exit__(self, *_exc):
        self._connection.close()
        return False
