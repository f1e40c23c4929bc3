#!/usr/bin/env bash
# Checks that the rooms of the source tree depend downwards only: every #include "room/..." in a
# room's files names its own room or one below it in rooms.txt, and the layout section of
# docs/architecture.md lists the rooms in that order. Prints each upward include with its file and
# line and fails.
#
#   check-rooms.sh [SOURCE_FOLDER [LAYOUT_DOC]]  (defaults: src and docs/architecture.md of this checkout)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
src="${1:-$root/src}"
readme="${2:-$root/docs/architecture.md}"
list="$src/rooms.txt"
[ -f "$list" ] || { echo "check-rooms: no room list $list" >&2; exit 2; }

mapfile -t rooms < <(grep -v '^[[:space:]]*\(#\|$\)' "$list" | sed 's/[[:space:]]//g' | grep .)
declare -A rank
for i in "${!rooms[@]}"; do rank[${rooms[$i]}]=$i; done

faults=0
# Every file under src/ belongs to the room of its first folder.
while IFS= read -r -d '' file; do
    relative="${file#"$src"/}"
    room="${relative%%/*}"
    if [ -z "${rank[$room]+set}" ]; then
        echo "$relative: in a folder that rooms.txt does not list"
        faults=$((faults + 1))
        continue
    fi
    while IFS=: read -r line include; do
        target="${include%%/*}"
        if [ "$target" = "$include" ] || [ -z "${rank[$target]+set}" ]; then
            echo "$relative:$line: #include \"$include\" names no room"
            faults=$((faults + 1))
        elif [ "${rank[$target]}" -lt "${rank[$room]}" ]; then
            echo "$relative:$line: #include \"$include\" reaches up from $room to $target"
            faults=$((faults + 1))
        fi
    done < <(awk '/^[ \t]*#[ \t]*include[ \t]*"/ {
                      split($0, part, "\""); print FNR ":" part[2] }' "$file")
done < <(find "$src" -mindepth 2 -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

# The layout section lists the rooms as lines "src/ROOM/ ..." in the same order.
if [ -f "$readme" ]; then
    mapfile -t listed < <(sed -n 's#^src/\([a-z_]*\)/.*#\1#p' "$readme")
    if [ "${listed[*]}" != "${rooms[*]}" ]; then
        echo "$(basename "$readme") lists the rooms as (${listed[*]}), rooms.txt as (${rooms[*]})"
        faults=$((faults + 1))
    fi
fi

if [ "$faults" -ne 0 ]; then
    echo "check-rooms: $faults fault(s); a room includes only its own room and the rooms below it"
    exit 1
fi
echo "check-rooms: ${#rooms[@]} rooms, every include downwards"
