#!/usr/bin/python3
"""The pixels of the main window right after start-up: the grey picture, the black squares of its odd
levels and the green ground."""

from user_scenarios import check_startup_picture
from xsession import SessionTestCase, main


class StartupPictureTest(SessionTestCase):

    def test_every_cell_square_and_the_ground_show_their_startup_colours(self):
        program = self.start_program()
        self.wait_for_startup_picture(program)
        check_startup_picture(self, program)


if __name__ == "__main__":
    main()
