#!/usr/bin/env bash
# The quick loop while working, a minute or a few: builds build/ (optimised, warnings as errors,
# through ccache when it is installed), runs every test but the slow ones (the program under Xvfb,
# labelled smoke, and the stored games, labelled recordings) side by side, and the rooms check.
# The whole run (those too, the browser and Windows builds, the package, the sanitizers and
# fuzzing) is scripts/test.sh.
#   quick-test.sh [PATTERN]    only the tests whose names match PATTERN (ctest -R)
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -le 1 ] || { echo "usage: scripts/quick-test.sh [PATTERN]" >&2; exit 2; }
jobs=$(nproc)

# Nothing is installed unless this loop lacks something: then install-deps.sh installs what is
# missing of the project's whole list.
needed=(build-essential cmake pkg-config python3 libsdl2-dev libxmp-dev libjpeg62-turbo-dev
        libfreetype-dev libpng-dev fonts-dejavu-core libgtest-dev libgmock-dev libbenchmark-dev)
missing=()
for package in "${needed[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "quick-test.sh: ${missing[*]} missing; scripts/install-deps.sh installs them"
    scripts/install-deps.sh
fi

# Configured as scripts/build.sh does, plus ccache; again only when build/ is not set up so.
options=(-DCMAKE_BUILD_TYPE=Release -DTRAZO_WERROR=ON)
if command -v ccache > /dev/null; then
    options+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
configured=true
for option in "${options[@]}"; do
    grep -qx -- "${option#-D}" <(sed 's/:[A-Z]*=/=/' build/CMakeCache.txt 2>/dev/null) ||
        configured=false
done
$configured || cmake -S . -B build "${options[@]}" > /dev/null
cmake --build build -j"$jobs"

filter=()
[ $# -eq 1 ] && filter=(-R "$1")
(cd build && ctest --output-on-failure -j"$jobs" -LE '^(smoke|recordings)$' "${filter[@]}")
scripts/check-rooms.sh
echo "Quick tests passed (scripts/test.sh runs them all)."
