#!/bin/sh
# Draws the two 24x24 button glyphs of the OFD settings page (an open folder and a floppy disk) with
# ImageMagick. Run once after changing a picture; the PNGs are committed, the build does not need this.
set -eu
cd "$(dirname "$0")"

convert -size 24x24 xc:none \
    -stroke '#7a5a08' -strokewidth 1 \
    -fill '#d9a62a' -draw 'polygon 1.5,4.5 8.5,4.5 10.5,6.5 19.5,6.5 19.5,19.5 1.5,19.5' \
    -fill '#fff3c4' -stroke '#b0a070' -draw 'rectangle 4.5,8.5 17.5,14.5' \
    -fill '#f6cf5a' -stroke '#7a5a08' -draw 'polygon 1.5,19.5 5.5,10.5 22.5,10.5 19.5,19.5' \
    PNG32:open.png

convert -size 24x24 xc:none \
    -stroke '#17284d' -strokewidth 1 \
    -fill '#3559a8' -draw 'polygon 2.5,2.5 18.5,2.5 21.5,5.5 21.5,21.5 2.5,21.5' \
    -stroke '#5a6170' -fill '#c9ced8' -draw 'rectangle 6.5,2.5 16.5,9.5' \
    -stroke none -fill '#3559a8' -draw 'rectangle 12,4 14,8' \
    -stroke '#7d8aa8' -fill '#ffffff' -draw 'rectangle 5.5,12.5 18.5,21.5' \
    -stroke '#9aa6c4' -draw 'line 7.5,15.5 16.5,15.5' -draw 'line 7.5,18.5 16.5,18.5' \
    PNG32:save.png
