#!/usr/bin/env bash
# Recorded games tried as an attacker and an unlucky user would, with the real programs.
# Without a display: --record (and the robot's) refuses a place it cannot write before anything is
# played; a file claiming 2^62 key polls is refused at once; bash completion.
# In a virtual X server: a replay whose recording holds P down for minutes ends within a second on
# SIGTERM, Ctrl+C and Esc (Esc: to the title); a game recorded with the keyboard and cut by SIGTERM
# in its pause verifies and replays to its end, the game-over screen and the title; --verify reads
# its file once (a FIFO with a writer, <(...), /dev/stdin, a name starting with "-") and says
# "no data" without the game's data; a game whose recording cannot be written exits 1.
#   hostile_recording_smoke.sh PROGRAM DATA_FOLDER ROBOT COMPLETION
set -u
script=$(realpath "$0")
program=$(realpath "$1")
data=$(realpath "$2")
robot=$(realpath "$3")
completion=$(realpath "$4")
verifier=$(dirname "$program")/trazo-verify

fail() {
    echo "FAIL: $*"
    for log in "${work:-.}"/*.txt; do [ -s "$log" ] && { echo "--- $log"; cat "$log"; }; done
    [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null
    exit 1
}

# A recording of format version 2 with the given key answers and trailer, made here with Python's
# own CRC-32: FILE ANSWERS_HEX POLLS FRAMES MILLISECONDS
craft() {
    python3 - "$@" << 'EOF'
import struct, sys, zlib
path, answers, polls, frames, ms = sys.argv[1], bytes.fromhex(sys.argv[2]), *map(int, sys.argv[3:])
body = b'TRAZOREC' + struct.pack('<HB', 2, 5) + b'1.0.0' + struct.pack('<IBBBiBI', 7, 1, 0, 6, 0, 0, len(answers))
body += answers + b'TZND' + struct.pack('<BQIIiiiiQ', 1, polls, frames, ms, 1, 0, 3, 0, 0)
open(path, 'wb').write(body + struct.pack('<I', zlib.crc32(body)))
EOF
}
leb() { python3 -c "import sys
n=int(sys.argv[1]); out=b''
while True:
    b=n&0x7f; n>>=7
    out+=bytes([b|(0x80 if n else 0)])
    if not n: break
print(out.hex())" "$1"; }

# The first frame polls the four cursor keys three times and Esc, then P: P goes down at the 14th
# poll and is held for the rest of the game's polls.
held_p() {  # FILE POLLS_HELD MILLISECONDS
    craft "$1" "0d0150$(leb "$2")00" $(($2 + 13)) 1 "$3"
}

if [ -z "${SMOKE_INSIDE_X:-}" ]; then
    work=$(mktemp -d) || { echo "FAIL: no temporary file or folder can be made" >&2; exit 1; }
    trap 'rm -rf "$work"' EXIT
    cd "$work" || exit 1
    mkdir folder empty
    # Each refused before the game starts (no display here: a start would exit 1).
    for case in "missing/game.trz:missing/game.trz: No such file or directory" \
        "folder:folder: is a folder" "/dev/full:/dev/full: exists and is not a regular file" \
        "/proc/game.trz:/proc/game.trz: No such file or directory"; do
        target=${case%%:*}
        message=$(env -u DISPLAY "$program" --record "$target" 2>&1 > /dev/null)
        code=$?
        [ $code -eq 2 ] || fail "--record $target exited $code: $message"
        [ "$message" = "trazo: cannot record games: ${case#*:}" ] || fail "--record said: $message"
    done
    [ -c /dev/full ] || fail "/dev/full is no longer a device"
    [ -z "$(ls folder)" ] || fail "a refused target left files behind"

    # 2^62 polls held after P: refused at once, by both programs.
    held_p huge.trz $(((1 << 62) - 13)) 200000
    for option in --verify --replay; do
        message=$(timeout 10 env -u DISPLAY "$program" "$option" huge.trz 2>&1 > /dev/null)
        code=$?
        [ $code -eq 2 ] || fail "$option of 2^62 polls exited $code"
        grep -q "claims 4611686018427387904 key polls" <<< "$message" || fail "said: $message"
    done

    # Two days of play claimed in 89 bytes: an honest recording may be that long, so it is taken,
    # but the checker says beforehand what it claims and may cost, shows its progress on a
    # terminal, and --max-seconds ends the work (exit 3). A bound that is no whole number of
    # seconds is a wrong command line.
    verifier=$(dirname "$program")/trazo-verify
    frames=6912000
    craft dear.trz "$(leb $((frames * 15)))00" $((frames * 15)) $frames $((frames * 25))
    script -qec "$verifier --data $data --max-seconds 2 dear.trz" /dev/null > verify.txt 2>&1
    code=$?
    [ $code -eq 3 ] || fail "--max-seconds 2 on two days of play exited $code: $(cat verify.txt)"
    tr '\r' '\n' < verify.txt > lines.txt
    grep -q "^trazo-verify: dear.trz claims 6912000 frames (48 h 0 min of play) from level 1" \
        lines.txt && grep -q "^checking dear.trz: frame [0-9]* of 6912000" lines.txt &&
        grep -q "trazo: dear.trz not verified within 2 s" lines.txt ||
        fail "the checker on two days of play said: $(cat lines.txt)"
    for bound in 0 -1 x 1.5 ""; do
        "$verifier" --data "$data" --max-seconds "$bound" dear.trz > verify.txt 2>&1
        code=$?
        [ $code -eq 2 ] || fail "--max-seconds '$bound' exited $code: $(cat verify.txt)"
    done
    rm -f dear.trz lines.txt

    # The robot: an unwritable place is refused at once.
    "$robot" --data "$data" --levels 1 --record /proc/runs > robot.txt 2>&1
    code=$?
    [ $code -eq 2 ] || fail "the robot recording to /proc exited $code"
    # --games 1 ends the run with the first game, a level it never wins given up (Esc ends the
    # game): that game kept, whole, and no second one begun and kept.
    timeout 60 "$robot" --data "$data" --from 90 --levels 1 --games 1 --stall 40 \
        --record one > robot.txt 2>&1 || fail "the robot's one game exited $?: $(cat robot.txt)"
    [ "$(ls one)" = game.trz ] || fail "the robot's one game left: $(ls one)"
    env -u DISPLAY "$program" --data "$data" --verify one/game.trz > verify.txt 2>&1 ||
        fail "the robot's one game does not verify: $(cat verify.txt)"
    grep -q "^replayed: level 90, .* 43 frames, .*polls$" verify.txt ||
        fail "the robot's one game is not the one played: $(head -n 1 verify.txt)"

    # Bash completion: files after --replay=, and no second game source after --record.
    out=$(bash -c 'source "$1"; touch game.trz
        COMP_WORDS=(trazo --replay = ga); COMP_CWORD=3; _trazo; echo "${COMPREPLY[*]}"
        COMP_WORDS=(trazo --record x.trz --); COMP_CWORD=3; _trazo; echo "${COMPREPLY[*]}"' \
        _ "$completion")
    [ "$out" = $'game.trz\n--help --version --window --data --no-best' ] || fail "completion gave: $out"
    rm -rf robot.txt verify.txt one
    cd / && rm -rf "$work"
    trap - EXIT
fi

source "$(dirname "$script")/smoke_common.sh"
run_inside_x_server "$script" "$program" "$data" "$robot" "$completion"
enter_game_folder "$data"
export SDL_AUDIODRIVER=dummy
set -m  # each run its own process group, with Ctrl+C's signal not ignored

# The title as the program shows it in a window: where a replay ends, the title comes.
title_picture title.png --data "$work" --window || fail "no still title in a window"

# Ends within a second of the signal, and cleanly.
ends_soon() {  # WHAT
    for _ in $(seq 1 10); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "$1: the replay still runs a second later"
    wait "$pid" || fail "$1: the replaying program exited $?"
    pid=
}

# P held for ten minutes of polls in the replay's first frame.
held_p held.trz 600000 200000
for signal in TERM INT; do
    "$program" --data "$work" --window --replay held.trz > replay.txt 2>&1 &
    pid=$!
    wait_for_window || fail "no window for the replay"
    # The pause P put on the screen: the replay is held in its wait.
    wait_for_still_screen held.png || fail "SIG$signal: the replay never showed its pause"
    kill -"$signal" -- "-$pid"  # the whole process group, as Ctrl+C in a terminal
    ends_soon "SIG$signal"
done
"$program" --data "$work" --window --replay held.trz > replay.txt 2>&1 &
pid=$!
wait_for_window || fail "no window for the replay"
wait_for_still_screen held.png || fail "Esc: the replay never showed its pause"
# Esc leaves the replay: the game-over screen, the title after three seconds.
tap_until 30 Escape screen_differs_from held.png || fail "Esc did not leave the held wait"
wait_for_screen_equal title.png || fail "Esc in a held wait did not lead the replay to the title"
leave_through_menu || fail "Esc in a held wait did not lead the replay to the title"
wait "$pid" || fail "the replay left with Esc exited $?"
pid=

# A game cut by SIGTERM in its pause.
"$program" --data "$work" --window --record paused.trz > record.txt 2>&1 &
pid=$!
wait_for_window || fail "no window for the recorded game"
start_game_from_title || fail "no game started from the title"
# The pause: a screen still for a second (in the game the monster moves every frame).
tap_until 30 p screen_still paused.png 1 || fail "P did not pause the game"
kill -TERM "$pid"
wait "$pid" || fail "the recording program did not end cleanly"
pid=
[ -f paused.trz ] || fail "no recording of the paused game"
grep -q "recorded in paused.trz" record.txt || fail "the name written was not said"
"$program" --data "$work" --verify paused.trz > verify.txt 2>&1 || fail "--verify exited $?"
# Read once, as it comes: a FIFO with a writer, <(...), /dev/stdin, a name that starts with "-".
cp paused.trz ./-g.trz
"$program" --data "$work" --verify=-g.trz > verify.txt 2>&1 || fail "--verify=-g.trz: exit $?"
"$program" --data "$work" --verify -g.trz > verify.txt 2>&1 || fail "--verify -g.trz: exit $?"
"$program" --data "$work" --verify <(cat paused.trz) > verify.txt 2>&1 ||
    fail "--verify <(cat) exited $?"
"$program" --data "$work" --verify /dev/stdin < paused.trz > verify.txt 2>&1 ||
    fail "--verify /dev/stdin exited $?"
mkfifo fifo.trz
(sleep 0.5; cat paused.trz > fifo.trz) &
timeout 20 "$program" --data "$work" --verify fifo.trz > verify.txt 2>&1 ||
    fail "--verify of a FIFO with a writer exited $?"
wait
# Without data there is nothing to compare with: said so, exit 2, not "differs".
mkdir empty
"$verifier" --data empty -- paused.trz > verify.txt 2> nodata.txt
code=$?
[ $code -eq 2 ] || fail "trazo-verify without data exited $code"
grep -q "no data" nodata.txt || fail "trazo-verify without data said: $(cat nodata.txt)"
rm -f nodata.txt
"$program" --data "$work" --window --replay paused.trz > replay.txt 2>&1 &
pid=$!
wait_for_window || fail "no window for the replay of the paused game"
# The game, its pause, the game-over screen's three seconds, then the title.
wait_for_screen_equal title.png ||
    fail "the replay of a game ended in its pause did not reach the title"
leave_through_menu || fail "the replay of a game ended in its pause did not reach the title"
wait "$pid" || fail "the replay of the paused game exited $?"
pid=
grep -q "^trazo: the replay ended as recorded: level 1, score " replay.txt ||
    fail "the replay of the paused game did not say it ended as recorded: $(cat replay.txt)"

# A game whose recording cannot be written when it ends (its folder went away): said, exit 1.
mkdir gone
"$program" --data "$work" --window --record gone/game.trz > record.txt 2> gone.txt &
pid=$!
wait_for_window || fail "no window for the game that cannot be written"
rm -rf gone
start_game_from_title || fail "no game started from the title (recording cannot be written)"
kill -TERM "$pid"
wait "$pid"
code=$?
pid=
[ $code -eq 1 ] || fail "a game that could not be written: exit $code"
grep -q "cannot write the recording gone/game.trz" gone.txt || fail "said: $(cat gone.txt)"
rm -f gone.txt
echo "hostile and unlucky recordings handled"
