#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the project needs to build, test, benchmark, package and run.
# Generates the ru_RU.UTF-8 and el_GR.UTF-8 locales when they are missing. Idempotent: when
# everything is present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake pkg-config dpkg-dev file
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools
  clang libclang-rt-14-dev
  xvfb xdotool x11-utils imagemagick
  libxcb-cursor0 libxkbcommon-x11-0 fonts-dejavu-core
  qt6-gtk-platformtheme gnome-themes-extra
  desktop-file-utils appstream
  help2man groff-base lintian
  clang-format shellcheck
  qt6-translations-l10n locales
)

# With --windows, also what builds, runs and packages the Windows build here: MinGW-w64, Wine,
# NSIS, and a window manager so that closing a window under Wine does not wait on one. The run
# command leaves it out.
if [ "${1:-}" = "--windows" ]; then
  packages+=(g++-mingw-w64-x86-64-posix wine wine64 nsis openbox)
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$package")
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests run the programs under the Russian locale as well, and under a Greek one for a
# system message in a script that Windows-1251 lacks.
for locale in ru_RU el_GR; do
  if ! locale -a 2>/dev/null | grep -ix "$locale\.utf-\?8" >/dev/null; then
    echo "Generating the locale $locale.UTF-8"
    $sudo localedef -i "$locale" -f UTF-8 "$locale.UTF-8"
  fi
done
