#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that varkon-players.exe under Wine prints exactly the bytes the Linux build prints,
# and ends with the same status, for every saved page of the tests and the sample data, in
# both formats, filtered (an ASCII, a Cyrillic and a character Windows-1251 lacks) and
# sorted, and for a page read from standard input. Wine's services must be running.
#   players_output_test.sh LINUX_VARKON_PLAYERS WINDOWS_VARKON_PLAYERS_EXE
set -euo pipefail
linux=$1
windows=$2
root="$(dirname "$0")/../.."
export WINEDEBUG=-all
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

option_sets=(
  ""
  "--format json"
  "--filter ar --sort karma"
  "--filter ё --sort name --format json"
  "--filter ö"
  "--sort guild"
  "--sort 3 --format json"
)
checked=0
failed=0
for page in "$root"/tests/data/*.raw "$root"/data/*.raw; do
  for options in "${option_sets[@]}"; do
    linux_status=0
    # shellcheck disable=SC2086 # the options are words
    "$linux" --page "$page" $options >"$work/linux" 2>/dev/null || linux_status=$?
    windows_status=0
    # shellcheck disable=SC2086
    wine "$windows" --page "$page" $options >"$work/windows" 2>/dev/null || windows_status=$?
    checked=$((checked + 1))
    if ! cmp -s "$work/linux" "$work/windows" || [ "$linux_status" -ne "$windows_status" ]; then
      echo "DIFFERENT: $(basename "$page") $options (status $linux_status and $windows_status)" >&2
      failed=$((failed + 1))
    fi
  done
done
# Standard input is read as bytes too.
page="$root/tests/data/cli-escapes.raw"
"$linux" --page - <"$page" >"$work/linux"
wine "$windows" --page - <"$page" >"$work/windows"
checked=$((checked + 1))
cmp -s "$work/linux" "$work/windows" || {
  echo "DIFFERENT: standard input" >&2
  failed=$((failed + 1))
}
[ "$failed" -eq 0 ] || {
  echo "FAIL: $failed of $checked outputs differ" >&2
  exit 1
}
echo "PASS: $checked outputs the same on Windows as on Linux"
