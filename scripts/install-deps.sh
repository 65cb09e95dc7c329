#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the project needs to build, test, benchmark, package and run,
# and generates the ru_RU.UTF-8 and el_GR.UTF-8 locales the tests use when they are missing.
# Idempotent: when everything is present it only checks and returns.
#   install-deps.sh [--run] [--windows]
# --run installs only what scripts/run.sh needs: the compiler, CMake and Qt to build the
# window and the sample server, and Xvfb, xdotool and ImageMagick for its run without a
# display; no test, benchmark or packaging tools and no locales.
# --windows adds what builds, runs and packages the Windows build here: MinGW-w64, Wine,
# NSIS, and a window manager so that closing a window under Wine does not wait on one.
set -euo pipefail

run_only=false
windows=false
for option in "$@"; do
  case $option in
    --run) run_only=true ;;
    --windows) windows=true ;;
    *)
      echo "usage: install-deps.sh [--run] [--windows]" >&2
      exit 2
      ;;
  esac
done

# What scripts/run.sh needs, on a display or in a private Xvfb.
packages=(
  build-essential cmake
  qt6-base-dev qt6-base-dev-tools
  libxcb-cursor0 libxkbcommon-x11-0 fonts-dejavu-core
  xvfb xdotool imagemagick
)
if ! $run_only; then
  packages+=(
    pkg-config dpkg-dev file
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    x11-utils libxcb-damage0-dev
    qt6-gtk-platformtheme gnome-themes-extra
    desktop-file-utils appstream
    help2man groff-base lintian
    clang-format shellcheck
    qt6-translations-l10n locales
    dbus-daemon dunst at-spi2-core python3-pyatspi
  )
fi
if $windows; then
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

$run_only && exit 0

# The tests run the programs under the Russian locale as well, and under a Greek one for a
# system message in a script that Windows-1251 lacks.
for locale in ru_RU el_GR; do
  if ! locale -a 2>/dev/null | grep -ix "$locale\.utf-\?8" >/dev/null; then
    echo "Generating the locale $locale.UTF-8"
    $sudo localedef -i "$locale" -f UTF-8 "$locale.UTF-8"
  fi
done
