# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# Helpers for scripts that start servers and windows in the background. Source it; every
# process added to `pids` is stopped, and the scratch folder `work` removed, on exit.
# Also starts a private Xvfb and a private session bus, and finds the program's window by
# its caption.

work=$(mktemp -d)
pids=()
stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap stop_all EXIT

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tries=$1; shift
  for ((i = 0; i < tries; i++)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# Starts a private Xvfb, with a screen of $1 (WIDTHxHEIGHTxDEPTH, 1024x768x24 when left
# out), and exports its DISPLAY; returns non-zero when it does not come up.
# shellcheck disable=SC2120 # the screen size is optional
start_xvfb() {
  local screen=${1:-1024x768x24}
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" 2>/dev/null &
  pids+=("$!")
  wait_for 100 test -s "$work/display" || return 1
  DISPLAY=":$(head -1 "$work/display")"
  export DISPLAY
}

# Starts a private D-Bus session bus and exports its DBUS_SESSION_BUS_ADDRESS; returns
# non-zero when it does not come up.
start_session_bus() {
  dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >/dev/null 2>&1 &
  pids+=("$!")
  wait_for 50 test -s "$work/bus" || return 1
  DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus")
  export DBUS_SESSION_BUS_ADDRESS
}

# The main window's caption names the version given to project() in CMakeLists.txt, the one
# place it is written.
varkon_version=$(sed -n 's/^project(varkon-status VERSION \([0-9][0-9.]*\)[ )].*/\1/p' \
  "$(dirname "${BASH_SOURCE[0]}")/../../CMakeLists.txt")
[ -n "$varkon_version" ] || { echo "no project(varkon-status VERSION ...) in CMakeLists.txt" >&2; exit 1; }
window_caption="Varkon status v$varkon_version"

# Sets `window` to the program's main window, if it is open.
find_window() {
  window=$(xdotool search --name "^${window_caption//./\\.}\$" | head -1)
  [ -n "$window" ]
}
