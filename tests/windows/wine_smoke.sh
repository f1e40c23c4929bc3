#!/usr/bin/env bash
# The Windows build, the real trazo.exe, run under Debian's Wine in a virtual X server and played
# with xdotool: unpacked from its zip into a folder named "Jürgen" and started from another folder
# (its data is found beside it), --version, the title equal to TITEL.JPG as djpeg decodes it and
# its F11 dump equal in every pixel to the native program's dump of the same screen, F1's box shown
# and dismissed, Esc to the menu, a game with its border and status line, held cursor keys drawing
# a trail that claims ground, the window closed while F1's box is open ending both with exit code
# 0, that game (it had claimed ground) kept among the best games in %LOCALAPPDATA% and checked
# by trazo.exe --best; a game recorded on Linux (by the robot) verified by trazo.exe --verify with the same figures
# as on Linux; the installer run silently (/S), the installed program started in German (the
# German menu) and its window closed with exit code 0, the uninstaller removing all it installed.
#   wine_smoke.sh ZIP SETUP NATIVE_TRAZO PACK_TOOL ROBOT
# WINE_SMOKE_KEEP=FOLDER keeps the screenshots and dumps there as PNG files. The Wine prefix is
# build-win/wine beside the zip (WINE_SMOKE_PREFIX to choose another), made on first use.
set -u
zip=$(realpath "$1")
setup=$(realpath "$2")
native=$(realpath "$3")
pack=$(realpath "$4")
robot=$(realpath "$5")
keep=${WINE_SMOKE_KEEP:+$(realpath -m "$WINE_SMOKE_KEEP")}
here=$(dirname "$(realpath "$0")")
export WINEPREFIX=${WINE_SMOKE_PREFIX:-$(dirname "$zip")/wine}
export WINEDEBUG=-all
# No Mono or Gecko: nothing of the game needs them, and Wine would offer to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="

source "$here/../smoke/smoke_common.sh"
run_inside_x_server "$0" "$@"
work=$(mktemp -d) || { echo "FAIL: no temporary file or folder can be made" >&2; exit 1; }
trap 'wineserver -k 2> /dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1
export SDL_AUDIODRIVER=dummy
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES
[ -n "$keep" ] && mkdir -p "$keep"

pid=
fail() {
    echo "FAIL: $*"
    for log in out.txt native.txt; do
        [ -s "$log" ] && { echo "--- $log"; cat "$log"; }
    done
    [ -n "$keep" ] && import -window root "$keep/failed-screen.png" 2> /dev/null
    [ -n "$pid" ] && kill -9 "$pid" 2> /dev/null
    exit 1
}
keep_picture() {  # LABEL FILE
    [ -n "$keep" ] && convert "$2" "$keep/$1.png"
    return 0
}

# How many pixels of two pictures differ by more than FUZZ percent (default 4: the dump keeps five
# bits a channel); -1 if they cannot be compared.
differing() {
    compare -metric AE -fuzz "${3:-4}%" "$1" "$2" null: 2>&1 |
        awk '/^[0-9.e+]+$/ { n = $1; ok = 1 } END { if (ok) printf "%d", n; else printf "-1" }'
}
differing_in() {  # A B GEOMETRY [FUZZ]
    convert "$1" -crop "$3" +repage crop1.png
    convert "$2" -crop "$3" +repage crop2.png
    differing crop1.png crop2.png "${4:-4}"
}

# A key held for a few frames, then let go (each press is followed by a wait for its screen).
press() {
    xdotool keydown "$1"
    sleep 0.3
    xdotool keyup "$1"
}

# The Wine prefix, once: some 700 MB and a quarter of a minute.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    started=$SECONDS
    wine wineboot -i > wineboot.txt 2>&1 || { cat wineboot.txt; fail "wineboot could not make $WINEPREFIX"; }
    wineserver -w
    echo "# made the Wine prefix $WINEPREFIX in $((SECONDS - started)) s"
fi

# The references: the title as djpeg decodes TITEL.JPG, the native program's dump of the title,
# and a new game's field (black open ground inside the blue border two pixels wide).
mkdir ref
for name in TITEL EMENU1 MENU1; do
    for archive in VIDEO.ONE DATA.ONE ONLY.ONE; do
        "$pack" extract "$(dirname "$native")/data/$archive" -C ref "$name.JPG" 2> /dev/null && break
    done
    djpeg -pnm "ref/$name.JPG" > "ref/$name.ppm" 2> /dev/null || fail "$name.JPG does not decode"
done
convert -size 640x480 xc:blue -fill black -draw 'rectangle 2,2 637,477' ref/FIELD.ppm

# The zip as a player unpacks it, into a folder whose name is not ASCII; the program started from
# another such folder.
unzip -q "$zip" -d "Jürgen" || fail "the zip does not unpack"
exe=$(echo Jürgen/*/trazo.exe)
[ -f "$exe" ] || fail "no trazo.exe in the zip"
folder=$(dirname "$exe")
for file in trazo.exe trazo-verify.exe ONLY.ONE DATA.ONE AUDIO.ONE VIDEO.ONE README.txt LICENSE.txt; do
    [ -f "$folder/$file" ] || fail "the zip holds no $file"
done
[ "$(ls "$folder" | wc -l)" -eq 8 ] || fail "the zip holds more than its eight files: $(ls "$folder")"
exe=$(realpath "$exe")
mkdir "Start ü"
cd "Start ü" || exit 1

# --version prints, although trazo.exe is a windowed program.
version=$(wine "$exe" --version 2> /dev/null | tr -d '\r')
[ "$version" = "trazo $(cd .. && "$native" --version | cut -d' ' -f2)" ] ||
    fail "trazo.exe --version printed \"$version\""

# Dumps with F11 until CHECK LABEL DUMP succeeds (60 s at most); the dump becomes LABEL.bmp.
dumps=0
take_dump() {
    shot=$(printf 'TZDMP%03d.BMP' "$dumps")
    dumps=$((dumps + 1))
    xdotool key F11
    for _ in $(seq 1 300); do
        [ "$(stat -c %s "$shot" 2> /dev/null)" = 614454 ] && return 0
        sleep 0.1
    done
    fail "F11 wrote no screen dump $shot"
}
wait_for_screen() {  # LABEL CHECK
    local deadline=$((SECONDS + 60))
    while :; do
        take_dump
        "$2" "$1" "$shot" && break
        [ $SECONDS -lt $deadline ] || { keep_picture "failed-$1" "$shot"; fail "$1: $why"; }
        rm -f "$shot"
        sleep 0.2
    done
    mv "$shot" "$1.bmp"
    keep_picture "$1" "$1.bmp"
}
shows_picture() {  # LABEL DUMP (the native smoke test's tolerance: 0.5 % of the pixels)
    local off
    off=$(differing "$2" "../ref/$reference.ppm")
    why="$off pixels differ from $reference.JPG"
    [ "$off" -ge 0 ] && [ "$off" -le 1536 ]
}
expect_picture() {  # LABEL REFERENCE
    reference=$2
    wait_for_screen "$1" shows_picture
}
# Presses KEY, then dumps until CHECK LABEL DUMP succeeds (60 s at most), as wait_for_screen. The
# screens look at the keys held once a frame: on a busy machine a frame can outlast a press, which
# the program then never sees. The key is pressed again, but only after 10 s without its screen.
press_for() {  # LABEL KEY CHECK [REFERENCE]
    local deadline=$((SECONDS + 60)) pressed
    reference=${4:-}
    press "$2"
    pressed=$SECONDS
    while :; do
        take_dump
        "$3" "$1" "$shot" && break
        [ $SECONDS -lt $deadline ] || { keep_picture "failed-$1" "$shot"; fail "$1: $why"; }
        rm -f "$shot"
        if [ $((SECONDS - pressed)) -ge 10 ]; then
            press "$2"
            pressed=$SECONDS
        fi
        sleep 0.2
    done
    mv "$shot" "$1.bmp"
    keep_picture "$1" "$1.bmp"
}
shows_new_game() {  # LABEL DUMP
    local off status
    off=$(differing_in "$2" ../ref/FIELD.ppm 640x458+0+22)
    status=$(differing_in "$2" ../ref/FIELD.ppm 640x20+0+0)
    why="$off pixels of the field and $status of the status line differ from a new field"
    [ "$off" -ge 0 ] && [ "$off" -le 10000 ] && [ "$status" -ge 500 ]
}
has_keyboard() {
    for _ in $(seq 1 200); do
        [ "$(xdotool getwindowfocus 2> /dev/null)" = "$window" ] && return 0
        xdotool windowfocus "$window" 2> /dev/null
        sleep 0.1
    done
    return 1
}
wait_for_end() {  # WHAT
    wait_for_program_end 60 || fail "$1 did not end the program"
    wait "$pid"
    code=$?
    pid=
}

# The native program's dump of the title, in a folder of its own.
mkdir ../native && cd ../native || exit 1
for archive in ONLY.ONE DATA.ONE AUDIO.ONE VIDEO.ONE; do
    ln -s "$(dirname "$native")/data/$archive" "$archive"
done
"$native" > ../native.txt 2>&1 &
pid=$!
wait_for_window || fail "the native program showed no window"
has_keyboard || fail "the native program's window never got the keyboard"
expect_picture native-title TITEL
leave_through_menu || fail "the native program did not end"
pid=
cd "../Start ü" || exit 1

# The game under Wine, with no best games kept from an earlier run of this prefix.
local_app_data=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local
[ -d "$local_app_data" ] || fail "no AppData\\Local in the Wine prefix"
rm -rf "$local_app_data/Trazo/best"
# A stored game put where the best games are kept: trazo.exe --best finds it there (from
# %LOCALAPPDATA%), lists its file and has trazo-verify.exe check it.
stored=$here/../recordings/robot-levels-1-2.trz
score=$(python3 -c 'import sys, struct; d = open(sys.argv[1], "rb").read()
print(struct.unpack("<i", d[-49 + 25:-49 + 29])[0])' "$stored")
mkdir -p "$local_app_data/Trazo/best"
cp "$stored" "$local_app_data/Trazo/best/game-20261201-120000-$score.trz"
wine "$exe" --best > wine-best.txt 2>&1
code=$?
tr -d '\r' < wine-best.txt > wine-best-unix.txt
[ "$code" -eq 0 ] && grep -q "game-20261201-120000-$score.trz" wine-best-unix.txt &&
    grep -q "verified: the replay ends as recorded" wine-best-unix.txt ||
    fail "trazo.exe --best on a stored game ended with $code: $(cat wine-best-unix.txt)"
rm -rf "$local_app_data/Trazo/best"
rm -f wine-best.txt wine-best-unix.txt
dumps=0
wine "$exe" > ../out.txt 2>&1 &
pid=$!
wait_for_window || fail "trazo.exe showed no window titled Trazo"
has_keyboard || fail "trazo.exe's window never got the keyboard"
expect_picture title TITEL
[ "$(differing title.bmp ../native/native-title.bmp 0)" = 0 ] ||
    fail "the title's dump differs from the native program's in $(differing title.bmp \
../native/native-title.bmp 0) pixels"
# The title on the X screen too (the dump is the program's own): still, before the box covers it.
wait_for_still_screen title-screen.png || fail "the title never stood still on the screen"
keep_picture screen-title title-screen.png

# F1 on the title: the welcome box (followed by the help box) or the help box alone, over the
# game's window; Return closes each, and the next key waits until it is gone.
box_named() {  # NAME...: sets $box and $name to the first shown
    for name in "$@"; do
        box=$(xdotool search --onlyvisible --name "^$name\$" 2> /dev/null | head -n 1)
        [ -n "$box" ] && return 0
    done
    return 1
}
# The box is drawn: most of its rectangle differs from the title's screenshot.
box_drawn() {
    import -window root box-screen.png 2> /dev/null || return 1
    read -r bx by bw bh < <(xwininfo -id "$box" | awk '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
    off=$(differing_in box-screen.png title-screen.png "${bw}x$bh+$bx+$by")
    [ "$off" -ge $((bw * bh / 2)) ]
}
# The box answers Return as it goes down: a Return still held once the box has gone would reach
# the title (Wine hands the keys held to the window that gets the keyboard back, and a key held
# while the machine is busy may repeat) and open the menu. So Return is pressed and let go at once,
# and pressed again only after 10 s with the box still shown.
return_to_box() {
    xdotool windowfocus "$box" 2> /dev/null
    xdotool key Return
}
close_box() {
    local deadline=$((SECONDS + 60))
    until return_to_box && wait_until 10 box_gone "$name"; do
        [ $SECONDS -lt $deadline ] || fail "Return did not close the box \"$name\""
    done
}
press F1
wait_until 60 box_named "Fennel's Voyage" "Trazo - Help" || fail "F1 on the title showed no box"
wait_until 30 box_drawn || fail "the box \"$name\" is not to be seen ($off of its pixels differ)"
keep_picture screen-box box-screen.png
if [ "$name" = "Fennel's Voyage" ]; then
    close_box
    wait_until 60 box_named "Trazo - Help" || fail "no help box after the welcome box"
fi
close_box
for name in "Fennel's Voyage" "Trazo - Help"; do
    [ -z "$(xdotool search --onlyvisible --name "^$name\$" 2> /dev/null)" ] ||
        fail "Return did not close the box \"$name\""
done
has_keyboard || fail "the window did not get the keyboard back after the box"
expect_picture title-after-box TITEL

press_for menu Escape shows_picture EMENU1
press_for game Return shows_new_game

# A held cursor key draws a trail; from the top border down, left and up again the piece beside
# the start is cut off and shows the level's picture. Each key is held until its effect shows
# (stroke_to_claim): under Wine on a busy machine the game runs far fewer frames a second. A
# monster may hit the trail first: then the stroke is tried again. Claimed ground is what differs
# from a new field in each of three dumps. The screen shows the game 1.6 times as large each way,
# so a leg of the trail is some 2.5 times as many white pixels as in the game's own 640 x 480: the
# first leg is asked to go deep enough that most of the piece lies below the status line (100 white
# pixels down ended 17 game pixels below it, too little to tell when the player hardly runs on
# past its mark).
# Sets $pixels to the claimed ground's pixels and $last to the last dump's name.
claimed() {
    local masks=()
    for i in 1 2 3; do
        take_dump
        compare -fuzz 4% "$shot" ../ref/FIELD.ppm -compose src -highlight-color white \
            -lowlight-color black "mask$i.png" 2> /dev/null
        masks+=("mask$i.png")
        [ -n "$last" ] && rm -f "$last"
        last=$shot
        sleep 0.4
    done
    convert "${masks[@]}" -crop 640x458+0+22 +repage -evaluate-sequence min still.png
    pixels=$(convert still.png -colorspace gray -format '%[fx:round(mean*w*h)]' info:)
}
last=
claimed
before=$pixels
captured=
for attempt in 1 2 3; do
    stroke_to_claim 160 200 || echo "# stroke $attempt: a key's effect did not show within 60 s"
    claimed
    keep_picture "stroke-$attempt" "$last"
    if [ $((pixels - before)) -ge 1500 ]; then
        captured=$attempt
        break
    fi
    echo "# stroke $attempt claimed nothing: $((pixels - before)) more pixels (a monster's luck?)"
    before=$pixels
done
[ -n "$captured" ] || fail "three strokes with held cursor keys claimed no piece of the field"
keep_picture capture "$last"
import -window root capture-screen.png && keep_picture screen-capture capture-screen.png

# Closing the window (as a window manager's close button does) while F1's box is open ends both,
# and the program with exit code 0.
press F1
wait_until 60 box_named "Trazo - Help" || fail "F1 in the game showed no help box"
python3 "$here/close_window.py" "$window" || fail "could not ask the window to close"
wait_for_end "closing the window while a box was open"
[ "$code" -eq 0 ] || fail "closing the window ended trazo.exe with exit code $code"

# The game closed mid-way had claimed ground: it is kept among the best games in
# %LOCALAPPDATA%\Trazo\best, and trazo.exe --best lists it and finds that it verifies.
kept_in_local_app_data() { ls "$local_app_data"/Trazo/best/game-*.trz > /dev/null 2>&1; }
wait_until 60 kept_in_local_app_data ||
    fail "no game kept in $local_app_data/Trazo/best: $(ls -R "$local_app_data/Trazo" 2>&1)"
wine "$exe" --best > wine-best.txt 2>&1
code=$?
tr -d '\r' < wine-best.txt > wine-best-unix.txt
[ "$code" -eq 0 ] && grep -q "verified: the replay ends as recorded" wine-best-unix.txt ||
    fail "trazo.exe --best ended with $code: $(cat wine-best-unix.txt)"

# A game recorded on Linux (the robot wins level 1) verifies under Windows with the same figures.
(cd ../native && "$robot" --levels 1 --seed 7 --record rec > robot.txt 2>&1) ||
    fail "the robot recorded no game"
recording=../native/rec/game.trz
[ -f "$recording" ] || fail "the robot wrote no recording"
"$native" --data "$(dirname "$native")/data" --verify "$recording" > native-verify.txt 2>&1 ||
    fail "the recording does not verify natively: $(cat native-verify.txt)"
cp "$recording" game.trz
wine "$exe" --verify game.trz > wine-verify.txt 2>&1
code=$?
tr -d '\r' < wine-verify.txt > wine-verify-unix.txt
[ "$code" -eq 0 ] || fail "trazo.exe --verify ended with $code: $(cat wine-verify-unix.txt)"
native_figures=$(grep '^replayed:' native-verify.txt)
wine_figures=$(grep '^replayed:' wine-verify-unix.txt)
[ -n "$native_figures" ] && [ "$native_figures" = "$wine_figures" ] ||
    fail "the figures differ: Linux \"$native_figures\", Windows \"$wine_figures\""

# The installer, silently; the installed program from the Start menu's shortcut folder.
program_files="$WINEPREFIX/drive_c/Program Files/Trazo"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Trazo.lnk"
rm -rf "$program_files"
wine "$setup" /S > setup.txt 2>&1 || fail "the installer failed: $(cat setup.txt)"
wineserver -w
for file in trazo.exe trazo-verify.exe ONLY.ONE DATA.ONE AUDIO.ONE VIDEO.ONE README.txt \
            LICENSE.txt Uninstall.exe; do
    [ -f "$program_files/$file" ] || fail "the installer put no $file into Program Files\\Trazo"
done
[ -f "$shortcut" ] || fail "the installer made no Start menu entry"
# It speaks German where Windows does: the German menu; closing its window ends it with 0.
mkdir ../installed-start && cd ../installed-start || exit 1
dumps=0
# Wine takes Windows' language from the C library's locale: a German one of the test's own.
mkdir -p "$work/locale"
localedef -i de_DE -f UTF-8 "$work/locale/de_DE.UTF-8" 2> /dev/null ||
    [ -f "$work/locale/de_DE.UTF-8/LC_MESSAGES/SYS_LC_MESSAGES" ] || fail "no German locale to try"
LOCPATH=$work/locale LANG=de_DE.UTF-8 wine 'C:\Program Files\Trazo\trazo.exe' > ../out.txt 2>&1 &
pid=$!
wait_for_window || fail "the installed trazo.exe showed no window"
has_keyboard || fail "the installed trazo.exe's window never got the keyboard"
expect_picture installed-title TITEL
press_for installed-german-menu Escape shows_picture MENU1
python3 "$here/close_window.py" "$window" || fail "could not ask the window to close"
wait_for_end "closing the window"
[ "$code" -eq 0 ] || fail "closing the window ended the installed trazo.exe with exit code $code"
wine 'C:\Program Files\Trazo\Uninstall.exe' /S > uninstall.txt 2>&1
# The uninstaller runs a copy of itself from the temporary folder and returns at once.
for _ in $(seq 1 200); do
    [ -e "$program_files" ] || [ -e "$shortcut" ] || break
    sleep 0.1
done
wineserver -w
[ -e "$program_files" ] && fail "the uninstaller left $(ls "$program_files")"
[ -e "$shortcut" ] && fail "the uninstaller left the Start menu entry"
echo "PASS: trazo.exe under Wine, from a folder named Jürgen: --version, the title (as the native" \
     "dump, pixel for pixel), an F1 box, the menu, a game and a capture (stroke $captured), its" \
     "window closed while a box was open with exit code 0, that game kept among the best games" \
     "in %LOCALAPPDATA% and checked by --best; a Linux recording verified" \
     "(${wine_figures#replayed: }); installed, started in German and closed with 0, and" \
     "uninstalled; in $SECONDS s"
