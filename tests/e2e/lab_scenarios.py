"""The hiding lab as a user meets it, written once for every kind of session that runs the program (the X
session here, Wine's in tests/windows): a known picture in a file, what the screen shows of a picture, a file
chosen in the real file dialog by typing its path, and a saved picture read back."""

import struct
import zlib

import windowdesign
from xsession import BLACK, WHITE, E2EError, cell_fill_point, grey, square_centre, wait_until

CELLS = range(1, windowdesign.CELLS + 1)
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
# PNG's colour type of grey pixels without alpha.
PNG_GREY = 0


def cell_number(row, column):
    return column * windowdesign.SIDE + row + 1


def picture_level(row, column):
    """The known 10 x 10 picture: every level different, odd and even like a chessboard, so a picture read
    in the wrong order or turned shows at once."""
    return 23 * row + 5 * column + 3


def levels_by_cell(level_at):
    """{cell number: level} for a picture given as level_at(row, column)."""
    levels = {}
    for n in CELLS:
        column, row = windowdesign.column_row(n)
        levels[n] = level_at(row, column)
    return levels


def picture_levels():
    return levels_by_cell(picture_level)


def pgm_bytes(levels):
    """A binary PGM of 10 x 10 grey pixels, row by row, from {cell number: level}."""
    side = windowdesign.SIDE
    pixels = bytes(levels[cell_number(row, column)] for row in range(side) for column in range(side))
    return b"P5\n%d %d\n255\n" % (side, side) + pixels


def grey_png_levels(data):
    """{cell number: level} of a PNG of 10 x 10 pixels of 8-bit grey; fails for any other kind of PNG."""
    if not data.startswith(PNG_SIGNATURE):
        raise E2EError("the file is not a PNG")
    at, header, packed = len(PNG_SIGNATURE), None, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        payload = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", payload)
        elif kind == b"IDAT":
            packed += payload
        at += 12 + length
    side = windowdesign.SIDE
    if header is None or header[:4] != (side, side, 8, PNG_GREY) or header[6] != 0:
        raise E2EError(f"the PNG is not {side} x {side} pixels of 8-bit grey: its header is {header}")
    rows, previous = [], bytes(side)
    raw = zlib.decompress(packed)
    for row in range(side):
        start = row * (side + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + side])
        for x in range(side):
            left, up, up_left = (line[x - 1] if x else 0), previous[x], (previous[x - 1] if x else 0)
            guess = left + up - up_left
            # The five filters of PNG; Paeth takes the neighbour nearest the guess, in this order on a tie.
            paeth = min((left, up, up_left), key=lambda value: abs(guess - value))
            line[x] = (line[x] + (0, left, up, (left + up) // 2, paeth)[kind]) & 0xFF
        rows.append(bytes(line))
        previous = line
    return levels_by_cell(lambda row, column: rows[row][column])


def grid_colours(levels, cells=CELLS):
    """What the screen shows of `levels` ({cell number: level}): each cell's grey below its text, and its
    square black for an odd level, white for an even one."""
    colours = {}
    for n in cells:
        colours[cell_fill_point(n)] = grey(levels[n])
        colours[square_centre(n)] = BLACK if levels[n] % 2 else WHITE
    return colours


def message_bits(message):
    """The bits a hidden message takes, cell 1 first: each byte from its most significant bit down, then a
    zero byte."""
    return [(byte >> shift) & 1 for byte in message.encode("ascii") + b"\0" for shift in range(7, -1, -1)]


def with_message(levels, message):
    """`levels` with `message` in their lowest bits."""
    hidden = dict(levels)
    for n, bit in zip(CELLS, message_bits(message)):
        hidden[n] = levels[n] & ~1 | bit
    return hidden


def wait_for_dialog(program, what):
    """The one window the program opened beside its main window, once it has the keyboard."""
    found = wait_until(program.other_windows, what)
    if len(found) != 1:
        raise E2EError(f"expected one window for {what}, found {program.describe(found)}")
    wait_until(lambda: program.session.windows.active_window() == found[0], f"{what} to take the keyboard")
    return found[0]


def choose_file(program, shortcut, path, what, replace_name=False, keyboard_back=True, format_key=None):
    """Opens the file dialog with `shortcut`, types `path` into it and presses Enter, as a user does; returns
    once the dialog has closed (a box the program opens next may be open) and, with `keyboard_back`, the main
    window has the keyboard again. `replace_name`: the dialog offers a name, which the typed path replaces.
    `format_key`: the key that chooses a format in the list of formats, which follows the name."""
    session = program.session
    session.input.key(shortcut)
    dialog = wait_for_dialog(program, what)
    if replace_name:
        session.input.key("ctrl+a")
    session.input.type_text(path)
    if format_key:
        session.input.key("Tab", format_key)
    session.input.key("Return")
    wait_until(lambda: dialog not in program.other_windows(), f"{what} to close")
    if keyboard_back:
        program.wait_active()
