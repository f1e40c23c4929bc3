#!/usr/bin/env bash
# Builds Trazo for web browsers into build-web/site/ (index.html, the program's .js and .wasm, and
# the four archives beside them), with Debian's Emscripten and the libraries built for wasm from
# Debian's source packages. What is missing it installs with apt-get, after saying what it will
# install and add (about 1 GB: Emscripten, Node.js, LLVM; and a deb-src entry made from the
# machine's own Debian entries, so that apt can fetch the libraries' sources) and how to remove
# it again; it asks first unless --yes is given or CI is set.
#   web.sh [--yes]            build the site
#   web.sh [--yes] --serve    build it and serve it at http://127.0.0.1:8080/ (Ctrl+C stops)
set -euo pipefail
cd "$(dirname "$0")/.."
serve=false
yes=false
[ -n "${CI:-}" ] && yes=true
for argument in "$@"; do
    case "$argument" in
        --serve) serve=true ;;
        --yes) yes=true ;;
        *) echo "usage: scripts/web.sh [--yes] [--serve]" >&2; exit 2 ;;
    esac
done
jobs=$(nproc)

# The native build's tools make the game's data; the web build needs the compiler and the wasm
# libraries' sources.
scripts/install-deps.sh package
YES=$yes scripts/lib/install-build-tools.sh scripts/web.sh \
    "about 1 GB: Emscripten, Node.js, LLVM" emscripten
export NODE_PATH=/usr/share/nodejs  # emcc's own JavaScript needs Debian's acorn

echo "== The libraries for wasm"
# Kept per machine outside the checkout, by the versions of their sources, the scripts that build
# them and the compiler: a fresh clone takes them from there.
# shellcheck source=scripts/lib/debian-sources.sh
source scripts/lib/debian-sources.sh
compiler=$(emcc --version)
scripts/lib/lib-cache.sh web scripts/lib/web-libs.sh scripts/lib/debian-sources.sh \
    "$(source_versions)" "${compiler%%$'\n'*}" -- scripts/lib/web-libs.sh --clean build-web/deps

echo "== The game's data"
if [ -f build/CMakeCache.txt ]; then
    native=build
    # Configured again, as it was: a build configured before a target was added learns of it.
    cmake -S . -B "$native" > /dev/null
else
    native=build-web/native
    cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release -DTRAZO_TESTS=OFF \
        -DTRAZO_BENCHMARKS=OFF > /dev/null
fi
cmake --build "$native" -j"$jobs" \
    --target game_pictures sound_data web_icons web_recording_format contactsheet > /dev/null

echo "== The game for wasm"
emcmake cmake -S . -B build-web/game -DCMAKE_BUILD_TYPE=Release -DTRAZO_WERROR=ON \
    -DTRAZO_WEB_PREFIX="$PWD/build-web/deps" > /dev/null
cmake --build build-web/game -j"$jobs"

site=build-web/site
rm -rf "$site"
mkdir -p "$site"
cp web/index.html web/page.js web/page.css web/manifest.webmanifest \
    "$native/web-icons/"icon-*.png build-web/game/trazo.js build-web/game/trazo.wasm "$site/"
# The install dialog's screenshots: a game and the title as the game shows them, drawn by the
# contact sheet's tool from the game's own archives.
panels=$(mktemp -d)
trap 'rm -rf "$panels"' EXIT
"$native/tools/contactsheet/contactsheet" "$native/data" "$panels"
python3 scripts/lib/ppm-to-png.py "$panels/panels.txt" "$site" \
    'game, English status line=screenshot-game.png' 'TITEL.JPG=screenshot-title.png'
rm -rf "$panels"
# The page's modules, and the recorded game's layout written from the program's own header.
mkdir -p "$site/page"
cp web/page/*.js "$native/web/recording-format.js" "$site/page/"
for archive in ONLY.ONE DATA.ONE AUDIO.ONE VIDEO.ONE; do
    cp "$native/data/$archive" "$site/"
done
# site.json (the build's version, the sizes the page's bar counts, every file's SHA-256) and the
# service worker that keeps this build's files for play without a network.
python3 scripts/lib/site-list.py "$site" web/sw.js
echo "The site is in $site/ ($(du -sh "$site" | cut -f1))"

if $serve; then
    echo "Serving it at http://127.0.0.1:8080/ (Ctrl+C stops)"
    exec python3 -m http.server 8080 --bind 127.0.0.1 --directory "$site"
fi
