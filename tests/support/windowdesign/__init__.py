"""The main window as it is designed, read from window.json beside this module: the one place that the
tests take the window's numbers, its start-up picture and its error texts from (the C++ tests read the same
file through a header that cppheader.py writes from it).

Cells and squares are numbered 1 to 100 as Edit<n> and Shape<n>: number n sits in column (n - 1) // 10 and
row (n - 1) % 10 of its grid. Places are client-area pixels of a control's top-left corner."""

import json
import os

_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "window.json")
with open(_PATH, encoding="utf-8") as _file:
    DATA = json.load(_file)

_WINDOW = DATA["window"]
_GRIDS = DATA["grids"]
_ERRORS = DATA["error_text"]

CAPTION = _WINDOW["caption"]
WINDOW_CLASS = _WINDOW["class"]
FRAME_CORNER = tuple(_WINDOW["frame_corner"])
CLIENT_SIZE = tuple(_WINDOW["client_size"])
CLIENT_WIDTH, CLIENT_HEIGHT = CLIENT_SIZE
GROUND = tuple(_WINDOW["ground"])

SIDE = _GRIDS["side"]
CELLS = SIDE * SIDE
PITCH = _GRIDS["pitch"]
CONTROL_SIZE = _GRIDS["control_size"]
GRID_TOP = _GRIDS["top"]
CELL_LEFT = _GRIDS["cell_left"]
SQUARE_LEFT = _GRIDS["square_left"]
_CELL_TOPS = {int(n): top for n, top in _GRIDS["cell_tops"].items()}
_CELL_LEFTS = {int(n): left for n, left in _GRIDS["cell_lefts"].items()}
SQUARE_ROW_TOPS = {int(row): top for row, top in _GRIDS["square_row_tops"].items()}

STARTUP_LEVELS_BY_ROW = tuple(tuple(row) for row in DATA["startup_levels_by_row"])


def column_row(n):
    return (n - 1) // SIDE, (n - 1) % SIDE


def cell_box(n):
    """(x, y) of the top-left corner of value cell Edit<n>."""
    column, row = column_row(n)
    return (_CELL_LEFTS.get(n, CELL_LEFT + PITCH * column), _CELL_TOPS.get(n, GRID_TOP + PITCH * row))


def square_box(n):
    """(x, y) of the top-left corner of bit square Shape<n>."""
    column, row = column_row(n)
    return SQUARE_LEFT + PITCH * column, SQUARE_ROW_TOPS.get(row, GRID_TOP + PITCH * row)


def startup_level(n):
    column, row = column_row(n)
    return STARTUP_LEVELS_BY_ROW[row][column]


# The squares of the odd levels: the pattern hidden in the picture's lowest bits.
BLACK_SQUARES = frozenset(n for n in range(1, CELLS + 1) if startup_level(n) % 2 == 1)

LINE_BREAK = _ERRORS["line_break"]
OK_SENTENCE = _ERRORS["ok_sentence"]
CANCEL_SENTENCE = _ERRORS["cancel_sentence"]


def invalid_integer(text):
    """The message of a text that is not a number, before the error box adds its full stop."""
    return _ERRORS["invalid_integer_before"] + text + _ERRORS["invalid_integer_after"]


def box_lines(message):
    """The error box's text for a message that already ends in a full stop, line by line."""
    return [message, "", OK_SENTENCE, CANCEL_SENTENCE]


def box_text(message):
    """The error box's whole text for a message that already ends in a full stop."""
    return LINE_BREAK.join(box_lines(message))
