#!/usr/bin/env bash
# make windows: Debian's library sources fetched, the libraries cross-built, then varnelio-batch.exe
# and the Qt-free tests for both architectures, in DIR:
#
#   DIR/sources/                      the unpacked source packages
#   DIR/<arch>/prefix/                the static libraries (and djpeg.exe)
#   DIR/<arch>/build/cli/varnelio-batch.exe
#
# <arch> is x86_64 and i686. Each step is done once: a second run only builds what changed.
#
#   scripts/windows/build.sh build-windows 6
set -euo pipefail
root=$(realpath "$(dirname "$0")/../..")
dir=$(realpath -m "$1")
jobs=${2:-2}
build_type=${VARNELIO_WINDOWS_BUILD_TYPE:-RelWithDebInfo}
cmake_flags=${CMAKE_FLAGS:-}

"$root/scripts/windows/fetch-sources.sh" "$dir/sources"
for arch in x86_64 i686; do
    "$root/scripts/windows/build-dependencies.sh" "$dir/sources" "$dir/$arch/deps" "$dir/$arch/prefix" "$arch" "$jobs"
    if [ ! -f "$dir/$arch/build/build.ninja" ]; then
        # shellcheck disable=SC2086 # CMAKE_FLAGS holds several words
        cmake -S "$root" -B "$dir/$arch/build" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
            -DCMAKE_TOOLCHAIN_FILE="$root/cmake/WindowsToolchain.cmake" -DVARNELIO_WINDOWS_ARCH="$arch" \
            -DVARNELIO_WINDOWS_PREFIX="$dir/$arch/prefix" $cmake_flags >"$dir/$arch/configure.log"
    fi
    start=$SECONDS
    cmake --build "$dir/$arch/build" -j "$jobs"
    echo "windows $arch: varnelio-batch.exe and the tests built in $((SECONDS - start)) s"
done
