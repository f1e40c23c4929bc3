#!/usr/bin/env bash
# Builds Trazo for 64-bit Windows on Debian: trazo.exe (and trazo-verify.exe, trazo-robot.exe)
# cross-compiled with MinGW-w64 against SDL2, libjpeg-turbo and libxmp built for Windows from
# Debian's own source packages (scripts/lib/windows-libs.sh, kept per machine and copied into
# build-win/deps/), then
#   build-win/trazo-VERSION-windows-x64.zip   trazo.exe, trazo-verify.exe, the four archives,
#                                             README.txt and LICENSE.txt in a folder trazo-VERSION
#   build-win/trazo-VERSION-setup.exe         the installer (NSIS)
# What is missing it installs with apt-get (the compilers, NSIS, and a deb-src entry made from the
# machine's own Debian entries, so that apt can fetch the libraries' sources), after saying what
# and how to remove it again; it asks first unless --yes is given or CI is set.
#   windows.sh [--yes]
set -euo pipefail
cd "$(dirname "$0")/.."
yes=false
[ -n "${CI:-}" ] && yes=true
for argument in "$@"; do
    case "$argument" in
        --yes) yes=true ;;
        *) echo "usage: scripts/windows.sh [--yes]" >&2; exit 2 ;;
    esac
done
root=$(pwd)
jobs=$(nproc)

# The native build's tools make the game's data and icon; the rest is the cross-compiler, the
# assembler for libjpeg-turbo's SIMD code, NSIS, zip and ImageMagick (the icon file).
scripts/install-deps.sh package
YES=$yes scripts/lib/install-build-tools.sh scripts/windows.sh \
    "about 350 MB: the MinGW-w64 compilers, NASM, NSIS" \
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools nasm nsis zip imagemagick

version=$(sed -n 's/^project(Trazo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
out=build-win
mkdir -p "$out"

echo "== The libraries for Windows"
# Kept per machine outside the checkout, by the versions of their sources, the scripts and the
# toolchain file that build them and the compilers: a fresh clone takes them from there.
# shellcheck source=scripts/lib/debian-sources.sh
source scripts/lib/debian-sources.sh
compiler=$(x86_64-w64-mingw32-gcc-posix --version)
assembler=$(nasm -v)
scripts/lib/lib-cache.sh windows scripts/lib/windows-libs.sh scripts/lib/debian-sources.sh \
    packaging/windows/mingw-w64.cmake "$(source_versions)" "${compiler%%$'\n'*}" "$assembler" \
    -- scripts/lib/windows-libs.sh --clean "$out/deps"

echo "== The game's data and icon"
if [ -f build/CMakeCache.txt ]; then
    native=build
else
    native=$out/native
    cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release -DTRAZO_TESTS=OFF \
        -DTRAZO_BENCHMARKS=OFF > /dev/null
fi
cmake --build "$native" -j"$jobs" --target game_pictures sound_data game_icons > /dev/null
icons=()
for size in 16 24 32 48 64 128 256; do icons+=("$native/icons/${size}x${size}/apps/trazo.png"); done
# One .ico with every size; the largest kept as PNG inside, as Windows expects it.
convert "${icons[@]}" "ico:$out/trazo.ico.new"
mv -f "$out/trazo.ico.new" "$out/trazo.ico"

echo "== trazo.exe"
cmake -S . -B "$out/game" -DCMAKE_TOOLCHAIN_FILE="$root/packaging/windows/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DTRAZO_WERROR=ON -DTRAZO_WIN_PREFIX="$root/$out/deps" \
    -DTRAZO_WIN_ICON="$root/$out/trazo.ico" > /dev/null
cmake --build "$out/game" -j"$jobs"
# Static runtime: nothing but Windows' own libraries may be asked for.
for program in "$out/game/trazo.exe" "$out/game/trazo-verify.exe"; do
    foreign=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\tDLL Name: //p' |
        grep -viE '^(kernel32|user32|gdi32|winmm|imm32|ole32|oleaut32|version|advapi32|setupapi|shell32|msvcrt|cfgmgr32|api-ms-win-[a-z0-9-]*)\.dll$' || true)
    if [ -n "$foreign" ]; then
        echo "windows.sh: $program needs libraries a player does not have: $foreign" >&2
        exit 1
    fi
done

echo "== The zip and the installer"
# Dated by the last commit, in a fixed order, without the builder's owner or permissions: the same
# commit gives the same zip.
epoch=$(git log -1 --format=%ct 2>/dev/null || date +%s)
name=trazo-$version
stage=$out/stage/$name
rm -rf "$out/stage"
mkdir -p "$stage"
cp "$out/game/trazo.exe" "$out/game/trazo-verify.exe" "$stage/"
for archive in ONLY.ONE DATA.ONE AUDIO.ONE VIDEO.ONE; do cp "$native/data/$archive" "$stage/"; done
sed "s/@VERSION@/$version/" packaging/windows/README.txt | sed 's/$/\r/' > "$stage/README.txt"
sed 's/$/\r/' LICENSE > "$stage/LICENSE.txt"
chmod 0644 "$stage"/*
find "$out/stage" -exec touch -h -d "@$epoch" {} +
zip_file=$root/$out/$name-windows-x64.zip
rm -f "$zip_file"
(cd "$out/stage" && TZ=UTC find "$name" -type f | LC_ALL=C sort |
    TZ=UTC zip -q -X -9 -D "$zip_file" -@)
setup=$root/$out/$name-setup.exe
rm -f "$setup"
makensis -V2 -DVERSION="$version" -DFILES="$root/$stage" -DICON="$root/$out/trazo.ico" \
    -DOUTFILE="$setup" packaging/windows/installer.nsi
echo "$zip_file ($(du -k "$zip_file" | cut -f1) KB)"
echo "$setup ($(du -k "$setup" | cut -f1) KB)"
