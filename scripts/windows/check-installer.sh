#!/usr/bin/env bash
# The setup under Wine, in a fresh 64-bit Windows and a fresh 32-bit one, headless: installed with
# /S for the user alone into %LOCALAPPDATA%\Programs\Varnelio, with its build (64-bit or 32-bit),
# varnelio-batch.exe beside it, its Start menu entry and its entry among the installed programs;
# the installed program started with a photo (its size report answered, its window closed by
# window-probe.exe), which writes its preview beside itself, its Send To shortcut and its
# registry value; then uninstalled with /S: the program, its folder, its menu entry, its Send To
# shortcut and its entry go, the user's remembered folder stays.
#
#   scripts/windows/check-installer.sh build-windows
set -uo pipefail
root=$(realpath "$(dirname "$0")/../..")
dir=$(realpath "$1")
setup=$(ls "$dir"/Varnelio-*-setup.exe)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
failures=0
check() { # what, expected, got
    if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1: expected [$2], got [$3]"; failures=$((failures + 1)); fi
}
# "x86-64" or "i386": the machine a program is built for, from its PE header.
machine() {
    python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(); o=struct.unpack_from("<I",d,0x3c)[0]; print({0x8664:"x86-64",0x14c:"i386"}.get(struct.unpack_from("<H",d,o+4)[0],"?"))' "$1"
}
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Varnelio'
registry() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }

for bits in 64 32; do
    export WINEPREFIX=$dir/wine-installer-$bits
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    if [ "$bits" = 32 ]; then export WINEARCH=win32; else export WINEARCH=win64; fi
    wineboot --init >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    wineserver -w
    user=$WINEPREFIX/drive_c/users/$(id -un)
    programs=$(winepath -u "$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')")/Programs/Varnelio
    start=$SECONDS

    "$root/scripts/windows/wine-run" "$setup" /S
    wineserver -w
    check "$bits bits: installed with /S into %LOCALAPPDATA%\\Programs\\Varnelio" "yes" \
        "$([ -f "$programs/varnelio.exe" ] && [ -f "$programs/varnelio-batch.exe" ] && [ -f "$programs/uninstall.exe" ] && echo yes || echo no)"
    expected=$([ "$bits" = 64 ] && echo x86-64 || echo i386)
    check "$bits bits: the window's build" "$expected" "$(machine "$programs/varnelio.exe")"
    check "$bits bits: varnelio-batch.exe's build" "$expected" "$(machine "$programs/varnelio-batch.exe")"
    menu=$(find "$user" -path '*Start Menu/Programs/Varnelio.lnk' | head -n 1)
    check "$bits bits: the Start menu entry" "yes" "$([ -n "$menu" ] && echo yes || echo no)"
    check "$bits bits: among the installed programs" "Varnelio" "$(registry "$uninstall_key" DisplayName)"
    check "$bits bits: its uninstaller" "\"$(winepath -w "$programs/uninstall.exe" | tr -d '\r')\"" \
        "$(registry "$uninstall_key" UninstallString)"
    check "$bits bits: nothing for all users" "no" \
        "$(find "$WINEPREFIX/drive_c/Program Files" "$WINEPREFIX/drive_c/ProgramData" -iname 'varnelio*' | grep -q . && echo yes || echo no)"

    # The installed program, started with a photo as the Send To menu starts it.
    photos=$WINEPREFIX/drive_c/photos
    mkdir -p "$photos"
    probe_exe=$dir/$([ "$bits" = 64 ] && echo x86_64 || echo i686)/build/tests/platform/win32/window-probe.exe
    probe() { "$root/scripts/windows/wine-run" "$probe_exe" "$@" | tr -d '\r'; }
    probe photo "$(winepath -w "$photos/plage.jpg")" 640 480 >/dev/null
    wine "$programs/varnelio.exe" "$(winepath -w "$photos/plage.jpg")" &
    program=$!
    check "$bits bits: the installed program's size report" "Information" "$(probe report | sed -n 1p)"
    check "$bits bits: then its window" "Varnelio" "$(probe window | sed -n 1p)"
    wait "$program"
    check "$bits bits: the installed program's status" "0" "$?"
    check "$bits bits: its preview beside it" "yes" "$([ -s "$programs/temp.jpg" ] && echo yes || echo no)"
    wine "$programs/varnelio-batch.exe" --quiet "$(winepath -w "$photos/plage.jpg")" >/dev/null 2>&1
    check "$bits bits: the installed varnelio-batch.exe converts" "yes" "$([ -s "$photos/plage_web.jpg" ] && echo yes || echo no)"
    wineserver -w
    sendto_link=$(find "$user" -path '*SendTo/Varnelio.lnk' | head -n 1)
    check "$bits bits: the Send To shortcut, before uninstalling" "yes" "$([ -n "$sendto_link" ] && echo yes || echo no)"

    uninstaller=$(registry "$uninstall_key" QuietUninstallString)
    check "$bits bits: its quiet uninstall" "\"$(winepath -w "$programs/uninstall.exe" | tr -d '\r')\" /S" "$uninstaller"
    "$root/scripts/windows/wine-run" "$programs/uninstall.exe" /S
    # The uninstaller runs from a copy of itself, so that it can delete itself: wait for that.
    wineserver -w
    check "$bits bits: uninstalled, its folder gone" "no" "$([ -e "$programs" ] && echo yes || echo no)"
    check "$bits bits: its Start menu entry gone" "no" "$([ -e "$menu" ] && echo yes || echo no)"
    check "$bits bits: its Send To shortcut gone" "no" "$([ -e "$sendto_link" ] && echo yes || echo no)"
    check "$bits bits: its entry among the installed programs gone" "" "$(registry "$uninstall_key" DisplayName)"
    check "$bits bits: the user's remembered folder kept" 'c:\' \
        "$(registry 'HKCU\Software\QUINTRA\Varnelio\Options' CheminImagesPerso)"
    wineserver -k 2>/dev/null
    # Each run makes its Windows afresh: this one's 0.6 to 1.3 GB are of no further use.
    rm -rf "$WINEPREFIX"
    echo "windows: the setup's checks in a $bits-bit Windows took $((SECONDS - start)) s"
done
echo "installer checks: $failures failed"
[ "$failures" -eq 0 ]
