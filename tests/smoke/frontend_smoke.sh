#!/usr/bin/env bash
# Plays the front end through in a virtual X server with the keyboard, as a player would, and
# compares a screen dump (F11) of every screen with the picture that belongs there, taken from the
# archives with trazo-pack and decoded by djpeg: the title and its F1 boxes, the menu, the credits,
# a game with its pause and game-over screens, the title again, the exit slideshow and the
# program's end with exit code 0; then, in German, the title and the menu. F1 held in the menu and
# in a game (and in the German menu) gives one help box.
#   frontend_smoke.sh PROGRAM DATA_FOLDER PACK_TOOL
# FRONTEND_SMOKE_KEEP=FOLDER keeps every dump and screenshot there as a PNG file.
set -u
program=$(realpath "$1")
data=$(realpath "$2")
pack=$(realpath "$3")
keep=${FRONTEND_SMOKE_KEEP:+$(realpath -m "$FRONTEND_SMOKE_KEEP")}

source "$(dirname "$(realpath "$0")")/smoke_common.sh"
run_inside_x_server "$0" "$program" "$data" "$pack"
enter_game_folder "$data"
export SDL_AUDIODRIVER=dummy
unset LC_ALL LC_MESSAGES
[ -n "$keep" ] && mkdir -p "$keep"

pid=
fail() {
    echo "FAIL: $*"
    [ -s out.txt ] && { echo "--- program output"; cat out.txt; }
    [ -n "$keep" ] && ls TZDMP*.BMP > /dev/null 2>&1 &&
        for dump in TZDMP*.BMP; do convert "$dump" "$keep/failed-$dump.png"; done
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
    exit 1
}

# The reference pictures, decoded by djpeg; and a game's field as it starts: black open ground
# inside a blue border two pixels wide.
mkdir ref
for name in TITEL EMENU1 EMENU2 EMENU3 MENU1 MENU2 VTLOGO PAUSED FELD2 FELD4 FELD6 FELD8 FELD10 \
            WERBUNG; do
    for archive in VIDEO.ONE DATA.ONE ONLY.ONE; do
        "$pack" extract "$archive" -C ref "$name.JPG" 2> /dev/null && break
    done
    djpeg -pnm "ref/$name.JPG" > "ref/$name.ppm" 2> /dev/null ||
        fail "$name.JPG is missing from the archives or does not decode"
done
convert -size 640x480 xc:blue -fill black -draw 'rectangle 2,2 637,477' ref/FIELD.ppm
# Where the pause picture is not black (its key colour) it covers the game.
convert ref/PAUSED.ppm -fuzz 4% -fill black -opaque black -fill white +opaque black \
    ref/PAUSEMASK.png
[ "$(convert ref/PAUSEMASK.png -format '%[fx:round(mean*w*h)]' info:)" -ge 5000 ] ||
    fail "PAUSED.JPG shows next to nothing"

# A key held long enough for the program to see it down, then let go; the program waits for the
# release before the next screen reads keys.
press() {
    xdotool keydown "$1"
    sleep 0.15
    xdotool keyup "$1"
    sleep 0.1
}

# How many pixels of two pictures differ by more than FUZZ percent (default 4: the dump keeps five
# bits a channel, up to 7 of 255 off); -1 if they cannot be compared.
differing() {
    compare -metric AE -fuzz "${3:-4}%" "$1" "$2" null: 2>&1 |
        awk '/^[0-9.e+]+$/ { n = $1; ok = 1 } END { if (ok) printf "%d", n; else printf "-1" }'
}

# differing for the rectangle WIDTHxHEIGHT+X+Y of both pictures.
differing_in() {
    convert "$1" -crop "$3" +repage crop1.png
    convert "$2" -crop "$3" +repage crop2.png
    differing crop1.png crop2.png "${4:-4}"
}

keep_picture() {  # LABEL FILE
    [ -n "$keep" ] && convert "$2" "$keep/$1.png"
    return 0
}

# Presses F11 (a hot key: the window procedure answers its press at once) and waits up to SECONDS
# (default 30) for the program's next dump; sets $shot to its name.
dumps=0
take_dump() {
    shot=$(printf 'TZDMP%03d.BMP' "$dumps")
    dumps=$((dumps + 1))
    xdotool key F11
    for _ in $(seq 1 $((${1:-30} * 10))); do
        [ "$(stat -c %s "$shot" 2> /dev/null)" = 614454 ] && return 0
        sleep 0.1
    done
    fail "F11 wrote no screen dump $shot"
}

# Dumps the screen until CHECK LABEL DUMP succeeds, for up to 60 s; the last dump becomes LABEL.bmp.
checked=()
wait_for_screen() {  # LABEL CHECK
    local deadline=$((SECONDS + 60))
    while :; do
        take_dump
        "$2" "$1" "$shot" && break
        [ $SECONDS -lt $deadline ] || { keep_picture "failed-$1" "$shot"; fail "$1: $why"; }
        rm -f "$shot"
        sleep 0.1
    done
    mv "$shot" "$1.bmp"
    keep_picture "$1" "$1.bmp"
    checked+=("$1")
}

# The screen is the picture named $reference: all but 0.5 % of its pixels (a wrong menu picture
# differs in 3 % to 18 %).
shows_picture() {  # LABEL DUMP
    local off
    off=$(differing "$2" "ref/$reference.ppm")
    why="$off pixels differ from $reference.JPG"
    [ "$off" -ge 0 ] && [ "$off" -le 1536 ]
}
expect_picture() {  # LABEL REFERENCE
    reference=$2
    wait_for_screen "$1" shows_picture
}

# A game as it starts: the field below the status line is black inside the blue border but for the
# player and the level's one monster (a sprite that pulses up to 96 x 96 pixels), and the status
# line shows its texts and numbers.
shows_new_game() {  # LABEL DUMP
    local off status
    off=$(differing_in "$2" ref/FIELD.ppm 640x458+0+22)
    status=$(differing_in "$2" ref/FIELD.ppm 640x20+0+0)
    why="$off pixels of the field and $status of the status line differ from a new field"
    [ "$off" -ge 0 ] && [ "$off" -le 10000 ] && [ "$status" -ge 500 ]
}

# The pause picture over the game: where it is not black it must show; elsewhere the game does.
shows_pause() {  # LABEL DUMP
    local off
    convert "$2" ref/PAUSED.ppm ref/PAUSEMASK.png -composite expected.png
    off=$(differing "$2" expected.png)
    why="$off pixels differ from PAUSED.JPG where it is not black"
    [ "$off" -ge 0 ] && [ "$off" -le 500 ]
}

# The game-over picture over the last game screen: its banner across the middle (rows 170 to 309)
# hides the field; above and below it the game's field shows, with the monster.
shows_game_over() {  # LABEL DUMP
    local above below banner
    above=$(differing_in "$2" ref/FIELD.ppm 640x138+0+22)
    below=$(differing_in "$2" ref/FIELD.ppm 640x150+0+330)
    banner=$(differing_in "$2" ref/FIELD.ppm 560x140+40+170)
    why="$above pixels above the banner, $below below it and $banner in it differ from the field"
    [ "$above" -ge 0 ] && [ "$above" -le 10000 ] && [ "$below" -ge 0 ] &&
        [ "$below" -le 10000 ] && [ "$banner" -ge 50000 ]
}

# The credits when the reveal is over: the logo's upper rows unchanged, and the makers' names over
# its lower rows, on even and odd columns alike.
shows_credits() {  # LABEL DUMP
    local logo even odd
    logo=$(differing_in "$2" ref/VTLOGO.ppm 640x250+0+0)
    convert "$2" -crop 640x220+0+260 +repage -sample 320x220! crop1.png
    convert ref/VTLOGO.ppm -crop 640x220+0+260 +repage -sample 320x220! crop2.png
    even=$(differing crop1.png crop2.png)
    convert "$2" -crop 640x220+0+260 +repage -roll +1+0 -sample 320x220! crop1.png
    convert ref/VTLOGO.ppm -crop 640x220+0+260 +repage -roll +1+0 -sample 320x220! crop2.png
    odd=$(differing crop1.png crop2.png)
    why="$logo pixels of the logo's upper rows differ from VTLOGO.JPG; the names change $even \
pixels on one half of the columns and $odd on the other"
    [ "$logo" -ge 0 ] && [ "$logo" -le 800 ] && [ "$even" -ge 1000 ] && [ "$odd" -ge 1000 ]
}

# Waits up to 15 s for a top-level window named one of the given names (the message boxes); sets
# $box to its id and $box_name to its name.
wait_for_box() {
    for _ in $(seq 1 150); do
        for box_name in "$@"; do
            box=$(xwininfo -root -children 2> /dev/null |
                  awk -v name="\"$box_name\":" 'index($0, name) { print $1; exit }')
            [ -n "$box" ] && return 0
        done
        sleep 0.1
    done
    return 1
}

# Each box comes from a connection of its own and may get the id of the one before: the name tells.
box_is_gone() {
    for _ in $(seq 1 100); do
        xwininfo -root -children 2> /dev/null | grep -qF "\"$box_name\":" || return 0
        sleep 0.1
    done
    return 1
}

# The box is drawn over the title: the screen differs from the title's screenshot in most of the
# box's rectangle, and light text shows on the box's dark face.
box_is_visible() {  # LABEL
    local x y width height off light
    read -r x y width height < <(xwininfo -id "$box" 2> /dev/null | awk '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
    for _ in $(seq 1 50); do
        import -window root "$1.png" || fail "no screenshot"
        off=$(differing_in "$1.png" title-screen.png "${width}x$height+$x+$y")
        light=$(convert crop1.png -colorspace gray -threshold 50% -format '%[fx:round(mean*w*h)]' \
                info:)
        if [ "$off" -ge $((width * height * 3 / 4)) ] && [ "$light" -ge 500 ]; then
            keep_picture "$1" "$1.png"
            return 0
        fi
        sleep 0.1
    done
    keep_picture "failed-$1" "$1.png"
    fail "$1: $off of the box's ${width}x$height pixels differ from the title; $light light"
}

# The box takes the keyboard (no window manager gives it focus), Return closes it, and the game's
# window gets the keyboard back.
dismiss_box() {
    xdotool windowfocus --sync "$box" 2> /dev/null
    press Return
    box_is_gone || fail "Return did not close the box \"$box_name\""
}

# The window is found by its name before it is mapped; keys reach it once it has the keyboard.
has_keyboard() {
    for _ in $(seq 1 200); do
        [ "$(xdotool getwindowfocus 2> /dev/null)" = "$window" ] && return 0
        sleep 0.1
    done
    return 1
}

# F1 held for two seconds gives one help box (its caption given), whether the screen waits for F1
# to be let go first or the window procedure opens the box at once: the box has the keyboard then,
# and the key's auto-repeat brings no second box once it is closed.
one_box_for_held_f1() {  # LABEL CAPTION
    xdotool keydown F1
    sleep 2
    xdotool keyup F1
    wait_for_box "$2" || fail "$1: F1 held showed no box"
    dismiss_box
    xdotool windowfocus --sync "$window" 2> /dev/null
    has_keyboard || fail "$1: the window did not get the keyboard back"
    # That no second box comes can only be watched for a while: a second and a half.
    sleep 1.5
    xwininfo -root -children 2> /dev/null | grep -qF "\"$2\":" &&
        fail "$1: F1 held showed more than one help box"
    return 0
}

start_program() {
    rm -f TZDMP*.BMP
    dumps=0
    "$program" > out.txt 2>&1 &
    pid=$!
    wait_for_window || fail "no window titled Trazo appeared"
    has_keyboard || fail "the window never got the keyboard"
}

end_of_program() {  # KEY
    press "$1"
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2> /dev/null && fail "$1 on the last screen did not end the program"
    wait "$pid"
    local code=$?
    pid=
    [ "$code" -eq 0 ] || fail "the program ended with exit code $code"
}

# English, all the way through.
export LANG=en_US.UTF-8
start_program
expect_picture title TITEL

# F1 on the title: the welcome box, then the window procedure's help box.
import -window root title-screen.png || fail "no screenshot"
keep_picture title-screen title-screen.png
welcome=
for _ in 1 2 3; do
    press F1
    wait_for_box "Fennel's Voyage" "Trazo - Help" || fail "F1 on the title showed no box"
    if [ "$box_name" = "Fennel's Voyage" ]; then
        welcome=1
        box_is_visible welcome-box
        dismiss_box
        wait_for_box "Trazo - Help" || fail "no help box after the welcome box"
    fi
    # The help box (on its own when the window procedure saw F1 first and the title did not).
    box_is_visible help-box
    dismiss_box
    xdotool windowfocus --sync "$window" 2> /dev/null
    has_keyboard || fail "the window did not get the keyboard back"
    [ -n "$welcome" ] && break
done
[ -n "$welcome" ] || fail "F1 on the title never showed the welcome box"
expect_picture title-after-boxes TITEL

press Escape
expect_picture menu-start EMENU1
one_box_for_held_f1 menu "Trazo - Help"
expect_picture menu-after-box EMENU1
press Down
expect_picture menu-credits EMENU2

# The credits: the names are revealed column by column, which takes at least 1.28 s; F11 is
# answered only once the reveal is over (on a busy machine that takes a good deal longer).
xdotool keydown Return
sleep 0.15
xdotool keyup Return
started=$(date +%s%N)
take_dump 45
revealed=$((($(date +%s%N) - started) / 1000000))
[ "$revealed" -ge 1200 ] || fail "the credits were complete after $revealed ms"
rm -f "$shot"
wait_for_screen credits shows_credits
press Escape
expect_picture menu-credits-again EMENU2
press Up
expect_picture menu-start-again EMENU1

# A game, its pause and its end.
press Return
wait_for_screen game shows_new_game
one_box_for_held_f1 game "Trazo - Help"
press p
wait_for_screen pause shows_pause
# The game keeps still: a dump half a second later (at least) is the same.
sleep 0.5
take_dump
[ "$(differing pause.bmp "$shot" 0)" -eq 0 ] || fail "the game moved during the pause"
rm -f "$shot"
press p
wait_for_screen game-resumed shows_new_game
press Escape
wait_for_screen game-over shows_game_over
press Return
expect_picture title-again TITEL

# The way out through the menu's last entry and the slideshow.
press Escape
expect_picture menu-start-3 EMENU1
press Down
expect_picture menu-credits-3 EMENU2
press Down
expect_picture menu-quit EMENU3
press Return
expect_picture slide-FELD2 FELD2
for slide in FELD4 FELD6 FELD8 FELD10 WERBUNG; do
    press Return
    expect_picture "slide-$slide" "$slide"
done
end_of_program Return
english=${#checked[@]}

# German: the title and the menu's German pictures; Esc on the credits entry ends the program.
export LANG=de_DE.UTF-8
start_program
expect_picture de-title TITEL
press Escape
expect_picture de-menu-start MENU1
one_box_for_held_f1 de-menu "Trazo - Hilfe"
press Down
expect_picture de-menu-credits MENU2
end_of_program Escape

echo "PASS: ${#checked[@]} screens ($english in English, credits after $revealed ms, welcome and" \
     "help boxes, one help box for F1 held in the menu and a game; $((${#checked[@]} - english))" \
     "in German, one help box for F1 held in the menu), exit code 0 twice, in $SECONDS s"
