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
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# The native build's tools make the game's data; the web build needs the compiler and the wasm
# libraries' sources.
scripts/install-deps.sh package
missing=()
for package in emscripten dpkg-dev python3; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
# The deb-src entry: the machine's own entries for Debian's archives (all their suites, security
# included) as source entries, in a file of our own; none when apt knows the sources already.
entries=/etc/apt/sources.list.d/trazo-web-src.sources
source_entries=""
derive_source_entries() {
    if ! source_entries=$(python3 scripts/debian-source-entries.py); then
        echo "scripts/web.sh: apt's sources name no Debian archive to fetch the sources from;" \
             "add a deb-src entry for Debian's archive and run it again" >&2
        exit 1
    fi
}
if [ -f "$entries" ] || [ -z "$(apt-cache showsrc libsdl2 2>/dev/null)" ]; then
    if command -v python3 > /dev/null; then
        derive_source_entries
        [ -f "$entries" ] && [ "$(cat "$entries")" = "$source_entries" ] && source_entries=""
    else
        source_entries="(the deb-src twins of apt's own entries for Debian's archives, all suites)"
    fi
fi
if [ ${#missing[@]} -gt 0 ] || [ -n "$source_entries" ]; then
    echo "To build for the web, this script will, with apt-get as root:"
    if [ ${#missing[@]} -gt 0 ]; then
        echo "  install ${missing[*]} and what they need (about 1 GB: Emscripten, Node.js, LLVM)"
    fi
    if [ -n "$source_entries" ]; then
        echo "  write $entries, so that apt can fetch Debian's sources of SDL2,"
        echo "  libjpeg-turbo and libxmp:"
        sed 's/^/    /' <<< "$source_entries"
    fi
    undo=()
    [ ${#missing[@]} -gt 0 ] &&
        undo+=("sudo apt-get purge ${missing[*]} && sudo apt-get autoremove --purge")
    [ -n "$source_entries" ] && undo+=("sudo rm $entries && sudo apt-get update")
    echo "To remove it again afterwards:"
    printf '  %s\n' "${undo[@]}"
    if ! $yes; then
        if [ ! -t 0 ]; then
            echo "scripts/web.sh: nothing installed; run it with --yes to go on without asking" >&2
            exit 1
        fi
        read -r -p "Go on? [y/N] " answer
        case "$answer" in
            y|Y|yes|Yes) ;;
            *) echo "Nothing installed."; exit 1 ;;
        esac
    fi
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
fi
if [ -n "$source_entries" ]; then
    [ "${source_entries:0:1}" = "(" ] && derive_source_entries
    echo "Writing $entries"
    $sudo tee "$entries" > /dev/null <<< "$source_entries"
    $sudo chmod 644 "$entries"
    $sudo apt-get update -qq
fi
if [ -n "${undo+set}" ]; then
    echo "Installed. To remove what was added:"
    printf '  %s\n' "${undo[@]}"
fi
export NODE_PATH=/usr/share/nodejs  # emcc's own JavaScript needs Debian's acorn

echo "== The libraries for wasm"
scripts/web-libs.sh build-web/deps

echo "== The game's data"
if [ -f build/CMakeCache.txt ]; then
    native=build
else
    native=build-web/native
    cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release -DTRAZO_TESTS=OFF \
        -DTRAZO_BENCHMARKS=OFF > /dev/null
fi
cmake --build "$native" -j"$jobs" --target game_pictures sound_data web_icons > /dev/null

echo "== The game for wasm"
emcmake cmake -S . -B build-web/game -DCMAKE_BUILD_TYPE=Release -DTRAZO_WERROR=ON \
    -DTRAZO_WEB_PREFIX="$PWD/build-web/deps" > /dev/null
cmake --build build-web/game -j"$jobs"

site=build-web/site
rm -rf "$site"
mkdir -p "$site"
cp web/index.html web/page.js web/page.css web/manifest.webmanifest \
    "$native/web-icons/icon-192.png" "$native/web-icons/icon-512.png" \
    build-web/game/trazo.js build-web/game/trazo.wasm "$site/"
for archive in ONLY.ONE DATA.ONE AUDIO.ONE VIDEO.ONE; do
    cp "$native/data/$archive" "$site/"
done
# The build's version is the hash of every file of the site: the service worker keeps them in one
# cache of that name, and a new version replaces the old one whole. site.json tells the page the
# sizes of what it loads, for its progress bar.
python3 - "$site" <<'SITE'
import hashlib, json, os, sys
site = sys.argv[1]
names = sorted(os.listdir(site))
digest = hashlib.sha256()
for name in names:
    with open(os.path.join(site, name), 'rb') as file:
        digest.update(name.encode() + b'\0' + file.read())
version = digest.hexdigest()[:16]
loaded = ['trazo.wasm', 'ONLY.ONE', 'DATA.ONE', 'AUDIO.ONE', 'VIDEO.ONE']
with open(os.path.join(site, 'site.json'), 'w') as file:
    json.dump({'version': version,
               'files': {name: os.path.getsize(os.path.join(site, name)) for name in loaded}},
              file, indent=1)
with open('web/sw.js') as file:
    worker = file.read()
worker = worker.replace("'@VERSION@'", json.dumps(version)).replace(
    '@FILES@', json.dumps(names + ['site.json']))
with open(os.path.join(site, 'sw.js'), 'w') as file:
    file.write(worker)
SITE
echo "The site is in $site/ ($(du -sh "$site" | cut -f1))"

if $serve; then
    echo "Serving it at http://127.0.0.1:8080/ (Ctrl+C stops)"
    exec python3 -m http.server 8080 --bind 127.0.0.1 --directory "$site"
fi
