#!/usr/bin/env bash
# Installs what a cross build needs and is missing: Debian packages, and a deb-src entry so that
# apt can fetch Debian's own sources of SDL2, libjpeg-turbo and libxmp. Before it changes anything
# it says what it will install and add and how to remove it again, and asks; YES=true (or a set CI)
# goes on without asking, and without a terminal to ask on it stops with exit code 1.
#   install-build-tools.sh CALLER "WHAT THE PACKAGES ARE" PACKAGE...
# scripts/web.sh and scripts/windows.sh call it.
set -euo pipefail
cd "$(dirname "$0")/../.."
caller=$1 about=$2
shift 2
yes=${YES:-false}
[ -n "${CI:-}" ] && yes=true
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

missing=()
for package in "$@" dpkg-dev python3; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
# The deb-src entry: the machine's own entries for Debian's archives (all their suites, security
# included) as source entries, in a file of our own; none when apt knows the sources already.
entries=/etc/apt/sources.list.d/trazo-web-src.sources
source_entries=""
derive_source_entries() {
    if ! source_entries=$(python3 scripts/lib/debian-source-entries.py); then
        echo "$caller: apt's sources name no Debian archive to fetch the sources from;" \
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
[ ${#missing[@]} -eq 0 ] && [ -z "$source_entries" ] && exit 0

echo "To build, $caller will, with apt-get as root:"
if [ ${#missing[@]} -gt 0 ]; then
    echo "  install ${missing[*]} and what they need ($about)"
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
        echo "$caller: nothing installed; run it with --yes to go on without asking" >&2
        exit 1
    fi
    read -r -p "Go on? [y/N] " answer
    case "$answer" in
        y|Y|yes|Yes) ;;
        *) echo "Nothing installed."; exit 1 ;;
    esac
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
echo "Installed. To remove what was added:"
printf '  %s\n' "${undo[@]}"
