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
    sleep 1
}

# The box's process and the one SDL draws it from: the program's children and theirs.
box_processes() {
    local children
    children=$(pgrep -P "$pid")
    [ -n "$children" ] && echo "$children" $(for child in $children; do pgrep -P "$child"; done)
}

# Waits up to 5 s for the program to end; false if it still runs.
ended() {
    for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

# F1 on the title: the welcome box, and the box's process running.
open_box() {
    xdotool key F1
    for _ in $(seq 1 50); do
        boxes=$(box_processes)
        [ -n "$boxes" ] && [ "$(xdotool getwindowfocus)" != "$window" ] && return 0
        sleep 0.1
    done
    fail "$1: no box with the keyboard"
}

for signal in TERM INT; do
    start
    open_box "SIG$signal"
    kill -"$signal" -- "-$pid"  # the whole process group, as Ctrl+C in a terminal
    ended || fail "SIG$signal during a box did not end the program"
    wait "$pid"
    code=$?
    [ "$code" -eq 0 ] || fail "SIG$signal during a box gave exit code $code"
    for process in $boxes; do
        state=$(ps -o stat= -p "$process" 2>/dev/null)
        [ -z "$state" ] || [ "${state:0:1}" = Z ] || fail "SIG$signal: box process $process lives on"
    done
done

start
open_box SIGKILL
kill -KILL "$pid"
wait "$pid" 2>/dev/null
sleep 1
for process in $boxes; do
    state=$(ps -o stat= -p "$process" 2>/dev/null)
    [ -z "$state" ] || [ "${state:0:1}" = Z ] || fail "SIGKILL: box process $process lives on"
done
[ -z "$(xdotool search --name '^Trazo$' 2>/dev/null)" ] || fail "SIGKILL: the game's window stayed"

# Alt+Enter with Alt let go before Enter: the window switches, the title stays (its dump before
# and after are the same), and the menu never opens.
start
xdotool key F11
before=$(xdotool getwindowgeometry "$window" | grep Geometry)
xdotool keydown alt keydown Return
sleep 0.2
xdotool keyup alt
sleep 1.2
xdotool keyup Return
sleep 0.5
xdotool key F11
sleep 0.5
after=$(xdotool getwindowgeometry "$window" | grep Geometry)
[ "$before" != "$after" ] || fail "Alt+Enter did not switch the window ($before)"
cmp -s TZDMP000.BMP TZDMP001.BMP || fail "an Enter of Alt+Enter reached the title"
kill -TERM "$pid"
ended || fail "SIGTERM did not end the program"
echo "PASS: SIGTERM and Ctrl+C end a box and the program, SIGKILL leaves nothing, Alt+Enter's" \
     "Enter stays the window's, no display exits 1"
