#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Qt window through the real AT-SPI stack: a private Xvfb, a private session bus with
# the accessibility bus launcher, the program with Qt's accessibility on, F5 against the
# sample server, then screen_reader_check.py (Debian's python3 with pyatspi) reads and
# drives the window as a screen reader would.
#   screen_reader_e2e.sh PROGRAM SAMPLE_SERVER
set -euo pipefail
program=$1
server=$2
# shellcheck source=scripts/lib/background.sh
source "$(dirname "$0")/../../scripts/lib/background.sh"

fail() {
  echo "FAIL: $*" >&2
  if [ -s "$work/program.log" ]; then
    echo "--- the program printed:" >&2
    tail -40 "$work/program.log" >&2
  fi
  exit 1
}

export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 LANGUAGE='' QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME=$work/config QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_xvfb 1024x768x24 || fail "Xvfb did not start"
start_session_bus || fail "the session bus did not start"
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=("$!")
"$server" --seconds 120 >"$work/server" &
pids+=("$!")
wait_for 50 test -s "$work/server" || fail "the sample server did not start"
VARKON_STATUS_SERVER=$(head -1 "$work/server")
export VARKON_STATUS_SERVER
"$program" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
shown_or_ended() { find_window || ! kill -0 "$program_pid"; }
wait_for 300 shown_or_ended || fail "no window titled '$window_caption'"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended before its window showed"
find_window
sleep 0.5
timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key F5
served() { grep -q '^served' "$work/server"; }
wait_for 50 served || fail "F5 did not fetch"
sleep 1
/usr/bin/python3 "$(dirname "$0")/screen_reader_check.py"
