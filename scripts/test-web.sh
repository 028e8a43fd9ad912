#!/usr/bin/env bash
# The web pass: builds the program as a web page (scripts/build-web.sh), with a page whose start-up fails
# beside it, and drives them with real mouse and key events (tests/web) in Debian's headless Chromium, then in
# its headless Firefox ESR, each started by the session helper (tests/support/xsession).
# Prints one PASS, FAIL or SKIP line per test and browser, each browser's "<browser>: N passed, N failed,
# N skipped", then the sum as "web: N passed, N failed, N skipped"; exits non-zero on a failure.
#   scripts/test-web.sh        (VZ_WEB_TEST=<regex> runs the matching tests only; VZ_WEB_BROWSERS, default
#                               "chromium firefox", the browsers; VZ_TEST_TIME_SCALE stretches every
#                               deadline on a busy machine)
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

# The session helper starts each browser, hands its endpoint to the driver and ends it afterwards, also
# after a failure or Ctrl+C. The browsers take turns: each load of the page compiles the program, which
# keeps a core busy, and the pass runs beside other tests.
status=0
summaries=()
read -r -a browsers <<<"${VZ_WEB_BROWSERS:-chromium firefox}"
for browser in "${browsers[@]}"; do
    log="$build/web-tests-$browser.log"
    browser_started=$(date +%s)
    NODE_PATH="$driver/node_modules" PYTHONPATH="$top/tests/support" /usr/bin/python3 -B -m xsession.browser \
        --browser "$browser" node "$top/tests/web/test_page.js" "$site" "$failing_site" | tee "$log" ||
        status=1
    summary=$(grep -E "^$browser: [0-9]+ passed, [0-9]+ failed, [0-9]+ skipped$" "$log" | tail -n 1) ||
        { summary="$browser: the driver ended without its summary"; status=1; }
    summaries+=("$summary ($(( $(date +%s) - browser_started )) s)")
done
# The sum of every browser's counts, as one line.
totals=(0 0 0)
for summary in "${summaries[@]}"; do
    echo "$summary"
    read -r -a counts < <(sed -nE 's/^[a-z]+: ([0-9]+) passed, ([0-9]+) failed, ([0-9]+) skipped.*/\1 \2 \3/p' <<<"$summary")
    for i in 0 1 2; do totals[i]=$(( totals[i] + ${counts[i]:-0} )); done
done
echo "web: ${totals[0]} passed, ${totals[1]} failed, ${totals[2]} skipped"
echo "web pass: $(( $(date +%s) - started )) s"
exit "$status"
