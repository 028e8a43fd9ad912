#!/usr/bin/python3
"""Cells commit through real input: Enter, Tab, a click into another cell, a press on any bit square."""

from user_scenarios import run_commit_session
from xsession import SessionTestCase, main


class CommitInputTest(SessionTestCase):

    def test_one_user_session_of_commits(self):
        program = self.start_program()
        self.wait_for_startup_picture(program)
        run_commit_session(self, program)


if __name__ == "__main__":
    main()
