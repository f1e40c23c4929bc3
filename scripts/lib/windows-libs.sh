#!/usr/bin/env bash
# Builds SDL2, libjpeg-turbo (with its SIMD code) and libxmp for 64-bit Windows from Debian's own
# source packages of the versions the native build uses, static, into PREFIX (include/, lib/),
# with Debian's MinGW-w64 compilers. A library already built from the same source version is
# kept, so a second build costs nothing.
#   windows-libs.sh [--clean] PREFIX
# --clean leaves PREFIX with include/ and lib/ only, the sources and build folders removed (what
# scripts/lib/lib-cache.sh keeps).
# Needs g++-mingw-w64-x86-64-posix, nasm, dpkg-dev and a deb-src entry (scripts/windows.sh adds
# what is missing).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
clean=false
[ "${1:-}" = --clean ] && { clean=true; shift; }
prefix=$(realpath -m "$1")
sources=$prefix/src
mkdir -p "$prefix/include" "$prefix/lib" "$sources" "$prefix/build"
jobs=$(nproc)
toolchain=$root/packaging/windows/mingw-w64.cmake
host=x86_64-w64-mingw32

# shellcheck source=scripts/lib/debian-sources.sh
source "$(dirname "$0")/debian-sources.sh"

# Runs a build step quietly into log $1, showing the log when it fails.
quiet() {
    local log=$1
    shift
    "$@" > "$log" 2>&1 || { tail -n 60 "$log"; exit 1; }
}

# SDL2 with its own CMake: static only, no tests. It finds the Windows system libraries itself.
version=$(native_version libsdl2 libsdl2-dev)
if ! built libSDL2 "$version"; then
    src=$(unpack libsdl2 "$version")
    rm -rf "$prefix/build/sdl2"
    quiet "$prefix/build/sdl2.log" cmake -S "$src" -B "$prefix/build/sdl2" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
    quiet "$prefix/build/sdl2-build.log" cmake --build "$prefix/build/sdl2" -j"$jobs"
    quiet "$prefix/build/sdl2-install.log" cmake --install "$prefix/build/sdl2"
    mark_built libSDL2 "$version"
fi

# libjpeg-turbo with its SIMD code (nasm), static, no TurboJPEG API.
version=$(native_version libjpeg-turbo libjpeg62-turbo-dev)
if ! built libjpeg "$version"; then
    src=$(unpack libjpeg-turbo "$version")
    rm -rf "$prefix/build/jpeg"
    quiet "$prefix/build/jpeg.log" cmake -S "$src" -B "$prefix/build/jpeg" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
        -DWITH_SIMD=1 -DREQUIRE_SIMD=1 -DENABLE_SHARED=0 -DWITH_TURBOJPEG=0
    quiet "$prefix/build/jpeg-build.log" cmake --build "$prefix/build/jpeg" -j"$jobs" \
        --target jpeg-static
    cp "$prefix/build/jpeg/libjpeg.a" "$prefix/lib/"
    cp "$src/jpeglib.h" "$src/jmorecfg.h" "$src/jerror.h" "$prefix/build/jpeg/jconfig.h" \
        "$prefix/include/"
    mark_built libjpeg "$version"
fi

# libxmp has no CMake build in this version: its configure, static only.
version=$(native_version libxmp libxmp-dev)
if ! built libxmp "$version"; then
    src=$(unpack libxmp "$version")
    (
        cd "$src"
        [ -f Makefile ] && make distclean > /dev/null 2>&1 || true
        quiet "$prefix/build/xmp.log" ./configure --host=$host CC=$host-gcc-posix \
            AR=$host-ar RANLIB=$host-ranlib --disable-shared --enable-static --prefix="$prefix"
        quiet "$prefix/build/xmp-build.log" make -j"$jobs"
    )
    cp "$src/lib/libxmp.a" "$prefix/lib/"
    cp "$src/include/xmp.h" "$prefix/include/"
    mark_built libxmp "$version"
fi
if $clean; then rm -rf "$sources" "$prefix/build"; fi
