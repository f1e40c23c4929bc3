#!/usr/bin/env bash
# The command line and recorded games with the real program. Without a display: --help, --version,
# a wrong option (exit 2), bad recordings refused by name (exit 2). In a virtual X server: a short
# game played with the keyboard under --record (a lost life, a capture, a pause with a screen dump,
# Esc); --verify on its file exits 0 and shows the capture and the lost life; --replay plays it
# again, and a screen dump in the replayed pause equals the recorded game's dump there.
#   recording_smoke.sh PROGRAM DATA_FOLDER
set -u
program=$(realpath "$1")
data=$(realpath "$2")

fail() {
    echo "FAIL: $*"
    for log in "${work:-.}"/*.txt; do [ -s "$log" ] && { echo "--- $log"; cat "$log"; }; done
    [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null
    exit 1
}

if [ -z "${SMOKE_INSIDE_X:-}" ]; then
    out=$(env -u DISPLAY "$program" --help) || fail "--help failed"
    grep -q -- '--replay FILE' <<< "$out" || fail "--help does not show --replay"
    out=$(env -u DISPLAY "$program" --version) || fail "--version failed"
    grep -qE '^trazo [0-9]+\.[0-9]+\.[0-9]+$' <<< "$out" || fail "--version printed '$out'"
    env -u DISPLAY "$program" --bogus > /dev/null 2> err.txt
    [ $? -eq 2 ] || fail "an unknown option did not exit 2"
    [ "$(head -n 1 err.txt)" = "trazo: unrecognized option '--bogus'" ] || fail "$(cat err.txt)"
    rm -f err.txt
    # An answer that cannot be written (a full disk, a closed output) is a failure, said so.
    for case in "--help >/dev/full" "--version >/dev/full" "--version >&-"; do
        eval "env -u DISPLAY \"\$program\" $case" 2> err.txt
        code=$?
        [ "$code" -eq 2 ] && grep -q "^trazo: cannot write the output: " err.txt ||
            fail "$case: exit $code, said '$(cat err.txt)'"
    done
    rm -f err.txt
    bad=$(mktemp -d) || { echo "FAIL: no temporary file or folder can be made" >&2; exit 1; }
    : > "$bad/empty.trz"
    printf 'TRAZOREC\002\000' > "$bad/cut.trz"
    printf 'RIFF0000WAVEfmt ' > "$bad/other.trz"
    for case in "empty.trz:is empty" "cut.trz:ends inside its header" \
        "other.trz:is not a Trazo recording" "none.trz:No such file or directory"; do
        file=$bad/${case%%:*}
        for option in --verify --replay; do
            message=$(env -u DISPLAY "$program" "$option" "$file" 2>&1 > /dev/null)
            code=$?
            [ $code -eq 2 ] || fail "$option ${case%%:*} exited $code"
            [ "$message" = "trazo: $file: ${case#*:}" ] || fail "$option said: $message"
        done
    done
    # Without /proc the program still finds itself: from another folder, --verify runs the
    # checker installed beside it, with the data beside it.
    if [ "$(id -u)" -eq 0 ] && unshare -m true 2> /dev/null; then
        stored=$(dirname "$(realpath "$0")")/../recordings
        cp "$(ls "$stored"/*.trz | head -n 1)" "$bad/game.trz"
        said=$(cd "$bad" && env -u DISPLAY unshare -m sh -c \
            'mount -t tmpfs tmpfs /proc && exec "$@"' sh "$program" --verify game.trz 2>&1)
        code=$?
        [ "$code" -eq 0 ] || fail "--verify without /proc from another folder: exit $code: $said"
    fi
    rm -rf "$bad"
fi

source "$(dirname "$(realpath "$0")")/smoke_common.sh"
run_inside_x_server "$0" "$program" "$data"
enter_game_folder "$data"
export SDL_AUDIODRIVER=dummy

# A screen dump (F11) written in full.
dump_written() { [ "$(stat -c %s "$1" 2> /dev/null)" = 614454 ]; }

# The monsters start where the game's random start puts them: now and then one runs into a trail
# and the game recorded is not the one meant (no capture, or no life lost). That is the game's
# luck, not a fault of the recording, so such a game is played again, up to three times; a
# recording that does not verify fails at once.
record_game() {
    rm -rf recorded game.trz
    mkdir recorded
    cd recorded || exit 1
    "$program" --data "$work" --record ../game.trz > ../record.txt 2>&1 &
    pid=$!
    wait_for_window || fail "no window for the recorded game"
    start_game_from_title || fail "no game started from the title"
    # A trail that runs into itself: a life lost. Then from the top border down, left and up
    # again: a piece of the field cut off. Each key is held until its effect shows.
    stroke_into_itself
    stroke_to_claim
    # The pause (a screen still for a second: in the game the monster moves every frame), a screen
    # dump in it, and the game again. The pause lasts three seconds at least, and as long as two
    # more dumps take: the replay's pause, as long in polls, must be caught by its dumps, which
    # take longer on a busy machine.
    tap_until 30 p screen_still paused.png 1 || fail "P did not pause the recorded game"
    xdotool key F11
    wait_until 30 dump_written TZDMP000.BMP || fail "no screen dump in the recorded pause"
    sleep 2
    for more in TZDMP001.BMP TZDMP002.BMP; do
        xdotool key F11
        wait_until 30 dump_written "$more" || fail "no second screen dump in the recorded pause"
    done
    tap_until 30 p screen_differs_from paused.png || fail "P did not end the recorded pause"
    # Esc: the game ends and is written.
    tap_until 30 Escape test -f ../game.trz || fail "no recording after the game ended"
    kill -TERM "$pid"
    wait "$pid" || fail "the recording program did not end cleanly"
    pid=
    cd .. || exit 1
    [ -f recorded/TZDMP000.BMP ] || fail "no screen dump in the recorded pause"
}

mkdir replayed
for attempt in 1 2 3 4 5; do
    record_game
    "$program" --data "$data" --verify game.trz > verify.txt 2>&1 || fail "--verify exited $?"
    figures=$(head -n 1 verify.txt)
    lives=$(sed -E 's/.*lives ([0-9]+).*/\1/' <<< "$figures")
    claimed=$(sed -E 's/.*claimed ([0-9]+) pixels.*/\1/' <<< "$figures")
    # The border alone is 4464 pixels.
    [ "$lives" -lt 3 ] && [ "$claimed" -gt 6000 ] && break
    echo "game $attempt was not the one meant (a monster's luck?): $figures"
    [ "$attempt" -lt 5 ] || fail "no life lost or nothing claimed in five games: $figures"
done

# The replay keeps the recorded game's pace, so its pause comes as late as the recorded one did:
# on a busy machine the strokes before it take longer than on an idle one.
game_seconds=$(sed -n 's/^game time \([0-9]*\).*/\1/p' verify.txt)
cd replayed || exit 1
"$program" --data "$work" --replay ../game.trz > ../replay.txt 2>&1 &
pid=$!
wait_for_window || fail "no window for the replay"
# The replay starts its game at once and pauses where the recorded game did: screen dumps until
# one equals the recorded game's dump in its pause, until a minute and a half after the recorded
# game's time.
# (F11 before the window has the keyboard is lost: another is pressed after 10 s without a dump.)
differing=none
deadline=$((SECONDS + ${game_seconds:-0} + 90))
while [ $SECONDS -lt $deadline ]; do
    dumps=$(ls TZDMP*.BMP 2> /dev/null | wc -l)
    shot=$(printf 'TZDMP%03d.BMP' "$dumps")
    tap_until 30 F11 test -e "$shot" && wait_until 30 dump_written "$shot" ||
        fail "no screen dump in the replay"
    differing=$(compare -metric AE "$shot" ../recorded/TZDMP000.BMP null: 2>&1)
    [ "$differing" = "0" ] && break
done
[ "$differing" = "0" ] ||
    fail "no screen of the replay equals the recorded pause's (the last differs in $differing)"
kill -TERM "$pid"
wait "$pid" || fail "the replaying program did not end cleanly"
echo "recorded, verified and replayed: $figures"
