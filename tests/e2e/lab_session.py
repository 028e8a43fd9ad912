"""The hiding lab as a user with a screen reader meets it, in the X session with the accessibility bus: the
program started afresh for each test, and what the reader reads of it (each cell's text and description,
the items of the menus, the boxes' texts), next to the pixels the screen shows."""

import functools
import os
import shutil
import tempfile

import windowdesign
from lab_scenarios import CELLS, choose_file, grid_colours, pgm_bytes, wait_for_dialog
from user_scenarios import BETWEEN_GRIDS
from xsession.accessibility import AccessibilityEvents, atspi
from xsession import E2EError, MapWatcher, Program, SessionTestCase, XSession, cell_fill_point, wait_until


def cell_name(n):
    """Cell n as the screen reader names it."""
    column, row = windowdesign.column_row(n)
    return f"Cell {n}, column {column + 1}, row {row + 1}"


class LabSessionTest(SessionTestCase):
    """One session with the accessibility bus, as with a screen reader running."""

    session_class = functools.partial(XSession, accessibility=True)
    pyatspi = None  # imported once the session's buses are known: the client finds its bus at import

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        for name in ("DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            os.environ[name] = cls.session.env[name]
        LabSessionTest.pyatspi = atspi()[0]
        # Listening before the program starts: a program tells the bus only of the events that someone
        # listens to, and learns of a new listener late on a busy machine.
        cls.focus = cls.enterClassContext(
            AccessibilityEvents("object:state-changed:focused", heard=lambda event: event.detail1))

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vz-lab-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        env = dict(self.session.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.program = Program(self.session, self.executable, env=env)
        self.addCleanup(self.program.stop)
        self.wait_for_startup_picture(self.program)
        self.application = wait_until(self._registered_application, "the program on the accessibility bus")
        self._controls = {}

    def _registered_application(self):
        for application in self.pyatspi.Registry.getDesktop(0):
            if application is not None and application.get_process_id() == self.program.pid:
                return application
        return None

    def showing(self, accessible):
        return accessible.getState().contains(self.pyatspi.STATE_SHOWING)

    def shown_beside_the_window(self, role):
        """What the program shows beside its main window (a menu, a box) with the accessible `role`."""
        return [found for top in self.application
                if top is not None and top.name != self.program.MAIN_TITLE and self.showing(top)
                for found in self.pyatspi.findAllDescendants(top, lambda child: child.getRoleName() == role)]

    # --- the cells as the reader reads them ---------------------------------------------------------------

    def _control(self, name):
        if not self._controls:
            window = wait_until(lambda: next((top for top in self.application
                                              if top is not None and top.name == self.program.MAIN_TITLE), None),
                                "the main window to be readable")
            self._controls = {child.name: child for child in window}
        if name not in self._controls:
            raise E2EError(f"the window has no child named {name!r}")
        return self._controls[name]

    def cell_text(self, n):
        text = self._control(cell_name(n)).queryText()
        return text.getText(0, text.characterCount)

    def cell_description(self, n):
        return self._control(cell_name(n)).description

    # --- menus -------------------------------------------------------------------------------------------

    def _wait_for_menu(self, maps, what):
        wait_until(lambda: [window for kind, window, override in maps.changes() if kind == "map" and override], what)

    def open_menu_on_the_ground(self):
        """A right click on the green ground; returns once its menu is on the screen."""
        with MapWatcher(self.session) as maps:
            self.program.click_client(*BETWEEN_GRIDS, button=3)
            self._wait_for_menu(maps, "the lab's menu to open")

    def open_menu_by_key(self):
        """Shift+F10, as on a laptop without a Menu key; returns once the menu is on the screen."""
        with MapWatcher(self.session) as maps:
            self.session.input.key("shift+F10")
            self._wait_for_menu(maps, "the menu to open by Shift+F10")

    def close_menu(self):
        with MapWatcher(self.session) as maps:
            self.session.input.key("Escape")
            wait_until(lambda: [kind for kind, _, _ in maps.changes() if kind == "unmap"], "the menu to close")

    def walk_menu(self, wanted=None):
        """Goes down the open menu with the arrow key, item by item, until the reader names `wanted` or the
        keyboard comes back to the first item; returns the names heard, in order. The items reached stay
        in self.menu_items, as the reader met them."""
        heard = []
        self.menu_items = {}
        while True:
            before = len(self.focus.names())
            self.session.input.key("Down")
            name = wait_until(lambda: self.focus.names()[before:], "the reader to name a menu item")[-1]
            if heard and name == heard[0]:
                return heard
            heard.append(name)
            self.menu_items[name] = self.focus.sources()[-1]
            if name == wanted:
                return heard

    def choose_from_menu(self, name, open_menu=None):
        """Opens a menu (the ground's by default) and chooses `name`, as a user who hears the items does."""
        (open_menu or self.open_menu_on_the_ground)()
        heard = self.walk_menu(name)
        if heard[-1] != name:
            raise E2EError(f"the menu has no item {name!r}: it holds {heard}")
        self.session.input.key("Return")

    def menu_shortcuts(self):
        """{item name: its shortcut as the reader tells it} of the items the last walk through a menu met,
        for those that have one."""
        shortcuts = {}
        for name, item in self.menu_items.items():
            action = item.queryAction()
            binding = action.getKeyBinding(0) if action.nActions else ""
            if binding:
                shortcuts[name] = binding
        return shortcuts

    # --- boxes -------------------------------------------------------------------------------------------

    def box_text(self):
        """The text of the box that opened over the window, read once it has the keyboard."""
        wait_for_dialog(self.program, "the lab's box")
        labels = wait_until(lambda: [label.name for label in self.shown_beside_the_window("label") if label.name],
                            "the box's text to be readable")
        return "\n".join(labels)

    def answer_box(self):
        """The text of the box that opened, which Return then closes; returns once the main window has the
        keyboard again."""
        text = self.box_text()
        self.session.input.key("Return")
        wait_until(lambda: not self.program.other_windows(), "the box to close")
        self.program.wait_active()
        return text

    def open_picture(self, levels, name="picture.pgm"):
        """Writes `levels` as a PGM and opens it with Ctrl+O through the file dialog; returns once the screen
        shows it."""
        path = os.path.join(self.folder, name)
        with open(path, "wb") as out:
            out.write(pgm_bytes(levels))
        choose_file(self.program, "ctrl+o", path, "the file dialog to open a picture")
        self.program.wait_for_pixels(grid_colours(levels), f"the 100 cells and squares of {name}")

    def screen_levels(self):
        """Each cell's level as the screen shows it, from one screenshot: the grey below its text."""
        seen = self.program.client_pixels([cell_fill_point(n) for n in CELLS])
        return {n: seen[cell_fill_point(n)][0] for n in CELLS}
