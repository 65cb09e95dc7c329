#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the real program in a private Xvfb against the sample server on 127.0.0.1 and
# drives it with xdotool: the window title, F5 fills the list, typing a filter narrows
# it, a click on a column header sorts it, F5 stops a fetch from a silent server, a
# refused connection shows one error box, the exit question answered No keeps the window,
# and answered Yes ends the program with status 0 and nothing on its standard error that a
# sanitizer wrote. Everything started here is stopped on exit; every wait is bounded.
#   window_e2e.sh VARKON_STATUS SAMPLE_SERVER OUTPUT_DIR
set -euo pipefail
program=$1
server=$2
out=$3
mkdir -p "$out"
# shellcheck source=scripts/lib/background.sh
source "$(dirname "$0")/../../scripts/lib/background.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }

start_xvfb || fail "Xvfb did not start"

# The first connection gets the page, the second one nothing at all.
"$server" --seconds 300 --modes page,silent >"$work/server" &
server_pid=$!
pids+=("$server_pid")
wait_for 50 test -s "$work/server" || fail "the sample server did not start"
address=$(head -1 "$work/server")

VARKON_STATUS_SERVER=$address QT_QPA_PLATFORM=xcb "$program" 2>"$work/program.log" &
program_pid=$!
pids+=("$program_pid")
window=""
wait_for 150 find_window || { cat "$work/program.log" >&2; fail "no window titled '$window_caption'"; }
find_window
title=$(xdotool getwindowname "$window")
[ "$title" = "$window_caption" ] || fail "title is '$title'"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $WIDTH x $HEIGHT at $X,$Y"

xdotool mousemove --window "$window" 300 200
timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || true

# Counts the bands of list rows painted light grey ($F9F9F9) in a screenshot, down a
# pixel column inside the karma column, where the short numbers leave the right part blank.
grey_bands() {
    local shot=$1
    local x=$((X + WIDTH * 38 / 100))
    convert "$shot" -crop "1x${HEIGHT}+${x}+${Y}" +repage -depth 8 txt:- |
        awk 'NR > 1 { grey = ($0 ~ /#F9F9F9/) }
             NR > 1 && grey { run++ }
             NR > 1 && !grey { if (run >= 10 && run <= 40) bands++; run = 0 }
             END { if (run >= 10 && run <= 40) bands++; print bands + 0 }'
}

shoot() { import -window root "$1"; }

shoot "$out/e2e-empty.png"
[ "$(grey_bands "$out/e2e-empty.png")" -eq 0 ] || fail "the list is not empty at start"

xdotool key F5
full_list() { shoot "$work/full.png" && [ "$(grey_bands "$work/full.png")" -ge 5 ]; }
wait_for 100 full_list || fail "F5 did not fill the list ($(grey_bands "$work/full.png") grey bands)"
cp "$work/full.png" "$out/e2e-players.png"

# "sir" matches four players of the sample page: rows 2 and 4 are grey.
xdotool type --delay 50 sir
four_rows() { shoot "$work/filtered.png" && [ "$(grey_bands "$work/filtered.png")" -eq 2 ]; }
wait_for 50 four_rows || fail "the filter 'sir' did not leave four rows ($(grey_bands "$work/filtered.png") grey bands)"
cp "$work/filtered.png" "$out/e2e-filtered.png"

# Emptying the filter brings back every row; a click on the karma header reorders them.
xdotool key BackSpace BackSpace BackSpace
wait_for 50 full_list || fail "emptying the filter did not bring back the whole list"
cp "$work/full.png" "$work/unsorted.png"
xdotool mousemove --window "$window" 200 40 click 1
reordered() { shoot "$work/sorted.png" && ! compare -metric AE "$work/unsorted.png" "$work/sorted.png" null: 2>/dev/null; }
wait_for 50 reordered || fail "a click on the karma header did not reorder the list"
cp "$work/sorted.png" "$out/e2e-sorted.png"

# The error box: a shown window captioned after the program's file name (Qt keeps a hidden
# window of that name too).
error_boxes() { { xdotool search --onlyvisible --name '^varkon-status$' 2>/dev/null || true; } | wc -l; }
close_error_box() {
    local box
    box=$(xdotool search --onlyvisible --name '^varkon-status$' | head -1)
    timeout 5 xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key Return
    wait_for 50 no_error_box
}
no_error_box() { [ "$(error_boxes)" -eq 0 ]; }
one_error_box() { [ "$(error_boxes)" -eq 1 ]; }

# F5 on the silent server, F5 again: the fetch stops, the server sees its connection
# closed, and no error box comes up.
served() { grep -c '^served' "$work/server" || true; }
both_served() { [ "$(served)" -eq 2 ]; }
xdotool key F5
sleep 1
[ "$(served)" -eq 1 ] || fail "the silent server answered"
xdotool key F5
wait_for 50 both_served || fail "F5 did not stop the fetch from the silent server"
sleep 0.5
[ "$(error_boxes)" -eq 0 ] || fail "stopping the fetch showed an error box"

# The server gone, F5 is refused: one error box, which Return closes.
kill "$server_pid"
wait "$server_pid" 2>/dev/null || true
xdotool key F5
wait_for 100 one_error_box || fail "a refused connection showed $(error_boxes) error boxes"
shoot "$out/e2e-refused.png"
close_error_box || fail "Return did not close the error box"

# The exit command (the menu bar's second item, left of its middle) asks first: Escape answers
# No and the window stays; Yes (the default button) ends the program. The screenshot shows
# the question's buttons in the user's language.
# The question is the program's one shown window besides the main one.
question() {
    box=$(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | grep -vx "$window" | head -1)
    [ -n "$box" ] && [ "$(xdotool getwindowname "$box")" = "Глупый вопрос" ]
}
no_question() { ! question; }
ask_exit() {
    timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool mousemove --window "$window" 170 8 click 1
    wait_for 50 question || fail "the exit command did not ask 'Уходишь?'"
    question
    timeout 5 xdotool windowfocus --sync "$box" 2>/dev/null || true
}
ask_exit
sleep 0.3
shoot "$out/e2e-question.png"
xdotool key Escape
wait_for 50 no_question || fail "Escape did not answer the exit question"
find_window || fail "answering No closed the window"
ask_exit
xdotool key Return
status=0
for ((i = 0; i < 300; i++)); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end after Yes"
wait "$program_pid" || status=$?
if grep -qE 'Sanitizer|runtime error:' "$work/program.log"; then
    cat "$work/program.log" >&2
    fail "a sanitizer reported"
fi
[ "$status" -eq 0 ] || { cat "$work/program.log" >&2; fail "the program ended with status $status"; }
echo "PASS: screenshots in $out"
