"""Debian's headless browsers for the tests of the web page: Chromium, driven through the DevTools protocol,
and Firefox ESR, driven through WebDriver BiDi. Each starts with a private profile, without WebGL (Qt for
WebAssembly draws each window into a 2D canvas of its own, and the page must work in a browser that has no
WebGL) and its remote protocol on 127.0.0.1 only, at a port it picks itself. The driver (tests/web,
puppeteer-core) connects to the endpoint the session hands it in VZ_BROWSER_ENDPOINT, in the protocol that
VZ_BROWSER names. Everything started here dies with the session, as in an X session: the browser runs in
its own process group, is stopped by its group id, has the kernel kill it if the test process dies, and
what it leaves behind is found by a mark in its environment and stopped too.

Run a driver in a session with
    /usr/bin/python3 -m xsession.browser [--browser chromium|firefox] node tests/web/test_page.js build-web/site
(tests/support on PYTHONPATH; Chromium when no browser is named); its exit code is the driver's."""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

from .session import GuardedProcesses, _child_setup, stop_process, stop_with_leftovers
from .timing import START_TIMEOUT, E2EError, wait_until

CHROMIUM = os.environ.get("CHROMIUM", "/usr/bin/chromium")
FIREFOX = os.environ.get("FIREFOX", "/usr/bin/firefox-esr")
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
FIREFOX_ARGS = ("--headless", "--no-remote", "--remote-debugging-port=0")
# Firefox takes its settings from the profile's user.js. Firefox's remote agent sets those that automation
# needs in general; these are the tests' own: no WebGL, no network of its own, focus and timers as in a
# window the user looks at, and file pickers handed to the driver and closed.
FIREFOX_PREFERENCES = {
    "webgl.disabled": True,
    "focusmanager.testmode": True,
    "remote.bidi.dismiss_file_pickers.enabled": True,
    "dom.min_background_timeout_value": 4,
    "dom.timeout.enable_budget_timer_throttling": False,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.startup.page": 0,
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "datareporting.healthreport.uploadEnabled": False,
    "toolkit.telemetry.enabled": False,
    "app.update.disabledForTesting": True,
    "app.normandy.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.downloads.enabled": False,
    "extensions.update.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "network.http.speculative-parallel-limit": 0,
    "network.manage-offline-status": False,
    "services.settings.server": "data:,#",
    "browser.newtabpage.enabled": False,
}
# Firefox says where its WebDriver BiDi server listens on its error output.
FIREFOX_LISTENING = re.compile(r"WebDriver BiDi listening on (ws://127\.0\.0\.1:\d+)")
ENDPOINT_VARIABLE = "VZ_BROWSER_ENDPOINT"
BROWSER_VARIABLE = "VZ_BROWSER"
BROWSERS = ("chromium", "firefox")
# Marks every process of one session, so those that leave the browser's process group are found too.
_MARK_VARIABLE = "VZ_BROWSER_PROFILE"


class BrowserSession(GuardedProcesses):
    """A headless browser with a private profile in a folder of its own; a context manager. `endpoint` is
    its remote protocol's WebSocket address once started. Chromium unless `browser` names Firefox."""

    FOLDER_PREFIX = "vz-browser-"

    def __init__(self, browser="chromium", executable=None):
        if browser not in BROWSERS:
            raise ValueError(f"no browser {browser!r}: one of {', '.join(BROWSERS)}")
        self.browser = browser
        self.executable = executable or (CHROMIUM if browser == "chromium" else FIREFOX)
        self.tmpdir = None
        self.endpoint = None
        self._profile = None
        self._browser = None

    def _start(self):
        if shutil.which(self.executable) is None:
            package = "chromium" if self.browser == "chromium" else "firefox-esr"
            raise E2EError(f"{self.executable} not found (Debian package {package})")
        self.tmpdir = tempfile.mkdtemp(prefix=self.FOLDER_PREFIX)
        self._profile = os.path.join(self.tmpdir, "profile")
        home = os.path.join(self.tmpdir, "home")
        os.makedirs(home)
        env = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"), **{_MARK_VARIABLE: self._profile})
        if self.browser == "chromium":
            argv = [self.executable, *CHROMIUM_ARGS, f"--user-data-dir={self._profile}", "about:blank"]
        else:
            os.makedirs(self._profile)
            with open(os.path.join(self._profile, "user.js"), "w", encoding="utf-8") as preferences:
                for name, value in FIREFOX_PREFERENCES.items():
                    preferences.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
            argv = [self.executable, *FIREFOX_ARGS, "--profile", self._profile, "about:blank"]
        with open(self._log_path(), "ab") as log:
            self._browser = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                             start_new_session=True, preexec_fn=_child_setup)
        wait_until(self._listening, f"{self.browser} to open its remote protocol's endpoint", START_TIMEOUT)

    def _log_path(self):
        return os.path.join(self.tmpdir, "browser.log")

    def _listening(self):
        if self._browser.poll() is not None:
            raise E2EError(f"{self.executable} ended with code {self._browser.returncode}:\n{self.log()}")
        if self.browser == "firefox":
            found = FIREFOX_LISTENING.search(self.log())
            if found:
                # puppeteer's way into Firefox's server: a new WebDriver BiDi session.
                self.endpoint = f"{found.group(1)}/session"
            return found is not None
        # Once it listens, Chromium writes its port and the endpoint's path into the profile.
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
            with open(self._log_path(), encoding="utf-8", errors="replace") as text:
                return text.read()[-4000:]
        except (OSError, TypeError):
            return ""

    def run(self, argv):
        """Runs the driver `argv` with the endpoint and the browser's name in its environment, in a process
        group of its own; returns its exit code. It dies with the test process too."""
        driver = subprocess.Popen(argv, env={**os.environ, ENDPOINT_VARIABLE: self.endpoint,
                                             BROWSER_VARIABLE: self.browser},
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
    parser = argparse.ArgumentParser(prog="python3 -m xsession.browser",
                                     description="Runs a driver beside a headless browser.")
    parser.add_argument("--browser", choices=BROWSERS, default="chromium")
    parser.add_argument("driver", nargs=argparse.REMAINDER, help="the driver's command line")
    args = parser.parse_args(argv)
    if not args.driver:
        parser.error("no driver given")
    try:
        with BrowserSession(args.browser) as browser:
            return browser.run(args.driver)
    except KeyboardInterrupt as interrupt:
        # Ctrl+C or a stop: the browser has been ended; say so in one line.
        print(f"browser session stopped ({interrupt})", file=sys.stderr)
        return 130


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
