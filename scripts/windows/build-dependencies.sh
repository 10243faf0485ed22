#!/usr/bin/env bash
# Cross-builds, for one Windows architecture, the static libraries varnelio-batch.exe links, from
# the unpacked Debian sources (fetch-sources.sh), into PREFIX; also djpeg.exe for the benchmark
# and GoogleTest (from libgtest-dev's sources) for the tests. Each library is built once: a stamp
# in PREFIX records it.
#
#   scripts/windows/build-dependencies.sh SOURCES WORK PREFIX x86_64|i686 JOBS
set -euo pipefail
sources=$(realpath "$1")
work=$(realpath -m "$2")
prefix=$(realpath -m "$3")
arch=$4
jobs=$5
triple=$arch-w64-mingw32
toolchain=$(realpath "$(dirname "$0")/../../cmake/WindowsToolchain.cmake")
mkdir -p "$work" "$prefix/lib" "$prefix/include" "$prefix/stamps"

# As the Linux libraries were built (Debian's -O2), and on i686 with SSE2 arithmetic.
cflags="-O2 -g0"
if [ "$arch" = i686 ]; then
    cflags="$cflags -msse2 -mfpmath=sse"
fi

zlib=/usr/$triple/lib/libz.a
cmake_common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVARNELIO_WINDOWS_ARCH="$arch"
    -DVARNELIO_WINDOWS_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_C_FLAGS_RELEASE="$cflags" -DCMAKE_CXX_FLAGS_RELEASE="$cflags" -DBUILD_SHARED_LIBS=OFF
    -DCMAKE_PREFIX_PATH="$prefix" -DZLIB_LIBRARY="$zlib" -DZLIB_INCLUDE_DIR=/usr/$triple/include)

timed() {
    local name=$1
    shift
    if [ -f "$prefix/stamps/$name" ]; then
        return
    fi
    local start=$SECONDS
    echo "windows $arch: building $name"
    "$@" >"$work/$name.log" 2>&1 || {
        tail -15 "$work/$name.log"
        echo "windows $arch: $name failed, see $work/$name.log" >&2
        exit 1
    }
    echo "$((SECONDS - start)) s" >"$prefix/stamps/$name"
    echo "windows $arch: $name built in $((SECONDS - start)) s"
}

with_cmake() {
    local name=$1 source=$2
    shift 2
    rm -rf "$work/$name"
    cmake -S "$source" -B "$work/$name" "${cmake_common[@]}" "$@"
    cmake --build "$work/$name" -j "$jobs"
    cmake --install "$work/$name"
}

# A copy of the source tree, since autotools build beside it.
with_autotools() {
    local name=$1 source=$2
    shift 2
    rm -rf "$work/$name"
    cp -a "$source" "$work/$name"
    cd "$work/$name"
    [ -x configure ] || autoreconf -fi
    CFLAGS="$cflags" ./configure --host="$triple" --prefix="$prefix" --disable-shared --enable-static "$@"
    make -j "$jobs"
    make install
}

jpeg() {
    with_cmake libjpeg-turbo "$sources/libjpeg-turbo" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
        -DWITH_TURBOJPEG=OFF -DCMAKE_ASM_NASM_COMPILER=nasm
    # The decoder of the benchmark's side-by-side comparison.
    cp "$work/libjpeg-turbo/djpeg-static.exe" "$prefix/djpeg.exe" 2>/dev/null ||
        cp "$work/libjpeg-turbo/djpeg.exe" "$prefix/djpeg.exe"
}
png() {
    with_cmake libpng "$sources/libpng1.6" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF
}
webp() {
    with_cmake libwebp "$sources/libwebp" -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF \
        -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
        -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF -DWEBP_BUILD_LIBWEBPMUX=ON
}
tiff() {
    with_cmake tiff "$sources/tiff" -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF \
        -Dcxx=OFF -Djpeg=ON -Dzlib=ON -Dwebp=ON -Dlzma=OFF -Dzstd=OFF -Djbig=OFF -Dlerc=OFF \
        -Dlibdeflate=OFF -Dpixarlog=ON -Dold-jpeg=ON
}
lcms2() {
    # Debian's own addition to the library's flags: _Alignof(double), 8 on both architectures.
    cflags="$cflags -DCMS_PTR_ALIGNMENT=8" with_autotools lcms2 "$sources/lcms2" --without-jpeg --without-tiff --without-zlib
}
exif() {
    with_autotools libexif "$sources/libexif" --disable-nls --disable-docs
}
expat() {
    # As Debian builds it (its patches expect configure's XML_DTD 1); XML_STATIC for its own objects.
    cflags="$cflags -DXML_STATIC" with_autotools expat "$sources/expat/expat" --without-docbook \
        --without-xmlwf --without-examples --without-tests
}
json() {
    # Headers only, with a package file for find_package.
    cp -r /usr/include/nlohmann "$prefix/include/"
    mkdir -p "$prefix/lib/cmake/nlohmann_json"
    cat >"$prefix/lib/cmake/nlohmann_json/nlohmann_jsonConfig.cmake" <<CONFIG
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "$prefix/include")
CONFIG
    version=$(dpkg-query -W -f='${Version}' nlohmann-json3-dev)
    cat >"$prefix/lib/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake" <<CONFIG
set(PACKAGE_VERSION ${version%%-*})
set(PACKAGE_VERSION_COMPATIBLE TRUE)
CONFIG
}
gtest() {
    with_cmake googletest /usr/src/googletest -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF
}

timed libjpeg-turbo jpeg
timed libpng png
timed libwebp webp
timed tiff tiff
timed lcms2 lcms2
timed libexif exif
timed expat expat
timed nlohmann-json json
timed googletest gtest
