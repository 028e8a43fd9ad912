#!/usr/bin/python3
"""The pixels of the main window right after start-up: the grey picture, the nine black squares and the
green ground."""

import windowdesign
from xsession import (BLACK, GREEN, WHITE, SessionTestCase, cell_fill_point, grey, main, square_box,
                      square_centre)

# The start-up picture as the user should see it, and the squares of its odd levels.
BLACK_SQUARES = windowdesign.BLACK_SQUARES
startup_level = windowdesign.startup_level
# Points of the client area that belong to neither grid: near its corners, between the grids and below the
# value cells.
_WIDTH, _HEIGHT = windowdesign.CLIENT_SIZE
_BETWEEN_GRIDS = (windowdesign.cell_box(windowdesign.CELLS)[0] + windowdesign.CONTROL_SIZE +
                  windowdesign.SQUARE_LEFT) // 2
GROUND_POINTS = ((4, 4), (_BETWEEN_GRIDS, 260), (_WIDTH - 10, _HEIGHT - 8), (_WIDTH - 5, 10), (300, _HEIGHT - 8))


class StartupPictureTest(SessionTestCase):

    def test_every_cell_square_and_the_ground_show_their_startup_colours(self):
        program = self.start_program()
        self.wait_for_startup_picture(program)
        origin_x, origin_y = program.client_origin()
        image = program.session.screenshot()

        def seen(point):
            return image.pixel(origin_x + point[0], origin_y + point[1])

        for n in range(1, windowdesign.CELLS + 1):
            with self.subTest(cell=n):
                self.assertEqual(seen(cell_fill_point(n)), grey(startup_level(n)), f"Edit{n} background")
                self.assertEqual(seen(square_centre(n)), BLACK if n in BLACK_SQUARES else WHITE,
                                 f"Shape{n} fill")
                # The outline of each square shows as one black line at its left and top edges.
                left, top = square_box(n)
                self.assertEqual(seen((left, top + 25)), BLACK, f"Shape{n} left outline")
                self.assertEqual(seen((left + 25, top)), BLACK, f"Shape{n} top outline")

        black = [n for n in range(1, windowdesign.CELLS + 1) if seen(square_centre(n)) == BLACK]
        self.assertEqual(set(black), BLACK_SQUARES)
        for point in GROUND_POINTS:
            self.assertEqual(seen(point), GREEN, f"ground at {point}")


if __name__ == "__main__":
    main()
