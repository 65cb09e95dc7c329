#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Draws the Windows program's icon, src/win32/varkon-status.ico, with ImageMagick: the design
# of packaging/varkon-status.svg (a list of players with shaded rows under a title bar, and a
# magnifier) drawn at 32, 48 and 256 pixels, and a plainer one at 16 and 24 pixels, where the
# name and number strokes would only blur. Run it after a change of the design and commit the
# result; the build takes the committed file.
#   make-windows-icon.sh [OUTPUT.ico]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-src/win32/varkon-status.ico}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The full design, in the SVG's 64-unit square.
full() {
  cat <<'MVG'
fill #3b5b7a roundrectangle 4,6 59.5,57.5 5,5
fill #ffffff rectangle 8,12 55.5,19.5
fill #ffffff rectangle 8,22 55.5,28.5
fill #e4e4e4 rectangle 8,29 55.5,35.5
fill #ffffff rectangle 8,36 55.5,42.5
fill #e4e4e4 rectangle 8,43 55.5,49.5
fill #3b5b7a rectangle 11,24.5 26.5,26
fill #3b5b7a rectangle 11,31.5 22.5,33
fill #3b5b7a rectangle 11,38.5 28.5,40
fill #3b5b7a rectangle 11,45.5 24.5,47
fill #7a8a9a rectangle 34,24.5 41.5,26
fill #7a8a9a rectangle 34,31.5 39.5,33
fill #7a8a9a rectangle 34,38.5 42.5,40
fill #7a8a9a rectangle 34,45.5 40.5,47
fill none stroke #e8a33d stroke-width 2.5 circle 45,16 51,16
stroke #e8a33d stroke-width 3 stroke-linecap round line 49.5,20.5 55,26
MVG
}

# The small design: the frame, three rows shaded by turns, and a bolder magnifier.
small() {
  cat <<'MVG'
fill #3b5b7a roundrectangle 2,4 61.5,59.5 6,6
fill #ffffff rectangle 8,26 55.5,35.5
fill #e4e4e4 rectangle 8,36 55.5,45.5
fill #ffffff rectangle 8,46 55.5,53.5
fill #3b5b7a rectangle 12,29 31.5,32.5
fill #3b5b7a rectangle 12,39 27.5,42.5
fill none stroke #e8a33d stroke-width 5 circle 24,14 31,14
stroke #e8a33d stroke-width 6 stroke-linecap round line 30,19 38,23
MVG
}

pngs=()
for size in 16 24 32 48 256; do
  design=full
  [ "$size" -le 24 ] && design=small
  { echo "scale $(awk "BEGIN { print $size / 64 }"),$(awk "BEGIN { print $size / 64 }")"; $design; } >"$work/$size.mvg"
  convert -size "${size}x$size" xc:none -draw "$(cat "$work/$size.mvg")" "PNG32:$work/$size.png"
  pngs+=("$work/$size.png")
done
convert "${pngs[@]}" "$out"
identify "$out"
