#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's screenshot of the window under a dark desktop theme, and a check of the
# window on a scaled screen, both in a private Xvfb against the sample status server.
#   scripts/screenshots.sh [BUILD_DIR]
# BUILD_DIR holds the built programs (build/release by default). It saves
#   docs/screenshot-dark.png            the window after F5 under GTK's Adwaita:dark (Qt's
#                                       GTK 3 platform theme), in Russian
#   BUILD_DIR/screenshot-scaled.png     the window after F5 on a 1280x1024 screen with
#                                       QT_SCALE_FACTOR=2
#   docs/screenshot-friends.png         the window after F5 with two friends in bold, in
#                                       Russian (friends from a scratch configuration folder)
#   docs/screenshot-friends-dialog.png  the same with «Список друзей…» open over it
# and fails when the scaled window does not lie wholly on its screen.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
program=$build/src/qt/window/varkon-status
server=$build/tools/sample_server/varkon-sample-server
for built in "$program" "$server"; do
  [ -x "$built" ] || { echo "$built is not built (cmake --build --preset release)" >&2; exit 1; }
done

# shellcheck source=scripts/lib/background.sh
source scripts/lib/background.sh

"$server" >"$work/server" &
pids+=("$!")
wait_for 50 test -s "$work/server" || { echo "the sample server did not start" >&2; exit 1; }
VARKON_STATUS_SERVER=$(head -1 "$work/server")
export VARKON_STATUS_SERVER

# Starts the program on a new Xvfb screen of $1 with the environment entries after it,
# presses F5 and leaves `window` and the program's process id in `program_pid`.
open_window() {
  local screen=$1
  shift
  # Each screen tells its number afresh.
  rm -f "$work/display"
  start_xvfb "$screen" || { echo "Xvfb did not start" >&2; exit 1; }
  env LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 LANGUAGE= QT_QPA_PLATFORM=xcb "$@" "$program" 2>>"$work/program.log" &
  program_pid=$!
  pids+=("$program_pid")
  wait_for 150 find_window || { cat "$work/program.log" >&2; echo "the window did not open" >&2; exit 1; }
  find_window
  sleep 0.5
  xdotool mousemove --window "$window" 100 100
  xdotool key F5
  sleep 2
}

close_window() {
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
}

open_window 1024x768x24 QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
import -window "$window" docs/screenshot-dark.png
close_window
echo "Dark theme: docs/screenshot-dark.png"

# Friends in a configuration folder of the run's own: two online, one last seen earlier.
friends_config=$work/config
mkdir -p "$friends_config/varkon-status"
printf 'Rekianian\nЁллин\nМаксимус\n' >"$friends_config/varkon-status/friends.txt"
printf '1797000000\tМаксимус\n' >"$friends_config/varkon-status/last-seen.txt"
open_window 1024x768x24 XDG_CONFIG_HOME="$friends_config"
xdotool key Down Down Down Down Down
sleep 0.3
import -window "$window" docs/screenshot-friends.png
# «Друзья» (F10, Left: the last item of the bar), then «Список друзей…», its second item.
xdotool key F10 Left Return
sleep 0.4
xdotool key Down Return
sleep 0.8
eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" docs/screenshot-friends-dialog.png
close_window
echo "Friends: docs/screenshot-friends.png, docs/screenshot-friends-dialog.png"

open_window 1280x1024x24 QT_SCALE_FACTOR=2
import -window "$window" "$build/screenshot-scaled.png"
eval "$(xdotool getwindowgeometry --shell "$window")"
close_window
echo "Scaled by 2 on 1280x1024: the window is ${WIDTH}x${HEIGHT} at $X,$Y: $build/screenshot-scaled.png"
if [ "$X" -lt 0 ] || [ "$Y" -lt 0 ] || [ $((X + WIDTH)) -gt 1280 ] || [ $((Y + HEIGHT)) -gt 1024 ]; then
  echo "the scaled window does not lie on its screen" >&2
  exit 1
fi
