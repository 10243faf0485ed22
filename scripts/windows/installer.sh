#!/usr/bin/env bash
# make windows-installer: from both Windows builds in DIR (make windows), the setup
# DIR/Varnelio-<version>-setup.exe (NSIS, packaging/windows/Varnelio.nsi) and the portable copy
# DIR/Varnelio-<version>-portable.zip (both builds, each in a folder of its own, to run from
# anywhere: the preview goes beside the program). The programs are stripped of their debugging
# data on the way.
#
#   scripts/windows/installer.sh build-windows
set -euo pipefail
root=$(realpath "$(dirname "$0")/../..")
dir=$(realpath "$1")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/x86_64/build/CMakeCache.txt")
stage=$dir/installer
rm -rf "$stage"
for arch in x86_64 i686; do
    mkdir -p "$stage/$arch"
    for program in app/varnelio.exe cli/varnelio-batch.exe; do
        "$arch-w64-mingw32-strip" -o "$stage/$arch/$(basename "$program")" "$dir/$arch/build/$program"
    done
done

setup=$dir/Varnelio-$version-setup.exe
makensis -V2 -DVERSION="$version" -DBUILD64="$stage/x86_64" -DBUILD32="$stage/i686" \
    -DICON="$dir/x86_64/build/resources/varnelio.ico" -DLICENSE="$root/LICENSE" -DOUTFILE="$setup" \
    "$root/packaging/windows/Varnelio.nsi"
echo "windows: $setup"

portable=$dir/Varnelio-$version-portable.zip
python3 - "$stage" "$root/LICENSE" "$portable" "$version" <<'PYTHON'
import sys
import zipfile

stage, licence, portable, version = sys.argv[1:]
top = f"Varnelio-{version}"
readme = (
    "Varnelio, copie portable : rien à installer.\r\n"
    "\r\n"
    "Windows 64 bits : lancez 64-bits\\varnelio.exe.\r\n"
    "Windows 32 bits : lancez 32-bits\\varnelio.exe.\r\n"
    "\r\n"
    "varnelio-batch.exe, à côté, convertit des dossiers entiers de photos (varnelio-batch --help).\r\n"
    "L'aperçu est écrit à côté du programme ; le dossier des dernières photos ouvertes est retenu\r\n"
    "dans le registre de l'utilisateur (HKEY_CURRENT_USER\\Software\\QUINTRA\\Varnelio).\r\n"
)
with zipfile.ZipFile(portable, "w", zipfile.ZIP_DEFLATED) as archive:
    for arch, folder in (("x86_64", "64-bits"), ("i686", "32-bits")):
        for program in ("varnelio.exe", "varnelio-batch.exe"):
            archive.write(f"{stage}/{arch}/{program}", f"{top}/{folder}/{program}")
    archive.write(licence, f"{top}/LICENSE.txt")
    archive.writestr(f"{top}/LISEZMOI.txt", readme.encode("utf-8-sig"))
PYTHON
echo "windows: $portable"
