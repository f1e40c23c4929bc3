#!/usr/bin/env bash
# The automatic player's long run: game after game on the headless back end with random seeds,
# the field checked after every frame, until LEVELS levels (default 50) are won; the figures are
# printed at the end. --asan runs it in the AddressSanitizer and UndefinedBehaviorSanitizer build.
# Not part of the test command: it takes from minutes to an hour.
#   scripts/robot-soak.sh [--asan] [LEVELS] [SEED]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
if [ "${1:-}" = "--asan" ]; then
    shift
    build=build-asan
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTRAZO_SANITIZE=ON -DTRAZO_WERROR=ON \
        -DTRAZO_BENCHMARKS=OFF > /dev/null
    export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
else
    cmake -S . -B build > /dev/null
fi
levels=${1:-50}
seed=${2:-$(date +%s)}
cmake --build "$build" -j"$(nproc)" --target trazo-robot game_pictures sound_data > /dev/null
echo "seed $seed, $levels levels, $build"
exec "$build/tools/robot/trazo-robot" --data "$build/data" --levels "$levels" --seed "$seed"
