#!/usr/bin/python3
"""Writes the C++ header of the designed window (namespace vz::design) from window.json, for the C++ tests:
cppheader.py OUTPUT. The build runs it whenever window.json changes."""

import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import windowdesign as design  # noqa: E402


def literal(text):
    """A C++ string literal holding `text` exactly."""
    escaped = json.dumps(text, ensure_ascii=True)[1:-1]
    return f'"{escaped}"'


def pairs(name, mapping):
    rows = ", ".join(f"Exception{{{key}, {value}}}" for key, value in sorted(mapping.items()))
    return f"inline constexpr std::array<Exception, {len(mapping)}> {name} = {{{{{rows}}}}};"


def header():
    levels = ",\n".join("    {{" + ", ".join(f"{level:3d}" for level in row) + "}}"
                        for row in design.STARTUP_LEVELS_BY_ROW)
    errors = design.DATA["error_text"]
    return f"""// Written by tests/support/windowdesign/cppheader.py from window.json beside it; edit that file instead.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vz::design {{

inline constexpr std::string_view kCaption = {literal(design.CAPTION)};
inline constexpr std::string_view kWindowClass = {literal(design.WINDOW_CLASS)};
inline constexpr int kFrameLeft = {design.FRAME_CORNER[0]};
inline constexpr int kFrameTop = {design.FRAME_CORNER[1]};
inline constexpr int kClientWidth = {design.CLIENT_WIDTH};
inline constexpr int kClientHeight = {design.CLIENT_HEIGHT};
inline constexpr std::array<int, 3> kGroundRgb = {{{", ".join(map(str, design.GROUND))}}};

inline constexpr int kSide = {design.SIDE};
inline constexpr int kCells = kSide * kSide;
inline constexpr int kPitch = {design.PITCH};
inline constexpr int kControlSize = {design.CONTROL_SIZE};
inline constexpr int kGridTop = {design.GRID_TOP};
inline constexpr int kCellLeft = {design.CELL_LEFT};
inline constexpr int kSquareLeft = {design.SQUARE_LEFT};

// Where a control leaves its grid's rule: a cell number or a square row, and its place there.
struct Exception
{{
    int key;
    int value;
}};
{pairs("kCellTops", design._CELL_TOPS)}
{pairs("kCellLefts", design._CELL_LEFTS)}
{pairs("kSquareRowTops", design.SQUARE_ROW_TOPS)}

template <std::size_t N>
constexpr int exceptionOr(const std::array<Exception, N>& exceptions, int key, int rule)
{{
    for (const Exception& exception : exceptions)
        if (exception.key == key)
            return exception.value;
    return rule;
}}

// Cells and squares are numbered 1 to 100: number n sits in column (n - 1) / 10, row (n - 1) % 10.
constexpr int columnOf(int n) {{ return (n - 1) / kSide; }}
constexpr int rowOf(int n) {{ return (n - 1) % kSide; }}
constexpr int cellLeft(int n) {{ return exceptionOr(kCellLefts, n, kCellLeft + kPitch * columnOf(n)); }}
constexpr int cellTop(int n) {{ return exceptionOr(kCellTops, n, kGridTop + kPitch * rowOf(n)); }}
constexpr int squareLeft(int n) {{ return kSquareLeft + kPitch * columnOf(n); }}
constexpr int squareTop(int n) {{ return exceptionOr(kSquareRowTops, rowOf(n), kGridTop + kPitch * rowOf(n)); }}

// The start-up picture by row, top to bottom, and column, left to right.
inline constexpr std::array<std::array<int, kSide>, kSide> kStartupLevelsByRow = {{{{
{levels},
}}}};
constexpr int startupLevel(int n) {{ return kStartupLevelsByRow[rowOf(n)][columnOf(n)]; }}
// A square starts black where its cell's level is odd.
constexpr bool startsBlack(int n) {{ return startupLevel(n) % 2 == 1; }}

inline constexpr std::string_view kLineBreak = {literal(errors["line_break"])};
inline constexpr std::string_view kOkSentence = {literal(errors["ok_sentence"])};
inline constexpr std::string_view kCancelSentence = {literal(errors["cancel_sentence"])};

// The message of a text that is not a number, before the error box adds its full stop.
inline std::string invalidInteger(std::string_view text)
{{
    return std::string({literal(errors["invalid_integer_before"])}) + std::string(text) +
           {literal(errors["invalid_integer_after"])};
}}

// What the error box adds after a message that ends in its full stop: an empty line and both sentences.
inline std::string boxSentences()
{{
    return std::string(kLineBreak) + std::string(kLineBreak) + std::string(kOkSentence) +
           std::string(kLineBreak) + std::string(kCancelSentence);
}}

}} // namespace vz::design
"""


def main():
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} OUTPUT")
    text = header()
    output = sys.argv[1]
    # Written only when it changes, so the tests that include it are not rebuilt for nothing.
    try:
        with open(output, encoding="utf-8") as existing:
            if existing.read() == text:
                return
    except OSError:
        pass
    folder = os.path.dirname(os.path.abspath(output))
    os.makedirs(folder, exist_ok=True)
    with tempfile.NamedTemporaryFile("w", dir=folder, delete=False, encoding="utf-8") as out:
        out.write(text)
    os.replace(out.name, output)


if __name__ == "__main__":
    main()
