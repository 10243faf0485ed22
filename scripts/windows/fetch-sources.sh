#!/usr/bin/env bash
# Downloads and unpacks, into DIR, Debian's source packages of the libraries the Windows build
# cross-compiles, at the versions the Linux build uses (those of the installed -dev packages), with
# Debian's patches applied. The apt lists are private to DIR: the machine's own sources are left
# as they are. Does nothing for a source already unpacked.
#
#   scripts/windows/fetch-sources.sh build-windows/sources
set -euo pipefail
dir=$(realpath -m "$1")
mkdir -p "$dir"

# The binary package whose version the Linux build links, for each source package.
binaries=(libjpeg62-turbo-dev libpng-dev libwebp-dev libtiff-dev liblcms2-dev libexif-dev libexpat1-dev)

wanted=()
for binary in "${binaries[@]}"; do
    wanted+=("$(dpkg-query -W -f='${source:Package}=${source:Version}' "$binary")")
done

missing=()
for source in "${wanted[@]}"; do
    [ -f "$dir/${source%%=*}.unpacked" ] || missing+=("$source")
done
[ ${#missing[@]} -eq 0 ] && exit 0

apt_dir="$dir/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/parts" "$apt_dir/cache/archives/partial" "$dir/downloads"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
cat >"$apt_dir/sources.list" <<LIST
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=$keyring] http://deb.debian.org/debian-security bookworm-security main
LIST
apt=(apt-get -q -o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o "Dir::Etc::sourceparts=$apt_dir/parts"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=root")
"${apt[@]}" update >"$apt_dir/update.log"
(cd "$dir/downloads" && "${apt[@]}" source --download-only "${missing[@]}" >"$apt_dir/source.log")

for source in "${missing[@]}"; do
    name=${source%%=*}
    version=${source#*=}
    dsc="$dir/downloads/${name}_${version#*:}.dsc"
    rm -rf "${dir:?}/$name"
    dpkg-source --no-check -x "$dsc" "$dir/$name" >/dev/null
    echo "$version" >"$dir/$name.unpacked"
done
