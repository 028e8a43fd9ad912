#!/usr/bin/env python3
"""Under Wine: a start-up that fails before the event loop shows the real error box; OK ends the process
with exit code 217, Cancel with 0. The probe runs the program's start-up with a window class whose layout
was never stored."""

from winsession import STEP_TIMEOUT, WINE_START_TIMEOUT, WineTestCase, box_lines, main, wait_until

PROBE_TITLE = "startupfailureprobe"
MESSAGE = "The stored layout of window class TMissingLayout was not found."


class StartupFailureTest(WineTestCase):

    def start_probe(self):
        process = self.session.spawn(["wine", self.startup_failure_probe], log="startupfailureprobe.log")
        self.addCleanup(lambda: process.poll() is None and process.kill())

        def box():
            if process.poll() is not None:
                self.fail(f"the probe ended with code {process.returncode} before its error box showed")
            return [w for w in self.session.windows.managed_windows() if self.session.windows.window_title(w) == PROBE_TITLE]

        boxes = wait_until(box, "the start-up error box", WINE_START_TIMEOUT)
        self.assertEqual(len(boxes), 1, "one error box")
        wait_until(lambda: self.session.windows.active_window() == boxes[0], "the box to take the focus")
        self.assertEqual(self.box_text(boxes[0]), box_lines(MESSAGE))
        wait_until(lambda: self.session.windows.active_window() == boxes[0], "the box to have the focus again")
        return process

    def test_ok_ends_with_exit_code_217(self):
        process = self.start_probe()
        self.session.input.key("Return")
        self.assertEqual(process.wait(timeout=STEP_TIMEOUT), 217)

    def test_cancel_ends_with_exit_code_0(self):
        process = self.start_probe()
        self.session.input.key("Escape")
        self.assertEqual(process.wait(timeout=STEP_TIMEOUT), 0)


if __name__ == "__main__":
    main()
