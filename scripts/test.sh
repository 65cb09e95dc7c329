#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, checks the code style (clang-format, shellcheck, licence lines),
# builds and runs every test: the release build's suites; the Windows build (the Win32 window,
# varkon-players.exe and their tests, cross-built with MinGW-w64) under Wine, with the window
# end to end and the zip and installer made and checked; the Debian package checked by
# lintian; a bounded fuzz run of the page parser and of the fetch's order of events; and the
# unit, fetch and end-to-end suites again under AddressSanitizer and
# UndefinedBehaviorSanitizer (the real window program with leak checking). Stops at the
# first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --windows
scripts/check-style.sh
jobs=$(nproc)

cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
# The Windows programs and their tests, with no Qt on their include path.
cmake --preset mingw >/dev/null
cmake --build --preset mingw -j "$jobs"
ctest --preset release -j "$jobs"
# Every test case has a readable name that stays the same from build to build.
if ctest --preset release -N | grep -F 'byte object'; then
  echo "test names above print raw bytes: give their parameter a PrintTo" >&2
  exit 1
fi
# The Windows build under Wine: its unit tests, varkon-players.exe against the Linux command,
# the window end to end, and the zip and the installer.
scripts/windows-tests.sh

# The Debian package, checked as a distribution checks it: an error or a warning of
# lintian fails the run (its informational notes do not).
rm -f build/release/varkon-status_*.deb
(cd build/release && cpack -G DEB >/dev/null)
lintian --fail-on error,warning build/release/varkon-status_*.deb

scripts/fuzz.sh page
scripts/fuzz.sh fetch_schedule

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs" -L "unit|fetch|e2e"
