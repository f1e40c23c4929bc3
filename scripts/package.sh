#!/usr/bin/env bash
# Builds the Debian package build/trazo_VERSION_ARCH.deb: the program, its data, the menu entry,
# the icon, the AppStream data and the manual page. Install it with
#   sudo apt-get install ./build/trazo_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTRAZO_WERROR=ON > /dev/null
cmake --build build -j"$(nproc)" --target trazo game_pictures sound_data game_icons manual_page
rm -f build/trazo_*.deb
(cd build && cpack -G DEB > /dev/null)
ls build/trazo_*.deb
