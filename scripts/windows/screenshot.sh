#!/usr/bin/env bash
# Takes docs/screenshot-windows.png: the Windows program under Wine on a display (run it under
# xvfb-run), started with the landscape the Linux screenshot shows, its size report answered, its
# window restored to its designed size, the screen captured and cut to the window's client area.
#
#   xvfb-run -a -s '-screen 0 1024x768x24' scripts/windows/screenshot.sh build-windows docs/screenshot-windows.png
set -euo pipefail
root=$(realpath "$(dirname "$0")/../..")
dir=$(realpath "$1")
output=$2
build=$dir/x86_64/build
export WINEPREFIX=$dir/wine-window WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -f "$WINEPREFIX/system.reg" ] || { mkdir -p "$WINEPREFIX"; wineboot --init >/dev/null 2>&1; wineserver -w; }

work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/Programme"
cp "$build/app/varnelio.exe" "$work/Programme/"
convert -size 1200x800 gradient:'#3d7cc9'-'#cfe6f7' \
    -fill '#ffd64a' -draw 'circle 930,190 930,255' \
    -fill '#5c8f3a' -draw 'polygon 0,560 260,420 520,540 800,380 1200,520 1200,800 0,800' \
    -fill '#2f6b2a' -draw 'polygon 0,650 380,560 760,660 1200,600 1200,800 0,800' \
    -fill '#3b78b8' -draw 'rectangle 0,720 1200,800' \
    -quality 92 "$work/paysage.jpg"
probe() { "$root/scripts/windows/wine-run" "$build/tests/platform/win32/window-probe.exe" "$@" | tr -d '\r'; }

wine "$work/Programme/varnelio.exe" "$(winepath -w "$work/paysage.jpg")" &
probe report >/dev/null
read -r left top width height <<<"$(probe restore)"
# Let the window paint the preview before it is captured.
sleep 1
mkdir -p "$(dirname "$output")"
import -window root "$work/screen.png"
convert "$work/screen.png" -crop "${width}x${height}+${left}+${top}" +repage "$output"
probe close >/dev/null
wait
echo "Wrote $output"
