"""Running a test script: test cases sharing one X session per class, the script's entry."""

import os
import sys
import unittest

import windowdesign

from .layout import startup_colours
from .program import Program
from .scale import chosen_scale
from .session import XSession
from .timing import TIME_SCALE
from .windowmanagers import chosen_window_manager


def startup_picture_sample():
    """A few points that show the start-up picture once the program has painted its first frame: a cell
    whose square starts black and one whose square starts white."""
    black = min(windowdesign.BLACK_SQUARES)
    white = min(set(range(1, windowdesign.CELLS + 1)) - windowdesign.BLACK_SQUARES)
    return startup_colours(black, white)


class SessionTestCase(unittest.TestCase):
    """Test cases sharing one X session per class; the executable comes from the command line, the window
    manager from VZ_TEST_WINDOW_MANAGER."""

    executable = None
    session = None
    # The kind of session each class starts.
    session_class = XSession

    @classmethod
    def new_session(cls):
        """The session the class's tests share; a class that needs another kind of screen says so here."""
        return cls.session_class()

    @classmethod
    def setUpClass(cls):
        # Ended after the class's tests, also when they fail or are interrupted.
        cls.session = cls.enterClassContext(cls.new_session())

    def start_program(self, executable=None):
        program = Program(self.session, executable or self.executable)
        self.addCleanup(program.stop)
        return program

    def wait_for_startup_picture(self, program):
        # The first frame is painted once the squares show their start-up fills.
        program.wait_for_pixels(startup_picture_sample(), "the start-up picture")


# Exit code of a script whose tests were all skipped; CMake reports such a test as not run.
ALL_SKIPPED_EXIT_CODE = 77


def main():
    """Entry of each test script: `script.py EXECUTABLE [unittest options]`."""
    if len(sys.argv) < 2 or not os.access(sys.argv[1], os.X_OK):
        sys.exit(f"usage: {sys.argv[0]} EXECUTABLE [unittest options]")
    SessionTestCase.executable = os.path.abspath(sys.argv[1])
    print(f"window manager: {chosen_window_manager()}; desktop scale: {chosen_scale()}; "
          f"time scale: {TIME_SCALE:g}", flush=True)
    result = unittest.main(module="__main__", argv=[sys.argv[0], "-v", *sys.argv[2:]], exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.testsRun and len(result.skipped) == result.testsRun:
        sys.exit(ALL_SKIPPED_EXIT_CODE)
