#!/usr/bin/env bash
# Installs what is missing, builds the game and its data (nothing else), and starts it in its data
# directory, where its screen dumps land too.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTRAZO_WERROR=ON > /dev/null
cmake --build build -j"$(nproc)" --target trazo game_pictures sound_data
mkdir -p build/data
cd build/data
exec ../trazo
