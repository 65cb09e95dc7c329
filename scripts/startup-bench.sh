#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up to first paint of both windows against a bare window of the same toolkit, side by side in one run
# (bench/startup_bench.cpp): varkon-status against an empty QMainWindow in a private Xvfb, then varkon-status.exe
# against an empty Win32 window under Wine in another, the two of each pair taking turns round after round. The
# window programs find a user's friends file of three names and the choices kept beside it, as after a first session
# (XDG_CONFIG_HOME in a scratch folder; a Wine prefix of the benchmark's own, build/mingw/bench-prefix, made on the
# first run). The programs run in the caller's locale: LANG=ru_RU.UTF-8 or LANG=C.
# With VARKON_BENCH_STATUS_BEFORE and VARKON_BENCH_STATUS_EXE_BEFORE set to other builds of the two programs, each
# pair takes them in turn as well.
# Needs the release and mingw presets built (the targets startup_bench, bare_qt_window, varkon-status, and the mingw
# preset's varkon-status and bare_win32_window) and Xvfb; Wine for the second pair.
#   startup-bench.sh [--qt|--wine] [ROUNDS]           (both pairs, 15 rounds by default)
set -euo pipefail
cd "$(dirname "$0")/.."

pairs=(qt wine)
case ${1:-} in
  --qt) pairs=(qt); shift ;;
  --wine) pairs=(wine); shift ;;
esac
rounds=${1:-15}

bench=build/release/bench/startup_bench
friends="Арагорн
mor
Ёжик"

if [[ " ${pairs[*]} " == *" qt "* ]]; then
  echo "== Qt, LANG=${LANG:-}: an empty QMainWindow and varkon-status, $rounds rounds"
  (
    # shellcheck source=scripts/lib/background.sh
    source scripts/lib/background.sh
    export XDG_CONFIG_HOME=$work/config
    mkdir -p "$XDG_CONFIG_HOME/varkon-status"
    printf '%s\n' "$friends" >"$XDG_CONFIG_HOME/varkon-status/friends.txt"
    printf '[friends]\nnotices=true\nonlyFriends=false\nrefreshMinutes=0\n' \
      >"$XDG_CONFIG_HOME/varkon-status/varkon-status.conf"
    start_xvfb 1024x768x24 || { echo "Xvfb did not start" >&2; exit 1; }
    programs=("bare-qt=build/release/bench/bare_qt_window" "varkon-status=build/release/src/qt/window/varkon-status")
    [ -z "${VARKON_BENCH_STATUS_BEFORE:-}" ] || programs+=("before=$VARKON_BENCH_STATUS_BEFORE")
    QT_QPA_PLATFORM=xcb "$bench" --rounds "$rounds" --log "$work/qt.log" "${programs[@]}"
  )
fi

if [[ " ${pairs[*]} " == *" wine "* ]]; then
  echo "== Wine, LANG=${LANG:-}: an empty Win32 window and varkon-status.exe, $rounds rounds"
  export WINEPREFIX=$PWD/build/mingw/bench-prefix WINEDEBUG=-all
  mkdir -p "$WINEPREFIX"
  (
    # shellcheck source=scripts/lib/background.sh
    source scripts/lib/background.sh
    start_xvfb 1024x768x24 || { echo "Xvfb did not start" >&2; exit 1; }
    # Wine's services on this display, started before the first round and kept for all of them.
    wineserver -k 2>/dev/null || true
    wineserver -w
    wineserver -p
    trap 'wineserver -k 2>/dev/null || true; stop_all' EXIT
    wine wineboot --init >"$work/wineboot.log" 2>&1
    folder="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Roaming/Varkon status"
    mkdir -p "$folder"
    printf '%s\n' "$friends" >"$folder/friends.txt"
    # Between the two, the same window with the program's controls and manifest and nothing else.
    programs=("bare-win32=wine build/mingw/bench/bare_win32_window.exe"
      "controls-win32=wine build/mingw/bench/bare_win32_controls.exe"
      "varkon-status.exe=wine build/mingw/src/win32/varkon-status.exe")
    [ -z "${VARKON_BENCH_STATUS_EXE_BEFORE:-}" ] || programs+=("before=wine $VARKON_BENCH_STATUS_EXE_BEFORE")
    "$bench" --rounds "$rounds" --log "$work/wine.log" "${programs[@]}"
  )
fi
