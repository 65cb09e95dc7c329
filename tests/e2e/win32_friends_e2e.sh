#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Win32 window's friends, end to end under Wine in a private Xvfb (openbox, ru_RU.UTF-8)
# against the sample server on 127.0.0.1. The first run marks the page's first player a
# friend from the keyboard (Home, Shift+F10, the menu's one item): the friends file in the
# prefix's %APPDATA% names the player and the row is drawn in bold (more ink than before); a
# right click on the second row marks that player and a second one unmarks it; the same menu
# sorts by karma from the keyboard; «Только друзья» from the keyboard (F10, Left twice to «Друзья», its first item) leaves one
# row. The second run starts with both kept: a page without the friend shows no row; the
# next page, held back by the server until another window is in front, brings the friend
# back: one row, a balloon from the notification area, and the window stays behind. The
# friends dialog lists the friend and says why the same name cannot be added twice.
# Screenshots go to OUTPUT_DIR (the window and the dialog with their frames for the README). Wine's services must be running (wineserver -p); the
# program's files and registry key in the prefix are removed before and after.
#   win32_friends_e2e.sh PROGRAM SAMPLE_SERVER PAGE OUTPUT_DIR
set -euo pipefail
program=$1
server=$2
page=$3
out=$4
mkdir -p "$out"
: "${WINEPREFIX:?the Wine prefix the program runs in}"
# shellcheck source=scripts/lib/background.sh
source "$(dirname "$0")/../../scripts/lib/background.sh"
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 WINEDEBUG=-all

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

appdata="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Varkon status"
forget() {
  rm -rf "$appdata"
  wine reg delete 'HKCU\Software\Varkon status' /f >/dev/null 2>&1 || true
}
finish() {
  stop_all
  forget
}
trap finish EXIT

# The display first: the first Wine program run here starts Wine's desktop process, which stays on
# the display it found (none, before Xvfb).
start_xvfb 1024x768x24 || fail "Xvfb did not start"
openbox >/dev/null 2>&1 &
pids+=("$!")
forget

# The page's first player, and the same page without that player's row.
friend=$(perl -ne 'if (m{<tr class=r1><td>([^<]*)</td>}) { print $1; exit }' "$page")
[ -n "$friend" ] || fail "no first player in $page"
perl -pe "s{<tr class=r1><td>\\Q$friend\\E</td>.*?</tr>}{}" "$page" >"$work/without-friend.raw"

# Starts a server of RESPONSE on PORT (0: a free one) and sets server_pid and address.
serve() {
  rm -f "$work/server"
  "$server" --seconds 120 --port "$2" "$1" >"$work/server" &
  server_pid=$!
  pids+=("$server_pid")
  wait_for 50 test -s "$work/server" || fail "the sample server did not start"
  address=$(head -1 "$work/server")
}
served() { grep -c '^served' "$work/server" || true; }
served_once() { [ "$(served)" -eq 1 ]; }
stop_server() {
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
}

start_program() {
  VARKON_STATUS_SERVER=$address wine "$program" >"$work/program.log" 2>&1 &
  program_pid=$!
  pids+=("$program_pid")
  wait_for 300 find_window || fail "no window titled '$window_caption'"
  find_window
  # The notification area's window of Wine may come up, and take the focus, when the icon does.
  sleep 1
  focus "$window"
  eval "$(xdotool getwindowgeometry --shell "$window")"
}
focus() { xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus "$1" 2>/dev/null || true; }
shoot_window() { import -window "$window" "$1"; }

# The exit command, answered Yes: the program ends with status 0.
exit_program() {
  focus "$window"
  xdotool mousemove --window "$window" 168 9 click 1
  wait_for 50 xdotool search --onlyvisible --name '^Глупый вопрос$' || fail "the exit command did not ask"
  focus "$(xdotool search --onlyvisible --name '^Глупый вопрос$' | head -1)"
  xdotool key Return
  for ((i = 0; i < 300; i++)); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
  local status=0
  wait "$program_pid" || status=$?
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

# The dark pixels of a part of a screenshot: ink SHOT WIDTH HEIGHT X Y.
ink() {
  convert "$1" -crop "$2x$3+$4+$5" +repage -colorspace gray -threshold 50% -negate -format '%[fx:round(mean*w*h)]' info:
}

# The list's second row is light grey: its first band down a pixel column of the karma column
# gives the rows' height and where the first row is (sets row_top and row_height; fails without one).
row_geometry() {
  row_top=""
  read -r row_top row_height < <(convert "$1" -crop "1x${HEIGHT}+$((WIDTH * 38 / 100))+0" +repage -depth 8 txt:- |
    awk 'NR > 1 { split($1, at, /[,:]/); y = at[2]; grey = ($0 ~ /#F9F9F9/) }
         NR > 1 && grey { if (!run) start = y; run++ }
         NR > 1 && !grey { if (run >= 8 && run <= 40) { print start - run, run; exit } run = 0 }')
  [ -n "$row_top" ]
}
first_row_ink() { ink "$1" $((WIDTH - 30)) "$row_height" 2 "$row_top"; }
# The list below its first row, above the status bar.
rest_ink() { ink "$1" $((WIDTH - 30)) $((HEIGHT * 85 / 100 - row_top - row_height)) 2 $((row_top + row_height)); }
rows_ink() { ink "$1" $((WIDTH - 30)) $((HEIGHT * 85 / 100 - row_top)) 2 "$row_top"; }

# The first run: the whole page, a friend marked from the keyboard, then only friends.
serve "$page" 0
port=${address##*:}
start_program
xdotool key F5
full_list() { shoot_window "$work/full.png" && [ "$(served)" -eq 1 ] && row_geometry "$work/full.png"; }
wait_for 100 full_list || fail "F5 did not fill the list"
sleep 0.5
shoot_window "$work/full.png"
row_geometry "$work/full.png" || fail "no shaded row in the full list"
before=$(first_row_ink "$work/full.png")

xdotool key Home
sleep 0.3
xdotool key shift+F10
sleep 0.5
xdotool key Down Return
marked() { grep -qx "$friend" "$appdata/friends.txt"; }
wait_for 50 marked || fail "the row's menu did not make $friend a friend (no line in $appdata/friends.txt)"
sleep 1
focus "$window"
# The selection moves off the row, which is then drawn as every friend's row.
xdotool key Down
sleep 0.5
shoot_window "$work/marked.png"
import -frame -window "$window" "$out/win-friend-bold.png"
after=$(first_row_ink "$work/marked.png")
echo "the friend's row: $before dark pixels before, $after marked"
[ $((after * 100)) -ge $((before * 115)) ] || fail "the friend's row is not drawn in bold ($before dark pixels before, $after after)"

# The mouse: a right click on the second row's karma cell marks that player (a second name in the
# file), a second click unmarks it.
right_click_second_row() {
  xdotool mousemove --window "$window" $((WIDTH * 38 / 100)) $((row_top + row_height * 3 / 2)) click 3
  sleep 0.5
  xdotool key Down Return
}
friends_in_file() { [ "$(grep -c . "$appdata/friends.txt")" -eq "$1" ]; }
right_click_second_row
wait_for 50 friends_in_file 2 || fail "a right click on the second row did not add a friend"
right_click_second_row
wait_for 50 friends_in_file 1 || fail "a second right click on the second row did not remove the friend"
focus "$window"

# The keyboard sorts from the same menu: «Сортировать по», «Карма» reorders the list as a header click does.
shoot_window "$work/unsorted.png"
xdotool key shift+F10
sleep 0.5
xdotool key Down Down Right
sleep 0.3
import -window root "$out/win-row-menu.png"
xdotool key Down Return
reordered() { shoot_window "$work/sorted.png" && ! compare -metric AE "$work/unsorted.png" "$work/sorted.png" null: 2>/dev/null; }
wait_for 50 reordered || fail "«Сортировать по», «Карма» did not reorder the list"

xdotool key F10 Left Left Down Return
one_row() { shoot_window "$work/only.png" && [ "$(rest_ink "$work/only.png")" -eq 0 ] && [ "$(first_row_ink "$work/only.png")" -gt 0 ]; }
wait_for 50 one_row || fail "«Только друзья» did not leave one row"
cp "$work/only.png" "$out/win-only-friends.png"
exit_program

# The second run: the friend and «Только друзья» were kept.
stop_server
serve "$work/without-friend.raw" "$port"
start_program
xdotool key F5
wait_for 100 served_once || fail "F5 did not fetch"
sleep 1
shoot_window "$work/without.png"
[ "$(rows_ink "$work/without.png")" -eq 0 ] || fail "a page without the friend shows rows: «Только друзья» was not kept"

# The next page comes while another window is in front: the server is held until then.
stop_server
serve "$page" "$port"
kill -STOP "$server_pid"
focus "$window"
xdotool key F5
sleep 0.5
xmessage -geometry +700+20 'in front' >/dev/null 2>&1 &
pids+=("$!")
wait_for 50 xdotool search --onlyvisible --name '^xmessage$' || fail "xmessage did not open"
front=$(xdotool search --onlyvisible --name '^xmessage$' | head -1)
focus "$front"
[ "$(xdotool getactivewindow)" = "$front" ] || fail "the other window did not come in front"
# Wine's own notification area (there is no tray on this display) draws the balloon under it:
# the light pixels of the screen there, before and with the balloon.
tray=$(xdotool search --name 'Wine System Tray' | head -1 || true)
under_tray() {
  import -window root "$1"
  convert "$1" -crop "320x140+$TRAY_X+$TRAY_Y" +repage -colorspace gray -threshold 80% \
    -format '%[fx:round(mean*w*h)]' info:
}
if [ -n "$tray" ]; then
  eval "$(xdotool getwindowgeometry --shell "$tray" | sed 's/^/TRAY_/')"
  no_balloon=$(under_tray "$work/no-balloon.png")
fi
kill -CONT "$server_pid"
wait_for 100 served_once || fail "the held page was not fetched"
friend_back() { shoot_window "$work/back.png" && [ "$(rest_ink "$work/back.png")" -eq 0 ] && [ "$(first_row_ink "$work/back.png")" -gt 0 ]; }
wait_for 50 friend_back || fail "the friend's return did not show one row: the friend was not kept"
if [ -n "$tray" ]; then
  balloon_shown() { [ "$(under_tray "$work/notice.png")" -gt $((no_balloon + 1500)) ]; }
  wait_for 50 balloon_shown || fail "no balloon under the notification area"
  echo "the balloon: $(under_tray "$work/notice.png") light pixels under the notification area, $no_balloon before"
fi
import -window root "$out/win-friend-notice.png"
[ "$(xdotool getactivewindow)" = "$front" ] || fail "the notice brought the window forward"

# The friends dialog («Друзья» → «Список друзей…») lists the friend; adding the same name again is refused with its reason.
focus "$window"
xdotool key F10 Left Left Down Down Return
dialog_open() { xdotool search --onlyvisible --name '^Друзья$' >/dev/null 2>&1; }
wait_for 50 dialog_open || fail "«Список друзей…» did not open the dialog"
dialog=$(xdotool search --onlyvisible --name '^Друзья$' | head -1)
sleep 0.5
import -window "$dialog" "$work/dialog.png"
import -frame -window "$dialog" "$out/win-friends-dialog.png"
eval "$(xdotool getwindowgeometry --shell "$dialog" | sed 's/^/DIALOG_/')"
reason() { ink "$1" $((DIALOG_WIDTH - 20)) 24 10 $((DIALOG_HEIGHT * 255 / 314)); }
[ "$(reason "$work/dialog.png")" -eq 0 ] || fail "the dialog shows a reason before anything was typed"
# The name box, right of «Имя» under the list.
xdotool mousemove --window "$dialog" $((DIALOG_WIDTH / 2)) $((DIALOG_HEIGHT * 240 / 314)) click 1
xdotool type --delay 80 "$friend"
xdotool key Return
refused() { import -window "$dialog" "$work/refused.png" && [ "$(reason "$work/refused.png")" -gt 0 ]; }
wait_for 30 refused || fail "adding $friend again showed no reason"
cp "$work/refused.png" "$out/win-friends-dialog-refused.png"
xdotool key Escape
wait_for 30 sh -c '! xdotool search --onlyvisible --name "^Друзья$"' || fail "Escape did not close the dialog"
grep -qx "$friend" "$appdata/friends.txt" || fail "the friends file lost $friend"
exit_program
echo "PASS: screenshots in $out"
