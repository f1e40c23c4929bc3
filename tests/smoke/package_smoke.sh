#!/usr/bin/env bash
# Checks the Debian package without installing it: lintian (no error, warning or note; pedantic
# remarks may stay), its files and dependencies, the copyright file and the changelog, the menu
# entry and AppStream data through their validators, the manual page; then the program taken out
# of it, started from an empty folder in a virtual X server as the menu would start it: the title
# shows, F11 writes its dump into that folder, Alt+Enter gives a 4:3 window with black bars and
# full screen again, and the menu's way out ends the program with exit code 0.
#   package_smoke.sh PACKAGE.deb PACK_TOOL
# PACKAGE_SMOKE_KEEP=FOLDER keeps the screenshots there.
set -u
deb=$(realpath "$1")
pack=$(realpath "$2")
keep=${PACKAGE_SMOKE_KEEP:+$(realpath -m "$PACKAGE_SMOKE_KEEP")}

source "$(dirname "$(realpath "$0")")/smoke_common.sh"
export SMOKE_SCREEN=1920x1080x24
run_inside_x_server "$0" "$deb" "$pack"
export SDL_AUDIODRIVER=dummy
unset LC_ALL LC_MESSAGES
[ -n "$keep" ] && mkdir -p "$keep"

scratch=$(mktemp -d) || { echo "FAIL: no temporary file or folder can be made" >&2; exit 1; }
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root    # the package's files
home=$scratch/home    # where the program is started: empty
mkdir "$root" "$home" "$scratch/ref"
pid=
fail() {
    echo "FAIL: $*"
    [ -s "$scratch/out.txt" ] && { echo "--- program output"; cat "$scratch/out.txt"; }
    [ -n "$pid" ] && kill -9 "$pid" 2> /dev/null
    exit 1
}

echo "== $(basename "$deb")"
# Debian's own judgement of the package, the hardened and stripped program among it.
lintian --fail-on error,warning,info --display-info --pedantic "$deb" ||
    fail "lintian finds errors, warnings or notes"
dpkg-deb -c "$deb" > "$scratch/listing.txt" || fail "dpkg-deb cannot list the package"
awk '{ print $1, $2, $3, $6 }' "$scratch/listing.txt"
awk '$1 !~ /^d/ { print $6 }' "$scratch/listing.txt" | sort > "$scratch/files.txt"
expected=(./usr/games/trazo ./usr/lib/games/trazo/trazo-verify
          ./usr/share/bash-completion/completions/trazo
          ./usr/share/applications/org.trazo.Trazo.desktop
          ./usr/share/metainfo/org.trazo.Trazo.metainfo.xml ./usr/share/man/man6/trazo.6.gz
          ./usr/share/doc/trazo/copyright ./usr/share/doc/trazo/changelog.gz)
for archive in ONLY DATA AUDIO VIDEO; do expected+=("./usr/share/games/trazo/$archive.ONE"); done
for size in 16 24 32 48 64 128 256; do
    expected+=("./usr/share/icons/hicolor/${size}x$size/apps/trazo.png")
done
printf '%s\n' "${expected[@]}" | sort > "$scratch/expected.txt"
diff -u "$scratch/expected.txt" "$scratch/files.txt" || fail "the package's files are not the expected ones"
grep -q '^-rwxr-xr-x root/root .* \./usr/games/trazo$' "$scratch/listing.txt" ||
    fail "the program is not an executable owned by root"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libsdl2-2.0-0 libxmp4 libjpeg62-turbo libc6 libstdc++6; do
    [[ ",$depends" == *", $library "* || ",$depends" == *",$library "* ]] ||
        fail "the package does not depend on $library"
done
apt-get install --simulate "$deb" > "$scratch/apt.txt" 2>&1 ||
    { cat "$scratch/apt.txt"; fail "the package's dependencies do not resolve"; }
grep -E '^(Inst|Conf) trazo ' "$scratch/apt.txt" || fail "apt-get would not install the package"

dpkg-deb -x "$deb" "$root"
doc=$root/usr/share/doc/trazo
dep5='Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/'
[ "$(head -1 "$doc/copyright")" = "$dep5" ] || fail "the copyright file is not machine-readable"
grep -qx 'License: GPL-3+' "$doc/copyright" || fail "the copyright file does not name GPL-3+"
grep -qx 'License: bitstream-vera' "$doc/copyright" ||
    fail "the copyright file lacks the DejaVu fonts' licence"
zcat "$doc/changelog.gz" > "$scratch/changelog" || fail "changelog.gz does not decompress"
for field in Version Maintainer; do
    [ "$(dpkg-parsechangelog -l "$scratch/changelog" -S $field)" = "$(dpkg-deb -f "$deb" $field)" ] ||
        fail "the changelog's latest $field is not the package's"
done
desktop-file-validate "$root/usr/share/applications/org.trazo.Trazo.desktop" ||
    fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.trazo.Trazo.metainfo.xml" ||
    fail "appstreamcli validate"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man6/trazo.6.gz" 2>&1 > /dev/null)
[ -z "$warnings" ] || fail "the manual page: $warnings"
for size in 16 48 256; do
    [ "$(identify -format '%wx%h %[channels]' "$root/usr/share/icons/hicolor/${size}x$size/apps/trazo.png")" = \
      "${size}x$size srgba" ] || fail "the ${size}px icon is not a ${size}x$size RGBA PNG"
done
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/org.trazo.Trazo.desktop")
[ "$exec_line" = /usr/games/trazo ] || fail "the menu entry starts $exec_line"

# The title as djpeg decodes it, to compare the program's screen with.
"$pack" extract "$root/usr/share/games/trazo/VIDEO.ONE" -C "$scratch/ref" TITEL.JPG 2> /dev/null ||
    "$pack" extract "$root/usr/share/games/trazo/DATA.ONE" -C "$scratch/ref" TITEL.JPG ||
    fail "TITEL.JPG is not in the package's archives"
djpeg -pnm "$scratch/ref/TITEL.JPG" > "$scratch/ref/title.ppm" || fail "TITEL.JPG does not decode"

# Pixels of two pictures that differ by more than 4 % (the dump keeps five bits a channel).
differing() {
    compare -metric AE -fuzz 4% "$1" "$2" null: 2>&1 |
        awk '/^[0-9.e+]+$/ { n = $1; ok = 1 } END { if (ok) printf "%d", n; else printf "-1" }'
}
# At most 0.5 % of the pixels differ.
alike() { local off; off=$(differing "$1" "$2"); [ "$off" -ge 0 ] && [ "$off" -le 1536 ]; }
keep_picture() { [ -n "$keep" ] && cp "$2" "$keep/$1.png"; return 0; }
window_size() { xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p'; }
# Waits up to 60 s for the window to take the size WIDTHxHEIGHT.
wait_for_size() {
    for _ in $(seq 1 600); do [ "$(window_size)" = "$1" ] && return 0; sleep 0.1; done
    fail "the window is $(window_size), not $1"
}
# A screenshot of the window into $scratch/$1.png that shows the title in the rectangle GEOMETRY
# of the window: tried for up to 60 s (some 300 looks).
screen_shows_title() {  # LABEL GEOMETRY
    for _ in $(seq 1 300); do
        import -window "$window" "$scratch/$1.png" 2> /dev/null
        convert "$scratch/$1.png" -crop "$2" +repage -sample 640x480! "$scratch/$1-game.ppm"
        alike "$scratch/$1-game.ppm" "$scratch/ref/title.ppm" && { keep_picture "$1" "$scratch/$1.png"; return 0; }
        sleep 0.2
    done
    keep_picture "failed-$1" "$scratch/$1.png"
    fail "$1: the screen in $2 is not the title ($(differing "$scratch/$1-game.ppm" "$scratch/ref/title.ppm") pixels differ)"
}
black() {  # FILE GEOMETRY: every pixel of that part black
    [ "$(convert "$1" -crop "$2" +repage -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)" = 0 ]
}

# As the menu starts it, from a folder of the player's own.
cd "$home" || fail "no folder to start in"
"$root/usr/games/trazo" > "$scratch/out.txt" 2>&1 &
pid=$!
wait_for_window || fail "no window titled Trazo appeared"
wait_for_size 1920x1080
screen_shows_title fullscreen 1440x1080+240+0
xdotool key F11
for _ in $(seq 1 300); do [ "$(stat -c %s TZDMP000.BMP 2> /dev/null)" = 614454 ] && break; sleep 0.1; done
[ -f TZDMP000.BMP ] || fail "F11 wrote no TZDMP000.BMP into the folder the program was started from"
alike TZDMP000.BMP "$scratch/ref/title.ppm" || fail "the dump is not the title"
[ -z "$(find "$root" -newer "$scratch/ref/title.ppm" -type f)" ] || fail "the program wrote into its data"

# Alt+Enter: twice the game's size in a window, the game at 4:3 whatever the window's shape.
xdotool key alt+Return
wait_for_size 1280x960
screen_shows_title window 1280x960+0+0
xdotool windowsize "$window" 1200 480
wait_for_size 1200x480
# 4:3 in 1200 x 480 is the game's own size, centred between black bars 280 columns wide.
screen_shows_title window-wide 640x480+280+0
black "$scratch/window-wide.png" 280x480+0+0 || fail "no black bar left of the game"
black "$scratch/window-wide.png" 280x480+920+0 || fail "no black bar right of the game"
xdotool key alt+Return
wait_for_size 1920x1080
screen_shows_title fullscreen-again 1440x1080+240+0

leave_through_menu || fail "Esc on the menu's credits entry did not end the program"
wait "$pid"
code=$?
pid=
[ "$code" -eq 0 ] || fail "the program ended with exit code $code"
# The test's own screenshots (smoke_common.sh's waits) are not the program's.
rm -f screen-a.png screen-b.png screen-now.png menu-before.png
[ "$(ls)" = TZDMP000.BMP ] || fail "the program left more than its dump in the folder: $(ls)"
echo "PASS: lintian, package files, dependencies, copyright and changelog, validators, manual" \
     "page; the packaged program from an empty folder: title, dump there, window 1280x960 and" \
     "4:3 at 1200x480, full screen, exit 0"
