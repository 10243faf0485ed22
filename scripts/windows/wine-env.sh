# Sourced: Wine for the tests, headless, in a prefix of the build folder's own.
#
#   . scripts/windows/wine-env.sh build-windows
export WINEPREFIX
WINEPREFIX=$(realpath -m "$1/wine")
export WINEDEBUG=-all
# No Mono or Gecko installer: the programs are console ones.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot --init >"$WINEPREFIX.boot.log" 2>&1 || true
    wineserver -w
fi
