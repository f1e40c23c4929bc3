#!/usr/bin/env bash
# A script whose temporary folder cannot be made stops there: it never goes on with an empty name
# (writing into the current or the root folder) and never reports success. The stored games'
# check is run with TMPDIR naming no folder; every other shell script of the project that makes a
# temporary either stops on any failed command (set -e) or checks mktemp itself.
#   temporary_folder_test.sh SOURCE_FOLDER DATA_FOLDER NATIVE_VERIFY
set -u
root=$(realpath "$1")
data=$(realpath "$2")
verify=$(realpath "$3")
failed=0

here=$(mktemp -d) || { echo "FAIL: no temporary folder for the test itself" >&2; exit 1; }
trap 'rm -rf "$here"' EXIT
cd "$here" || exit 1
TMPDIR=/nonexistent "$root/tests/recordings/verify-all.sh" "$data" "$verify" > out.txt 2>&1
code=$?
if [ "$code" -eq 0 ] || [ -n "$(ls -A . | grep -v '^out.txt$')" ]; then
    echo "FAIL: verify-all.sh without a temporary folder: exit $code, left $(ls -A .)" >&2
    cat out.txt >&2
    failed=1
fi

while IFS= read -r script; do
    grep -q 'mktemp' "$script" || continue
    grep -qE '^set -[a-z]*e' "$script" && continue
    if grep -nE '\$\(mktemp[^)]*\)\s*$' "$script" > unchecked.txt; then
        echo "FAIL: $script makes a temporary without stopping when it cannot:" >&2
        sed 's/^/    /' unchecked.txt >&2
        failed=1
    fi
done < <(find "$root/scripts" "$root/tests" "$root/packaging" -name '*.sh' | sort)

[ "$failed" -eq 0 ] && echo "Every script stops when its temporary cannot be made."
exit "$failed"
