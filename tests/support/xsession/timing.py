"""Deadlines and waits: every limit grows with one factor, VZ_TEST_TIME_SCALE (1 when unset; the sanitizer
pass sets it larger). Waits poll and end as soon as their condition holds, so the factor costs time only
when something is wrong."""

import os
import sys
import time

TIME_SCALE_VARIABLE = "VZ_TEST_TIME_SCALE"


def _time_scale():
    text = os.environ.get(TIME_SCALE_VARIABLE, "").strip()
    if not text:
        return 1.0
    try:
        value = float(text)
    except ValueError:
        value = 0.0
    if value <= 0:
        sys.exit(f"{TIME_SCALE_VARIABLE}={text!r}: expected a positive number")
    return value


TIME_SCALE = _time_scale()


def scaled(seconds):
    """A limit in seconds, grown by the session's time scale."""
    return seconds * TIME_SCALE


# Generous limits for a slow shared machine: every wait polls and ends as soon as its condition holds.
START_TIMEOUT = scaled(30.0)
STEP_TIMEOUT = scaled(10.0)
# How long to pause between two looks at the screen or the window list; not a limit, so not scaled.
POLL_INTERVAL = 0.05
# How long a state is watched to stay as it is, counted from the moment the program has handled every
# input sent before (see Program.settle): it covers what the program would do later from a timer or a
# window manager's answer. Scaled, since a slow program reacts late.
QUIET_PERIOD = scaled(1.0)
# How long a window manager that has just started gets to activate one probe window before the next.
PROBE_TIMEOUT = scaled(2.0)
# How long a stopped process may take to end before it is killed.
STOP_TIMEOUT = scaled(5.0)

class E2EError(AssertionError):
    """A condition the test waited for did not come about."""


def wait_until(condition, what, timeout=None):
    """Polls `condition` until it returns a true value, which is returned; fails after `timeout` seconds
    (STEP_TIMEOUT when not given; a given timeout is already scaled by the caller).

    Only a look begun after the deadline can fail the wait. A look may take long (under Wine each one
    starts a Windows program, seconds on a busy machine) and shows the state of some moment during it: a
    look begun before the deadline and ended after it may show the state from before the change it waits
    for, which then came in time."""
    timeout = STEP_TIMEOUT if timeout is None else timeout
    deadline = time.monotonic() + timeout
    while True:
        begun_late = time.monotonic() > deadline
        value = condition()
        if value:
            return value
        if begun_late:
            raise E2EError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(POLL_INTERVAL)


def holds_for(observe, expected, what, period=None, settle=None):
    """Checks that `observe()` keeps returning `expected`: first once `settle()` has returned (it brings
    whoever could change the state up to date, e.g. Program.settle), then throughout `period` seconds
    (QUIET_PERIOD when not given); fails as soon as it differs."""
    period = QUIET_PERIOD if period is None else period
    if settle is not None:
        settle()
    deadline = time.monotonic() + period
    while True:
        seen = observe()
        if seen != expected:
            raise E2EError(f"{what}: saw {seen!r}, expected {expected!r} throughout {period:.1f} s")
        if time.monotonic() >= deadline:
            return
        time.sleep(POLL_INTERVAL)
