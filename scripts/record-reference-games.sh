#!/usr/bin/env bash
# Records the stored set of games in tests/recordings/ anew, with the game's data from our own
# tools (build/data): the robot's games from fixed seeds, and one game played with the keyboard in
# the real program under a virtual X server. Each is verified before it replaces the stored one.
# Run it only for a deliberate change of the rules, and name that change in the commit; any other
# change that makes the stored games differ is a fault (docs/recordings.md).
#   scripts/record-reference-games.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
set_dir=$root/tests/recordings
build=$root/build

if [ -z "${RECORD_INSIDE_X:-}" ]; then
    "$root/scripts/build.sh" > /dev/null
    export RECORD_INSIDE_X=1
    exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0"
fi

work=$(mktemp -d)
pid=
robots=()
# At any exit: the robots still playing (one failed, or the script was stopped) and the program
# are ended, and nothing half made is left.
clean_up() {
    local id
    for id in "${robots[@]}" $pid; do kill "$id" 2> /dev/null || true; done
    wait 2> /dev/null || true
    rm -rf "$work"
}
trap clean_up EXIT
data=$build/data

# NAME SEED FIRST_LEVEL LEVELS STALL: the robot's first game, won or lost; a level not won in STALL
# frames is given up with Esc, which ends the game (and keeps the stored games short to verify).
# The games are played side by side, each by its own process with its own seed.
robot_game() {
    "$build/tools/robot/trazo-robot" --data "$data" --record "$work/$1" --seed "$2" \
        --from "$3" --levels "$4" --games 1 --stall "$5" > "$work/$1.txt" &
    robots+=($!)
}
robot_game robot-levels-1-2 1 1 2 6000
robot_game robot-level-6 6 6 1 2000
robot_game robot-level-20 20 20 1 2000
robot_game robot-level-38 38 38 1 2000
robot_game robot-level-90 90 90 1 2000
for robot in "${robots[@]}"; do wait "$robot"; done
robots=()
for name in robot-levels-1-2 robot-level-6 robot-level-20 robot-level-38 robot-level-90; do
    mv "$work/$name/game.trz" "$work/$name.trz"
done

# The keyboard game: the real program in a window, keys sent by xdotool. A capture, a pause (P),
# F2 twice, a trail run into itself (a life lost), a trail left standing in the open until a
# monster runs into it or the player (another), Esc. Timing makes every run of this a different
# game; any of them will do, as long as it holds what it is meant to.
hold() {  # KEY SECONDS
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
    sleep 0.05
}
keyboard_game() {
    rm -rf "$work/keys" "$work/keys.trz"
    mkdir "$work/keys"
    (cd "$work/keys" && SDL_AUDIODRIVER=dummy exec "$build/trazo" --data "$data" --window \
        --no-best --record "$work/keys.trz") > "$work/keys.txt" 2>&1 &
    pid=$!
    for _ in $(seq 1 100); do
        xdotool search --name '^Trazo$' > /dev/null 2>&1 && break
        sleep 0.1
    done
    sleep 1
    xdotool key Return  # the menu
    sleep 0.6
    xdotool key Return  # a game
    sleep 1
    hold Down 0.35      # from the top border down, left and up again: a piece cut off
    hold Left 0.8
    hold Up 0.6
    sleep 0.3
    hold p 0.2          # a pause
    sleep 1
    hold p 0.2
    hold F2 0.1         # small sprites, and back
    sleep 0.5
    hold F2 0.1
    hold Left 0.3       # along the border, then a trail run into itself: a life lost
    hold Down 0.3
    hold Right 0.15
    hold Up 0.1
    hold Left 0.3
    sleep 1
    hold Down 1.0       # from the start on the top border into the open, and wait there
    hold Right 1.2
    sleep 8
    hold Escape 0.2     # the game ends and is written
    sleep 1
    kill -TERM "$pid"
    wait "$pid" || true
    pid=
}
for attempt in 1 2 3 4 5; do
    keyboard_game
    if [ -f "$work/keys.trz" ] &&
        figures=$("$build/trazo-verify" --data "$data" "$work/keys.trz" | head -n 1); then
        lives=$(sed -E 's/.*lives ([0-9]+).*/\1/' <<< "$figures")
        claimed=$(sed -E 's/.*claimed ([0-9]+) pixels.*/\1/' <<< "$figures")
        # The border alone is 4464 pixels.
        [ "$lives" -lt 2 ] && [ "$claimed" -gt 6000 ] && break
        echo "keyboard game $attempt was not the one meant (a monster's luck?): $figures"
    fi
    [ "$attempt" -lt 5 ] || { echo "no keyboard game as meant in five tries" >&2; exit 1; }
done
mv "$work/keys.trz" "$work/keys-pause-f2-life-lost.trz"

for game in "$work"/*.trz; do
    "$build/trazo-verify" --data "$data" "$game" | head -n 1 | sed "s|^|$(basename "$game"): |"
done
rm -f "$set_dir"/*.trz
cp "$work"/*.trz "$set_dir/"
ls -l "$set_dir"/*.trz
