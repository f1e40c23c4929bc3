#!/usr/bin/env bash
# Builds the Debian package build-deb/trazo_VERSION_ARCH.deb: the program, its data, the menu
# entry, the icon, the AppStream data, the manual page, the copyright file and the changelog.
# Install it with
#   sudo apt-get install ./build-deb/trazo_*.deb
# It builds in a folder of its own, build-deb, only what the package holds, with Debian's usual
# compiler and linker flags (dpkg-buildflags, every hardening feature on) over the optimised
# build's own. The files in the package carry the time of the last commit (SOURCE_DATE_EPOCH,
# unless it is set already), so that two builds of one commit give the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-deb
scripts/install-deps.sh package

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    # Outside a git checkout, the changelog's latest entry dates the package.
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2> /dev/null ||
                        dpkg-parsechangelog -l packaging/changelog -S Timestamp)
fi
export SOURCE_DATE_EPOCH
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# CMake has no CPPFLAGS of its own: the preprocessor's flags (_FORTIFY_SOURCE) go with the
# compiler's.
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTRAZO_WERROR=ON -DTRAZO_TESTS=OFF \
    -DTRAZO_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    > /dev/null
cmake --build "$build" -j"$(nproc)" --target trazo trazo-verify game_pictures sound_data game_icons \
    package_docs
rm -f "$build"/trazo_*.deb
# CPack gives the package's own members (debian-binary, control.tar.gz, data.tar.gz) the modes
# of the files it made for them: under the builder's umask 002 they came out group-writable and
# the package's bytes differed. The package is made under umask 022, whatever the builder's.
(cd "$build" && umask 022 && cpack -G DEB > /dev/null)
ls "$build"/trazo_*.deb
