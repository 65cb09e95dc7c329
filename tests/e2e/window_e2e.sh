#!/usr/bin/env bash
# Runs the real program in a private Xvfb against the sample server on 127.0.0.1 and
# drives it with xdotool: the window title, F5 fills the list, typing a filter narrows
# it, the screenshots show alternately shaded rows, and the exit command asks first. Everything started here is
# stopped on exit; every wait is bounded.
#   window_e2e.sh VARKON_STATUS SAMPLE_SERVER OUTPUT_DIR
set -euo pipefail
program=$1
server=$2
out=$3
mkdir -p "$out"
source "$(dirname "$0")/../../scripts/lib/background.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }

start_xvfb || fail "Xvfb did not start"

"$server" --seconds 120 >"$work/server" &
pids+=($!)
wait_for 50 test -s "$work/server" || fail "the sample server did not start"
address=$(head -1 "$work/server")

VARKON_STATUS_SERVER=$address QT_QPA_PLATFORM=xcb "$program" 2>"$work/program.log" &
pids+=($!)
window=""
wait_for 150 find_window || { cat "$work/program.log" >&2; fail "no window titled 'Varkon status v0.3'"; }
find_window
title=$(xdotool getwindowname "$window")
[ "$title" = "Varkon status v0.3" ] || fail "title is '$title'"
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

xdotool key Escape

# The exit command (the menu bar's second item, left of its middle) asks first; Escape answers
# No and the window stays. The screenshot shows the question's buttons in the user's language.
xdotool mousemove --window "$window" 170 8 click 1
question() { xdotool search --name '^Глупый вопрос$'; }
wait_for 50 question || fail "the exit command did not ask 'Уходишь?'"
sleep 0.3
shoot "$out/e2e-question.png"
xdotool key Escape
no_question() { ! question; }
wait_for 50 no_question || fail "Escape did not answer the exit question"
find_window || fail "answering No closed the window"
echo "PASS: screenshots in $out"
