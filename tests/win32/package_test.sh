#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the Windows release under Wine: the portable zip holds both programs, README and
# LICENSE; the installer installs silently for the user (files, Start-menu shortcut, the
# entry among installed programs), the installed program opens its window and ends when it
# is closed, and the uninstaller leaves nothing behind. Wine's services must be running.
#   package_test.sh ZIP SETUP_EXE
set -euo pipefail
zip=$1
setup=$2
# shellcheck source=scripts/lib/background.sh
source "$(dirname "$0")/../../scripts/lib/background.sh"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
export WINEDEBUG=-all
name=$(basename "$zip" .zip)

listing=$(cmake -E tar tf "$zip")
for file in varkon-status.exe varkon-players.exe README.md LICENSE; do
  grep -qx "$name/$file" <<<"$listing" || fail "the zip lacks $name/$file"
done

# Every Wine program of this test, the installer included, on one private display: Wine's
# desktop process stays on the display the first of them found (or on none).
start_xvfb 1024x768x24 || fail "Xvfb did not start"
openbox >/dev/null 2>&1 &
pids+=("$!")

# Where the user's files go, as Unix paths.
windows_folder() { wine cmd /c echo "%$1%" | tr -d '\r'; }
local_data=$(winepath -u "$(windows_folder LOCALAPPDATA)")
start_menu=$(winepath -u "$(windows_folder APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")
folder="${local_data%/}/Programs/Varkon status"
shortcut="${start_menu%/}/Varkon status.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VarkonStatus'

wine "$setup" /S
for file in varkon-status.exe varkon-players.exe README.md LICENSE uninstall.exe; do
  [ -f "$folder/$file" ] || fail "the installer did not put $file into $folder"
done
cmp -s "$folder/README.md" "$(dirname "$0")/../../README.md" || fail "the installed README differs"
[ -f "$shortcut" ] || fail "no Start-menu shortcut at $shortcut"
wine reg query "$key" /v DisplayName 2>/dev/null | grep -q 'Varkon status' || fail "no entry among installed programs"

# The installed program opens its window and ends with status 0 when the window is closed.
wine "$folder/varkon-status.exe" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
window=""
wait_for 600 find_window || fail "the installed program showed no window: $(cat "$work/program.log")"
ended() { ! kill -0 "$program_pid" 2>/dev/null; }
# Alt+F4 on the window, focused by a click on its status bar; tried again if a first one got lost.
for attempt in 1 2 3; do
  xdotool mousemove --window "$window" 100 390 click 1 2>/dev/null || true
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  xdotool key alt+F4
  wait_for 50 ended && break
done
ended || fail "the installed program did not end when its window was closed ($attempt tries)"
status=0
wait "$program_pid" || status=$?
[ "$status" -eq 0 ] || fail "the installed program ended with status $status"

# The uninstaller runs from a copy of itself and returns at once: wait for it to finish.
wine "$folder/uninstall.exe" /S
gone() { [ ! -e "$folder" ] && [ ! -e "$shortcut" ]; }
wait_for 300 gone || fail "the uninstaller left $(find "$folder" "$shortcut" 2>/dev/null | tr '\n' ' ')"
if wine reg query "$key" >/dev/null 2>&1; then fail "the uninstaller left the registry entry"; fi
echo "PASS: the zip, the installer and the uninstaller"
