#!/usr/bin/env bash
# Message boxes on odd machines, in a virtual X server without a window manager: whatever shows a
# box, SIGTERM ends it and the program in order and SIGKILL leaves nothing behind; with no /proc
# (a tmpfs over it, as root) and with SDL asked for Wayland where there is none. The box's process
# is named trazo, and a variable of the user's environment never makes the program a box. The box
# that says there is no data (no window of ours to belong to) takes the keyboard. German texts
# are shown whole when the locale's character type is not UTF-8. A display whose client slots are
# all taken for a moment is tried again.
#   box_smoke.sh PROGRAM DATA_FOLDER
set -u
program=$(realpath "$1")
data=$(realpath "$2")
source "$(dirname "$(realpath "$0")")/smoke_common.sh"

# A live X display that refuses new clients for a moment (all its client slots taken): SDL then
# offers only "offscreen". The program tries the display again and plays once a slot is free.
if [ -z "${SMOKE_INSIDE_X:-}" ] && [ -z "${SMOKE_FULL_SERVER:-}" ]; then
    SMOKE_FULL_SERVER=1 xvfb-run -a -s "-screen 0 640x480x24 -maxclients 64 -noreset" "$0" "$@" ||
        exit 1
fi
if [ -n "${SMOKE_FULL_SERVER:-}" ]; then
    enter_game_folder "$data"
    holders=()
    for _ in $(seq 1 70); do
        xdotool sleep 60 2> /dev/null &
        holders+=($!)
    done
    # Full: a new client is refused.
    wait_until 60 eval '! xdotool getmouselocation > /dev/null 2>&1' ||
        { echo "FAIL: the X server never filled up"; exit 1; }
    SDL_AUDIODRIVER=dummy "$program" --window > out.txt 2>&1 &
    pid=$!
    # The program meets the full display when it starts; when it has tried cannot be seen from
    # here (a slow start finds the display free again, and the test proves less, not wrongly).
    sleep 0.3
    kill "${holders[@]}" 2> /dev/null
    wait_for_window || { echo "FAIL: no window once the X server took clients again"; cat out.txt
                         kill -9 "$pid"; exit 1; }
    kill -TERM "$pid"
    wait "$pid"
    code=$?
    [ "$code" -eq 0 ] || { echo "FAIL: SIGTERM gave exit code $code"; cat out.txt; exit 1; }
    exit 0
fi

run_inside_x_server "$0" "$program" "$data"
enter_game_folder "$data"
export SDL_AUDIODRIVER=dummy
set -m

fail() {
    echo "FAIL: $*"
    [ -s out.txt ] && { echo "--- out.txt"; cat out.txt; }
    [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null
    exit 1
}

# The program's children and theirs.
box_processes() {
    local children
    children=$(pgrep -P "$pid")
    [ -n "$children" ] && echo "$children" $(for child in $children; do pgrep -P "$child"; done)
}

ended() { wait_for_program_end; }

# A box of the program's has the keyboard: a window that is not the game's has it. Sets $boxes
# and $box_window.
box_has_keyboard() {
    boxes=$(box_processes)
    box_window=$(xdotool getwindowfocus 2>/dev/null)
    [ -n "$boxes" ] && [ -n "$box_window" ] && [ "$box_window" -gt 1 ] &&
        [ "$box_window" != "${window:-}" ]
}

# Waits up to 30 s for a box of the program's with the keyboard.
box_with_keyboard() {
    wait_until 30 box_has_keyboard || fail "$1: no box with the keyboard"
}

# F1 on the title (drawn and still) until a box has the keyboard.
box_for_f1() {
    wait_for_still_screen title.png || fail "$1: the title was never drawn"
    tap_until 30 F1 box_has_keyboard || fail "$1: no box with the keyboard"
}

# The box's processes go within 30 s (what a killed program leaves to the system takes a moment).
nothing_left() {
    wait_until 30 boxes_gone || fail "$1: box process $alive lives on"
}

# $1: what is tried; the rest: the command line. F1 on the title, then SIGTERM: the program
# ends with $expected; the same again with SIGKILL: nothing is left.
box_then_signals() {
    local what=$1
    shift
    for signal in TERM KILL; do
        "$@" > out.txt 2>&1 &
        pid=$!
        window=""
        if [ "$expected" -eq 0 ]; then
            wait_for_window || fail "$what: no window titled Trazo appeared"
            box_for_f1 "$what"
        else
            box_with_keyboard "$what"
        fi
        name=$(ps -o comm= -p "${boxes%% *}")
        [ "$name" = trazo ] || fail "$what: the box's process is named '$name', not trazo"
        kill -"$signal" "$pid"
        ended || fail "$what: SIG$signal during a box did not end the program"
        wait "$pid" 2>/dev/null
        code=$?
        [ "$signal" = KILL ] || [ "$code" -eq "$expected" ] ||
            fail "$what: SIG$signal during a box gave exit code $code"
        nothing_left "$what, SIG$signal"
    done
}

# No /proc: the box's process is still started from the program's own file.
if [ "$(id -u)" -eq 0 ] && unshare -m true 2> /dev/null; then
    cat > no-proc <<'SCRIPT'
#!/bin/sh
exec unshare -m sh -c 'mount -t tmpfs tmpfs /proc && exec "$@"' sh "$@"
SCRIPT
    chmod +x no-proc
    expected=0 box_then_signals "no /proc" ./no-proc "$program" --window
    no_proc="no /proc,"
else
    no_proc="(no /proc: not tried, needs root)"
fi

# Without a window manager a box is put over the game's window and kept whole on the screen: the
# welcome box, and the help box, wider than the game's window, over a window in the middle of a
# 1024 x 768 screen.
placed_over_the_game() {
    box_with_keyboard "placing $1"
    eval "$(xdotool getwindowgeometry --shell "$game" | sed 's/^/game_/')"
    eval "$(xdotool getwindowgeometry --shell "$box_window" | sed 's/^/box_/')"
    read -r screen_width screen_height <<< "$(xdotool getdisplaygeometry)"
    local box_centre=$((box_X + box_WIDTH / 2)) game_centre=$((game_X + game_WIDTH / 2))
    [ "$box_X" -ge 0 ] && [ $((box_X + box_WIDTH)) -le "$screen_width" ] && [ "$box_Y" -ge 0 ] &&
        [ $((box_Y + box_HEIGHT)) -le "$screen_height" ] &&
        [ "$box_centre" -ge $((game_centre - 2)) ] && [ "$box_centre" -le $((game_centre + 2)) ] ||
        fail "placing $1: the box ${box_WIDTH}x${box_HEIGHT}+${box_X}+${box_Y} over the game's" \
            "window ${game_WIDTH}x${game_HEIGHT}+${game_X}+${game_Y} on ${screen_width}x${screen_height}"
    placed_width=$box_WIDTH
}
"$program" --window > out.txt 2>&1 &
pid=$!
wait_for_window || fail "placing: no window titled Trazo appeared"
game=$(xdotool search --name '^Trazo$' | head -n 1)
# F1 once the title is drawn and waits for a key.
wait_for_still_screen placing-title.png || fail "placing: the program showed no still title"
xdotool key F1
placed_over_the_game "the first box"
first_window=$box_window
# Answered, the next box is the help (a welcome box, if one came first, goes with Return).
xdotool key --window "$first_window" Return
for _ in $(seq 1 100); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" != "$first_window" ] && break
    sleep 0.1
done
if [ "$placed_width" -lt 640 ]; then
    xdotool key F1
    placed_over_the_game "the help box"
fi
[ "$placed_width" -gt 640 ] || fail "placing: the help box is only $placed_width pixels wide"
kill -TERM "$pid"
ended || fail "placing: SIGTERM did not end the program"
wait "$pid" 2>/dev/null

# SDL asked for Wayland where there is none: no video; the box that says so has a process of its
# own too, and the program ends with 1.
expected=1 box_then_signals "Wayland asked for" env -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR \
    SDL_VIDEODRIVER=wayland "$program"

# The no-data box belongs to no window of ours: it takes the keyboard, and Return answers it.
mkdir -p alone/empty
cp "$program" alone/trazo
(cd alone/empty && exec ../trazo > ../../out.txt 2>&1) &
pid=$!
window=""
box_with_keyboard "no data"
tap_until 30 Return program_ended || fail "no data: Return did not answer the box"
wait "$pid"
code=$?
[ "$code" -eq 1 ] || fail "no data: exit code $code"

# A variable of the user's environment named like anything of ours makes no box of the program.
version=$(TRAZO_MESSAGE_BOX="0 0" timeout 5 "$program" --version < /dev/null)
[ "$version" = "trazo $("$program" --version | cut -d' ' -f2)" ] && [ -n "$version" ] ||
    fail "TRAZO_MESSAGE_BOX in the environment: '$version'"

# The box's own argument typed by a person is refused with a word on why, never silently.
for request in "--window" "1 0 1"; do
    said=$(timeout 5 "$program" --message-box-for-the-game "$request" < /dev/null 2>&1)
    code=$?
    [ "$code" -eq 2 ] && [[ "$said" == *"not an option for people"* ]] ||
        fail "--message-box-for-the-game '$request' by hand: exit $code, said '$said'"
done

# German text under a character type that is not UTF-8: the box shows what it shows under a
# UTF-8 one (not a text cut at its first "ü": "F1 f").
box_still() {  # FILE
    import -window "$box_window" box-a.png 2>/dev/null || return 1
    sleep 0.3
    import -window "$box_window" "$1" 2>/dev/null && same_pictures box-a.png "$1" &&
        [ "$(convert "$1" -format '%k' info:)" -ge 4 ]
}
box_picture() {
    env -u LC_ALL -u LC_MESSAGES LANG=de_DE.UTF-8 LC_CTYPE="$1" "$program" --window > out.txt 2>&1 &
    pid=$!
    window=""
    wait_for_window || fail "LC_CTYPE=$1: no window"
    box_for_f1 "LC_CTYPE=$1"
    # The box drawn: two pictures of it a moment apart are the same, and show more than a face.
    wait_until 60 box_still "box-$1.png" || fail "LC_CTYPE=$1: no picture of the box"
    kill -TERM "$pid"
    ended || fail "LC_CTYPE=$1: SIGTERM did not end the program"
    wait "$pid" 2>/dev/null
}
box_picture C.UTF-8
box_picture C
differing=$(compare -metric AE box-C.UTF-8.png box-C.png null: 2>&1)
[ "$differing" = 0 ] ||
    fail "the German box under LC_CTYPE=C differs from the one under C.UTF-8 ($differing pixels)"

echo "PASS: an X display full for a moment tried again; SIGTERM and SIGKILL during a box with" \
     "$no_proc and with Wayland asked for where there" \
     "is none; the box's process is named trazo; the no-data box takes the keyboard; no box from" \
     "the environment; German text whole under LC_CTYPE=C"
