#!/usr/bin/env bash
# The web pass: builds the program as a web page (scripts/build-web.sh), with a page whose start-up fails
# beside it, and drives them in Debian's headless Chromium with real mouse and key events (tests/web), through
# the session helper (tests/support/xsession).
# Prints one PASS or FAIL line per test, then "N passed, N failed"; exits non-zero on a failure.
#   scripts/test-web.sh        (VZ_WEB_TEST=<regex> runs the matching tests only; VZ_TEST_TIME_SCALE
#                               stretches every deadline on a busy machine)
#   scripts/test-web.sh --driver-only     installs the driver's packages and stops (scripts/bench.sh)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VZ_WEB_BUILD:-$top/build-web}
started=$(date +%s)

driver_only=false
[ "${1:-}" = --driver-only ] && driver_only=true
# The page is built with Debian 13's Emscripten and host Qt tools (scripts/build-web.sh), and its browser
# runs there too: on another Debian the pass runs in a Debian 13 root (scripts/in-root.sh).
if ! $driver_only && [ "${VZ_RELEASE:-}" != trixie ]; then
    exec "$top/scripts/in-root.sh" trixie web -- bash "$top/scripts/test-web.sh" "$@"
fi
if ! $driver_only; then
    # The program's page, and a page whose start-up fails (tests/web/CMakeLists.txt), made as the program's is.
    site=$("$top/scripts/build-web.sh" webstartupfailure | tail -n 1)
    failing_site="$build/startupfailure-site"
    /usr/bin/python3 -B "$top/scripts/web-site.py" --program webstartupfailure "$build/tests/web" "$failing_site" >&2
fi

# The driver's packages (puppeteer-core drives Debian's chromium and downloads no browser) go into the
# build folder, at the versions tests/web/package.json pins; no lock file is kept.
if ! command -v npm >/dev/null; then
    sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
        --no-install-recommends npm
fi
driver="$build/driver"
mkdir -p "$driver"
if ! cmp -s "$top/tests/web/package.json" "$driver/package.json" || [ ! -d "$driver/node_modules/pngjs" ]; then
    cp "$top/tests/web/package.json" "$driver/package.json"
    (cd "$driver" && npm install --no-audit --no-fund --no-package-lock --loglevel=error >/dev/null)
fi

$driver_only && exit 0

# The session helper starts the browser, hands its endpoint to the driver and ends it afterwards, also
# after a failure or Ctrl+C.
status=0
NODE_PATH="$driver/node_modules" PYTHONPATH="$top/tests/support" /usr/bin/python3 -B -m xsession.browser \
    node "$top/tests/web/test_page.js" "$site" "$failing_site" || status=$?
echo "web pass: $(( $(date +%s) - started )) s"
exit "$status"
