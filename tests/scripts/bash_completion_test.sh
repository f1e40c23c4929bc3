#!/usr/bin/env bash
# The bash completion completes file and folder names whole, spaces and "*" and all, and still
# offers the options as before: without bash-completion (compgen read line by line), and with its
# _filedir when bash-completion is installed.
#   bash_completion_test.sh COMPLETION [BASH_COMPLETION]
set -u
completion=$(realpath "$1")
loader=${2:-/usr/share/bash-completion/bash_completion}
failed=0

here=$(mktemp -d) || { echo "FAIL: no temporary folder" >&2; exit 1; }
trap 'rm -rf "$here"' EXIT
mkdir "$here/my data" "$here/other" || exit 1
touch "$here/my game.trz" "$here/my*.trz" "$here/mine.txt" || exit 1

# check LOADER EXPECTED WORD...: the completion of the last word of "trazo WORD...", run in a
# shell of its own in the folder above (with bash-completion loaded first when LOADER is given),
# is exactly EXPECTED: the names, sorted, joined with "|".
check() {
    local with=$1 expected=$2 got
    shift 2
    got=$(cd "$here" && bash --norc --noprofile -c '
        if [ -n "$1" ]; then source "$1" || exit 1; fi
        source "$2" || exit 1
        shift 2
        COMP_WORDS=(trazo "$@")
        COMP_CWORD=$#
        COMP_LINE="${COMP_WORDS[*]}"
        COMP_POINT=${#COMP_LINE}
        complete -p trazo | grep -q -- "-F _trazo trazo$" || echo "not registered"
        _trazo
        printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd "|"' _ "$with" "$completion" "$@")
    if [ "$got" != "$expected" ]; then
        echo "FAIL: trazo $* ${with:+(with $with)}: got '$got', expected '$expected'" >&2
        failed=1
    fi
}

# The cases both ways complete alike: plain words, the names whole.
cases() {
    local with=$1
    check "$with" "my data" --data my
    check "$with" "my data|my game.trz|my*.trz" --replay my
    check "$with" "mine.txt|my data|my game.trz|my*.trz|other" --verify ''
    check "$with" "my data|my game.trz|my*.trz" --record = my
    check "$with" "--replay=my data|--replay=my game.trz|--replay=my*.trz" --replay=my
    check "$with" "--data=my data|--data=other" --data=
    check "$with" "--record|--replay" --window --re
    check "$with" "--data|--help|--no-best|--version|--window" --record x.trz --
    check "$with" "--data|--help|--no-best|--version|--window" --best --
    check "$with" "--best" --no-best --b
    check "$with" "--verify" --version --data my --v
}

cases ""
# A word typed with a backslash or a quote, as the shell reads it (bash-completion's _filedir
# leaves that to readline, which only a terminal has).
check "" "my game.trz" --replay 'my\ g'
check "" "my*.trz" --replay '"my*'
check "" "my data" --data "'my d"
if [ -f "$loader" ]; then
    cases "$loader"
else
    echo "bash-completion is not installed: completed without it only"
fi

[ "$failed" -eq 0 ] && echo "The completion gives the names whole and the options as before."
exit "$failed"
