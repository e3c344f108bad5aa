#!/usr/bin/env bash
# Remakes the images of the built-in skin "Acryl (internal)" and the program
# icon with ImageMagick. The images are kept in the repository; run this only
# to change them.
set -euo pipefail
cd "$(dirname "$0")"
out=skins/Acryl

# One 24x24 state of the push button: a glossy upper half over a soft lower
# half, rounded, with a thin edge.
button_state() { # gloss-top gloss-bottom body-top body-bottom edge file
  convert \( -size 24x12 gradient:"$1"-"$2" \) \( -size 24x12 gradient:"$3"-"$4" \) -append \
    \( -size 24x24 xc:none -fill white -draw 'roundrectangle 0,0 23,23 4,4' \) \
    -compose CopyOpacity -composite \
    \( -size 24x24 xc:none -fill none -stroke "$5" -strokewidth 1 -draw 'roundrectangle 0.5,0.5 22.5,22.5 4,4' \) \
    -compose Over -composite "$6"
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
button_state '#FFFFFF' '#F1F6FC' '#E2ECF7' '#D6E3F1' '#8FA6BF' "$tmp/0.png"  # normal
button_state '#FFFFFF' '#F4F9FF' '#DDEBFA' '#C9DDF4' '#4A86C8' "$tmp/1.png"  # hot
button_state '#C9D9EC' '#D3E1F1' '#DCE7F3' '#E6EEF7' '#3F73AD' "$tmp/2.png"  # pressed
button_state '#F4F5F7' '#EEF0F3' '#E8EBEF' '#E3E6EA' '#B7C0CA' "$tmp/3.png"  # disabled
convert "$tmp/0.png" "$tmp/1.png" "$tmp/2.png" "$tmp/3.png" +append -strip PNG32:"$out/button.png"

# The window background: a seamless frosted grain on a cool light tint.
convert -size 128x128 xc:gray50 -seed 7 +noise Gaussian -virtual-pixel tile -blur 0x1.6 \
  -colorspace Gray -auto-level +level 93%,100% \
  -colorspace sRGB -type TrueColor \( -size 128x128 xc:'#EDF3FA' \) -compose Multiply -composite \
  -strip -quality 92 "$out/form.jpg"

# The program icon: a blue acrylic tile with a white speech bubble.
icon() { # size file
  convert \( -size 256x256 gradient:'#7DB9F0'-'#1E5DA6' \) \
    \( -size 256x256 xc:none -fill white -draw 'roundrectangle 8,8 247,247 48,48' \) \
    -compose CopyOpacity -composite \
    \( -size 256x256 xc:none -fill '#FFFFFF40' -draw 'roundrectangle 8,8 247,120 48,48' \) \
    -compose Over -composite \
    -fill white -stroke none -draw 'roundrectangle 44,58 212,170 30,30' \
    -draw 'polygon 78,160 66,214 126,166' \
    -fill '#1E5DA6' -draw 'circle 88,114 88,128' -draw 'circle 128,114 128,128' -draw 'circle 168,114 168,128' \
    -resize "$1x$1" -strip PNG32:"$2"
}
for s in 16 24 32 48 64 256; do icon "$s" "icons/MAINICON-$s.png"; done
