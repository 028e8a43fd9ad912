#!/usr/bin/python3
"""How the program starts outside the usual desktop: without a display it says so in one line and ends
with code 1, without a core dump; Qt's geometry options do not move the window; without a session bus it
starts no bus of its own and writes nothing into the home folder."""

import os
import shutil
import subprocess
import tempfile

import windowdesign
from xsession import STEP_TIMEOUT, Program, SessionTestCase, main

DESIGNED_FRAME_CORNER = windowdesign.FRAME_CORNER
DESIGNED_CLIENT = windowdesign.CLIENT_SIZE
NO_DISPLAY_EXIT_CODE = 1


def scratch_folder(test):
    folder = tempfile.mkdtemp(prefix="vz-e2e-home-")
    test.addCleanup(shutil.rmtree, folder, True)
    return folder


def processes_with_environment(entry):
    """Process ids whose environment holds `entry` ("NAME=value"), with their command names."""
    found = {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as environ:
                if entry.encode() in environ.read().split(b"\0"):
                    with open(f"/proc/{pid}/comm", encoding="utf-8") as comm:
                        found[int(pid)] = comm.read().strip()
        except OSError:
            pass
    return found


class StartOptionsTest(SessionTestCase):

    def test_without_a_display_one_line_and_exit_code_1(self):
        home = scratch_folder(self)
        env = {key: value for key, value in self.session.env.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["HOME"] = home
        result = subprocess.run([self.executable], env=env, cwd=home, capture_output=True, text=True,
                                timeout=STEP_TIMEOUT, check=False)
        self.assertEqual(result.returncode, NO_DISPLAY_EXIT_CODE, result.stderr)
        self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
        self.assertEqual(result.stdout, "")
        self.assertEqual(os.listdir(home), [], "files left by the program (a core dump?)")

    def test_geometry_options_do_not_move_the_window(self):
        for option in (["-geometry", "300x200+10+10"], ["-qwindowgeometry", "300x200+10+10"]):
            with self.subTest(option=option[0]):
                program = Program(self.session, self.executable, args=option)
                try:
                    session = program.session
                    x, y, width, height = session.windows.client_geometry(program.window)
                    left, _, top, _ = session.windows.frame_extents(program.window)
                    self.assertEqual((width, height), DESIGNED_CLIENT)
                    self.assertEqual((x - left, y - top), DESIGNED_FRAME_CORNER)
                finally:
                    program.stop()

    def test_without_a_session_bus_no_bus_is_started_and_nothing_written(self):
        home = scratch_folder(self)
        env = {key: value for key, value in self.session.env.items() if key != "DBUS_SESSION_BUS_ADDRESS"}
        env["HOME"] = home
        # Marks every process that the program starts, and their children, which inherit it.
        marker = f"VZ_E2E_MARK={os.path.basename(home)}"
        env["VZ_E2E_MARK"] = os.path.basename(home)
        program = Program(self.session, self.executable, env=env)
        try:
            self.wait_for_startup_picture(program)
            program.settle()
            started = {pid: name for pid, name in processes_with_environment(marker).items() if pid != program.pid}
            self.assertEqual(started, {}, "processes started by the program")
        finally:
            program.stop()
        leftovers = {pid: name for pid, name in processes_with_environment(marker).items()}
        self.assertEqual(leftovers, {}, "processes that outlived the program")
        written = [os.path.join(root, name) for root, dirs, files in os.walk(home) for name in dirs + files]
        self.assertEqual(written, [], "written into the home folder")


if __name__ == "__main__":
    main()
