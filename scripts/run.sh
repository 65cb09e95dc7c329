#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing for it (install-deps.sh --run), builds the window and the sample
# status server alone (the run preset: no tests, benchmarks or manual pages), starts the
# sample server on a free port of 127.0.0.1 and starts varkon-status pointed at it: press F5
# in the window to see the players. Without a display the same runs in a private Xvfb: F5
# and a filter are typed for you and screenshots are saved under build/. Everything started
# here is stopped when the program ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --run
cmake --preset run >/dev/null
cmake --build --preset run -j "$(nproc)"

source scripts/lib/background.sh

build/run/tools/sample_server/varkon-sample-server >"$work/server" &
pids+=("$!")
wait_for 50 test -s "$work/server" || { echo "the sample server did not start" >&2; exit 1; }
VARKON_STATUS_SERVER=$(head -1 "$work/server")
export VARKON_STATUS_SERVER
echo "Sample status server on $VARKON_STATUS_SERVER"

if [ -n "${DISPLAY:-}" ]; then
  echo "Press F5 in the window to fetch the players; type to filter, click a header to sort."
  build/run/src/qt/window/varkon-status
  exit 0
fi

echo "No display: running in Xvfb."
start_xvfb || { echo "Xvfb did not start" >&2; exit 1; }
QT_QPA_PLATFORM=xcb build/run/src/qt/window/varkon-status &
pids+=("$!")
wait_for 150 find_window || { echo "the window did not open" >&2; exit 1; }
find_window
sleep 0.5
xdotool mousemove --window "$window" 300 200
xdotool key F5
sleep 2
import -window "$window" build/varkon-status-players.png
xdotool type --delay 80 ar
sleep 1
import -window "$window" build/varkon-status-filter.png
echo "Screenshots: $PWD/build/varkon-status-players.png (after F5)"
echo "             $PWD/build/varkon-status-filter.png (after typing the filter 'ar')"
