#!/usr/bin/env bash
# A short demonstration of the real program in a virtual X server, played with xdotool along a
# scripted route: the title, the menu, and a game in which the player cuts three pieces off the
# field. Screenshots go to OUTPUT_FOLDER (default demo/) as numbered PNG files, and an animated
# GIF of them as demo.gif. Builds the program first if needed.
#   scripts/robot-demo.sh [OUTPUT_FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-demo}")

if [ -z "${DEMO_INSIDE_X:-}" ]; then
    [ -x "$root/build/trazo" ] && [ -f "$root/build/data/DATA.ONE" ] || "$root/scripts/build.sh"
    export DEMO_INSIDE_X=1
    exec xvfb-run -a -s "-screen 0 1280x960x24 -noreset" "$0" "$out"
fi

mkdir -p "$out"
rm -f "$out"/shot-*.png "$out/demo.gif"
work=$(mktemp -d)
pid=
shooter=
# Runs at every exit, under set -e too: a process already gone (or never started) is no failure
# of the clean-up, and the script's own status stays the one it ends with.
clean_up() {
    local id
    for id in $shooter $pid; do kill "$id" 2> /dev/null || true; done
    rm -rf "$work"
}
trap clean_up EXIT
cd "$work"
for archive in ONLY.ONE DATA.ONE AUDIO.ONE VIDEO.ONE; do ln -s "$root/build/data/$archive" .; done

# The waits for the program's screens (a still title, a changed screen), as the smoke tests wait.
# shellcheck source=tests/smoke/smoke_common.sh
. "$root/tests/smoke/smoke_common.sh"

export SDL_AUDIODRIVER=dummy LANG=en_US.UTF-8
"$root/build/trazo" > program.txt 2>&1 &
pid=$!
shooter=
wait_for_window || { echo "no window titled Trazo appeared" >&2; exit 1; }
wait_for_still_screen title.png || { echo "the program showed no still title" >&2; exit 1; }

# Screenshots as fast as the X server gives them, numbered in order, until stopped.
shoot() {
    local n=0
    while true; do
        import -window root "$out/shot-$(printf %04d "$n").png" 2> /dev/null || true
        n=$((n + 1))
        sleep 0.15
    done
}
shoot &
shooter=$!

# Holds a cursor key for SECONDS: the player moves about 120 pixels a second.
hold() {  # KEY SECONDS
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
}

sleep 1             # the title a moment in the demonstration
# Each key is tapped until its screen shows: the menu, then the game.
tap_until 30 Escape screen_differs_from title.png || { echo "Esc gave no menu" >&2; exit 1; }
wait_for_still_screen menu.png || { echo "the menu did not come" >&2; exit 1; }
tap_until 30 Return screen_differs_from menu.png || { echo "Return gave no game" >&2; exit 1; }

# The player starts on the top border. Each piece: out into the open, across, and back to the
# border, which closes the trail and claims the side without the monster. The game slows down on
# a busy machine, so every way back is held longer than it needs: against the border the player
# simply stops.
hold Left 1.2
hold Down 0.8
hold Right 1.0
hold Up 3
sleep 0.5
hold Right 2.0
hold Down 1.0
hold Right 0.8
hold Up 3
sleep 0.5
hold Left 8          # along the top border into the corner
hold Down 1.5        # down the left border
hold Right 1.0
hold Down 1.0
hold Left 3
sleep 1.5

kill "$shooter"
wait "$shooter" 2> /dev/null || true
shooter=
# Esc until the game over screen stands still, Return until it gives way to the title.
tap_until 30 Escape screen_still game-over.png || { echo "Esc ended no game" >&2; exit 1; }
convert game-over.png "$out/shot-9999.png"
tap_until 30 Return screen_differs_from game-over.png ||
    { echo "Return did not leave the game over screen" >&2; exit 1; }
if ! kill "$pid" 2> /dev/null; then
    echo "the program ended before the demonstration did:" >&2
    cat program.txt >&2
    exit 1
fi
pid=

frames=$(ls "$out"/shot-*.png | wc -l)
convert -delay 15 -loop 0 "$out"/shot-*.png -resize 640x480 -layers Optimize "$out/demo.gif"
echo "$frames screenshots and $out/demo.gif"
