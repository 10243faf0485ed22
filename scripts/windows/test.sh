#!/usr/bin/env bash
# make test-windows: the test suites of both Windows builds under Wine, headless (the window's on
# Wine's display-less driver), then a sample of the corpus converted by both and by the Linux build,
# compared byte for byte, then the program itself driven on a virtual display, then the setup
# installed, run and removed in a 64-bit and a 32-bit Windows (make windows-installer first).
#
#   scripts/windows/test.sh build-windows 6 build/cli/varnelio-batch
set -euo pipefail
root=$(realpath "$(dirname "$0")/../..")
dir=$(realpath "$1")
jobs=${2:-2}
linux_batch=$(realpath "$3")
# shellcheck source=wine-env.sh
. "$root/scripts/windows/wine-env.sh" "$dir"

status=0
for arch in x86_64 i686; do
    start=$SECONDS
    echo "windows $arch: tests under Wine"
    ctest --test-dir "$dir/$arch/build" --output-on-failure -j "$jobs" || status=1
    echo "windows $arch: tests took $((SECONDS - start)) s"
done
start=$SECONDS
"$root/scripts/windows/compare-with-linux.sh" --sample 8 "$dir/compare" "$linux_batch" \
    "$dir/x86_64/build/cli/varnelio-batch.exe" "$dir/i686/build/cli/varnelio-batch.exe" || status=1
echo "windows: comparison with Linux took $((SECONDS - start)) s"
start=$SECONDS
xvfb-run -a -s '-screen 0 1024x768x24' "$root/scripts/windows/check-window.sh" "$dir" x86_64 "$linux_batch" || status=1
echo "windows: the window's checks took $((SECONDS - start)) s"
start=$SECONDS
"$root/scripts/windows/check-installer.sh" "$dir" || status=1
echo "windows: the setup's checks took $((SECONDS - start)) s"
exit $status
