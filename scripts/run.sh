#!/usr/bin/env bash
# Installs what is missing, builds the release preset and runs the program on the bundled sample page.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
build/release/src/cli/varkon-players --page data/sample-status.raw "$@"
