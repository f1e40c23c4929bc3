#!/usr/bin/env bash
# Builds SDL2, libjpeg-turbo and libxmp for WebAssembly from Debian's own source packages of the
# versions the native build uses, into PREFIX (include/, lib/). Emscripten's ports would download
# from the internet; these come from the Debian archive like every other package. A library already
# built for the same source version is kept, so a second build costs nothing.
#   web-libs.sh [--clean] PREFIX
# --clean leaves PREFIX with include/ and lib/ only, the sources and build folders removed (what
# scripts/lib/lib-cache.sh keeps).
# Needs Debian's emscripten and dpkg-dev, and a deb-src entry (scripts/web.sh adds one).
set -euo pipefail
clean=false
[ "${1:-}" = --clean ] && { clean=true; shift; }
prefix=$(realpath -m "$1")
sources=$prefix/src
mkdir -p "$prefix/include" "$prefix/lib" "$sources" "$prefix/build"
jobs=$(nproc)
export NODE_PATH=/usr/share/nodejs  # emcc's own JavaScript needs Debian's acorn

# shellcheck source=scripts/lib/debian-sources.sh
source "$(dirname "$0")/debian-sources.sh"

# SDL2. Its CMake configure runs some 130 link checks, each a second or two under Emscripten (five
# minutes here), and every answer is already written down in the source's own configuration header
# for Emscripten (SDL_config_emscripten.h, picked by SDL_config.h). So the library is compiled
# directly from the folders that build uses: the generic code, the Emscripten back ends, and the
# dummy and software parts the Emscripten configuration names.
version=$(native_version libsdl2 libsdl2-dev)
if ! built libSDL2 "$version"; then
    src=$(unpack libsdl2 "$version")/src
    objects=$prefix/build/sdl2
    rm -rf "$objects"
    mkdir -p "$objects"
    folders=". atomic audio audio/disk audio/dummy audio/emscripten cpuinfo dynapi events file
        filesystem/emscripten haptic haptic/dummy joystick joystick/emscripten joystick/virtual
        libm loadso/dlopen locale locale/emscripten misc misc/emscripten power power/emscripten
        render render/opengles2 render/software sensor sensor/dummy stdlib thread
        thread/generic timer timer/unix video video/dummy video/emscripten video/yuv2rgb"
    # One compiler run a folder (emcc's own start-up costs half a second), folders side by side.
    include=$src/../include
    for folder in $folders; do echo "$folder"; done | xargs -P "$jobs" -I{} sh -c '
        out="$0/dir_$(echo "{}" | tr ./ __)"
        mkdir -p "$out" && cd "$out" && emcc -O2 -w -c -I"$2" "$1/{}"/*.c' \
        "$objects" "$src" "$include"
    rm -f "$prefix/lib/libSDL2.a"
    emar rcs "$prefix/lib/libSDL2.a" "$objects"/*/*.o
    rm -rf "$prefix/include/SDL2"
    mkdir -p "$prefix/include/SDL2"
    cp "$src"/../include/*.h "$prefix/include/SDL2/"
    mark_built libSDL2 "$version"
fi

# libjpeg-turbo: its CMake reads size_t as 9 bytes under this Emscripten, so the sizes are given.
# No SIMD (none for wasm), no shared library, no TurboJPEG API.
version=$(native_version libjpeg-turbo libjpeg62-turbo-dev)
if ! built libjpeg "$version"; then
    src=$(unpack libjpeg-turbo "$version")
    emcmake cmake -S "$src" -B "$prefix/build/jpeg" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
        -DSIZE_T=4 -DHAVE_SIZE_T=TRUE -DUNSIGNED_LONG=4 -DHAVE_UNSIGNED_LONG=TRUE \
        -DWITH_SIMD=0 -DENABLE_SHARED=0 -DWITH_TURBOJPEG=0 > "$prefix/build/jpeg.log" 2>&1 ||
        { cat "$prefix/build/jpeg.log"; exit 1; }
    cmake --build "$prefix/build/jpeg" -j"$jobs" --target jpeg-static > /dev/null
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
        [ -f Makefile ] && emmake make distclean > /dev/null 2>&1 || true
        emconfigure ./configure --host=wasm32 --disable-shared --enable-static \
            --prefix="$prefix" > "$prefix/build/xmp.log" 2>&1 || { cat "$prefix/build/xmp.log"; exit 1; }
        emmake make -j"$jobs" > /dev/null
    )
    cp "$src/lib/libxmp.a" "$prefix/lib/"
    cp "$src/include/xmp.h" "$prefix/include/"
    mark_built libxmp "$version"
fi
if $clean; then rm -rf "$sources" "$prefix/build"; fi
