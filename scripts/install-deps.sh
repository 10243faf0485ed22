#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the tests and the program need and this
# machine lacks. Safe to run again: it does nothing when everything is there.
set -euo pipefail

packages=(
    g++ cmake ninja-build make pkg-config
    libjpeg62-turbo-dev libjpeg-turbo-progs
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
    libgtest-dev libbenchmark-dev libpng-dev libxcb1-dev nlohmann-json3-dev parallel
    liblcms2-dev libexif-dev libwebp-dev libavif-dev libjxl-dev libtiff-dev libheif-dev
    xvfb xauth x11-apps x11-utils imagemagick xdotool fonts-liberation2
    libglib2.0-dev libglib2.0-bin desktop-file-utils clang-format
    dpkg-dev appstream lintian
)
if [ "${1:-}" = "--extra" ]; then
    shift
    packages+=("$@")
fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    case "$status" in
        *"install ok installed"*) ;;
        *) missing+=("$p") ;;
    esac
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
