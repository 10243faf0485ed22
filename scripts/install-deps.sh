#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the tests and the program need and this
# machine lacks. Safe to run again: it does nothing when everything is there.
set -euo pipefail

packages=(
    g++ cmake ninja-build make pkg-config
    libjpeg62-turbo-dev libjpeg-turbo-progs
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
    libgtest-dev libbenchmark-dev libpng-dev libxcb1-dev nlohmann-json3-dev parallel
    slurm-wlm munge openssh-server openssh-client python3-kubernetes python3-yaml
    liblcms2-dev libexif-dev libexpat1-dev libwebp-dev libavif-dev libjxl-dev libhwy-dev libjxl-tools libtiff-dev
    xvfb xauth x11-apps x11-utils imagemagick xdotool fonts-liberation2
    libglib2.0-dev libglib2.0-bin desktop-file-utils clang-format libseccomp-dev
    dpkg-dev appstream lintian libimage-exiftool-perl
)
# The Windows build's cross-compilers, the tools that build the libraries from their Debian
# sources, NSIS for the setup, and Wine (its 32-bit half from the i386 architecture) with lnkinfo
# for the tests.
windows_packages=(
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix nasm libz-mingw-w64-dev
    autoconf automake libtool autopoint dpkg-dev nsis python3
    wine wine64 wine32:i386 liblnk-utils
)
while [ $# -gt 0 ]; do
    case "$1" in
        --windows)
            packages+=("${windows_packages[@]}")
            shift
            ;;
        --extra)
            shift
            packages+=("$@")
            break
            ;;
        *)
            echo "install-deps.sh: unknown option $1" >&2
            exit 2
            ;;
    esac
done

# libheif 1.19 and its decoders, from Debian's backports suite: Debian 12's 1.15 refuses current
# iPhone photos (an HDR gain map's many auxiliary images) and many bursts and sequences' stills.
# The encoders (x265, aom) make the tests' HEIC and AVIF files.
backports=(libheif1 libheif-dev libheif-plugin-libde265 libheif-plugin-dav1d libheif-plugin-x265 libheif-plugin-aomenc)
backports_version=1.19
backports_list=/etc/apt/sources.list.d/bookworm-backports.list

installed_version() {
    local status
    status=$(dpkg-query -W -f='${Status} ${Version}' "$1" 2>/dev/null || true)
    case "$status" in
        *"install ok installed "*) echo "${status##* }" ;;
    esac
}

missing=()
for p in "${packages[@]}"; do
    [ -n "$(installed_version "$p")" ] || missing+=("$p")
done
missing_backports=()
for p in "${backports[@]}"; do
    version=$(installed_version "$p")
    if [ -z "$version" ] || ! dpkg --compare-versions "$version" ge "$backports_version"; then
        missing_backports+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && [ ${#missing_backports[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing_backports[@]} -gt 0 ] &&
    ! grep -rqs --include='*.list' --include='*.sources' 'bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d; then
    echo "Enabling Debian's bookworm-backports suite in $backports_list"
    echo "deb http://deb.debian.org/debian bookworm-backports main" | $sudo tee "$backports_list" > /dev/null
fi
for p in "${missing[@]}"; do
    if [[ "$p" == *:i386 ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        $sudo dpkg --add-architecture i386
    fi
done
$sudo apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ ${#missing_backports[@]} -gt 0 ]; then
    echo "Installing from bookworm-backports: ${missing_backports[*]}"
    $sudo apt-get install -y -qq --no-install-recommends -t bookworm-backports "${missing_backports[@]}"
fi
