#!/usr/bin/env bash
# Renders the icon's PNG sizes from its drawing, hicolor/scalable/apps/*.svg, into the hicolor
# folders beside it (the layout it is installed in). Run it after changing the drawing; it needs
# rsvg-convert (librsvg2-bin) and optipng.
set -euo pipefail
cd "$(dirname "$0")/hicolor"
for svg in scalable/apps/*.svg; do
    name=$(basename "$svg" .svg)
    for size in 16 22 24 32 48 64 128 256; do
        mkdir -p "${size}x${size}/apps"
        png="${size}x${size}/apps/$name.png"
        rsvg-convert --width "$size" --height "$size" "$svg" --output "$png"
        optipng -quiet -o7 -strip all "$png"
    done
done
