"""What a user does and sees, written once for every kind of session that runs the program (the X session
here, Wine's in tests/windows): the start-up picture checked pixel by pixel, and one session of commits
through real input. Each takes the running test and its program."""

import windowdesign
from xsession import (BLACK, GREEN, RED, WHITE, cell_centre, cell_fill_point, grey, square_box, square_centre,
                      startup_colours)

_WIDTH, _HEIGHT = windowdesign.CLIENT_SIZE
# A point of the ground between the two grids.
BETWEEN_GRIDS = ((windowdesign.cell_box(windowdesign.CELLS)[0] + windowdesign.CONTROL_SIZE +
                  windowdesign.SQUARE_LEFT) // 2, 260)
# Points of the client area that belong to neither grid: near its corners, between the grids and below the
# value cells.
GROUND_POINTS = ((4, 4), BETWEEN_GRIDS, (_WIDTH - 10, _HEIGHT - 8), (_WIDTH - 5, 10), (300, _HEIGHT - 8))


def designed_picture():
    """{client point: colour} over the whole client area at start-up: every cell's grey, every square's
    fill and its left outline, and the ground between and around the grids."""
    expected = startup_colours(*range(1, windowdesign.CELLS + 1))
    middle = windowdesign.CONTROL_SIZE // 2
    for n in range(1, windowdesign.CELLS + 1):
        left, top = square_box(n)
        expected[(left, top + middle)] = BLACK
    for point in GROUND_POINTS:
        expected[point] = GREEN
    return expected


def check_startup_picture(test, program):
    """Every cell's grey, every square's fill and outline, and the ground, from one screenshot."""
    origin = program.client_origin()
    image = program.session.pixels.screenshot()

    def seen(point):
        return image.pixel(*program.screen_point(point, origin))

    middle = windowdesign.CONTROL_SIZE // 2
    for n in range(1, windowdesign.CELLS + 1):
        with test.subTest(cell=n):
            for point, colour in startup_colours(n).items():
                test.assertEqual(seen(point), colour, f"Edit{n} or Shape{n} at {point}")
            # The outline of each square shows as one black line at its left and top edges.
            left, top = square_box(n)
            test.assertEqual(seen((left, top + middle)), BLACK, f"Shape{n} left outline")
            test.assertEqual(seen((left + middle, top)), BLACK, f"Shape{n} top outline")
    black = {n for n in range(1, windowdesign.CELLS + 1) if seen(square_centre(n)) == BLACK}
    test.assertEqual(black, windowdesign.BLACK_SQUARES)
    for point in GROUND_POINTS:
        test.assertEqual(seen(point), GREEN, f"ground at {point}")


def run_commit_session(test, program):
    """Commits by Enter, Tab, a click into another cell and a press on a square; a press on the ground
    commits nothing. Each step is what the user does, then what the screen must show."""
    session = program.session

    def cell_and_square(n, cell_colour, square_colour):
        return {cell_fill_point(n): cell_colour, square_centre(n): square_colour}

    def startup_square(n):
        return startup_colours(n)[square_centre(n)]

    # The click selects the whole text on release, so typing replaces it; a successful Enter selects it
    # again.
    steps = (
        ("click Edit23, type 77, Enter",
         lambda: (program.click_client(*cell_centre(23)), session.input.type_text("77"), session.input.key("Return")),
         cell_and_square(23, grey(77), BLACK)),
        ("type 240, Tab",
         lambda: (session.input.type_text("240"), session.input.key("Tab")),
         cell_and_square(23, grey(240), WHITE)),
        # Tab took the focus to Edit24 with its text selected: 256 replaces it there.
        ("type 256, Enter",
         lambda: (session.input.type_text("256"), session.input.key("Return")),
         {**cell_and_square(24, RED, startup_square(24)), cell_fill_point(23): grey(240)}),
        ("click Edit57, type 7, press on Shape3",
         lambda: (program.click_client(*cell_centre(57)), session.input.type_text("7"),
                  program.click_client(*square_centre(3))),
         {**cell_and_square(57, grey(7), BLACK), square_centre(3): startup_square(3), cell_fill_point(24): RED}),
        ("click Edit58, type 9, right-button press on Shape100",
         lambda: (program.click_client(*cell_centre(58)), session.input.type_text("9"),
                  program.click_client(*square_centre(100), button=3)),
         {**cell_and_square(58, grey(9), BLACK), square_centre(100): startup_square(100)}),
    )
    for what, act, expected in steps:
        with test.subTest(step=what):
            act()
            program.wait_for_pixels(expected, f"the screen after: {what}")

    # A press on the ground commits nothing; the focus and the typed text stay for the next Enter.
    program.click_client(*cell_centre(59))
    session.input.type_text("8")
    program.click_client(*BETWEEN_GRIDS)
    program.keep_pixels({**startup_colours(59), BETWEEN_GRIDS: GREEN}, "Edit59 after a press on the ground")
    session.input.key("Return")
    program.wait_for_pixels(cell_and_square(59, grey(8), WHITE), "Edit59 committed by Enter")
