#!/usr/bin/env bash
# CI's package steps: builds the Debian package, has lintian check it, installs it on this
# machine, converts a photo with the installed varnelio-batch (the same bytes as the build's),
# checks that both programs find every library, starts the installed window on a virtual
# display, then removes the package and checks that nothing of it is left.
#
#   scripts/check-package.sh            (as root, after make build)
set -euo pipefail
cd "$(dirname "$0")/.."

make package
deb=$(ls build-package/varnelio_*.deb)
lintian --fail-on error "$deb"

work=$(mktemp -d)
installed=0
cleanup() {
    if [ "$installed" = 1 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq varnelio > /dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" > /dev/null
installed=1
dpkg -L varnelio > "$work/files"

echo "Installed: $(varnelio-batch --version)"
for program in varnelio varnelio-batch; do
    [ "$(command -v "$program")" = "/usr/bin/$program" ] || { echo "$program is not on the PATH"; exit 1; }
    if ldd "/usr/bin/$program" | grep 'not found'; then
        echo "$program lacks a library"
        exit 1
    fi
done

# A photo of our own making, converted by the installed program and by the build's.
mkdir -p "$work/photos" "$work/installed" "$work/built"
perl -e 'print "P6\n96 64\n255\n", pack("C*", map { ($_ % 256, 128, int($_ / 24)) } 0 .. 96 * 64 - 1)' |
    cjpeg -quality 90 > "$work/photos/photo.jpg"
varnelio-batch -o "$work/installed" "$work/photos/photo.jpg"
build/cli/varnelio-batch -o "$work/built" "$work/photos/photo.jpg" > /dev/null
cmp "$work/installed/photo_web.jpg" "$work/built/photo_web.jpg"

# The installed window on a virtual display, in a private home: it opens, writes its Send To
# entry, and leaves the applications menu to the installed desktop file.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
    XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$HOME"
xvfb-run -a -s '-screen 0 1024x768x24' bash -c '
    varnelio &
    pid=$!
    opened=0
    timeout 60 xdotool search --sync --onlyvisible --name "^Varnelio\$" > /dev/null && opened=1
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
    [ "$opened" = 1 ] || { echo "The installed window did not open."; exit 1; }'
test -f "$XDG_DATA_HOME/Thunar/sendto/Varnelio.desktop"
test ! -e "$XDG_DATA_HOME/applications/Varnelio.desktop"
echo "The installed window opened."

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq varnelio > /dev/null
installed=0
left=0
while read -r path; do
    if [ -f "$path" ] || [ -L "$path" ]; then
        echo "left behind: $path"
        left=1
    fi
done < "$work/files"
[ "$left" = 0 ]
echo "Package built, checked, installed, run and removed cleanly."
