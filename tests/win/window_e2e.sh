#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the Windows window under Wine in a private Xvfb with openbox, against the sample
# server on 127.0.0.1, and drives it with xdotool: the title, F5 fills the list, typing a
# filter narrows it, a click on the karma header sorts it, a refused connection shows one
# error box, the exit question answered No keeps the window and Yes ends the program with
# status 0. Screenshots of each step go to OUTPUT_DIR. Wine's services must be running
# (wineserver -p); everything started here is stopped on exit; every wait is bounded.
#   window_e2e.sh VARKON_STATUS_EXE SAMPLE_SERVER OUTPUT_DIR
set -euo pipefail
program=$1
server=$2
out=$3
mkdir -p "$out"
# shellcheck source=scripts/lib/background.sh
source "$(dirname "$0")/../../scripts/lib/background.sh"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 WINEDEBUG=-all
start_xvfb 1024x768x24 || fail "Xvfb did not start"
# Without a window manager every window close under Wine waits about two seconds.
openbox >/dev/null 2>&1 &
pids+=("$!")

"$server" --seconds 300 >"$work/server" &
server_pid=$!
pids+=("$server_pid")
wait_for 50 test -s "$work/server" || fail "the sample server did not start"
address=$(head -1 "$work/server")

VARKON_STATUS_SERVER=$address wine "$program" >"$work/program.log" 2>&1 &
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
focus() { xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus "$1" 2>/dev/null || true; }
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

shoot "$out/win-empty.png"
[ "$(grey_bands "$out/win-empty.png")" -eq 0 ] || fail "the list is not empty at start"

xdotool key F5
full_list() { shoot "$work/full.png" && [ "$(grey_bands "$work/full.png")" -ge 5 ]; }
wait_for 100 full_list || fail "F5 did not fill the list ($(grey_bands "$work/full.png") grey bands)"
cp "$work/full.png" "$out/win-players.png"

# "sir" matches four players of the sample page: rows 2 and 4 are grey.
xdotool type --delay 80 sir
four_rows() { shoot "$work/filtered.png" && [ "$(grey_bands "$work/filtered.png")" -eq 2 ]; }
wait_for 50 four_rows || fail "the filter 'sir' did not leave four rows ($(grey_bands "$work/filtered.png") grey bands)"
cp "$work/filtered.png" "$out/win-filtered.png"

# Emptying the filter brings back every row; a click on the karma header reorders them.
xdotool key BackSpace BackSpace BackSpace
wait_for 50 full_list || fail "emptying the filter did not bring back the whole list"
cp "$work/full.png" "$work/unsorted.png"
xdotool mousemove --window "$window" $((WIDTH * 30 / 100)) 50 click 1
reordered() { shoot "$work/sorted.png" && ! compare -metric AE "$work/unsorted.png" "$work/sorted.png" null: 2>/dev/null; }
wait_for 50 reordered || fail "a click on the karma header did not reorder the list"
cp "$work/sorted.png" "$out/win-sorted.png"

# The error box is captioned after the program's file name.
error_boxes() { { xdotool search --onlyvisible --name '^varkon-status$' 2>/dev/null || true; } | wc -l; }
no_error_box() { [ "$(error_boxes)" -eq 0 ]; }
one_error_box() { [ "$(error_boxes)" -eq 1 ]; }

# The server gone, F5 is refused (10061): one error box, which Return closes.
kill "$server_pid"
wait "$server_pid" 2>/dev/null || true
focus "$window"
xdotool key F5
wait_for 100 one_error_box || fail "a refused connection showed $(error_boxes) error boxes"
sleep 0.3
shoot "$out/win-refused.png"
focus "$(xdotool search --onlyvisible --name '^varkon-status$' | head -1)"
xdotool key Return
wait_for 50 no_error_box || fail "Return did not close the error box"

# The exit command (the menu bar's second item) asks first: No keeps the window, Yes (the
# default button) ends the program.
question() { xdotool search --onlyvisible --name '^Глупый вопрос$' >/dev/null 2>&1; }
no_question() { ! question; }
ask_exit() {
  focus "$window"
  xdotool mousemove --window "$window" 166 10 click 1
  wait_for 50 question || fail "the exit command did not ask 'Уходишь?'"
  focus "$(xdotool search --onlyvisible --name '^Глупый вопрос$' | head -1)"
}
ask_exit
sleep 0.3
shoot "$out/win-question.png"
xdotool key Tab Return
wait_for 50 no_question || fail "No did not answer the exit question"
sleep 0.5
find_window || fail "answering No closed the window"
ask_exit
xdotool key Return
for ((i = 0; i < 300; i++)); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end after Yes"
status=0
wait "$program_pid" || status=$?
[ "$status" -eq 0 ] || {
  cat "$work/program.log" >&2
  fail "the program ended with status $status"
}
echo "PASS: screenshots in $out"
