#!/usr/bin/env bash
# Builds the page fuzzer (clang, AddressSanitizer and UndefinedBehaviorSanitizer), seeds
# its corpus from the test fixtures and the bundled sample data, and runs it for a bounded
# time (VARKON_FUZZ_SECONDS, 60 by default). Exits non-zero on any finding; a crashing input
# is copied to tests/data/fuzz/ to be kept as a regression fixture.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${VARKON_FUZZ_SECONDS:-60}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target page_fuzzer

corpus=build/fuzz/corpus
artifacts=build/fuzz/artifacts
mkdir -p "$corpus"
rm -rf "$artifacts"
mkdir -p "$artifacts"
for dir in tests/data data; do
  [ -d "$dir" ] || continue
  find "$dir" -type f -size -1024k -print0 |
    while IFS= read -r -d '' file; do
      cp "$file" "$corpus/seed-$(sha1sum <"$file" | cut -c1-40)"
    done
done

status=0
build/fuzz/fuzz/page_fuzzer "$corpus" \
  -dict=fuzz/page.dict \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -artifact_prefix="$artifacts/" -print_final_stats=1 || status=$?

found=("$artifacts"/*)
if [ "$status" -ne 0 ] || [ -e "${found[0]}" ]; then
  mkdir -p tests/data/fuzz
  for input in "${found[@]}"; do
    [ -e "$input" ] || continue
    cp "$input" "tests/data/fuzz/$(basename "$input")"
    echo "fuzz: kept $(basename "$input") in tests/data/fuzz/ as a regression fixture" >&2
  done
  echo "fuzz: page_fuzzer failed (exit status $status)" >&2
  exit 1
fi
echo "fuzz: no findings in ${seconds} s"
