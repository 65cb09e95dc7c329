#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak resident memory (GNU time's maximum resident set size) of varkon-players --page and of the
# window program on a generated page of N players (default 1 000 000): the window runs in a private
# Xvfb, fetches the page from the sample server, shows it and is filtered by "m". Needs a release
# build; WAIT_FETCH (seconds, default 30) is how long the fetch and the refill are given.
set -euo pipefail
cd "$(dirname "$0")/.."
players=${1:-1000000}
source scripts/lib/background.sh

build/release/tools/varkon-pagegen --players "$players" --output "$work/page.raw"
echo "page: $(stat -c %s "$work/page.raw") bytes, $players players"

/usr/bin/time -v -o "$work/players.time" build/release/src/cli/varkon-players --page "$work/page.raw" >/dev/null
echo "varkon-players --page: $(grep 'Maximum resident' "$work/players.time" | awk '{print $NF}') kB"

build/release/tools/sample_server/varkon-sample-server "$work/page.raw" >"$work/server" &
pids+=("$!")
wait_for 100 test -s "$work/server" || { echo "the sample server did not start" >&2; exit 1; }
VARKON_STATUS_SERVER=$(head -1 "$work/server")
export VARKON_STATUS_SERVER
start_xvfb || { echo "Xvfb did not start" >&2; exit 1; }
QT_QPA_PLATFORM=xcb /usr/bin/time -v -o "$work/window.time" build/release/src/qt/window/varkon-status &
timer=$!
pids+=("$timer")
wait_for 300 find_window || { echo "the window did not open" >&2; exit 1; }
sleep 1
xdotool mousemove --window "$window" 300 200
xdotool key F5
sleep "${WAIT_FETCH:-30}"
xdotool type --delay 200 m
sleep 3
import -window "$window" build/window-memory.png
kill "$(pgrep -P "$timer" | head -1)"
wait "$timer" || true
echo "varkon-status, fetched, shown and filtered: $(grep 'Maximum resident' "$work/window.time" | awk '{print $NF}') kB (window: build/window-memory.png)"
