#!/usr/bin/env bash
# CI's package steps: builds the Debian package, has lintian check it, installs it on this
# machine without its recommended packages, converts a photo with the installed varnelio-batch
# (the same bytes as the build's), checks that both programs find every library, starts the
# installed window on a virtual display (it reports its start, its window class is the desktop
# file's, and everything it loads comes with the package's dependencies alone), then removes the
# package and checks that nothing of it is left; then installs it once more the ordinary way, with
# its recommended packages, and starts the window again.
#
#   scripts/check-package.sh            (as root, after make build)
set -euo pipefail
cd "$(dirname "$0")/.."

make package
deb=$(ls build-package/varnelio_*.deb)
lintian --fail-on error "$deb"
# The batch's format libraries: named by the build for those it opens when a photo needs them,
# through the linked libraries' shlibs for the others; libheif 1.19 (from bookworm-backports) with
# its HEVC and AV1 decoders' plugins.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libpng16-16 libwebp7 libwebpdemux2 libtiff6 "libheif1 (>= 1.19" libheif-plugin-libde265 libheif-plugin-dav1d; do
    if ! grep -qF "$library" <<< "$depends"; then
        echo "the package does not depend on $library: $depends"
        exit 1
    fi
done

# The web formats' encoders and the perceptual distance come as libraries the package depends on:
# the build names their packages, since varnelio-batch opens them only when a run needs them.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libwebp7 libwebpmux3 libavif15 libjxl0.7; do
    grep -qE "(^|, )$library( |,|$)" <<< "$depends" || { echo "The package does not depend on $library."; exit 1; }
done

# The author line's link opens the browser through xdg-open.
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -qE "(^|, )xdg-utils( |,|$)" <<< "$recommends" || { echo "The package does not recommend xdg-utils."; exit 1; }

work=$(mktemp -d)
installed=0
cleanup() {
    if [ "$installed" = 1 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq varnelio > /dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

install_package() {
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@" "./$deb" > /dev/null
    installed=1
}

remove_package() {
    dpkg -L varnelio > "$work/files"
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq varnelio > /dev/null
    installed=0
    local left=0 path
    while read -r path; do
        if [ -f "$path" ] || [ -L "$path" ]; then
            echo "left behind: $path"
            left=1
        fi
    done < "$work/files"
    [ "$left" = 0 ]
}

# The installed window on a virtual display, in a private home, started as a launcher starts it
# (with a start-up notification id): it opens, says it has started, writes its Send To entry and
# leaves the applications menu to the installed desktop file. What it loaded, its window class and
# the start-up messages on the root window are kept in $work.
run_installed_window() {
    rm -rf "$work/home" "$work/window"
    mkdir -p "$work/home" "$work/window"
    HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
        XDG_CACHE_HOME=$work/home/.cache WINDOW=$work/window \
        xvfb-run -a -s '-screen 0 1024x768x24' bash -c '
        xev -root -event property > "$WINDOW/root-events" 2>&1 &
        spy=$!
        sleep 0.5
        DESKTOP_STARTUP_ID=check-package_TIME0 varnelio &
        pid=$!
        opened=0
        if timeout 60 xdotool search --sync --onlyvisible --name "^Varnelio\$" > "$WINDOW/ids"; then
            opened=1
            xprop -id "$(head -n 1 "$WINDOW/ids")" WM_CLASS > "$WINDOW/class"
            grep -oE "/[^ ]+" "/proc/$pid/maps" | sort -u > "$WINDOW/maps"
        fi
        kill "$pid" 2> /dev/null || true
        wait "$pid" 2> /dev/null || true
        kill "$spy" 2> /dev/null || true
        [ "$opened" = 1 ] || { echo "The installed window did not open."; exit 1; }'
    test -f "$work/home/.local/share/Thunar/sendto/Varnelio.desktop"
    test ! -e "$work/home/.local/share/applications/Varnelio.desktop"
    echo "The installed window opened."
}

install_package --no-install-recommends
echo "Installed without recommended packages: $(varnelio-batch --version)"
for program in varnelio varnelio-batch; do
    [ "$(command -v "$program")" = "/usr/bin/$program" ] || { echo "$program is not on the PATH"; exit 1; }
    if ldd "/usr/bin/$program" | grep 'not found'; then
        echo "$program lacks a library"
        exit 1
    fi
done

# The manual pages point to installed files only, never into the source tree.
for page in /usr/share/man/man1/varnelio.1.gz /usr/share/man/man1/varnelio-batch.1.gz; do
    if zcat "$page" | grep -q 'docs/'; then
        echo "$page points into the source tree"
        exit 1
    fi
    for path in $(zcat "$page" | sed 's/\\-/-/g' | grep -oE '/usr/share/doc/[^ ]+[^ ,.)]'); do
        [ -f "$path" ] || { echo "$page names $path, which the package does not install"; exit 1; }
    done
done

# A photo of our own making, converted by the installed program and by the build's.
mkdir -p "$work/photos" "$work/installed" "$work/built"
perl -e 'print "P6\n96 64\n255\n", pack("C*", map { ($_ % 256, 128, int($_ / 24)) } 0 .. 96 * 64 - 1)' |
    cjpeg -quality 90 > "$work/photos/photo.jpg"
varnelio-batch -o "$work/installed" "$work/photos/photo.jpg"
build/cli/varnelio-batch -o "$work/built" "$work/photos/photo.jpg" > /dev/null
cmp "$work/installed/photo_web.jpg" "$work/built/photo_web.jpg"
for format in webp avif jxl; do
    varnelio-batch -o "$work/installed" --format "$format" --target-quality 1.5 "$work/photos/photo.jpg" > /dev/null
    build/cli/varnelio-batch -o "$work/built" --format "$format" --target-quality 1.5 "$work/photos/photo.jpg" > /dev/null
    cmp "$work/installed/photo_web.$format" "$work/built/photo_web.$format"
done

# A HEIC and an AVIF photo of the corpus, when it is there: libheif's decoders are plugins that
# only the package's dependencies bring.
for photo in ../shared/corpus/heif/iphone_landscape_4032x3024.heic ../shared/corpus/avif/kodim03_yuv420_8bpc.avif; do
    if [ -f "$photo" ]; then
        varnelio-batch -o "$work/installed" "$photo" > /dev/null
    fi
done

run_installed_window

# Docks pair the window with its launcher by the window's class.
desktop=/usr/share/applications/org.example.Varnelio.desktop
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
grep -q "^StartupNotify=true$" "$desktop" || { echo "The desktop file does not ask for start-up notification."; exit 1; }
grep -q ", \"$wm_class\"\$" "$work/window/class" ||
    { echo "The window's class is not the desktop file's $wm_class: $(cat "$work/window/class")"; exit 1; }
grep -q "_NET_STARTUP_INFO_BEGIN" "$work/window/root-events" ||
    { echo "The window did not report its start."; exit 1; }
echo "The window's class is the desktop file's ($wm_class) and it reports its start."

# What the window loaded at run time (libraries, Qt's plugins, Qt's French texts) comes from
# packages that the package's dependencies bring without their recommended packages.
apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
    --no-enhances varnelio | grep -v '^ ' | grep -v '^<' | sed 's/:.*//' | sort -u > "$work/closure"
missing=0
while read -r file; do
    owner=$(dpkg-query -S "$file" 2> /dev/null || dpkg-query -S "${file#/usr}" 2> /dev/null || true)
    package=${owner%%:*}
    if [ -z "$package" ]; then
        echo "no package holds $file"
        missing=1
    elif ! grep -qx "$package" "$work/closure"; then
        echo "$file comes from $package, which the package's dependencies do not bring"
        missing=1
    fi
done < <(grep -E '\.so(\.[0-9.]+)?$|\.qm$' "$work/window/maps")
[ "$missing" = 0 ]
echo "Everything the window loads comes with the package's dependencies."

remove_package
echo "Removed cleanly."

install_package
echo "Installed with recommended packages."
run_installed_window
remove_package
echo "Package built, checked, installed with and without recommended packages, run and removed cleanly."
