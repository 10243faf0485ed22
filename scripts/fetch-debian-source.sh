#!/usr/bin/env bash
# Fetches the source of a Debian package, of the version of an installed package built from it,
# into DEST: the build compiles libjxl's Butteraugli (jpeg-xl, as libjxl-dev) and highway's target
# dispatch (highway, as libhwy-dev) from them. The machine's own apt sources are left alone: a
# private list of Debian's source suites is used. Does nothing when DEST holds that version.
#   scripts/fetch-debian-source.sh SOURCE-PACKAGE INSTALLED-PACKAGE DEST
set -euo pipefail
package=$1
installed=$2
dest=$3
version=$(dpkg-query -W -f='${source:Version}' "$installed")
if [ "$(cat "$dest/.version" 2> /dev/null)" = "$version" ]; then
    exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/source"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
cat > "$work/sources.list" << LIST
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=$keyring] http://deb.debian.org/debian-security bookworm-security main
LIST
apt=(-o "Dir::Etc::SourceList=$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o APT::Sandbox::User=root)
apt-get "${apt[@]}" -qq update
(cd "$work/source" && apt-get "${apt[@]}" -qq source --download-only "$package=$version" > /dev/null)
# apt-get has checked the files against the suite's signed index; the .dsc's own signature would
# need the Debian developers' keyring. Debian's patches are applied, as its library was built.
dpkg-source --no-check -x "$work/source/${package}_${version#*:}.dsc" "$work/unpacked" > /dev/null
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
mv "$work/unpacked" "$dest"
echo "$version" > "$dest/.version"
