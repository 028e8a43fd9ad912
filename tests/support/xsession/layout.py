"""The window's layout as the user sees it, in client pixels, from the designed window (windowdesign).

The design's pixels are the desktop's logical pixels: at a scale factor s (scale.py), Qt draws a logical
length l over about l·s device pixels of the screen. Points here are logical; device_point() finds the
device pixel that shows one, device_edge() where an edge of the design falls."""

import math

from windowdesign import (CELL_LEFT, CLIENT_SIZE, CONTROL_SIZE, FRAME_CORNER, GRID_TOP,  # noqa: F401
                          GROUND, PITCH, SQUARE_LEFT, SQUARE_ROW_TOPS, cell_box, column_row, square_box,
                          startup_level)

CELL_SIZE = CONTROL_SIZE
# Where the layout leaves the pitch: Edit69 lies lower (the squares' rows: SQUARE_ROW_TOPS).
EDIT69_TOP = cell_box(69)[1]


def device_edge(value, factor):
    """The device pixel at which a logical edge (a corner, a size) falls at scale `factor`: Qt rounds it
    to the nearest one, halves up."""
    return math.floor(value * factor + 0.5)


def device_pixel(value, factor):
    """The device pixel under the middle of logical pixel `value` at scale `factor`."""
    return math.floor((value + 0.5) * factor)


def device_point(point, factor):
    return tuple(device_pixel(value, factor) for value in point)


def frame_on_screen(factor):
    """The window's designed outer corner and client size in device pixels at scale `factor`."""
    return tuple(device_edge(v, factor) for v in FRAME_CORNER), tuple(device_edge(v, factor) for v in CLIENT_SIZE)


# How far the outer corner may lie from frame_on_screen()'s at a scale that is not a whole number: Qt keeps
# the window manager's frame widths in logical pixels too, each rounded, and places the client area from them.
def corner_slack(factor):
    return 0 if float(factor).is_integer() else 1


def cell_column_row(n):
    return column_row(n)


def cell_centre(n):
    x, y = cell_box(n)
    return x + CELL_SIZE // 2, y + CELL_SIZE // 2


# The text sits on one line at the top of a cell; the lower part of the box shows only its background.
CELL_FILL_OFFSET = (CELL_SIZE // 2, 40)


def cell_fill_point(n):
    x, y = cell_box(n)
    return x + CELL_FILL_OFFSET[0], y + CELL_FILL_OFFSET[1]


def square_centre(n):
    x, y = square_box(n)
    return x + CELL_SIZE // 2, y + CELL_SIZE // 2


def grey(level):
    return (level, level, level)


BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
RED = (255, 0, 0)
GREEN = GROUND


def startup_colours(*cells):
    """What the given cells and their squares show at start-up, as {client point: (r, g, b)}: the cell's
    grey below its text, and the square black for an odd level, white for an even one."""
    colours = {}
    for n in cells:
        level = startup_level(n)
        colours[cell_fill_point(n)] = grey(level)
        colours[square_centre(n)] = BLACK if level % 2 else WHITE
    return colours
