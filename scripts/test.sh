#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the optimised build, the browser build
# played in headless Chromium, the Windows build played under Wine, the Debian package checked and
# its program run (not installed), then built again and compared byte for byte, the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, and a bounded run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/install-deps.sh
scripts/build.sh
(cd build && ctest --output-on-failure -j"$jobs")

echo "== The browser build, played in headless Chromium"
scripts/web.sh --yes
tests/web/browser_test.py build-web/site build/tools/pack/trazo-pack
tests/web/cover_keys_test.py build-web/site
tests/web/worker_test.py build-web/site
tests/web/phone_layout_test.py build-web/site
tests/web/best_games_test.py build-web/site
echo "== The stored games verified by the wasm build under Node.js, beside the native one"
tests/recordings/verify-all.sh build/data build/trazo-verify build-web/game/trazo-verify.js

echo "== The Windows build, played under Wine"
scripts/windows.sh --yes
version=$(sed -n 's/^project(Trazo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
tests/windows/wine_smoke.sh "build-win/trazo-$version-windows-x64.zip" \
    "build-win/trazo-$version-setup.exe" build/trazo build/tools/pack/trazo-pack \
    build/tools/robot/trazo-robot
tests/windows/wine_files.sh "build-win/trazo-$version-windows-x64.zip" \
    "build-win/trazo-$version-setup.exe" build/trazo build/tools/robot/trazo-robot

echo "== Debian package"
scripts/package.sh > /dev/null
deb=$(ls build-deb/trazo_*.deb)
tests/smoke/package_smoke.sh "$deb" build/tools/pack/trazo-pack
echo "== The Debian package built again from nothing, under umask 002: the same bytes"
cp "$deb" build/first.deb
rm -rf build-deb
(umask 0002 && scripts/package.sh > /dev/null)
if ! cmp build/first.deb "$deb"; then
    diff <(dpkg-deb -c build/first.deb) <(dpkg-deb -c "$deb")
    exit 1
fi

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTRAZO_SANITIZE=ON -DTRAZO_WERROR=ON \
    -DTRAZO_BENCHMARKS=OFF > /dev/null
cmake --build build-asan -j"$jobs"
# The smoke test runs the optimised program; under the sanitizers X11's own leaks would drown it.
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j"$jobs" -LE smoke)

echo "== Fuzzing"
scripts/fuzz.sh "${FUZZ_SECONDS:-20}"
echo "All tests passed."
