#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# varkon-status.exe's command line under Wine, as the Linux window answers it: --help and /?
# write the same help, --version the version line, a wrong call one line on standard error
# and status 2; with standard output and error going to files no window or box opens.
#   window_command_line_test.sh VARKON_STATUS_EXE
set -euo pipefail
program=$1
export WINEDEBUG=-all
# shellcheck source=scripts/lib/background.sh
source "$(dirname "$0")/../../scripts/lib/background.sh"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs the program with the arguments given; leaves the status, and the output and error files.
answer() {
  status=0
  wine "$program" "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
}

answer --help
[ "$status" -eq 0 ] || fail "--help ended with status $status"
head -1 "$work/out" | grep -qx 'Usage: varkon-status \[--help | /? | --version\]' || fail "--help wrote: $(head -3 "$work/out")"
[ ! -s "$work/err" ] || fail "--help wrote to standard error: $(cat "$work/err")"
cp "$work/out" "$work/help"

answer '/?'
[ "$status" -eq 0 ] || fail "/? ended with status $status"
cmp -s "$work/out" "$work/help" || fail "/? does not write the help of --help"

answer --version
[ "$status" -eq 0 ] || fail "--version ended with status $status"
[ "$(cat "$work/out")" = "varkon-status $varkon_version" ] || fail "--version wrote: $(cat "$work/out")"

for wrong in --bogus -h players.txt; do
  answer "$wrong"
  [ "$status" -eq 2 ] || fail "$wrong ended with status $status"
  [ ! -s "$work/out" ] || fail "$wrong wrote to standard output: $(cat "$work/out")"
  case $wrong in
    -*) expected="varkon-status: unknown option '$wrong' (see varkon-status --help)" ;;
    *) expected="varkon-status: unexpected argument '$wrong' (see varkon-status --help)" ;;
  esac
  [ "$(cat "$work/err")" = "$expected" ] || fail "$wrong wrote: $(cat "$work/err")"
done
echo "PASS: varkon-status.exe's command line"
