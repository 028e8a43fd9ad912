#!/usr/bin/env python3
"""Under Wine: the NSIS installer installs silently (/S) the program with its DLLs and plugins, a
Start-menu entry and an uninstaller; the installed program starts and shows its window; the uninstaller
(/S) removes every file of it again.

Usage: test_wine_installer.py INSTALLER.exe FRAMESTATE.exe [unittest options]
"""

import glob
import os
import shutil
import sys
import unittest

from winsession import WINE_START_TIMEOUT, WineProgram, WineSession, wait_until

INSTALL_FOLDER = ("drive_c", "Program Files", "Vedurazaravaza")
INSTALLED_FILES = ("bin/vedurazaravaza.exe", "bin/Qt6Core.dll", "bin/Qt6Gui.dll", "bin/Qt6Widgets.dll",
                   "bin/libstdc++-6.dll", "bin/libgcc_s_seh-1.dll", "bin/libwinpthread-1.dll",
                   "bin/platforms/qwindows.dll", "bin/styles/qwindowsvistastyle.dll",
                   "bin/imageformats/qico.dll", "Uninstall.exe")
SHORTCUT = os.path.join("**", "Start Menu", "Programs", "Vedurazaravaza", "Vedurazaravaza.lnk")
TARGET = rb"C:\Program Files\Vedurazaravaza\bin\vedurazaravaza.exe"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vedurazaravaza"


class InstallerTest(unittest.TestCase):
    installer = frame_state_exe = None

    def test_silent_install_start_and_uninstall(self):
        with WineSession() as session:
            folder = os.path.join(session.prefix, *INSTALL_FOLDER)
            drive = os.path.join(session.prefix, "drive_c")
            # What an earlier, interrupted run left behind goes first.
            shutil.rmtree(folder, ignore_errors=True)
            for shortcut in glob.glob(os.path.join(drive, SHORTCUT), recursive=True):
                os.remove(shortcut)

            install = session.wine(self.installer, "/S", check=False)
            self.assertEqual(install.returncode, 0, "the installer's exit code")
            for name in INSTALLED_FILES:
                self.assertTrue(os.path.isfile(os.path.join(folder, name)), f"{name} is installed")
            shortcuts = glob.glob(os.path.join(drive, SHORTCUT), recursive=True)
            self.assertEqual(len(shortcuts), 1, "one Start-menu entry")
            with open(shortcuts[0], "rb") as lnk:
                self.assertIn(TARGET.lower(), lnk.read().lower(), "the entry starts the installed program")
            self.assertEqual(session.wine("reg", "query", UNINSTALL_KEY, check=False).returncode, 0,
                             "the uninstaller is registered")

            program = WineProgram(session, os.path.join(folder, "bin", "vedurazaravaza.exe"),
                                  self.frame_state_exe)
            try:
                self.assertEqual(session.windows.window_title(program.window), "Vedurazaravaza")
                session.input.click(*program.frame_state(buttons=True).button("close"))
                session.input.park_pointer()
                self.assertEqual(program.wait_exit(), 0)
            finally:
                program.stop()

            # The uninstaller copies itself away and runs from there: wait for its work, not for it.
            session.wine(os.path.join(folder, "Uninstall.exe"), "/S", check=False)
            wait_until(lambda: not os.path.exists(folder), "the installation folder to be removed",
                       WINE_START_TIMEOUT)
            self.assertEqual(glob.glob(os.path.join(drive, SHORTCUT), recursive=True), [],
                             "Start-menu entry after uninstalling")
            self.assertNotEqual(session.wine("reg", "query", UNINSTALL_KEY, check=False).returncode, 0,
                                "the uninstaller's registration after uninstalling")
            session.run(["wineserver", "-w"], timeout=WINE_START_TIMEOUT)


if __name__ == "__main__":
    if len(sys.argv) < 3 or not all(os.path.isfile(path) for path in sys.argv[1:3]):
        sys.exit(__doc__)
    InstallerTest.installer, InstallerTest.frame_state_exe = (os.path.abspath(p) for p in sys.argv[1:3])
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[3:]])
