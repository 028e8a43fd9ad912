#!/usr/bin/python3
"""The window under a dark colour scheme, as GNOME's dark style runs a Qt program: Qt's GTK platform theme
with GTK's Adwaita in its dark style. The error box takes the desktop's dark colours, which shows that the
scheme is in force; the start-up picture keeps its greys, squares and green ground, the numbers on the light
cells stay dark like a classic edit box's, also once the focus has passed through them, and the level-0 cell
still hides its number."""

import windowdesign
from user_scenarios import check_startup_picture
from xsession import (BLACK, E2EError, Program, SessionTestCase, cell_box, cell_centre, device_edge, main,
                      wait_until)

DARK_DESKTOP = {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"}
# Light cells, one or two of each light level (240, 255, 217, 201); Edit1 holds the selection at start-up.
LIGHT_CELLS = (2, 11, 42, 3, 14, 48, 69)
# Tab walks from Edit1 through these (each entered and left again) and stops in the next one.
TABBED_CELLS = (1, 2)
HIDDEN_NUMBER_CELL = 43
# Inside a cell's frame, in logical pixels from its edges: where its text and background show.
FRAME_INSET = 3
# A channel mean at most this dark is a number's ink (black text, its edges blended with the light ground).
DARK = 64
# The error box's ground in a dark scheme: each channel at most this.
DARK_GROUND = 100
# A point of the error box's ground, from its client area's corner: inside its margin, away from the icon.
BOX_GROUND_POINT = (4, 4)


class DarkSchemeTest(SessionTestCase):

    @staticmethod
    def cell_inside(program, image, origin, n):
        """The colours inside cell n's frame, from a screenshot `image` of the whole screen."""
        left, top = cell_box(n)
        inside = range(FRAME_INSET, windowdesign.CONTROL_SIZE - FRAME_INSET)
        points = {program.screen_point((left + dx, top + dy), origin) for dy in inside for dx in inside}
        return [image.pixel(x, y) for x, y in points]

    def assert_numbers_dark(self, program, image, origin, cells):
        for n in cells:
            with self.subTest(cell=n, level=windowdesign.startup_level(n)):
                darkest = min(sum(colour) / 3 for colour in self.cell_inside(program, image, origin, n))
                self.assertLessEqual(darkest, DARK, f"Edit{n}'s number is not dark: its darkest pixel has the "
                                                    f"mean {darkest:.0f}")

    def test_numbers_stay_dark_on_light_cells_under_a_dark_scheme(self):
        program = Program(self.session, self.executable, env={**self.session.env, **DARK_DESKTOP})
        self.addCleanup(program.stop)
        self.wait_for_startup_picture(program)
        check_startup_picture(self, program)

        origin = program.client_origin()
        image = self.session.pixels.screenshot()
        self.assert_numbers_dark(program, image, origin, LIGHT_CELLS)
        shown = set(self.cell_inside(program, image, origin, HIDDEN_NUMBER_CELL)) - {BLACK}
        self.assertEqual(shown, set(), f"Edit{HIDDEN_NUMBER_CELL} shows its number in {sorted(shown)[:3]}")

        # Entered and left again, a cell takes its colours afresh: its number stays dark.
        for _ in TABBED_CELLS:
            self.session.input.key("Tab")
        program.settle()
        self.assert_numbers_dark(program, self.session.pixels.screenshot(), origin, TABBED_CELLS)

        # The scheme is the desktop's: the error box of a rejected text takes its dark ground.
        program.click_client(*cell_centre(LIGHT_CELLS[1]))
        self.session.input.type_text("abc")
        self.session.input.key("Return")
        box = program.wait_for_error_box()
        x, y, _, _ = self.session.windows.client_geometry(box)
        factor = self.session.scale.factor
        point = (x + device_edge(BOX_GROUND_POINT[0], factor), y + device_edge(BOX_GROUND_POINT[1], factor), 1, 1)
        # The box is mapped before it has painted itself: its ground is judged once it has been painted.
        seen = []

        def dark_ground():
            seen.append(self.session.pixels.screenshot(point).pixel(0, 0))
            return all(channel <= DARK_GROUND for channel in seen[-1])

        try:
            wait_until(dark_ground, "the error box's dark ground")
        except E2EError:
            self.fail(f"the error box's ground {seen[-1]} is not dark: the dark scheme is not in force")
        self.session.input.key("Return")
        program.wait_box_closed()


if __name__ == "__main__":
    main()
