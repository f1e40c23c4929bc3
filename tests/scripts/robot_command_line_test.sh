#!/usr/bin/env bash
# trazo-robot answers --help and --version at once, and refuses a line it cannot read with exit
# code 2, the fault in trazo's words and where to learn more, before any game is played.
#   robot_command_line_test.sh ROBOT
set -u
robot=$(realpath "$1")
failed=0

here=$(mktemp -d) || { echo "FAIL: no temporary folder" >&2; exit 1; }
trap 'rm -rf "$here"' EXIT
cd "$here" || exit 1

# ARGUMENTS|EXIT CODE|THE FIRST LINE OF THE OUTPUT (stdout when 0, stderr otherwise)
while IFS='|' read -r arguments code first; do
    # shellcheck disable=SC2086 # the arguments are words apart
    timeout 20 "$robot" $arguments > out.txt 2> err.txt
    got=$?
    [ "$code" -eq 0 ] && shown=out.txt || shown=err.txt
    if [ "$got" -ne "$code" ] || [ "$(head -n 1 "$shown")" != "$first" ]; then
        echo "FAIL: trazo-robot $arguments: exit $got, said: $(head -n 1 out.txt err.txt)" >&2
        failed=1
    elif [ "$code" -eq 2 ] && [ "$(tail -n 1 err.txt)" != \
        "Try 'trazo-robot --help' for more information." ]; then
        echo "FAIL: trazo-robot $arguments: ends with: $(tail -n 1 err.txt)" >&2
        failed=1
    fi
    rm -f out.txt err.txt
    if [ -n "$(ls -A .)" ]; then
        echo "FAIL: trazo-robot $arguments left: $(ls -A .)" >&2
        failed=1
    fi
done << 'EOF_CASES'
--help|0|Usage: trazo-robot [OPTION]...
--levels 3 --help|0|Usage: trazo-robot [OPTION]...
--bogus|2|trazo-robot: unrecognized option '--bogus'
--levels|2|trazo-robot: option '--levels' requires an argument
--levels x|2|trazo-robot: invalid argument 'x' for '--levels'
--seed 1 7|2|trazo-robot: unexpected argument '7'
EOF_CASES

# --help tells every option the robot has.
timeout 20 "$robot" --help > out.txt
for option in --levels --seed --stall --data --from --record --games --help --version; do
    grep -q -- "^ *$option" out.txt || { echo "FAIL: --help does not tell $option" >&2; failed=1; }
done
timeout 20 "$robot" --version | grep -qx 'trazo-robot [0-9.]*' || { echo "FAIL: --version" >&2; failed=1; }

[ "$failed" -eq 0 ] && echo "trazo-robot reads its command line as trazo does."
exit "$failed"
