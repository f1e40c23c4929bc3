#!/usr/bin/env bash
# The stored games verified: every tests/recordings/*.trz played again by trazo-verify, which must
# end it exactly as recorded. Given the wasm build's verifier too (run by Node.js), each game is
# verified by both, and the two "replayed:" lines (the figures and the playfield hash) must be
# the same; and both must answer a missing file, a directory, a game through a FIFO and a file
# whose figures were changed, and a game with another program version, the same way (exit 2, 2, 0,
# 1 and 0), as well as a command line without a file and a data folder without the data (exit 2).
#   verify-all.sh DATA_FOLDER NATIVE_VERIFY [WASM_VERIFY_JS]
set -u
here=$(dirname "$(realpath "$0")")
data=$(realpath "$1")
native=$(realpath "$2")
wasm=${3:+$(realpath "$3")}
failed=0

fail() {
    echo "FAIL: $*" >&2
    failed=1
}

verifiers=(native)
[ -n "$wasm" ] && verifiers+=(wasm)
# VERIFIER ARGUMENTS...: the verifier's output in $work/out and its messages in $work/err; its
# exit code returned.
run() {
    local verifier=$1
    shift
    case "$verifier" in
        native) "$native" "$@" > "$work/out" 2> "$work/err" ;;
        wasm) node "$wasm" "$@" > "$work/out" 2> "$work/err" ;;
    esac
}

work=$(mktemp -d) || { echo "FAIL: no temporary folder can be made" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT

games=("$here"/*.trz)
# The set itself must be there: an empty folder would verify nothing and pass.
[ "${#games[@]}" -ge 6 ] && [ -f "${games[0]}" ] || {
    echo "FAIL: tests/recordings holds ${#games[@]} games, not the stored set" >&2
    exit 1
}
for game in "${games[@]}"; do
    name=$(basename "$game")
    lines=()
    for verifier in "${verifiers[@]}"; do
        if ! run "$verifier" --data "$data" -- "$game"; then
            fail "$name does not verify on the $verifier build:"
            cat "$work/out" "$work/err" | sed 's/^/    /' >&2
            continue
        fi
        lines+=("$(grep '^replayed: ' "$work/out")")
        echo "$verifier $name: $(sed -n 's/^game time \(.*\)/\1/p' "$work/out")"
    done
    if [ "${#lines[@]}" -eq 2 ] && [ "${lines[0]}" != "${lines[1]}" ]; then
        fail "$name ends differently on the two builds:"
        printf '    native %s\n    wasm   %s\n' "${lines[0]}" "${lines[1]}" >&2
    fi
done

# The answers to a wrong command line, to a data folder without the data, to what is no recording, to a game that comes through a FIFO (read as it comes, as
# from `<(...)`), to one whose figures do not match its game, and to one that names another
# program version (which is never compared); and a name with a space and a letter beyond ASCII.
mkfifo "$work/fifo.trz"
# A data folder whose VIDEO.ONE was emptied: damaged data, said so (no game is compared with it).
mkdir "$work/damaged"
cp "$data"/*.ONE "$work/damaged/"
: > "$work/damaged/VIDEO.ONE"
cp "${games[0]}" "$work/Jürgen's game.trz"
mkdir "$work/folder.trz"
python3 - "${games[0]}" "$work" <<'CHANGE'
import struct, sys, zlib
def write(name, data):
    data[-4:] = struct.pack('<I', zlib.crc32(bytes(data[:-4])))
    open(sys.argv[2] + '/' + name, 'wb').write(bytes(data))
game = open(sys.argv[1], 'rb').read()
# The trailer ends with the score, spare lives and claimed pixels (i32 each), the playfield's
# hash (u64) and the CRC-32 of all before it: the score made 10 higher is a game that differs.
data = bytearray(game)
at = len(data) - 4 - 8 - 4 * 3
struct.pack_into('<i', data, at, struct.unpack_from('<i', data, at)[0] + 10)
write('changed.trz', data)
# After "TRAZOREC" and the format version, the program version (its length, then its bytes): a
# newer program's number on the same game changes nothing.
length = game[10]
write('version.trz', bytearray(game[:10] + bytes([7]) + b'99.88.7' + game[11 + length:]))
CHANGE
for case in "usage:2:usage: trazo-verify" "no-data:2:no data in" "damaged:2:VIDEO.ONE is empty" "missing.trz:2:No such file" "folder.trz:2:is a folder" \
    "fifo.trz:0:ends as recorded" "changed.trz:1:score" "version.trz:0:ends as recorded" \
    "Jürgen's game.trz:0:ends as recorded"; do
    IFS=: read -r file expected words <<< "$case"
    for verifier in "${verifiers[@]}"; do
        writer=
        if [ "$file" = fifo.trz ]; then
            cat "${games[0]}" > "$work/fifo.trz" &
            writer=$!
        fi
        # A verifier that hangs fails.
        case "$file" in
            usage) run "$verifier" --data "$data" ;;
            no-data) run "$verifier" --data "$work/folder.trz" -- "${games[0]}" ;;
            damaged) run "$verifier" --data "$work/damaged" -- "${games[0]}" ;;
            *) run "$verifier" --data "$data" -- "$work/$file" ;;
        esac &
        pid=$!
        for _ in $(seq 1 100); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
        if [ -n "$writer" ]; then
            kill "$writer" 2> /dev/null
            wait "$writer" 2> /dev/null
        fi
        if kill -0 "$pid" 2> /dev/null; then
            kill "$pid"
            wait "$pid"
            fail "the $verifier verifier still waits on $file after 10 s"
            continue
        fi
        wait "$pid"
        code=$?
        said=$(cat "$work/out" "$work/err")
        [ "$code" -eq "$expected" ] ||
            fail "the $verifier verifier exits $code, not $expected, on $file: $said"
        grep -q -- "$words" <<< "$said" ||
            fail "the $verifier verifier does not say '$words' on $file: $said"
        # The time the replay took is the one line that may differ.
        { grep -v '^game time ' "$work/out"; echo "-- stderr"; cat "$work/err"; } \
            > "$work/$file.$verifier"
    done
    if [ -n "$wasm" ] && ! cmp -s "$work/$file.native" "$work/$file.wasm"; then
        fail "the two verifiers answer $file differently:"
        diff "$work/$file.native" "$work/$file.wasm" >&2
    fi
done

# An answer that cannot be written is no success: a full disk or a closed output fails, said so.
for output in /dev/full closed; do
    if [ "$output" = closed ]; then
        "$native" --data "$data" -- "${games[0]}" >&- 2> "$work/err"
    else
        "$native" --data "$data" -- "${games[0]}" > "$output" 2> "$work/err"
    fi
    code=$?
    [ "$code" -eq 2 ] && grep -q "^trazo: cannot write the output: " "$work/err" ||
        fail "the native verifier with its output $output: exit $code, said '$(cat "$work/err")'"
done

[ "$failed" -eq 0 ] || exit 1
echo "${#games[@]} stored games verified on: ${verifiers[*]}"
