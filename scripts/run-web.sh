#!/usr/bin/env bash
# Builds the program as a web page and serves it on this machine only; open the address it prints.
#   scripts/run-web.sh [port]     (default 8000; Ctrl+C stops the server)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
port=${1:-8000}
site=$("$top/scripts/build-web.sh" | tail -n 1)
echo "Serving $site"
echo "Open http://127.0.0.1:$port/ in a browser."
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
