#!/usr/bin/python3
"""The start-up picture on a scaled desktop (VZ_TEST_SCALE), pixel by pixel as the screen shows it: the
squares crisp, each line between two of them as wide as every other and where the higher-numbered square
begins, no ground showing between overlapping cells, and the cells' text as large beside its cell as at
100 %. Scanned along the rows and columns that cross from each square or cell to its neighbour."""

import math

import windowdesign
from xsession import (BLACK, GREEN, WHITE, DesktopScale, Program, SessionTestCase, XSession, cell_box, device_edge,
                      device_pixel, main, square_box)

SIDE = windowdesign.SIDE
CELLS = windowdesign.CELLS
SIZE = windowdesign.CONTROL_SIZE
MIDDLE = SIZE // 2
# Light cells whose dark numbers are measured, one of each light level.
LIGHT_CELLS = (2, 3, 42, 48)
# A number's ink: darker than its cell's grey by this much in the mean of its channels.
INK_CONTRAST = 80
# How far the ink may lie from where it lies at 100 %, in logical pixels: a glyph's edge may fall on either
# side of a device pixel.
INK_SLACK = 1.0


def neighbours():
    """Each square or cell number with its right and its lower neighbour: (n, neighbour, axis), axis 0
    across columns, 1 across rows."""
    for n in range(1, CELLS + 1):
        column, row = windowdesign.column_row(n)
        if column < SIDE - 1:
            yield n, n + SIDE, 0
        if row < SIDE - 1:
            yield n, n + 1, 1


def runs(colours):
    """[colour, first index, length] for each run of one colour along a line."""
    found = []
    for index, colour in enumerate(colours):
        if found and found[-1][0] == colour:
            found[-1][2] += 1
        else:
            found.append([colour, index, 1])
    return found


def ink_box(image, box, level, factor):
    """(left, top, width, height) of the number's ink in a cell, in logical pixels from the cell's corner;
    `box` is the cell's corner on the screen in device pixels."""
    x0, y0 = box
    inside = range(device_edge(2, factor), device_edge(SIZE - 2, factor))
    ink = [(x, y) for y in inside for x in inside if sum(image.pixel(x0 + x, y0 + y)) / 3 < level - INK_CONTRAST]
    if not ink:
        return None
    xs = [x for x, _ in ink]
    ys = [y for _, y in ink]
    return tuple(round(v / factor, 1) for v in (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1))


class ScaledPictureTest(SessionTestCase):

    def setUp(self):
        self.program = self.start_program()
        self.wait_for_startup_picture(self.program)
        self.factor = self.session.scale.factor
        origin = self.program.client_origin()
        # The whole client area in one picture: device pixels from the client's corner.
        self.image = self.session.pixels.screenshot((*origin, device_edge(windowdesign.CLIENT_WIDTH, self.factor),
                                              device_edge(windowdesign.CLIENT_HEIGHT, self.factor)))

    def pixel(self, x, y):
        return self.image.pixel(x, y)

    def scan(self, start, end, axis, at):
        """The colours from logical pixel `start` to `end` along `axis` (0: a row, 1: a column) through
        logical pixel `at` across it, read at the device pixels of the middles of `start` and `end`; with
        the device pixel where the scan starts."""
        first, last, across = (device_pixel(v, self.factor) for v in (start, end, at))
        line = range(first, last + 1)
        colours = [self.pixel(v, across) if axis == 0 else self.pixel(across, v) for v in line]
        return first, colours

    def test_squares_are_crisp_and_meet_in_lines_of_one_width(self):
        factor = self.factor
        # Only black and white inside the bit grid: no ground between squares, no blend at an edge.
        left, top = square_box(1)
        right, bottom = (v + SIZE for v in square_box(CELLS))
        strays = [(x, y, self.pixel(x, y)) for y in range(device_edge(top, factor), device_edge(bottom, factor))
                  for x in range(device_edge(left, factor), device_edge(right, factor))
                  if self.pixel(x, y) not in (BLACK, WHITE)]
        self.assertEqual(strays[:5], [],
                         f"{len(strays)} device pixels of the bit grid are neither black nor white")

        widths = {}
        for n, neighbour, axis in neighbours():
            lower, upper = square_box(n), square_box(neighbour)
            start, colours = self.scan(lower[axis] + MIDDLE, upper[axis] + MIDDLE, axis, lower[1 - axis] + MIDDLE)
            seen = runs(colours)
            if [run[0] for run in seen] != [WHITE, BLACK, WHITE]:
                continue  # a black fill beside the line: only the colours above tell
            _, line_start, width = seen[1]
            widths.setdefault(width, []).append((n, neighbour))
            # The higher-numbered square lies on top: the line is its outline, where it begins.
            self.assertEqual(start + line_start, device_edge(upper[axis], factor),
                             f"the line between Shape{n} and Shape{neighbour}")
        self.assertEqual(len(widths), 1, "lines between white squares of several widths: " + "; ".join(
            f"{width} device pixels between {len(pairs)} pairs such as {pairs[:3]}"
            for width, pairs in widths.items()))
        width = next(iter(widths))
        self.assertTrue(1 <= width <= math.ceil(factor), f"a line {width} device pixels wide at scale {factor:g}")

        # The grid's outer outline, from the ground in: as wide as the lines inside, where the grid begins.
        for n in range(1, CELLS + 1):
            column, row = windowdesign.column_row(n)
            x, y = square_box(n)
            edges = []
            if column == 0:
                edges.append(("left", x - 4, x + MIDDLE, 0, y + MIDDLE, x))
            if row == 0:
                edges.append(("top", y - 4, y + MIDDLE, 1, x + MIDDLE, y))
            if column == SIDE - 1:
                edges.append(("right", x + SIZE + 3, x + MIDDLE, 0, y + MIDDLE, x + SIZE))
            if row == SIDE - 1:
                edges.append(("bottom", y + SIZE + 3, y + MIDDLE, 1, x + MIDDLE, y + SIZE))
            for side, outside, inside, axis, at, edge in edges:
                with self.subTest(square=n, side=side):
                    backwards = outside > inside
                    start, colours = self.scan(min(outside, inside), max(outside, inside), axis, at)
                    seen = runs(colours[::-1] if backwards else colours)
                    self.assertEqual(seen[0][0], GREEN)
                    self.assertEqual(seen[1][0], BLACK)
                    boundary = start + (len(colours) - seen[1][1] if backwards else seen[1][1])
                    self.assertEqual(boundary, device_edge(edge, factor), "where the grid begins")
                    if len(seen) > 2:
                        self.assertEqual(seen[1][2], width, "the outline's width")

    def test_overlapping_cells_leave_no_ground_between_them(self):
        factor = self.factor
        # Inside the value grid, away from its outer edge (where each style rounds the outermost corners as
        # it likes), the ground shows nowhere: not along an overlap, not where four cells meet.
        left, top = cell_box(1)
        right, bottom = (v + SIZE for v in cell_box(CELLS))
        edge = device_edge(2, factor)
        ground = [(x, y) for y in range(device_edge(top, factor) + edge, device_edge(bottom, factor) - edge)
                  for x in range(device_edge(left, factor) + edge, device_edge(right, factor) - edge)
                  if self.pixel(x, y) == GREEN]
        self.assertEqual(ground[:5], [], f"the ground shows at {len(ground)} device pixels inside the value grid")
        # Across each overlap, through the middle of both cells: their greys and their frames, nothing else.
        for n, neighbour, axis in neighbours():
            lower, upper = cell_box(n), cell_box(neighbour)
            _, colours = self.scan(lower[axis] + MIDDLE, upper[axis] + MIDDLE, axis, lower[1 - axis] + MIDDLE)
            self.assertNotIn(GREEN, colours, f"between Edit{n} and Edit{neighbour}")

    def test_numbers_keep_their_size_beside_their_cells(self):
        # The same numbers at 100 %, in a session of their own.
        with XSession(scale=DesktopScale()) as plain:
            reference = Program(plain, self.executable)
            try:
                self.wait_for_startup_picture(reference)
                origin = reference.client_origin()
                picture = plain.pixels.screenshot((*origin, windowdesign.CLIENT_WIDTH, windowdesign.CLIENT_HEIGHT))
                expected = {n: ink_box(picture, cell_box(n), windowdesign.startup_level(n), 1.0)
                            for n in LIGHT_CELLS}
            finally:
                reference.stop()
        for n in LIGHT_CELLS:
            with self.subTest(cell=n):
                corner = tuple(device_edge(v, self.factor) for v in cell_box(n))
                seen = ink_box(self.image, corner, windowdesign.startup_level(n), self.factor)
                self.assertIsNotNone(expected[n], f"no number to be seen in Edit{n} at 100 %")
                self.assertIsNotNone(seen, f"no number to be seen in Edit{n}")
                for what, got, wanted in zip(("left", "top", "width", "height"), seen, expected[n]):
                    self.assertLessEqual(abs(got - wanted), INK_SLACK,
                                         f"Edit{n}'s number: its ink's {what} is {got} logical pixels, at 100 % "
                                         f"{wanted} (ink box {seen}, at 100 % {expected[n]})")


if __name__ == "__main__":
    main()
