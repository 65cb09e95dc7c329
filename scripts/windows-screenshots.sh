#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's screenshots of the Windows release, under Wine in a private Xvfb with openbox,
# under ru_RU.UTF-8, in a Wine prefix of its own: the installer run by keys as a user clicks
# through it (its language, the licence, the components, the folder, the end with the run
# check box), and the program that check box starts, after F5 against the sample server with
# a row clicked. Not part of the test command; an interactive run takes about a minute.
#   scripts/windows-screenshots.sh
# Needs the mingw preset's release (cmake --build --preset mingw --target windows_packages) and
# the release preset's sample server. Saves
#   docs/screenshot-windows-installer.png   the installer's five pages
#   docs/screenshot-windows-selected.png    the window with the sample page and a selected row
set -euo pipefail
cd "$(dirname "$0")/.."
setup=$(find build/mingw -maxdepth 1 -name 'varkon-status-*-setup.exe' | head -1)
server=build/release/tools/sample_server/varkon-sample-server
[ -n "$setup" ] || { echo "no installer: cmake --build --preset mingw --target windows_packages" >&2; exit 1; }
[ -x "$server" ] || { echo "$server is not built (cmake --build --preset release)" >&2; exit 1; }

# shellcheck source=scripts/lib/background.sh
source scripts/lib/background.sh
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
export WINEPREFIX=$work/prefix WINEDEBUG=-all LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
trap 'wineserver -k 2>/dev/null || true; stop_all' EXIT

"$server" >"$work/server" &
pids+=("$!")
wait_for 50 test -s "$work/server" || fail "the sample server did not start"
VARKON_STATUS_SERVER=$(head -1 "$work/server")
export VARKON_STATUS_SERVER

start_xvfb 1024x768x24 || fail "Xvfb did not start"
openbox >/dev/null 2>&1 &
pids+=("$!")
mkdir -p "$WINEPREFIX"
wine wineboot --init >/dev/null 2>&1

# The installer's dialog, and a picture of it once it has stopped changing.
dialog() { xdotool search --onlyvisible --name '^(Язык установки|Установка Varkon status)' 2>/dev/null | head -1; }
settled() {
  local id
  id=$(dialog)
  [ -n "$id" ] || return 1
  import -window "$id" "$work/a.png" && sleep 0.5 && import -window "$id" "$work/b.png" &&
    compare -metric AE "$work/a.png" "$work/b.png" null: 2>/dev/null
}

wine "$setup" >/dev/null 2>&1 &
pids+=("$!")
pages=()
for page in language licence components folder finish; do
  wait_for 300 settled || fail "the installer's $page page did not come up"
  cp "$work/b.png" "$work/$page.png"
  pages+=("$work/$page.png")
  # Return takes the default button: OK, I agree, Next, Install, and Finish with the program started.
  xdotool key Return
  sleep 1
done
montage "${pages[@]}" -tile 3x2 -geometry +6+6 -background '#d8d8d8' docs/screenshot-windows-installer.png
echo "docs/screenshot-windows-installer.png"

window=""
wait_for 300 find_window || fail "the finish page's check box started no program"
sleep 1
xdotool mousemove --window "$window" 300 200
xdotool key F5
sleep 3
# The second row of the list, by its name.
xdotool mousemove --window "$window" 12 86 click 1
sleep 1
import -window "$window" docs/screenshot-windows-selected.png
echo "docs/screenshot-windows-selected.png"
