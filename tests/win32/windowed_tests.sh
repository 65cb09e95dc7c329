#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs Windows test programs that need Wine's desktop on a display (the notification area, which window
# is in front) under Wine in a private Xvfb with openbox as the window manager. Wine's services must be
# running (wineserver -p) and not yet tied to another display.
#   windowed_tests.sh TEST_EXE...
set -euo pipefail
# shellcheck source=scripts/lib/background.sh
source "$(dirname "$0")/../../scripts/lib/background.sh"

start_xvfb 1024x768x24 || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
openbox >/dev/null 2>&1 &
pids+=("$!")
status=0
for test in "$@"; do
  if WINEDEBUG=-all wine "$test" --gtest_brief=1 >"$work/log" 2>&1; then
    echo "PASS: $(basename "$test") $(grep -E '^\[==========\]' "$work/log" | tail -1)"
  else
    cat "$work/log" >&2
    echo "FAIL: $(basename "$test")" >&2
    status=1
  fi
done
exit "$status"
