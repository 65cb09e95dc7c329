#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that varkon-players.exe under Wine fetches and watches as the Linux build does, over
# real TCP on 127.0.0.1 from the sample server: for every case both programs run against the
# same server, and must end with the same status and print the same bytes on standard output
# and the same lines on standard error (a watch's times aside). Then Ctrl+C (SIGINT, which Wine
# hands to the program as Ctrl+C) ends a watch in its wait and in a fetch as SIGINT ends the
# Linux watch: at once, status 0, nothing on standard error, whole lines only (Wine ends a
# program without a handler on Ctrl+C with status 0 too; server_page_tests tells the two apart).
# Wine's services must be running.
#   players_fetch_test.sh LINUX_VARKON_PLAYERS WINDOWS_VARKON_PLAYERS_EXE SAMPLE_SERVER
set -euo pipefail
linux=$1
windows=$2
sample_server=$3
root="$(cd "$(dirname "$0")/../.." && pwd)"
# shellcheck source=scripts/lib/background.sh
source "$(dirname "$0")/../../scripts/lib/background.sh"
export WINEDEBUG=-all
sample="$root/data/sample-status.raw"
: >"$work/nothing.raw"
# A page of a few MiB, whose rows are read on the page receiver's own thread (from its first MiB on).
"$(dirname "$linux")/../../tools/varkon-pagegen" --players 20000 --output "$work/large.raw"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Starts the sample server answering with FILE, the connections in turn as MODES; sets address and server_pid.
serve() {
  rm -f "$work/server"
  "$sample_server" --seconds 300 --modes "$2" "$1" >"$work/server" &
  server_pid=$!
  pids+=("$server_pid")
  wait_for 50 test -s "$work/server" || fail "the sample server did not start"
  address=$(head -1 "$work/server")
}

stop_server() {
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
}

# A port on 127.0.0.1 where nobody listens: the sample server's, once it has gone.
serve "$sample" page
refused=$address
stop_server

# Runs the program in $1 (linux or windows) with the remaining arguments against $address;
# leaves $work/$1.out, $work/$1.err (without CR) and $work/$1.status (124 after a minute's run).
run_one() {
  local which=$1
  shift
  local status=0
  if [ "$which" = linux ]; then
    VARKON_STATUS_SERVER=$address timeout 60 "$linux" "$@" >"$work/linux.out" 2>"$work/linux.raw-err" || status=$?
  else
    VARKON_STATUS_SERVER=$address timeout 60 wine "$windows" "$@" >"$work/windows.out" 2>"$work/windows.raw-err" ||
      status=$?
  fi
  tr -d '\r' <"$work/$which.raw-err" >"$work/$which.err"
  echo "$status" >"$work/$which.status"
}

# A watch's lines with their times as TIME, for comparing two runs made at different moments.
without_times() {
  sed -E 's/[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z/TIME/g' "$1"
}

# name; answer (a file the server sends, "REFUSED" for a port nobody listens on, or
# "SETTING=value" for VARKON_STATUS_SERVER without a server); the server's modes; options.
# A watch's connections are a multiple of its modes, so that both runs meet the same answers.
cases=(
  "page;$sample;page;"
  "page as JSON, filtered and sorted;$sample;page;--filter ar --sort karma --format json"
  "page, Cyrillic filter;$sample;page;--filter ё --sort name"
  "fixture page sorted by kills;$root/tests/data/fetch_page.raw;page;--sort 3"
  "page of 20 000 players sorted by name;$work/large.raw;page;--sort name"
  "table without players;$root/tests/data/table_without_players.raw;page;"
  "answer without a table;$root/tests/data/empty_answer.raw;page;"
  "nothing sent;$work/nothing.raw;page;"
  "no data within the time-out;$sample;silent;--timeout 1"
  "refused;REFUSED;page;"
  "invalid server setting;SETTING=127.0.0.1:http;page;"
  "port out of range;SETTING=127.0.0.1:99999;page;"
  "watch with a failed fetch in between;$sample;page,silent,page;--watch 1 --count 3 --timeout 1"
  "watch as JSON, filtered;$sample;page;--watch 1 --count 2 --format json --filter a"
)

checked=0
failed=0
for entry in "${cases[@]}"; do
  IFS=';' read -r name answer modes options <<<"$entry"
  server_pid=""
  case "$answer" in
    REFUSED) address=$refused ;;
    SETTING=*) address=${answer#SETTING=} ;;
    *) serve "$answer" "$modes" ;;
  esac
  # shellcheck disable=SC2086 # the options are words
  run_one linux $options
  # shellcheck disable=SC2086
  run_one windows $options
  [ -z "$server_pid" ] || stop_server
  checked=$((checked + 1))
  problems=()
  if [ "$(cat "$work/linux.status")" != "$(cat "$work/windows.status")" ]; then
    problems+=("status $(cat "$work/linux.status") on Linux, $(cat "$work/windows.status") on Windows")
  fi
  if [[ "$options" == *--watch* ]]; then
    [ "$(without_times "$work/linux.out")" = "$(without_times "$work/windows.out")" ] || problems+=("standard output")
    [ "$(without_times "$work/linux.err")" = "$(without_times "$work/windows.err")" ] || problems+=("standard error")
  else
    cmp -s "$work/linux.out" "$work/windows.out" || problems+=("standard output")
    cmp -s "$work/linux.err" "$work/windows.err" || problems+=("standard error")
  fi
  # The runs must have done what the case is about, not merely failed alike.
  case "$name" in
    refused) grep -q "10061" "$work/windows.err" || problems+=("no code 10061: $(cat "$work/windows.err")") ;;
    page*) [ "$(grep -c . "$work/windows.out")" -ge 2 ] || problems+=("no player in the output") ;;
    watch*) grep -q "online" "$work/windows.out" || problems+=("no online lines") ;;
  esac
  if [ "${#problems[@]}" -gt 0 ]; then
    echo "DIFFERENT: $name (${options:-no options}): $(
      IFS=,
      echo "${problems[*]}"
    )" >&2
    diff <(without_times "$work/linux.err") <(without_times "$work/windows.err") >&2 || true
    failed=$((failed + 1))
  fi
done

# Starts the program in $1 watching $address with the remaining options; sets watch_pid.
start_watch() {
  local which=$1
  shift
  if [ "$which" = linux ]; then
    VARKON_STATUS_SERVER=$address "$linux" "$@" >"$work/linux.out" 2>"$work/linux.raw-err" &
  else
    VARKON_STATUS_SERVER=$address wine "$windows" "$@" >"$work/windows.out" 2>"$work/windows.raw-err" &
  fi
  watch_pid=$!
}

# Stops the watch of $1 with SIGINT once its standard output holds the line $2, then
# waits at most 10 s for it to end; leaves its status, or "still running", in $work/$1.status.
stop_watch_at() {
  local which=$1 line=$2
  wait_for 300 grep -q "$line" "$work/$which.out" || true
  kill -INT "$watch_pid"
  if wait_for 100 eval "! kill -0 $watch_pid"; then
    local status=0
    wait "$watch_pid" || status=$?
    echo "$status" >"$work/$which.status"
  else
    kill "$watch_pid" 2>/dev/null || true
    wait "$watch_pid" 2>/dev/null || true
    echo "still running" >"$work/$which.status"
  fi
  tr -d '\r' <"$work/$which.raw-err" >"$work/$which.err"
}

# name; the server's modes; the line the watch must have printed before the stop comes.
stops=(
  "Ctrl+C in the wait between fetches;page;online"
  "Ctrl+C in a fetch;silent;^time"
)
for entry in "${stops[@]}"; do
  IFS=';' read -r name modes line <<<"$entry"
  for which in linux windows; do
    serve "$sample" "$modes"
    start_watch "$which" --watch 60
    stop_watch_at "$which" "$line"
    stop_server
  done
  checked=$((checked + 1))
  problems=()
  [ "$(cat "$work/windows.status")" = 0 ] || problems+=("status $(cat "$work/windows.status")")
  [ "$(cat "$work/linux.status")" = 0 ] || problems+=("status $(cat "$work/linux.status") on Linux")
  [ ! -s "$work/windows.err" ] || problems+=("standard error: $(cat "$work/windows.err")")
  [ "$(without_times "$work/linux.out")" = "$(without_times "$work/windows.out")" ] || problems+=("standard output")
  grep -q "$line" "$work/windows.out" || problems+=("no line $line before the stop")
  if [ "${#problems[@]}" -gt 0 ]; then
    echo "DIFFERENT: $name: $(
      IFS=,
      echo "${problems[*]}"
    )" >&2
    failed=$((failed + 1))
  fi
done

[ "$failed" -eq 0 ] || fail "$failed of $checked fetch cases differ"
echo "PASS: $checked fetch cases the same on Windows as on Linux"
