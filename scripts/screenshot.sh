#!/usr/bin/env bash
# Takes docs/screenshot.png: starts the real program on a display (run it under xvfb-run) with a
# photo, answers the size report, and captures the window with the photo previewed.
#
#   xvfb-run -a -s '-screen 0 1024x768x24' scripts/screenshot.sh build/app/varnelio docs/screenshot.png [PHOTO]
#
# Without PHOTO it draws a landscape with ImageMagick. The program runs in a private home, so
# the settings and menu entries it writes stay out of the user's.
set -euo pipefail

program=$(realpath "$1")
output=$2
photo=${3:-}

if [ -n "$photo" ] && { [ ! -f "$photo" ] || [ ! -r "$photo" ]; }; then
    echo "screenshot: no photo to read at $photo" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
pid=0

if [ -z "$photo" ]; then
    photo=$work/paysage.jpg
    convert -size 1200x800 gradient:'#3d7cc9'-'#cfe6f7' \
        -fill '#ffd64a' -draw 'circle 930,190 930,255' \
        -fill '#5c8f3a' -draw 'polygon 0,560 260,420 520,540 800,380 1200,520 1200,800 0,800' \
        -fill '#2f6b2a' -draw 'polygon 0,650 380,560 760,660 1200,600 1200,800 0,800' \
        -fill '#3b78b8' -draw 'rectangle 0,720 1200,800' \
        -quality 92 "$photo"
fi

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
mkdir -p "$HOME"

"$program" "$photo" &
pid=$!

# The first visible window whose title matches $1, as soon as it shows; fails at once when the
# program ends first (it refused the photo), or after a minute.
window_named() {
    local id status
    for _ in $(seq 600); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            status=0
            wait "$pid" || status=$?
            echo "screenshot: Varnelio ended with status $status before its window showed (it refused $photo)" >&2
            return 1
        fi
        sleep 0.1
    done
    echo "screenshot: no window named $1 after a minute" >&2
    return 1
}

# The size report comes first (or, for a file it refuses, its message); answer it as the user
# would.
report=$(window_named '^Information$')
xdotool windowfocus --sync "$report" key Return
window=$(window_named '^Varnelio$')
# Let the window paint the preview before it is captured.
sleep 1
mkdir -p "$(dirname "$output")"
import -window "$window" "$output"
echo "Wrote $output"
