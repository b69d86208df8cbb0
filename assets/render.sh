#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the artwork sources in assets/src/ into the bitmaps the program loads.
# Usage: assets/render.sh        (re-run after editing any src/*.svg)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"

# --- tools ------------------------------------------------------------------
need=()
command -v rsvg-convert >/dev/null 2>&1 || need+=(librsvg2-bin)
command -v python3 >/dev/null 2>&1 || need+=(python3)  # reads the GIF blocks in the checks below
if ! { command -v convert && command -v identify && command -v montage; } >/dev/null 2>&1 ||
   ! convert -version 2>/dev/null | grep -q ImageMagick; then
  need+=(imagemagick)
fi
fonts=$(fc-list 2>/dev/null || true)
grep -q 'Liberation Sans' <<<"$fonts" || need+=(fonts-liberation2)
grep -q 'DejaVu Sans' <<<"$fonts" || need+=(fonts-dejavu-core)
if ((${#need[@]})); then
  sudo=
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "installing: ${need[*]}"
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

zoom=1 # 2 for the copies drawn on screens of device pixel ratio 2
at=    # "@2x" beside the 1x file's name for those copies

svg2png() { # src.svg out.png  -- at the size written in the SVG itself, times $zoom
  rsvg-convert -z "$zoom" -f png -o "$2" "$1"
}

# Binary transparency for GIF sprites: blend the antialiased edge against the
# colour the sprite will mostly sit on, then cut alpha at 50%, so no grey halo.
binary_alpha() { # in.png matte out.png
  convert "$1" \
    \( +clone -background "$2" -alpha remove -alpha off \) \
    \( -clone 0 -alpha extract -threshold 50% \) \
    -delete 0 -compose CopyOpacity -composite "PNG32:$3"
}

to_gif() { # in.png(binary alpha or opaque) out.gif
  convert "$1" -dither None -colors 255 "GIF:$2"
}

gif_transparent() { # name matte
  svg2png "src/$1.svg" "$tmp/$1.png"
  binary_alpha "$tmp/$1.png" "$2" "$tmp/$1.cut.png"
  to_gif "$tmp/$1.cut.png" "$1$at.gif"
}

jpeg() { # name
  svg2png "src/$1.svg" "$tmp/$1.png"
  convert "$tmp/$1.png" -background white -alpha remove -alpha off \
    -colorspace sRGB -type TrueColor -interlace None -sampling-factor 2x2 \
    -quality 92 -strip "JPEG:$1$at.jpg"
}

bench=white       # the bench the apparatus stands on
panel='#f0f0f0'   # window background behind the diagrams and the title
dial='#f7f3e6'    # voltmeter scale, what the needle moves over

render_set() {
  jpeg Img_vk0
  jpeg Img_vk1
  jpeg Img_Rm
  jpeg Img_amp
  jpeg Image2
  gif_transparent Img_akum "$bench"
  gif_transparent Img_kluch "$bench"
  gif_transparent Img_str "$dial"
  gif_transparent Img_sh1 "$panel"
  gif_transparent Img_sh2 "$panel"
  gif_transparent Img_sh3 "$panel"
  gif_transparent Image1 "$panel"

  # The lamp: one drawing, two states. Img_l0 is the unlit glass that the program
  # lays over the lit lamp at (37,26); cut from the same drawing and quantised to
  # the same palette so the patch is invisible.
  local z=$zoom
  svg2png src/Img_l1.svg "$tmp/lit.png"
  sed 's/id="glow" display="inline"/id="glow" display="none"/; s/id="dark" display="none"/id="dark" display="inline"/' \
    src/Img_l1.svg >"$tmp/unlit.svg"
  grep -q 'id="dark" display="inline"' "$tmp/unlit.svg" || { echo "Img_l1.svg: state switch not found" >&2; exit 1; }
  svg2png "$tmp/unlit.svg" "$tmp/unlit.png"
  binary_alpha "$tmp/lit.png" "$bench" "$tmp/lit.cut.png"
  binary_alpha "$tmp/unlit.png" "$bench" "$tmp/unlit.cut.png"
  convert "$tmp/unlit.cut.png" -crop $((53 * z))x$((69 * z))+$((37 * z))+$((26 * z)) +repage \
    -background "$bench" -alpha remove -alpha off "PNG24:$tmp/glass.png"
  convert "$tmp/lit.cut.png" "$tmp/glass.png" -background none +append -dither None -colors 255 "PNG32:$tmp/both.png"
  convert "$tmp/both.png" -crop $((127 * z))x$((142 * z))+0+0 +repage "GIF:Img_l1$at.gif"
  convert "$tmp/both.png" -crop $((53 * z))x$((69 * z))+$((127 * z))+0 +repage \
    -background "$bench" -alpha remove -alpha off "GIF:Img_l0$at.gif"
}

render_set
# The same drawings at twice the size, for screens of device pixel ratio 2.
zoom=2 at=@2x render_set

# Application icon: 24-bit RGB, no alpha.
rsvg-convert -f png -w 48 -h 48 -o "$tmp/icon.png" voltlab.svg
convert "$tmp/icon.png" -background white -alpha remove -alpha off -strip PNG24:voltlab.png
# The desktop's icons: the hicolor sizes, RGBA.
hicolor_sizes="16 22 24 32 48 64 128 256"
for s in $hicolor_sizes; do
  mkdir -p "icons/${s}x${s}"
  rsvg-convert -f png -w "$s" -h "$s" -o "$tmp/icon-$s.png" voltlab.svg
  convert "$tmp/icon-$s.png" -strip "PNG32:icons/${s}x${s}/voltlab.png"
done

# --- check what came out ------------------------------------------------------
fail=0
# Reads the GIF's own blocks: palette size and the transparent index of the
# first graphic control extension ("none" when there is none or it is off).
gif_info() {
  python3 - "$1" <<'PY'
import sys
d = open(sys.argv[1], "rb").read()
flags = d[10]
pal = 2 << (flags & 7) if flags & 0x80 else 0
i = 13 + 3 * pal
tr = "none"
while i < len(d) and d[i] == 0x21:
    if d[i + 1] == 0xF9 and d[i + 3] & 1:
        tr = str(d[i + 6])
    i += 2
    while d[i]:
        i += d[i] + 1
    i += 1
print(f"palette={pal} transparent={tr}")
PY
}

check() { # file format width height transparent(yes/no/-)
  local f=$1 fmt=$2 w=$3 h=$4 tr=$5 got
  got=$(identify -format '%m %w %h\n' "$f" | head -n1)
  if [ "$got" != "$fmt $w $h" ]; then
    echo "BAD $f: got '$got', want '$fmt $w $h'"; fail=1; return
  fi
  case $fmt in
  GIF)
    [ "$(head -c6 "$f")" = GIF89a ] || { echo "BAD $f: not GIF89a"; fail=1; }
    local n info
    n=$(identify -format '%k' "$f")
    [ "$n" -le 256 ] || { echo "BAD $f: $n colours"; fail=1; }
    info=$(gif_info "$f")
    case "$tr:$info" in
    yes:"palette="*" transparent="[0-9]*) ;;
    no:"palette="*" transparent=none") ;;
    *) echo "BAD $f: want transparent=$tr, got $info"; fail=1 ;;
    esac
    ;;
  JPEG)
    local v
    v=$(identify -verbose "$f")
    grep -q 'Colorspace: sRGB' <<<"$v" || { echo "BAD $f: not RGB"; fail=1; }
    grep -q 'Interlace: None' <<<"$v" || { echo "BAD $f: progressive"; fail=1; }
    grep -q 'Quality: 92' <<<"$v" || { echo "BAD $f: quality"; fail=1; }
    # baseline DCT frame (SOF0), no progressive one (SOF2)
    python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); sys.exit(not (b"\xff\xc0" in d and b"\xff\xc2" not in d))' "$f" ||
      { echo "BAD $f: not baseline"; fail=1; }
    ;;
  PNG)
    # IHDR colour type byte: 2 = truecolour without alpha
    [ "$(od -An -tu1 -j25 -N1 "$f" | tr -d ' ')" = 2 ] || { echo "BAD $f: not RGB colour type 2"; fail=1; }
    ;;
  esac
}
while read -r name fmt w h tr; do
  check "$name" "$fmt" "$w" "$h" "$tr"
  # The 2x copy: the same picture at twice the size, format and transparency.
  check "${name%.*}@2x.${name##*.}" "$fmt" $((2 * w)) $((2 * h)) "$tr"
done <<'LIST'
Img_akum.gif GIF 166 146 yes
Img_vk0.jpg JPEG 103 103 -
Img_vk1.jpg JPEG 103 103 -
Img_l1.gif GIF 127 142 yes
Img_l0.gif GIF 53 69 no
Img_Rm.jpg JPEG 228 109 -
Img_kluch.gif GIF 17 37 yes
Img_amp.jpg JPEG 248 159 -
Img_str.gif GIF 10 42 yes
Img_sh1.gif GIF 302 177 yes
Img_sh2.gif GIF 302 177 yes
Img_sh3.gif GIF 302 177 yes
Image1.gif GIF 496 124 yes
Image2.jpg JPEG 234 236 -
LIST
check voltlab.png PNG 48 48 -
for s in $hicolor_sizes; do
  f=icons/${s}x${s}/voltlab.png
  [ "$(identify -format '%m %w %h' "$f")" = "PNG $s $s" ] || { echo "BAD $f: not a ${s}x${s} PNG"; fail=1; }
  [ "$(od -An -tu1 -j25 -N1 "$f" | tr -d ' ')" = 6 ] || { echo "BAD $f: not RGBA colour type 6"; fail=1; }
done
[ "$fail" = 0 ] || { echo "render: some pictures are wrong" >&2; exit 1; }
echo "render: all pictures written and checked"
