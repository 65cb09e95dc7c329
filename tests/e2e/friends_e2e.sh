#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The friends in the real Qt window, in a private Xvfb with a private session bus and a real
# notification service (dunst), against the sample server on 127.0.0.1 serving the sample
# page, the same page without Rekianian, and the sample page again. With the keyboard alone:
# F5, Down to Rekianian, Shift+F10 and the menu's one item make Rekianian a friend (the row
# turns bold: more dark pixels in the name), F5 (Rekianian gone) announces nobody, F5
# (Rekianian back) sends one notice naming Rekianian, which dunst's history shows; F10, Left
# to «Друзья», Enter and Enter on «Только друзья» leave one row. The window started again
# keeps the friend and the choice: F5 shows the one row. Screenshots go to OUTPUT_DIR.
#   friends_e2e.sh PROGRAM SAMPLE_SERVER SAMPLE_PAGE OUTPUT_DIR
set -euo pipefail
program=$1
server=$2
sample=$3
out=$4
mkdir -p "$out"
# shellcheck source=scripts/lib/background.sh
source "$(dirname "$0")/../../scripts/lib/background.sh"

fail() {
  echo "FAIL: $*" >&2
  cp "$work/program.log" "$out/" 2>/dev/null || true
  exit 1
}

export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 LANGUAGE='' QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME=$work/config
friend=Rekianian

start_xvfb 1024x768x24 || fail "Xvfb did not start"
start_session_bus || fail "the session bus did not start"
dunst >"$work/dunst.log" 2>&1 &
pids+=("$!")
wait_for 50 dunstctl is-paused || fail "the notification service did not start"

perl -pe "s#<tr class=r1><td>$friend</td>.*?</tr>##" "$sample" >"$work/without.raw"
cmp -s "$sample" "$work/without.raw" && fail "the sample page has no row of $friend"
"$server" --seconds 120 "$sample" "$work/without.raw" "$sample" >"$work/server" &
server_pid=$!
pids+=("$server_pid")
wait_for 50 test -s "$work/server" || fail "the sample server did not start"
export VARKON_STATUS_SERVER
VARKON_STATUS_SERVER=$(head -1 "$work/server")

# The sample server's output: its address, then a line per connection served.
served_file=$work/server
served() { grep -c '^served' "$served_file" || true; }
served_at_least() { [ "$(served)" -ge "$1" ]; }
open_window() {
  "$program" >"$work/program.log" 2>&1 &
  program_pid=$!
  pids+=("$program_pid")
  wait_for 300 find_window || {
    cat "$work/program.log" >&2
    fail "no window titled '$window_caption'"
  }
  find_window
  sleep 0.5
  timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || true
}
# Presses F5 and waits for the server to have served $1 connections.
refresh() {
  xdotool key F5
  wait_for 100 served_at_least "$1" || {
    import -window root "$out/no-fetch.png"
    fail "F5 did not fetch page $1"
  }
  sleep 0.7
}
shoot() { import -window "$window" "$1"; }
# The dark pixels of the list's row $2 (0 the first) in screenshot $1, right of the name (which
# the selection's highlight may cover).
row_ink() {
  local top=$((58 + $2 * 17))
  convert "$1" -crop "480x15+128+$top" +repage -colorspace gray -threshold 50% -format '%[fx:int(w*h*(1-mean)+0.5)]' info:
}
# The notices naming the friend: what dunst showed reaches its history once closed.
notices() { dunstctl close-all; dunstctl history | grep -c "\"data\" : \"В игре: $friend\"" || true; }

open_window
refresh 1
for _ in 1 2 3 4 5; do xdotool key Down; done
shoot "$work/plain.png"
xdotool key shift+F10
sleep 0.5
xdotool key Down Return
sleep 0.5
shoot "$out/friend-bold.png"
grep -qx "$friend" "$XDG_CONFIG_HOME/varkon-status/friends.txt" || fail "the friends file does not name $friend"
plain=$(row_ink "$work/plain.png" 4)
bold=$(row_ink "$out/friend-bold.png" 4)
echo "row of $friend: $plain dark pixels plain, $bold bold"
[ $((bold * 100)) -gt $((plain * 115)) ] || fail "the friend's row is not drawn in bold"

refresh 2
[ "$(notices)" -eq 0 ] || fail "a notice came while $friend was away"
refresh 3
one_notice() { [ "$(notices)" -eq 1 ]; }
wait_for 50 one_notice || fail "no notice named $friend when $friend came back: $(dunstctl history)"

# «Друзья» is the fourth item of the menu bar, after the count; «Только друзья» its first.
xdotool key F10 Left Return
sleep 0.5
import -window root -crop 660x420+0+0 "$out/friends-menu.png"
xdotool key Return
sleep 0.5
shoot "$out/only-friends.png"
[ "$(row_ink "$out/only-friends.png" 0)" -gt 0 ] || fail "«Только друзья» left no row"
[ "$(row_ink "$out/only-friends.png" 1)" -eq 0 ] || fail "«Только друзья» left more than one row"

kill "$program_pid" "$server_pid"
wait "$program_pid" "$server_pid" 2>/dev/null || true
# A file of its own: the old one is full already when the new server starts writing.
served_file=$work/server-again
"$server" --seconds 60 "$sample" >"$served_file" &
pids+=("$!")
wait_for 50 test -s "$served_file" || fail "the sample server did not start again"
VARKON_STATUS_SERVER=$(head -1 "$served_file")
open_window
refresh 1
shoot "$out/restarted.png"
[ "$(row_ink "$out/restarted.png" 0)" -gt "$plain" ] || fail "after a restart the friend's row is not there in bold"
[ "$(row_ink "$out/restarted.png" 1)" -eq 0 ] || fail "after a restart «Только друзья» is not kept"
echo "friends: marked, announced, shown alone and kept"
