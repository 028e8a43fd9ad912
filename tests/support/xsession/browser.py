"""Debian's headless Chromium for the tests of the web page: started with a private profile, without WebGL
(Qt for WebAssembly draws each window into a 2D canvas of its own, and the page must work in a browser
that has no WebGL) and the DevTools protocol on 127.0.0.1 only, at a port it picks itself. The driver
(tests/web, puppeteer-core) connects to the endpoint the session hands it in VZ_BROWSER_ENDPOINT. Everything started here dies with the session, as in an X session: the browser
runs in its own process group, is stopped by its group id, has the kernel kill it if the test process dies,
and what it leaves behind is found by a mark in its environment and stopped too.

Run a driver in a session with
    /usr/bin/python3 -m xsession.browser node tests/web/test_page.js build-web/site
(tests/support on PYTHONPATH); its exit code is the driver's."""

import os
import shutil
import subprocess
import sys
import tempfile

from .session import GuardedProcesses, _child_setup, stop_process, stop_with_leftovers
from .timing import START_TIMEOUT, E2EError, wait_until

CHROMIUM = os.environ.get("CHROMIUM", "/usr/bin/chromium")
# Headless, no WebGL (the page needs none), no sandbox (the tests may run as root), and no background
# throttling: a tab the test is not looking at keeps running at full speed. The rest keeps the browser
# from reaching out to the network, the user's settings or a keyring; the scroll bars stay out of
# screenshots.
CHROMIUM_ARGS = ("--headless", "--no-sandbox", "--disable-webgl", "--disable-3d-apis",
                 "--disable-background-timer-throttling",
                 "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows",
                 "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
                 "--disable-component-update", "--disable-default-apps", "--disable-extensions",
                 "--disable-sync", "--password-store=basic", "--use-mock-keychain", "--hide-scrollbars",
                 "--mute-audio", "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0")
ENDPOINT_VARIABLE = "VZ_BROWSER_ENDPOINT"
# Marks every process of one session, so those that leave the browser's process group are found too.
_MARK_VARIABLE = "VZ_BROWSER_PROFILE"


class BrowserSession(GuardedProcesses):
    """Headless Chromium with a private profile in a folder of its own; a context manager. `endpoint` is
    its DevTools WebSocket address once started."""

    FOLDER_PREFIX = "vz-browser-"

    def __init__(self, executable=CHROMIUM):
        self.executable = executable
        self.tmpdir = None
        self.endpoint = None
        self._profile = None
        self._browser = None

    def _start(self):
        if shutil.which(self.executable) is None:
            raise E2EError(f"{self.executable} not found (Debian package chromium)")
        self.tmpdir = tempfile.mkdtemp(prefix=self.FOLDER_PREFIX)
        self._profile = os.path.join(self.tmpdir, "profile")
        home = os.path.join(self.tmpdir, "home")
        os.makedirs(home)
        env = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"), **{_MARK_VARIABLE: self._profile})
        with open(os.path.join(self.tmpdir, "chromium.log"), "ab") as log:
            self._browser = subprocess.Popen([self.executable, *CHROMIUM_ARGS, f"--user-data-dir={self._profile}",
                                              "about:blank"],
                                             env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                             start_new_session=True, preexec_fn=_child_setup)
        # Once it listens, the browser writes its port and the endpoint's path into the profile.
        wait_until(self._listening, "Chromium to open its DevTools endpoint", START_TIMEOUT)

    def _listening(self):
        if self._browser.poll() is not None:
            raise E2EError(f"{self.executable} ended with code {self._browser.returncode}:\n{self.log()}")
        try:
            with open(os.path.join(self._profile, "DevToolsActivePort"), encoding="utf-8") as active:
                lines = active.read().split("\n")
        except OSError:
            return False
        if len(lines) < 2 or not lines[0].strip().isdigit() or not lines[1].startswith("/"):
            return False  # still being written
        self.endpoint = f"ws://127.0.0.1:{lines[0].strip()}{lines[1].strip()}"
        return True

    def log(self):
        """What the browser wrote to its output, for messages."""
        try:
            with open(os.path.join(self.tmpdir, "chromium.log"), encoding="utf-8", errors="replace") as text:
                return text.read()[-4000:]
        except (OSError, TypeError):
            return ""

    def run(self, argv):
        """Runs the driver `argv` with the endpoint in its environment, in a process group of its own;
        returns its exit code. It dies with the test process too."""
        driver = subprocess.Popen(argv, env={**os.environ, ENDPOINT_VARIABLE: self.endpoint},
                                  stdin=subprocess.DEVNULL, start_new_session=True, preexec_fn=_child_setup)
        try:
            return driver.wait()
        finally:
            stop_process(driver)

    def close(self):
        if self._browser is not None:
            stop_with_leftovers([self._browser], f"{_MARK_VARIABLE}={self._profile}")
            self._browser = None
            _reap_children()
        if self.tmpdir:
            shutil.rmtree(self.tmpdir, ignore_errors=True)
            self.tmpdir = None


def _reap_children():
    # The browser's helpers that ended after their parent came to this process (a subreaper); they are
    # reaped here rather than left as zombies until it exits.
    while True:
        try:
            if os.waitpid(-1, os.WNOHANG)[0] == 0:
                return
        except ChildProcessError:
            return


def main(argv):
    if not argv:
        sys.exit("usage: python3 -m xsession.browser <driver> [arguments...]")
    try:
        with BrowserSession() as browser:
            return browser.run(argv)
    except KeyboardInterrupt as interrupt:
        # Ctrl+C or a stop: the browser has been ended; say so in one line.
        print(f"browser session stopped ({interrupt})", file=sys.stderr)
        return 130


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
