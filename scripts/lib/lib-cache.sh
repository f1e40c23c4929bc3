#!/usr/bin/env bash
# Fills DEST with what COMMAND builds, kept once per machine outside the checkout, so that a fresh
# clone takes it from there instead of building it again:
#   lib-cache.sh KIND KEY-INPUT... -- COMMAND... DEST
# The entry is ${TRAZO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/trazo}/KIND-KEY, KEY a hash of the
# key inputs: each one names a file (its contents count) or is a text of its own (a version, a
# compiler's --version line). On a miss COMMAND is run with a new temporary folder inside the
# cache as its last argument, and that folder, once COMMAND has finished, is renamed to the
# entry's name; if another build got there first, its entry is kept and ours dropped. Only a
# renamed folder counts: one left over by a build that broke off is never taken. DEST is then
# made a copy of the entry (a copy, so that nothing written into DEST later reaches the cache).
# Where the cache cannot be written, COMMAND builds straight into DEST as without the cache.
set -euo pipefail
usage() { echo "usage: lib-cache.sh KIND KEY-INPUT... -- COMMAND... DEST" >&2; exit 2; }
[ $# -ge 3 ] || usage
kind=$1
shift
inputs=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do inputs+=("$1"); shift; done
[ $# -ge 3 ] || usage
shift
command=("${@:1:$#-1}")
dest=${*: -1}

# The key: every input in order, a file by its name and contents, a text as it is.
key=$(for input in "${inputs[@]}"; do
          if [ -f "$input" ]; then
              printf 'file %s %s\n' "$(basename "$input")" "$(sha256sum < "$input" | cut -d' ' -f1)"
          else
              printf 'text %s\n' "$input"
          fi
      done | sha256sum | cut -c1-16)
cache=${TRAZO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/trazo}
entry=$cache/$kind-$key

# DEST becomes a copy of the entry, made beside it and renamed, so that it is whole or absent.
fill() {
    local parent new
    parent=$(dirname "$dest")
    mkdir -p "$parent"
    new=$(mktemp -d "$parent/.$(basename "$dest").XXXXXX")
    cp -a "$entry/." "$new/"
    rm -rf "$dest"
    mv -T "$new" "$dest"
    echo "The $kind libraries from $entry"
}

if [ -d "$entry" ]; then
    fill
    exit 0
fi
if ! mkdir -p "$cache" 2> /dev/null || [ ! -w "$cache" ]; then
    echo "lib-cache.sh: $cache cannot be written; building the $kind libraries into $dest"
    exec "${command[@]}" "$dest"
fi
if ! work=$(mktemp -d "$cache/.$kind-$key.XXXXXX"); then
    echo "lib-cache.sh: cannot make a temporary folder in $cache" >&2
    exit 1
fi
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP  # so that a build broken off removes its folder too
chmod "$(umask -S)" "$work"  # mktemp's folder is the owner's only; the entry is as any other
"${command[@]}" "$work"
# What the entry was made from, for whoever looks into the cache; it also keeps the folder from
# being empty, as renaming onto an empty folder would replace it.
printf '%s\n' "${inputs[@]}" > "$work/.key-inputs"
# Renamed without replacing: if another build's entry is there already, ours stays where it was.
mv -T -n "$work" "$entry" 2> /dev/null || true
if [ -d "$work" ]; then
    [ -d "$entry" ] || { echo "lib-cache.sh: cannot rename $work to $entry" >&2; exit 1; }
    echo "Another build stored the $kind libraries first; using its $entry"
fi
fill
