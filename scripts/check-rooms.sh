#!/usr/bin/env bash
# Checks that the rooms of the source tree depend downwards only: every #include "room/..." in a
# room's files names its own room or one below it in rooms.txt, and the layout section of
# docs/architecture.md lists the rooms in that order. The platform room's own folders are checked
# the same way, by the order of src/platform/rooms.txt. Prints each upward include with its file
# and line and fails.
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

# The platform room's folders, top to bottom; a folder below a listed one belongs to it.
platform_list="$src/platform/rooms.txt"
folders=()
if [ -n "${rank[platform]+set}" ]; then
    [ -f "$platform_list" ] || { echo "check-rooms: no folder list $platform_list" >&2; exit 2; }
    mapfile -t folders < <(grep -v '^[[:space:]]*\(#\|$\)' "$platform_list" |
                           sed 's/[[:space:]]//g' | grep .)
fi
declare -A folder_rank
for i in "${!folders[@]}"; do folder_rank[${folders[$i]}]=$i; done
# The listed platform folder that a path (a file or an include, below src/) lies in: the longest
# listed folder that holds it; empty when none does.
platform_folder() {
    local dir="${1%/*}"
    while [ -n "$dir" ]; do
        if [ -n "${folder_rank[$dir]+set}" ]; then
            printf '%s' "$dir"
            return
        fi
        [ "$dir" = "${dir%/*}" ] && break
        dir="${dir%/*}"
    done
}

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
    if [ "$room" = platform ] && [ "$(platform_folder "$relative")" != "${relative%/*}" ]; then
        echo "$relative: in a folder that platform/rooms.txt does not list"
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
        elif [ "$room" = platform ] && [ "$target" = platform ]; then
            from="$(platform_folder "$relative")"
            to="$(platform_folder "$include")"
            if [ "${folder_rank[$to]}" -lt "${folder_rank[$from]}" ]; then
                echo "$relative:$line: #include \"$include\" reaches up from $from to $to"
                faults=$((faults + 1))
            fi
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
echo "check-rooms: ${#rooms[@]} rooms and ${#folders[@]} platform folders, every include downwards"
