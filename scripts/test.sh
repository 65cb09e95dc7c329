#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the release build's suites, a
# bounded fuzz run of the page parser, and the unit and fetch suites again under
# AddressSanitizer and UndefinedBehaviorSanitizer. Stops at the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

scripts/fuzz.sh

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs" -L "unit|fetch"
