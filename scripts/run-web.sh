#!/usr/bin/env bash
# Builds the program as a web page and serves it on this machine only, with the compressed copies of its
# files to a browser that takes them (scripts/serve-web.py); open the address it prints.
#   scripts/run-web.sh [port]     (default 8000, 0 for a free one; Ctrl+C stops the server)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
port=${1:-8000}
site=$("$top/scripts/build-web.sh" | tail -n 1)
exec /usr/bin/python3 -B "$top/scripts/serve-web.py" --port "$port" "$site"
