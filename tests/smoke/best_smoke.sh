#!/usr/bin/env bash
# The best games with the real program. Without a display: --best on an empty folder, on games that
# verify, on a changed file and on one whose name's score is not its own (exit 0, 0, 1, 1); a
# folder that is a file. In a virtual X server: a game played with the keyboard (a piece of the
# field claimed, then Esc) is kept, and the title that comes back says so in a box, once; F3 shows
# the table; the same in German. With SHOTS set, the boxes are kept there as pictures.
#   best_smoke.sh PROGRAM DATA_FOLDER
set -u
program=$(realpath "$1")
data=$(realpath "$2")
stored=$(dirname "$(realpath "$0")")/../recordings

fail() {
    echo "FAIL: $*"
    for log in "${work:-.}"/*.txt; do [ -s "$log" ] && { echo "--- $log"; cat "$log"; }; done
    [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null
    exit 1
}

# The score in a recording's trailer (the 49 bytes at its end; the score 25 bytes into them).
score_of() { python3 -c 'import sys,struct; d=open(sys.argv[1],"rb").read(); print(struct.unpack("<i", d[-49+25:-49+29])[0])' "$1"; }

if [ -z "${SMOKE_INSIDE_X:-}" ]; then
    home=$(mktemp -d) || { echo "FAIL: no temporary folder" >&2; exit 1; }
    trap 'rm -rf "$home"' EXIT
    best=$home/trazo/best
    export XDG_DATA_HOME=$home
    out=$(env -u DISPLAY "$program" --data "$data" --best 2>&1)
    code=$?
    [ $code -eq 0 ] && grep -q "No game is kept" <<< "$out" || fail "--best, empty: exit $code: $out"
    mkdir -p "$best"
    n=0
    for file in "$stored"/robot-level-6.trz "$stored"/robot-levels-1-2.trz; do
        n=$((n + 1))
        cp "$file" "$best/game-2026120$n-120000-$(score_of "$file").trz"
    done
    echo "not mine" > "$best/notes.txt"
    out=$(env -u DISPLAY "$program" --data "$data" --best 2>&1)
    code=$?
    [ $code -eq 0 ] || fail "--best on games that verify: exit $code: $out"
    [ "$(grep -c 'verified: the replay ends as recorded' <<< "$out")" -eq 2 ] ||
        fail "--best did not verify both games: $out"
    grep -q "^ 1\. .*$best/game-" <<< "$out" || fail "--best shows no file: $out"
    # A byte changed inside a game: its checksum fails.
    changed=$(ls "$best"/game-* | head -n 1)
    printf 'X' | dd of="$changed" bs=1 seek=70 conv=notrunc status=none
    out=$(env -u DISPLAY "$program" --data "$data" --best 2>&1)
    code=$?
    [ $code -eq 1 ] && grep -q "CHANGED: .*checksum" <<< "$out" ||
        fail "--best on a changed file: exit $code: $out"
    rm "$changed"
    # A name that says another score.
    other=$(ls "$best"/game-*)
    mv "$other" "${other%-*}-1.trz"
    out=$(env -u DISPLAY "$program" --data "$data" --best 2>&1)
    code=$?
    [ $code -eq 1 ] && grep -q "CHANGED: its name says 1 points" <<< "$out" ||
        fail "--best on a renamed file: exit $code: $out"
    [ -f "$best/notes.txt" ] || fail "a file not ours went"
    # No folder to read: a file stands where it should be.
    rm -rf "$home/trazo"
    echo x > "$home/trazo"
    env -u DISPLAY "$program" --data "$data" --best > out.txt 2>&1
    code=$?
    [ $code -eq 2 ] || fail "--best with a file for its folder: exit $code: $(cat out.txt)"
    rm -f out.txt
    rm -rf "$home"
    trap - EXIT
fi

source "$(dirname "$(realpath "$0")")/smoke_common.sh"
run_inside_x_server "$0" "$program" "$data"
enter_game_folder "$data"
export SDL_AUDIODRIVER=dummy
export XDG_DATA_HOME=$work/data-home
shots=${SHOTS:-}
[ -n "$shots" ] && mkdir -p "$shots"

# A box of the program named NAME is on the screen (the X11 box's name is its _NET_WM_NAME, which
# xwininfo lists).
listed_box() { xwininfo -root -children 2> /dev/null | grep -qF "\"$1\":"; }
no_listed_box() { ! listed_box "$1"; }

kept_games() { ls "$XDG_DATA_HOME"/trazo/best/game-*.trz 2> /dev/null | wc -l; }
more_kept() { [ "$(kept_games)" -gt "$before" ]; }

# A game with points: a piece of the field claimed, then Esc. A monster may run into the trail
# first; the stroke is tried again until the score shows in a kept game.
title_again() { screenshot title-now.png && same_pictures title-now.png title.png; }

play_a_game() {  # CAPTION
    before=$(kept_games)
    for game in 1 2 3; do
        start_game_from_title || fail "no game started from the title"
        # Up until the claimed share and the score change (some 10 % of the status line), not
        # only the trail showing through its gaps.
        for attempt in 1 2 3; do
            steer Down trail_grown 100 && steer Left trail_grown 200 && steer Up status_changed 4 &&
                break
        done
        # Esc ends the game, and a game with points is kept as it ends. Monsters may have spoilt
        # every stroke: a game without points is not kept, and another is played.
        tap Escape
        wait_until 30 more_kept && break
        [ "$game" -lt 3 ] || fail "no game kept after Esc in three games"
        echo "game $game scored nothing (a monster's luck?): another one"
        tap_until 60 Return title_again || fail "no title after a game that scored nothing"
    done
    # The game-over screen, then the title and its box.
    tap_until 60 Return listed_box "$1" || fail "no box '$1' on the title after the game"
}

take_box() {  # CAPTION FILE
    [ -n "$shots" ] && { sleep 0.5; screenshot "$shots/$2"; }
    tap_until 30 Return no_listed_box "$1" || fail "the box '$1' did not close"
}

for language in en de; do
    if [ $language = en ]; then
        caption="Trazo - Best games"
        export LANG=C.UTF-8
    else
        caption="Trazo - Bestenliste"
        export LANG=de_DE.UTF-8
    fi
    "$program" > "run-$language.txt" 2>&1 &
    pid=$!
    wait_for_window || fail "no window"
    wait_for_still_screen title.png || fail "no title"
    if [ $language = en ]; then
        # F3 before any game: the empty table.
        tap_until 30 F3 listed_box "$caption" || fail "F3 shows no box"
        take_box "$caption" best-empty-$language.png
    fi
    play_a_game "$caption"
    take_box "$caption" best-notice-$language.png
    # Once: the title stays without a box.
    wait_for_still_screen title.png || fail "no title after the box"
    listed_box "$caption" && fail "the box came again"
    tap_until 30 F3 listed_box "$caption" || fail "F3 shows no box"
    take_box "$caption" best-table-$language.png
    kill -TERM "$pid"
    wait "$pid" || fail "the program did not end cleanly"
    pid=
done
[ "$(kept_games)" -eq 2 ] || fail "not two games kept: $(kept_games)"
"$program" --data "$data" --best > best.txt 2>&1 || fail "--best after two games: $(cat best.txt)"
echo "two games kept, told, shown and verified"
