# Sourced: Wine for the tests, headless, in a prefix of the build folder's own.
#
#   . scripts/windows/wine-env.sh build-windows
export WINEPREFIX
WINEPREFIX=$(realpath -m "$1/wine")
export WINEDEBUG=-all
# No Mono or Gecko installer: no program needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot --init >"$WINEPREFIX.boot.log" 2>&1 || true
    wineserver -w
fi
# Windows without a display, as Qt's offscreen platform for the Linux window's tests: the tests
# make real windows and send them messages, and nothing is drawn anywhere.
if [ ! -f "$WINEPREFIX/.null-display" ]; then
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.null-display"
fi
