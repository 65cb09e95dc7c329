#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds a libFuzzer target (clang, AddressSanitizer and UndefinedBehaviorSanitizer) and runs it
# for a bounded time from the seed corpus kept in the repository. Exits non-zero on any finding;
# a crashing input is copied to tests/data/fuzz/, where the parser tests pick it up as a
# regression fixture.
#
#   scripts/fuzz.sh [TARGET [SECONDS [JOBS]]]   run TARGET (default page) for SECONDS (default 60,
#                                               or VARKON_FUZZ_SECONDS) in JOBS parallel processes
#                                               (default 1)
#   scripts/fuzz.sh --merge [TARGET]            minimise the kept corpus together with what the
#                                               runs found, back into fuzz/corpus/TARGET/
#
# Runs read fuzz/corpus/TARGET/ and write what they find to build/fuzz/corpus/TARGET/, so the
# repository only changes through --merge. VARKON_FUZZ_MAX_LEN overrides the input length cap;
# VARKON_FUZZ_RUNS also ends each job after that many inputs (a campaign of a fixed size).
set -euo pipefail
# The whole script is read before it runs (the braces around it), so that editing it during a
# long campaign cannot change what the running one does at its end.
{
cd "$(dirname "$0")/.."

merge=0
if [ "${1:-}" = "--merge" ]; then
  merge=1
  shift
fi
target=${1:-page}
seconds=${2:-${VARKON_FUZZ_SECONDS:-60}}
jobs=${3:-1}

# The length cap keeps a run fast enough to matter: the page rules' mistakes show on pages of a
# few rows. 1 KiB keeps the page target above 1,500 inputs a second under the sanitizers on the
# shared 2-core build machine; a long campaign may raise it (the literal comparison inside the
# target runs on inputs up to 4 KiB).
case "$target" in
  page) max_len=${VARKON_FUZZ_MAX_LEN:-1024} ;;
  # A schedule of a few dozen events reaches every stage of a fetch; longer ones only repeat.
  fetch_schedule) max_len=${VARKON_FUZZ_MAX_LEN:-256} ;;
  *) max_len=${VARKON_FUZZ_MAX_LEN:-4096} ;;
esac

root=$(pwd)
binary=$root/build/fuzz/fuzz/${target}_fuzzer
kept=$root/fuzz/corpus/$target
found=$root/build/fuzz/corpus/$target
options=(-max_len="$max_len" -timeout=10 -rss_limit_mb=2048)
[ -n "${VARKON_FUZZ_RUNS:-}" ] && options+=(-runs="$VARKON_FUZZ_RUNS")
[ -f "fuzz/$target.dict" ] && options+=(-dict="$root/fuzz/$target.dict")

# A small quarantine and no fill of fresh blocks: the target's blocks live for one input, and the
# default 256 MiB quarantine turns every input into fresh pages from the kernel.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:max_malloc_fill_size=0}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target "${target}_fuzzer"
mkdir -p "$kept" "$found"

if [ "$merge" -eq 1 ]; then
  merged=$(mktemp -d "$root/build/fuzz/merged.XXXXXX")
  "$binary" -merge=1 "${options[@]}" "$merged" "$kept" "$found"
  rm -f "$kept"/*
  for input in "$merged"/*; do
    [ -e "$input" ] && mv "$input" "$kept/"
  done
  rm -rf "$merged"
  echo "fuzz: $(find "$kept" -type f | wc -l) inputs kept in $kept/"
  exit 0
fi

# One artifacts folder per run, so that a short run beside a long campaign leaves its findings alone.
mkdir -p build/fuzz/artifacts
artifacts=$(mktemp -d "$root/build/fuzz/artifacts/$target.XXXXXX")
run=("$binary" "$found" "$kept" "${options[@]}" -max_total_time="$seconds" -artifact_prefix="$artifacts/"
     -print_final_stats=1)
status=0
started=$SECONDS
if [ "$jobs" -gt 1 ]; then
  logs=$artifacts.logs
  mkdir -p "$logs"
  # Each job writes its log to fuzz-N.log in the working directory.
  (cd "$logs" && "${run[@]}" -jobs="$jobs" -workers="$jobs") || status=$?
  tail -n 12 "$logs"/fuzz-*.log
else
  "${run[@]}" || status=$?
fi

crashes=("$artifacts"/*)
if [ "$status" -ne 0 ] || [ -e "${crashes[0]}" ]; then
  mkdir -p tests/data/fuzz
  for input in "${crashes[@]}"; do
    [ -e "$input" ] || continue
    cp "$input" "tests/data/fuzz/$(basename "$input")"
    echo "fuzz: kept $(basename "$input") in tests/data/fuzz/ as a regression fixture" >&2
  done
  echo "fuzz: ${target}_fuzzer failed (exit status $status)" >&2
  exit 1
fi
rm -rf "$artifacts"
echo "fuzz: ${target}_fuzzer, no findings in $((SECONDS - started)) s (bound ${seconds} s)"
exit 0
}
