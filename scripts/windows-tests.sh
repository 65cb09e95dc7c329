#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the Windows build's tests under Wine: the core's and the Windows parts' unit tests
# through ctest (the mingw preset's emulator; those that show windows, the notification
# area's among them, in a private Xvfb with openbox), varkon-status.exe's command line,
# varkon-players.exe's output against the Linux build's, on saved pages and fetched and
# watched from the sample server, the window's end-to-end run against the sample server (the
# Qt window's script, with Wine as the launcher), the window's friends end to end (in a
# private Xvfb), and the release: the zip and the installer made and checked. Wine's services
# are started first and stopped at the end, so that ctest does not wait on their open pipe.
# Needs the mingw and release presets built, and scripts/install-deps.sh --windows.
#   windows-tests.sh [SCREENSHOT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/mingw/screenshots}

export WINEPREFIX=${WINEPREFIX:-$PWD/build/mingw/wine-prefix}
export WINEDEBUG=-all
stop_wine() { wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT
# Wine's desktop process stays on the display it first opened (none for the console programs, or a
# private Xvfb that is gone after its script): each step that shows windows gets fresh services.
fresh_wine() {
  wineserver -k 2>/dev/null || true
  wineserver -w
  wineserver -p
}
mkdir -p "$WINEPREFIX"
# A server left running in the prefix (by an earlier run) would refuse a second persistent one.
fresh_wine
wine wineboot --init >/dev/null 2>&1

ctest --preset mingw -LE display
tests/win32/window_command_line_test.sh build/mingw/src/win32/varkon-status.exe
tests/win32/players_output_test.sh build/release/src/cli/varkon-players build/mingw/src/cli/varkon-players.exe
tests/win32/players_fetch_test.sh build/release/src/cli/varkon-players build/mingw/src/cli/varkon-players.exe \
  build/release/tools/sample_server/varkon-sample-server
# The window's own tests show windows: a private Xvfb with a window manager, as a desktop has.
fresh_wine
(
  # shellcheck source=scripts/lib/background.sh
  source scripts/lib/background.sh
  start_xvfb 1024x768x24
  openbox >/dev/null 2>&1 &
  pids+=("$!")
  # Wine's desktop process starts here, not inside ctest, which would wait on its open pipe.
  wine wineboot >/dev/null 2>&1
  ctest --preset mingw -L display
)
fresh_wine
tests/e2e/window_e2e.sh build/mingw/src/win32/varkon-status.exe \
  build/release/tools/sample_server/varkon-sample-server "$out" wine

# The window's friends end to end, on a display of its own.
fresh_wine
tests/e2e/win32_friends_e2e.sh build/mingw/src/win32/varkon-status.exe \
  build/release/tools/sample_server/varkon-sample-server data/sample-status.raw "$out"

fresh_wine
cmake --build --preset mingw --target windows_packages
tests/win32/package_test.sh build/mingw/varkon-status-*-windows-x64.zip build/mingw/varkon-status-*-setup.exe
