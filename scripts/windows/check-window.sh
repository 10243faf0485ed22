#!/usr/bin/env bash
# The Windows window under Wine on a virtual display, driven from outside by window-probe.exe:
# started with a photo, the size report comes first, then the maximised window titled "Varnelio";
# the preview file is the Linux build's web version of the photo byte for byte; the Send To
# shortcut targets the program (read back by the shell link object and by lnkinfo); closing
# leaves CheminImagesPerso in the registry; an unsupported file gives the information box, no
# window, and status 1. The photo is made here, by the program's own JPEG writer.
#
#   xvfb-run -a scripts/windows/check-window.sh build-windows x86_64 build/cli/varnelio-batch
set -uo pipefail
root=$(realpath "$(dirname "$0")/../..")
dir=$(realpath "$1")
arch=$2
linux_batch=$(realpath "$3")
build=$dir/$arch/build
export WINEPREFIX=$dir/wine-window WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -f "$WINEPREFIX/system.reg" ] || { mkdir -p "$WINEPREFIX"; wineboot --init >/dev/null 2>&1; wineserver -w; }
wine reg delete 'HKCU\Software\QUINTRA' /f >/dev/null 2>&1 || true

work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/Programme" "$work/photos"
cp "$build/app/varnelio.exe" "$work/Programme/"
probe() { "$root/scripts/windows/wine-run" "$build/tests/platform/win32/window-probe.exe" "$@" | tr -d '\r'; }
probe photo "$(winepath -w "$work/photos/photo.jpg")" 1024 683
failures=0
check() { # what, expected, got
    if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1: expected [$2], got [$3]"; failures=$((failures + 1)); fi
}

wine "$work/Programme/varnelio.exe" "$(winepath -w "$work/photos/photo.jpg")" &
program=$!
report=$(probe report)
check "the size report comes first" "Information" "$(sed -n 1p <<<"$report")"
check "the report's first line" "AVANT" "$(sed -n 2p <<<"$report" | cut -d' ' -f1)"
window=$(probe window)
check "then the window" "Varnelio" "$(sed -n 1p <<<"$window")"
check "maximised" "maximised" "$(sed -n 2p <<<"$window")"
wait "$program"
check "the program's status once closed" "0" "$?"

"$linux_batch" --quiet "$work/photos/photo.jpg" >/dev/null
if cmp -s "$work/Programme/temp.jpg" "$work/photos/photo_web.jpg"; then echo "ok: the preview is the Linux build's bytes"; else echo "FAILED: the preview differs from the Linux build's"; failures=$((failures + 1)); fi

link=$(find "$WINEPREFIX/drive_c/users" -path '*SendTo/Varnelio.lnk' | head -n 1)
target=$(probe link "$(winepath -w "$link")")
expected=$(winepath -w "$work/Programme/varnelio.exe" | tr -d '\r')
check "Varnelio.lnk read by the shell link object" "$expected" "$(tr -d '"' <<<"$target")"
check "Varnelio.lnk read by lnkinfo" "$expected" "$(lnkinfo "$link" 2>/dev/null | sed -n 's/^\tLocal path\t*: //p')"
value=$(wine reg query 'HKCU\Software\QUINTRA\Varnelio\Options' /v CheminImagesPerso 2>/dev/null | tr -d '\r' | awk '/CheminImagesPerso/ {print $3}')
check "CheminImagesPerso after closing" 'c:\' "$value"

echo "pas une photo" >"$work/photos/notes.txt"
wine "$work/Programme/varnelio.exe" "$(winepath -w "$work/photos/notes.txt")" &
program=$!
refusal=$(probe refusal)
check "an unsupported file's box" "Ce type de fichier n'est pas pris en charge par Varnelio." "$(sed -n 2p <<<"$refusal")"
wait "$program"
check "an unsupported file's status" "1" "$?"

echo "window checks: $failures failed"
[ "$failures" -eq 0 ]
