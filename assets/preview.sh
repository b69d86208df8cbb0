#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Lays the rendered pictures out the way the program does, to check them by eye.
# Writes /tmp/art/contact.png (all pictures), /tmp/art/bench.png (bench, lamp off,
# as the program first shows it) and /tmp/art/bench_on.png (switch on, lamp lit).
# Needs ImageMagick and Liberation fonts (assets/render.sh installs both).
set -euo pipefail
cd "$(dirname "$0")"
out=${1:-/tmp/art}
mkdir -p "$out"

silver='rgb(192,192,192)'
font=$(fc-match -f '%{file}' 'Liberation Sans:bold')

# every picture on a mid grey, so transparent parts and edge fringes show
montage -background '#b4b4b4' -fill black -font "$font" -pointsize 11 \
  -label '%t %wx%h' \
  Img_akum.gif Img_vk0.jpg Img_vk1.jpg Img_l1.gif Img_l0.gif Img_Rm.jpg Img_kluch.gif \
  Img_amp.jpg Img_str.gif Img_sh1.gif Img_sh2.gif Img_sh3.gif Image1.gif Image2.jpg voltlab.png \
  -tile 3x -geometry '500x250>+6+6' "$out/contact.png"

# Wires are drawn segment by segment: this ImageMagick closes stroked polylines
# and paths.
bench() { # switch-picture lamp-glass(yes/no) output
  local glass=()
  [ "$2" = yes ] && glass=(Img_l0.gif -geometry +517+358 -composite)
  convert -size 641x480 xc:white \
    "$1" -geometry +30+332 -composite \
    Img_akum.gif -geometry +230+332 -composite \
    Img_l1.gif -geometry +480+332 -composite \
    "${glass[@]}" \
    Img_Rm.jpg -geometry +50+210 -composite \
    Img_Rm.jpg -geometry +360+210 -composite \
    Img_amp.jpg -geometry +222+0 -composite \
    Img_kluch.gif -geometry +133+197 -composite \
    Img_kluch.gif -geometry +399+197 -composite \
    Img_str.gif -geometry +242+57 -composite \
    Img_str.gif -geometry +342+57 -composite \
    +antialias -fill none -stroke "$silver" -strokewidth 3 \
    -draw 'stroke-linecap square line 244,374 180,374 line 180,374 180,384 line 180,384 133,384' \
    -draw 'stroke-linecap square line 32,384 15,384 line 15,384 15,221 line 15,221 56,221' \
    -draw 'stroke-linecap square line 272,221 364,221' \
    -draw 'stroke-linecap square line 580,221 620,221 line 620,221 620,470 line 620,470 554,470' \
    -draw 'stroke-linecap square line 531,470 450,470 line 450,470 450,374 line 450,374 382,374' \
    -draw 'stroke-linecap square line 289,139 289,170 line 289,170 32,170 line 32,170 32,220' \
    -draw 'stroke-linecap square line 404,139 404,170 line 404,170 320,170 line 320,170 320,220' \
    -strokewidth 1 -fill white \
    -draw 'ellipse 33,221 3,3 0,360' \
    -draw 'ellipse 321,221 3,3 0,360' \
    -stroke none -fill red -font "$font" -pointsize 24 -gravity NorthWest \
    -annotate +142+282 10 -annotate +452+282 10 \
    "$3"
}
bench Img_vk0.jpg yes "$out/bench.png"
bench Img_vk1.jpg no "$out/bench_on.png"
echo "wrote $out/contact.png $out/bench.png $out/bench_on.png"
