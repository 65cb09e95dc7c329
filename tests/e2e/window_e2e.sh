#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the real window program in a private Xvfb against the sample server on 127.0.0.1
# and drives it with xdotool: the Qt window as it is, or the Win32 window under Wine (with
# openbox, under ru_RU.UTF-8). For both: the window with the project's caption and within
# its stored size, F5 fills the list, typing a filter narrows it, a click on the karma
# header sorts it, (the Win32 window) a clicked row keeps its highlight and no horizontal
# scroll bar shows, F5 stops a fetch from a server that accepts and sends nothing (the
# server sees the connection closed, the status line changes from the connected text to
# the stopped one, the list stays and no error box comes up), a refused connection shows
# one error box that Return closes, the exit question answered No keeps the window, and
# answered Yes ends the program with status 0 and nothing on its output that a sanitizer
# wrote. Screenshots of each step go to OUTPUT_DIR. Under Wine, Wine's services must be
# running (wineserver -p). Everything started here is stopped on exit; every wait is bounded.
#   window_e2e.sh PROGRAM SAMPLE_SERVER OUTPUT_DIR [LAUNCHER]
# LAUNCHER is empty for the Qt program and "wine" for varkon-status.exe.
set -euo pipefail
program=$1
server=$2
out=$3
launcher=${4:-}
mkdir -p "$out"
# shellcheck source=scripts/lib/background.sh
source "$(dirname "$0")/../../scripts/lib/background.sh"
# The window keeps the user's friends and choices in a folder of the run's own.
export XDG_CONFIG_HOME=$work/config

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# What differs between the two windows: how far down the column headers are, the keys that
# answer No to the exit question (the Qt box takes Escape as No, the system's Yes/No box does
# not), and the screenshots' names.
case $launcher in
  "")
    run=("$program")
    header_y=40
    answer_no=(Escape)
    shots=e2e
    ;;
  wine)
    run=(wine "$program")
    header_y=50
    answer_no=(Tab Return)
    shots=win
    export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 WINEDEBUG=-all
    ;;
  *) fail "unknown launcher '$launcher' (none for the Qt program, or wine)" ;;
esac

start_xvfb 1024x768x24 || fail "Xvfb did not start"
if [ "$launcher" = wine ]; then
  # Without a window manager every window close under Wine waits about two seconds.
  openbox >/dev/null 2>&1 &
  pids+=("$!")
fi

# The first connection gets the page, the second one nothing at all.
"$server" --seconds 300 --modes page,silent >"$work/server" &
server_pid=$!
pids+=("$server_pid")
wait_for 50 test -s "$work/server" || fail "the sample server did not start"
address=$(head -1 "$work/server")

VARKON_STATUS_SERVER=$address QT_QPA_PLATFORM=xcb "${run[@]}" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
window=""
wait_for 300 find_window || {
  cat "$work/program.log" >&2
  fail "no window titled '$window_caption'"
}
find_window
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $WIDTH x $HEIGHT at $X,$Y"
if [ "$WIDTH" -gt 650 ] || [ "$HEIGHT" -gt 428 ]; then fail "the window is $WIDTH x $HEIGHT, larger than 650 x 428"; fi

# Gives a window the keyboard: through the window manager under Wine, directly without one.
focus() {
  if [ "$launcher" = wine ]; then
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus "$1" 2>/dev/null || true
  else
    timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null || true
  fi
}
xdotool mousemove --window "$window" 300 200
focus "$window"

# Counts the bands of list rows painted light grey ($F9F9F9) in a screenshot, down a
# pixel column inside the karma column, where the short numbers leave the right part blank.
grey_bands() {
  local shot=$1
  local x=$((X + WIDTH * 38 / 100))
  convert "$shot" -crop "1x${HEIGHT}+${x}+${Y}" +repage -depth 8 txt:- |
    awk 'NR > 1 { grey = ($0 ~ /#F9F9F9/) }
         NR > 1 && grey { run++ }
         NR > 1 && !grey { if (run >= 8 && run <= 40) bands++; run = 0 }
         END { if (run >= 8 && run <= 40) bands++; print bands + 0 }'
}

shoot() { import -window root "$1"; }
# The window alone, its client area at 0,0 (a window manager's frame moves it on the screen).
shoot_window() { import -window "$window" "$1"; }

# The width in pixels of the status line's text in a screenshot of the window alone (0 when
# it is empty): the dark pixels of the window's bottom strip, left of the size grip.
status_width() {
  local box
  box=$(convert "$1" -crop "$((WIDTH * 75 / 100))x14+2+$((HEIGHT - 18))" +repage \
    -colorspace gray -threshold 50% -bordercolor white -border 1 -format '%@' info:)
  case $box in
    0x0* | 1x1*) echo 0 ;;
    *) echo "${box%%x*}" ;;
  esac
}

# The list's rows in a screenshot of the window alone, between the header and the status line.
list_rows() { convert "$1" -crop "$((WIDTH - 30))x$((HEIGHT * 65 / 100))+2+$((HEIGHT * 20 / 100))" +repage "$2"; }

shoot "$out/$shots-empty.png"
[ "$(grey_bands "$out/$shots-empty.png")" -eq 0 ] || fail "the list is not empty at start"

xdotool key F5
full_list() { shoot "$work/full.png" && [ "$(grey_bands "$work/full.png")" -ge 5 ]; }
wait_for 100 full_list || fail "F5 did not fill the list ($(grey_bands "$work/full.png") grey bands)"
cp "$work/full.png" "$out/$shots-players.png"

# "sir" matches four players of the sample page: rows 2 and 4 are grey.
xdotool type --delay 80 sir
four_rows() { shoot "$work/filtered.png" && [ "$(grey_bands "$work/filtered.png")" -eq 2 ]; }
wait_for 50 four_rows || fail "the filter 'sir' did not leave four rows ($(grey_bands "$work/filtered.png") grey bands)"
cp "$work/filtered.png" "$out/$shots-filtered.png"

# Emptying the filter brings back every row; a click on the karma header reorders them.
xdotool key BackSpace BackSpace BackSpace
wait_for 50 full_list || fail "emptying the filter did not bring back the whole list"
cp "$work/full.png" "$work/unsorted.png"
xdotool mousemove --window "$window" $((WIDTH * 30 / 100)) "$header_y" click 1
reordered() { shoot "$work/sorted.png" && ! compare -metric AE "$work/unsorted.png" "$work/sorted.png" null: 2>/dev/null; }
wait_for 50 reordered || fail "a click on the karma header did not reorder the list"
cp "$work/sorted.png" "$out/$shots-sorted.png"

# The Win32 window: a row clicked in the list is highlighted at least in its first cell (the
# custom draw of the shading leaves the system's highlight there; Wine paints the whole row), and the five columns fit beside the
# vertical scroll bar, so no horizontal scroll bar takes the list's bottom.
if [ "$launcher" = wine ]; then
  row_y=$((header_y + 36))
  xdotool mousemove --window "$window" 12 "$row_y" click 1
  sleep 0.5
  shoot_window "$out/$shots-selected.png"
  # The name cell's commonest colour that is no row shade, no text and no frame: the highlight.
  highlight=$(convert "$out/$shots-selected.png" -crop "$((WIDTH * 10 / 100))x1+4+$((row_y - 2))" +repage -depth 8 \
    txt:- | awk 'NR > 1 { print $3 }' | grep -vx -e '#FFFFFF' -e '#F9F9F9' | sort | uniq -c | sort -rn |
    awk 'NR == 1 && $1 >= 20 { print $2 }')
  [ -n "$highlight" ] || fail "the clicked row shows no highlight in its first cell"
  # The first pixel line from 60 above the window's bottom that is mostly one colour other than
  # the rows' shades: the list's frame above the status bar (21 lines from the bottom here), or
  # the edge of a horizontal scroll bar's thumb, which lies higher.
  edge=$HEIGHT
  for ((y = HEIGHT - 60; y < HEIGHT; y++)); do
    read -r count colour < <(convert "$out/$shots-selected.png" -crop "$((WIDTH / 2))x1+4+$y" +repage -depth 8 txt:- |
      awk 'NR > 1 { print $3 }' | sort | uniq -c | sort -rn | head -1)
    if [ "$colour" != "#FFFFFF" ] && [ "$colour" != "#F9F9F9" ] && [ "$count" -ge $((WIDTH * 40 / 100)) ]; then
      edge=$y
      break
    fi
  done
  echo "highlight $highlight; the list's rows end $((HEIGHT - edge)) pixel lines above the window's bottom"
  [ $((HEIGHT - edge)) -le 30 ] || fail "a horizontal scroll bar is shown ($((HEIGHT - edge)) lines from the bottom)"
fi

# The error box: a shown window captioned after the program's file name (Qt keeps a hidden
# window of that name too).
error_boxes() { { xdotool search --onlyvisible --name '^varkon-status$' 2>/dev/null || true; } | wc -l; }
no_error_box() { [ "$(error_boxes)" -eq 0 ]; }
one_error_box() { [ "$(error_boxes)" -eq 1 ]; }

# F5 on the silent server, F5 again: the fetch stops, the server sees its connection
# closed, no error box comes up, and the list stays as it was. The status line goes from
# the connected text, "Соединение с 127.0.0.1 (127.0.0.1) установлено" (45 characters), to
# "Остановлено" (11), between 15 % and 45 % as wide: neither empty, nor "Все" (3), nor the
# connecting text (26) or an error's.
served() { grep -c '^served' "$work/server" || true; }
both_served() { [ "$(served)" -eq 2 ]; }
focus "$window"
shoot_window "$work/before-stop.png"
xdotool key F5
sleep 1
[ "$(served)" -eq 1 ] || fail "the silent server answered"
shoot_window "$out/$shots-connected.png"
connected_width=$(status_width "$out/$shots-connected.png")
[ "$connected_width" -gt 0 ] || fail "the status line is empty while connected to the silent server"
xdotool key F5
wait_for 50 both_served || fail "F5 did not stop the fetch from the silent server"
sleep 0.5
[ "$(error_boxes)" -eq 0 ] || fail "stopping the fetch showed an error box"
shoot_window "$out/$shots-stopped.png"
stopped_width=$(status_width "$out/$shots-stopped.png")
echo "status line text: $connected_width px connected, $stopped_width px stopped"
if [ $((stopped_width * 100)) -lt $((connected_width * 15)) ] ||
  [ $((stopped_width * 100)) -gt $((connected_width * 45)) ]; then
  fail "the status line does not show the stopped text ($stopped_width px wide, the connected one $connected_width px)"
fi
list_rows "$work/before-stop.png" "$work/before-rows.png"
list_rows "$out/$shots-stopped.png" "$work/stopped-rows.png"
compare -metric AE "$work/before-rows.png" "$work/stopped-rows.png" null: 2>/dev/null ||
  fail "stopping the fetch changed the list"

# The server gone, F5 is refused: one error box, which Return closes.
kill "$server_pid"
wait "$server_pid" 2>/dev/null || true
focus "$window"
xdotool key F5
wait_for 100 one_error_box || fail "a refused connection showed $(error_boxes) error boxes"
sleep 0.3
shoot "$out/$shots-refused.png"
focus "$(xdotool search --onlyvisible --name '^varkon-status$' | head -1)"
xdotool key Return
wait_for 50 no_error_box || fail "Return did not close the error box"

# The exit command (the menu bar's second item) asks first: No keeps the window; Yes (the
# default button) ends the program. The screenshot shows the question's buttons in the
# user's language.
question() { xdotool search --onlyvisible --name '^Глупый вопрос$' >/dev/null 2>&1; }
no_question() { ! question; }
ask_exit() {
  focus "$window"
  xdotool mousemove --window "$window" 168 9 click 1
  wait_for 50 question || fail "the exit command did not ask 'Уходишь?'"
  focus "$(xdotool search --onlyvisible --name '^Глупый вопрос$' | head -1)"
}
ask_exit
sleep 0.3
shoot "$out/$shots-question.png"
xdotool key "${answer_no[@]}"
wait_for 50 no_question || fail "${answer_no[*]} did not answer No to the exit question"
sleep 0.5
find_window || fail "answering No closed the window"
ask_exit
xdotool key Return
for ((i = 0; i < 300; i++)); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end after Yes"
status=0
wait "$program_pid" || status=$?
if grep -qE 'Sanitizer|runtime error:' "$work/program.log"; then
  cat "$work/program.log" >&2
  fail "a sanitizer reported"
fi
[ "$status" -eq 0 ] || {
  cat "$work/program.log" >&2
  fail "the program ended with status $status"
}
echo "PASS: screenshots in $out"
