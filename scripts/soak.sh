#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Soak benchmark (not a test): one window of the real program in a private Xvfb fetches
# again and again from a local sample server that answers in turn with the page, with half
# of it and a reset, and with silence (stopped by F5), and that is then stopped for one
# refused connection. Each error box is closed with Return. Prints the program's resident
# memory after its first page and at the end, and how many error boxes are open at the end
# and at most at any time (one is the most there should ever be).
#
#   scripts/soak.sh [CYCLES [PRESET]]   CYCLES of four fetches (100), built by PRESET (release)
set -euo pipefail
cd "$(dirname "$0")/.."
cycles=${1:-100}
preset=${2:-release}

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)" --target varkon-status varkon-sample-server >/dev/null
program=build/$preset/src/qt/window/varkon-status
server=build/$preset/tools/sample_server/varkon-sample-server
source scripts/lib/background.sh

fail() { echo "soak: $*" >&2; exit 1; }

start_xvfb || fail "Xvfb did not start"

port=0
server_pid=""
start_server() {
    : >"$work/server"
    "$server" --port "$port" --seconds 86400 --connections 1000000 --modes page,reset,silent >"$work/server" &
    server_pid=$!
    pids+=("$server_pid")
    wait_for 100 test -s "$work/server" || fail "the sample server did not start"
}
start_server
address=$(head -1 "$work/server")
port=${address##*:}

VARKON_STATUS_SERVER=$address QT_QPA_PLATFORM=xcb "$program" 2>"$work/program.log" &
program_pid=$!
pids+=("$program_pid")
window=""
wait_for 300 find_window || { cat "$work/program.log" >&2; fail "no window"; }
find_window

served() { grep -c '^served' "$work/server" || true; }
error_boxes() { { xdotool search --onlyvisible --name '^varkon-status$' 2>/dev/null || true; } | wc -l; }
resident_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$program_pid/status"; }
most_boxes=0
count_boxes() {
    local open
    open=$(error_boxes)
    [ "$open" -gt "$most_boxes" ] && most_boxes=$open
    return 0
}
press_f5() {
    timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key F5
}
# Waits until the server has finished with one more connection than before.
wait_served() {
    local before=$1
    next_served() { [ "$(served)" -gt "$before" ]; }
    wait_for 200 next_served || fail "the server did not finish its connection"
}
has_error_box() { [ "$(error_boxes)" -ge 1 ]; }
close_error_box() {
    wait_for 200 has_error_box || fail "no error box came up"
    count_boxes
    local box
    box=$(xdotool search --onlyvisible --name '^varkon-status$' | head -1)
    timeout 5 xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key Return
    no_error_box() { [ "$(error_boxes)" -eq 0 ]; }
    wait_for 100 no_error_box || fail "Return did not close the error box"
}

fetches=0
start_kb=""
started=$(date +%s)
for ((cycle = 0; cycle < cycles; cycle++)); do
    # The page.
    before=$(served)
    press_f5
    wait_served "$before"
    sleep 0.3
    fetches=$((fetches + 1))
    [ -n "$start_kb" ] || start_kb=$(resident_kb)

    # Half the page and a reset.
    before=$(served)
    press_f5
    wait_served "$before"
    close_error_box
    fetches=$((fetches + 1))

    # Silence, stopped by F5.
    before=$(served)
    press_f5
    sleep 0.3
    count_boxes
    press_f5
    wait_served "$before"
    fetches=$((fetches + 1))

    # A refused connection while the server is away.
    kill "$server_pid"
    wait "$server_pid" 2>/dev/null || true
    press_f5
    close_error_box
    fetches=$((fetches + 1))
    start_server

    if (((cycle + 1) % 25 == 0)); then
        echo "soak: $fetches fetches, resident $(resident_kb) kB"
    fi
done
count_boxes
end_kb=$(resident_kb)
kill -0 "$program_pid" 2>/dev/null || fail "the program ended"

echo "soak: $fetches fetches in $(($(date +%s) - started)) s ($preset build)"
echo "soak: resident memory after the first page: $start_kb kB, at the end: $end_kb kB"
echo "soak: error boxes open at the end: $(error_boxes), at most at once: $most_boxes"
