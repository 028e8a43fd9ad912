#!/usr/bin/env python3
"""The main window under Wine, with the frame Windows draws: its place and size, a fixed frame without a
sizing border, the system menu with Size greyed, a drag on an edge and a keyboard resize that change
nothing, maximise and restore by the button, the title bar and the system menu, the icon."""

import os
import sys

import windowdesign
from winsession import (BLACK, GREEN, HTBORDER, HTCAPTION, HTCLIENT, ConfigureWatcher, WineTestCase,
                        cell_fill_point, grey, holds_for, main, square_box, square_centre, wait_until)

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources"))
import icofile  # noqa: E402

DESIGNED_CORNER = windowdesign.FRAME_CORNER
DESIGNED_CLIENT = windowdesign.CLIENT_SIZE
# Far right and bottom of a maximised client area, beyond the designed client size.
BEYOND_DESIGN = ((1100, 100), (1300, 480), (500, 700))
EDGES = ("left", "right", "top", "bottom", "topleft", "topright", "bottomleft", "bottomright")
ICON_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "mainicon.ico")
# How far the drag goes, in steps of this many pixels right and down.
DRAG_STEPS = 5
DRAG_STEP = (16, 8)
# The system menu of a window with a fixed frame, as Windows shows it while the window is not maximised.
FIXED_FRAME_MENU = {"restore": "greyed", "move": "enabled", "size": "greyed", "minimize": "enabled",
                    "maximize": "enabled", "close": "enabled"}
# The keys of a keyboard resize after Size: the arrows would move the right and bottom edges, Enter would
# end it.
RESIZE_KEYS = ("Right",) * 4 + ("Down",) * 4 + ("Return",)
# A double click at a person's pace: the button held for a moment each time, both presses well within
# Windows' double-click time (500 ms). Wine hands a drag of the title bar to the window manager as soon
# as the button goes down and learns of the release only by polling (every 100 ms); a second press that
# comes before the window manager has taken the drag goes to the window manager, never to Windows.
DOUBLE_CLICK_HOLD = 0.25
DOUBLE_CLICK_GAP = 0.1


class WindowTest(WineTestCase):

    def test_opens_at_its_designed_place_and_size_with_a_fixed_frame(self):
        program = self.start_program()
        state = program.frame_state()
        outer_x, outer_y, outer_width, outer_height = state.rect("outer")
        client_x, client_y, client_width, client_height = state.rect("client")
        self.assertEqual((outer_x, outer_y), DESIGNED_CORNER, "the window rectangle's corner")
        self.assertEqual((client_width, client_height), DESIGNED_CLIENT, "the client area")
        self.assertGreater(client_y, outer_y, "a title bar above the client area")
        self.assertEqual(self.session.windows.window_title(program.window), windowdesign.CAPTION)
        self.assertFalse(state.flag("style.thickframe"),
                         "the frame has a sizing border (WS_THICKFRAME): Windows would offer Size and snapping")
        # Wine's X window is the whole Windows window, frame included.
        self.assertEqual(self.session.windows.client_geometry(program.window),
                         (outer_x, outer_y, outer_width, outer_height))

        for style in ("caption", "sysmenu", "minimizebox", "maximizebox"):
            self.assertTrue(state.flag(f"style.{style}"), style)
        self.assertFalse(state.flag("zoomed"))
        hits = state.hits()
        self.assertEqual(sorted(hits), sorted((*EDGES, "caption", "client")), f"the report: {state.values}")
        for edge in EDGES:
            self.assertEqual(hits[edge], HTBORDER, f"the hit test on the {edge} edge")
        self.assertEqual(hits["caption"], HTCAPTION)
        self.assertEqual(hits["client"], HTCLIENT)

    def test_dragging_an_edge_does_not_resize(self):
        program = self.start_program()
        session = program.session
        outer_x, outer_y, outer_width, outer_height = program.frame_state().rect("outer")
        grips = {"right edge": (outer_x + outer_width - 2, outer_y + outer_height // 2),
                 "bottom-right corner": (outer_x + outer_width - 2, outer_y + outer_height - 2)}

        def keeps_its_size(when):
            holds_for(lambda: session.windows.client_geometry(program.window)[2:], (outer_width, outer_height),
                      f"the window's size {when}")

        for grip, (x, y) in grips.items():
            with self.subTest(grip=grip), ConfigureWatcher(session, program.window) as sizes:
                session.input.drag((x, y), DRAG_STEP, DRAG_STEPS,
                             while_held=lambda: keeps_its_size("while the edge is dragged"))
                keeps_its_size("after the drag")
                other = [size for size in sizes.sizes() if size != (outer_width, outer_height)]
                self.assertEqual(other, [], "sizes the window took during the drag")
        self.assertEqual(program.frame_state().rect("outer"), (outer_x, outer_y, outer_width, outer_height))

    def test_the_system_menu_greys_size_and_a_keyboard_resize_changes_nothing(self):
        program = self.start_program()
        session = program.session
        designed_outer = program.frame_state().rect("outer")
        menu = program.open_system_menu()
        self.assertEqual(menu.menu_entries(), FIXED_FRAME_MENU, "the system menu as it shows its entries")

        # Size is greyed, so its key only closes the menu; the keys after it are the window's own.
        with ConfigureWatcher(session, program.window) as sizes:
            session.input.key("s")
            wait_until(program.system_menu_closed, "the system menu to close")
            session.input.key(*RESIZE_KEYS)
            holds_for(lambda: program.frame_state().rect("outer"), designed_outer,
                      "the window rectangle after the keys of a keyboard resize")
            other = [size for size in sizes.sizes() if size != designed_outer[2:]]
            self.assertEqual(other, [], "sizes the window took during the keyboard resize")

    def test_maximise_keeps_the_grids_at_the_top_left_and_restore_brings_back_the_size(self):
        program = self.start_program()
        self.wait_for_startup_picture(program)
        session = program.session
        designed_outer = program.frame_state().rect("outer")

        def by_the_maximise_button():
            # Restoring uses the same button.
            session.input.click(*program.frame_state(buttons=True).button("maximize"))
            session.input.park_pointer()

        def by_a_title_bar_double_click():
            # On the title, between the system menu's icon and the buttons; restoring is the same.
            state = program.frame_state(buttons=True)
            (icon_x, y), (buttons_x, _) = state.button("sysmenu"), state.button("minimize")
            session.input.click((icon_x + buttons_x) // 2, y, count=2, gap=DOUBLE_CLICK_GAP, hold=DOUBLE_CLICK_HOLD)
            session.input.park_pointer()

        def by_the_system_menu():
            # Maximize and Restore by their access keys.
            zoomed = program.frame_state().flag("zoomed")
            program.open_system_menu()
            session.input.key("r" if zoomed else "x")
            wait_until(program.system_menu_closed, "the system menu to close")

        for how in (by_the_maximise_button, by_a_title_bar_double_click, by_the_system_menu):
            with self.subTest(how=how.__name__):
                how()
                program.wait_for_frame(lambda state: state.flag("zoomed"), "the window to be maximised")
                state = program.refresh_frame()
                _, _, width, height = state.rect("client")
                self.assertGreater(width, DESIGNED_CLIENT[0])
                self.assertGreater(height, DESIGNED_CLIENT[1])
                program.wait_for_pixels(
                    {cell_fill_point(1): grey(240), cell_fill_point(43): BLACK, square_centre(3): BLACK,
                     square_box(100): BLACK, **{point: GREEN for point in BEYOND_DESIGN}},
                    "the grids at the top left and green ground beyond them")

                how()
                program.wait_for_frame(lambda state: state.rect("outer") == designed_outer,
                                       "the window to be restored to its designed place and size")
                state = program.refresh_frame()
                self.assertFalse(state.flag("zoomed"))
                self.assertEqual(state.rect("client")[2:], DESIGNED_CLIENT)
                program.wait_for_pixels({cell_fill_point(1): grey(240), square_centre(3): BLACK},
                                        "the restored picture")

    def test_the_window_shows_the_program_icon(self):
        program = self.start_program()
        with open(ICON_FILE, "rb") as f:
            images = {entry.width: icofile.decode_entry(entry) for entry in icofile.read_ico(f.read())}
        # Wine hands the window's icons to the window manager as _NET_WM_ICON: width, height, ARGB rows.
        shown = self.session.windows.window_icons(program.window)
        self.assertTrue(shown, "the window has an icon")
        for size, rows in shown.items():
            with self.subTest(size=size):
                self.assertIn(size, images, "an icon size of MAINICON")
                # Opaque pixels show the icon's own colours; the edges' soft alpha may be rounded.
                self.assertLessEqual(icofile.max_channel_difference(rows, images[size], 128), 8)


if __name__ == "__main__":
    main()
