#!/usr/bin/env python3
"""Under Wine: the start-up picture by pixels (the grey picture, the black squares, the green ground), then
cells committed through real input: Enter, Tab, a click into another cell, a press on a bit square. The
same steps as the X session's tests (tests/e2e/user_scenarios.py), in Wine's session."""

import os
import sys

from winsession import WineTestCase, main

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from user_scenarios import check_startup_picture, run_commit_session  # noqa: E402


class CommitTest(WineTestCase):

    def test_startup_picture_then_one_user_session_of_commits(self):
        program = self.start_program()
        self.wait_for_startup_picture(program)
        check_startup_picture(self, program)
        run_commit_session(self, program)


if __name__ == "__main__":
    main()
