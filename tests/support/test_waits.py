#!/usr/bin/env python3
"""The session helper's wait: a look that takes longer than the deadline (under Wine each look starts a
Windows program, seconds on a busy machine) and shows the state from its beginning does not decide that
what was awaited never came; only a look begun after the deadline does."""

import importlib.util
import os
import time
import unittest

# The timing module alone, without the rest of the session helper (which needs an X library).
_spec = importlib.util.spec_from_file_location(
    "timing", os.path.join(os.path.dirname(os.path.abspath(__file__)), "xsession", "timing.py"))
timing = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(timing)
E2EError, scaled, wait_until = timing.E2EError, timing.scaled, timing.wait_until

# The wait's deadline, and how long one slow look takes: longer than the deadline.
DEADLINE = scaled(0.2)
SLOW_LOOK = 2 * DEADLINE


class SlowLook:
    """A condition whose looks each take `duration` seconds and report the state as it was when the look
    began, as a probe program does whose answer is printed early and whose end comes late; the awaited
    state holds from `arrives` seconds after the wait began (never when None)."""

    def __init__(self, duration, arrives):
        self.duration = duration
        self.arrives = arrives
        self.started = time.monotonic()
        self.looks_begun = []

    def __call__(self):
        begun = time.monotonic() - self.started
        self.looks_begun.append(begun)
        time.sleep(self.duration)
        return self.arrives is not None and begun >= self.arrives


class WaitTest(unittest.TestCase):

    def test_what_came_during_a_look_that_outlasted_the_deadline_is_seen(self):
        # The first look begins at once, before the state arrives, and ends after the deadline.
        look = SlowLook(SLOW_LOOK, arrives=DEADLINE / 4)
        self.assertTrue(wait_until(look, "the state", DEADLINE))
        self.assertEqual(len(look.looks_begun), 2, look.looks_begun)

    def test_what_never_comes_fails_on_a_look_begun_after_the_deadline(self):
        for duration in (0.0, SLOW_LOOK):
            with self.subTest(look_takes=duration):
                look = SlowLook(duration, arrives=None)
                with self.assertRaisesRegex(E2EError, "waiting for the state"):
                    wait_until(look, "the state", DEADLINE)
                self.assertGreater(look.looks_begun[-1], DEADLINE)

    def test_what_holds_at_once_is_returned_after_one_look(self):
        look = SlowLook(0.0, arrives=0.0)
        self.assertIs(wait_until(look, "the state", DEADLINE), True)
        self.assertEqual(len(look.looks_begun), 1)


if __name__ == "__main__":
    unittest.main()
