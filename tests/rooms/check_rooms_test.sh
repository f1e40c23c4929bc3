#!/usr/bin/env bash
# The rooms check passes on the source tree, and on a small tree of its own it names the file, the
# line and the include of every upward include, an include that names no room, a folder the list
# does not know and a README whose layout lists the rooms in another order; inside the platform
# room the same for its own folders, by their own list.
#
#   check_rooms_test.sh CHECK_SCRIPT SOURCE_FOLDER README
set -euo pipefail
check="$1"
"$check" "$2" "$3"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/top" "$work/src/middle" "$work/src/bottom" "$work/src/stray" \
    "$work/src/platform/back/target" "$work/src/platform/job"
printf '# top to bottom\ntop\n\nmiddle\nbottom\nplatform\n' > "$work/src/rooms.txt"
printf 'src/top/     a\nsrc/middle/  b\nsrc/bottom/  c\nsrc/platform/ d\n' > "$work/README.md"
printf '# top to bottom\nplatform/back/target\nplatform/back\nplatform/job\nplatform\n' \
    > "$work/src/platform/rooms.txt"
printf '#include "platform/back/b.h"\n#include "platform/job/j.h"\n#include "platform/p.h"\n' \
    > "$work/src/platform/back/target/t.cpp"
printf '#include "platform/job/j.h"\n' > "$work/src/platform/back/b.h"
printf '#include "platform/p.h"\n' > "$work/src/platform/job/j.h"
: > "$work/src/platform/p.h"
printf '#include "middle/m.h"\n#include "bottom/b.h"\n#include <vector>\n' > "$work/src/top/t.cpp"
printf '#include "middle/m.h"\n#include "bottom/b.h"\n' > "$work/src/middle/m.cpp"
: > "$work/src/middle/m.h"
: > "$work/src/bottom/b.h"
rmdir "$work/src/stray"
"$check" "$work/src" "$work/README.md" > /dev/null  # downwards and sideways only: passes

expect_fault() {  # WHAT EXPECTED_LINE: the check fails and prints the line
    local output
    if output=$("$check" "$work/src" "$work/README.md"); then
        echo "FAIL: the check passed with $1"
        exit 1
    fi
    if ! grep -qF -- "$2" <<< "$output"; then
        echo "FAIL: with $1 the check said:"
        echo "$output"
        exit 1
    fi
}

printf '#include "bottom/b.h"\n\n  #  include "top/t.h"  // again\n' > "$work/src/bottom/b.cpp"
expect_fault "an upward include" 'bottom/b.cpp:3: #include "top/t.h" reaches up from bottom to top'
printf '#include "b.h"\n' > "$work/src/bottom/b.cpp"
expect_fault "an include without a room" 'bottom/b.cpp:1: #include "b.h" names no room'
rm "$work/src/bottom/b.cpp"
mkdir "$work/src/stray" && : > "$work/src/stray/s.cpp"
expect_fault "an unlisted folder" 'stray/s.cpp: in a folder that rooms.txt does not list'
rm -r "$work/src/stray"
printf '#include "platform/back/target/t.h"\n' > "$work/src/platform/job/j.cpp"
expect_fault "an include up the platform's folders" \
    'platform/job/j.cpp:1: #include "platform/back/target/t.h" reaches up from platform/job to platform/back/target'
printf '#include "platform/job/j.h"\n' > "$work/src/platform/p.cpp"
expect_fault "the platform's top folder reaching into a folder" \
    'platform/p.cpp:1: #include "platform/job/j.h" reaches up from platform to platform/job'
rm "$work/src/platform/job/j.cpp" "$work/src/platform/p.cpp"
mkdir "$work/src/platform/stray" && : > "$work/src/platform/stray/s.cpp"
expect_fault "an unlisted platform folder" \
    'platform/stray/s.cpp: in a folder that platform/rooms.txt does not list'
rm -r "$work/src/platform/stray"
"$check" "$work/src" "$work/README.md" > /dev/null
printf 'src/middle/  b\nsrc/top/     a\nsrc/bottom/  c\nsrc/platform/ d\n' > "$work/README.md"
expect_fault "the README out of order" 'README.md lists the rooms as (middle top bottom platform)'
echo "The rooms check passes the tree and names every upward include."
