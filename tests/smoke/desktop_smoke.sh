#!/usr/bin/env bash
# The real program as a citizen of a desktop without a window manager, in a virtual X server: a
# quit request while a message box is open (SIGTERM, Ctrl+C to the process group) ends the box
# and the program in order with exit code 0; SIGKILL during a box leaves neither the box's
# process nor the game's window behind; an Enter pressed as Alt+Enter never reaches the title,
# even with Alt let go first; and without any display the program fails with exit code 1.
#   desktop_smoke.sh PROGRAM DATA_FOLDER
set -u
program=$(realpath "$1")
data=$(realpath "$2")

# No display at all: the message, then a failure (checked before the X server is started).
if [ -z "${SMOKE_INSIDE_X:-}" ]; then
    nodisplay=$(mktemp) || { echo "FAIL: no temporary file or folder can be made" >&2; exit 1; }
    env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy "$program" > "$nodisplay" 2>&1 < /dev/null
    code=$?
    grep -q "Direct Draw: Cannot be initialized!" "$nodisplay" ||
        { echo "FAIL: no display message:"; cat "$nodisplay"; exit 1; }
    [ "$code" -eq 1 ] || { echo "FAIL: without a display the exit code was $code"; exit 1; }
    rm -f "$nodisplay"
fi

source "$(dirname "$(realpath "$0")")/smoke_common.sh"
run_inside_x_server "$0" "$program" "$data"
enter_game_folder "$data"
export SDL_AUDIODRIVER=dummy
set -m  # each run its own process group, with Ctrl+C's signal not ignored

fail() {
    echo "FAIL: $*"
    [ -s out.txt ] && { echo "--- out.txt"; cat out.txt; }
    [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null
    exit 1
}

start() {
    "$program" > out.txt 2>&1 &
    pid=$!
    wait_for_window || fail "no window titled Trazo appeared"
    wait_for_still_screen title.png || fail "the title was never drawn"
}

# The box's process and the one SDL draws it from: the program's children and theirs.
box_processes() {
    local children
    children=$(pgrep -P "$pid")
    [ -n "$children" ] && echo "$children" $(for child in $children; do pgrep -P "$child"; done)
}

ended() { wait_for_program_end; }

box_with_keyboard() {
    boxes=$(box_processes)
    [ -n "$boxes" ] && [ "$(xdotool getwindowfocus)" != "$window" ]
}

# F1 on the title: the welcome box, and the box's process running.
open_box() {
    tap_until 30 F1 box_with_keyboard || fail "$1: no box with the keyboard"
}

for signal in TERM INT; do
    start
    open_box "SIG$signal"
    kill -"$signal" -- "-$pid"  # the whole process group, as Ctrl+C in a terminal
    ended || fail "SIG$signal during a box did not end the program"
    wait "$pid"
    code=$?
    [ "$code" -eq 0 ] || fail "SIG$signal during a box gave exit code $code"
    boxes_gone || fail "SIG$signal: box process $alive lives on"
done

start
open_box SIGKILL
kill -KILL "$pid"
wait "$pid" 2>/dev/null
# What the killed program leaves the X server and its box to clean up takes a moment.
wait_until 30 boxes_gone || fail "SIGKILL: box process $alive lives on"
wait_until 30 eval '! window_listed' || fail "SIGKILL: the game's window stayed"

# Alt+Enter with Alt let go before Enter: the window switches, the title stays (its dump before
# and after are the same), and the menu never opens.
dump_written() { [ "$(stat -c %s "$1" 2> /dev/null)" = 614454 ]; }
geometry() { xdotool getwindowgeometry "$window" | grep Geometry; }
switched() { [ "$(geometry)" != "$before" ]; }
start
xdotool key F11
wait_until 30 dump_written TZDMP000.BMP || fail "F11 wrote no screen dump on the title"
before=$(geometry)
xdotool keydown alt keydown Return
wait_until 30 switched
after=$(geometry)
xdotool keyup alt
# Enter stays down alone for a while, time enough for the title to see it were it let through;
# how many frames pass in that time cannot be seen from here.
sleep 1.2
xdotool keyup Return
wait_for_still_screen after.png || fail "no still screen after Alt+Enter"
xdotool key F11
wait_until 30 dump_written TZDMP001.BMP || fail "F11 wrote no screen dump after Alt+Enter"
[ "$before" != "$after" ] || fail "Alt+Enter did not switch the window ($before)"
cmp -s TZDMP000.BMP TZDMP001.BMP || fail "an Enter of Alt+Enter reached the title"
kill -TERM "$pid"
ended || fail "SIGTERM did not end the program"
echo "PASS: SIGTERM and Ctrl+C end a box and the program, SIGKILL leaves nothing, Alt+Enter's" \
     "Enter stays the window's, no display exits 1"
