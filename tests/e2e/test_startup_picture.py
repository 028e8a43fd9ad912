#!/usr/bin/python3
"""The pixels of the main window right after start-up: the grey picture, the nine black squares and the
green ground."""

from xsession import (BLACK, GREEN, WHITE, SessionTestCase, cell_fill_point, grey, main, square_box,
                      square_centre)

# The start-up picture as the user should see it: grey levels by row (top to bottom) and column (left to
# right); the cell at column k, row j is number 10 * k + j + 1.
STARTUP_LEVELS = (
    (240, 240, 240, 120, 120, 120, 240, 240, 240, 240),
    (240, 240, 120, 120, 255, 120, 120, 240, 240, 240),
    (217, 217, 217, 120, 0, 120, 120, 240, 240, 240),
    (240, 217, 217, 120, 120, 120, 120, 240, 240, 240),
    (240, 240, 240, 120, 120, 120, 240, 240, 240, 120),
    (240, 240, 240, 120, 120, 120, 240, 240, 120, 120),
    (240, 240, 120, 120, 120, 120, 120, 120, 120, 120),
    (60, 60, 120, 120, 201, 120, 120, 120, 120, 120),
    (60, 60, 120, 120, 120, 201, 201, 120, 120, 120),
    (60, 60, 60, 120, 120, 120, 120, 120, 120, 60),
)
# The squares of the odd levels: the pattern hidden in the picture's lowest bits.
BLACK_SQUARES = {3, 13, 14, 23, 24, 42, 48, 59, 69}
# Points of the client area that belong to neither grid.
GROUND_POINTS = ((4, 4), (505, 260), (1020, 515), (1025, 10), (300, 515))


def startup_level(n):
    column, row = divmod(n - 1, 10)
    return STARTUP_LEVELS[row][column]


class StartupPictureTest(SessionTestCase):

    def test_every_cell_square_and_the_ground_show_their_startup_colours(self):
        program = self.start_program()
        self.wait_for_startup_picture(program)
        origin_x, origin_y = program.client_origin()
        image = program.session.screenshot()

        def seen(point):
            return image.pixel(origin_x + point[0], origin_y + point[1])

        for n in range(1, 101):
            with self.subTest(cell=n):
                self.assertEqual(seen(cell_fill_point(n)), grey(startup_level(n)), f"Edit{n} background")
                self.assertEqual(seen(square_centre(n)), BLACK if n in BLACK_SQUARES else WHITE,
                                 f"Shape{n} fill")
                # The outline of each square shows as one black line at its left and top edges.
                left, top = square_box(n)
                self.assertEqual(seen((left, top + 25)), BLACK, f"Shape{n} left outline")
                self.assertEqual(seen((left + 25, top)), BLACK, f"Shape{n} top outline")

        black = [n for n in range(1, 101) if seen(square_centre(n)) == BLACK]
        self.assertEqual(len(black), 9, f"black squares: {black}")
        self.assertEqual(seen(cell_fill_point(43)), BLACK, "Edit43 starts at level 0")
        for point in GROUND_POINTS:
            self.assertEqual(seen(point), GREEN, f"ground at {point}")


if __name__ == "__main__":
    main()
