# Sourced by web-libs.sh and windows-libs.sh: Debian's source packages of the libraries the native
# build uses, unpacked into $sources, and the version stamps of what was built into $prefix/lib;
# web.sh and windows.sh take the versions from it for the libraries' cache.

# The version of source package $1 that the native build's development package $2 came from.
native_version() {
    dpkg-query -W -f='${source:Version}' "$2"
}

# Unpacks source package $1 at version $2 into $sources (patched as Debian ships it) and prints
# its folder.
unpack() {
    local name=$1 version=$2 upstream folder
    upstream=${version#*:}
    upstream=${upstream%-*}
    folder=$sources/$name-$upstream
    if [ ! -d "$folder" ]; then
        (cd "$sources" && apt-get source -qq --download-only "$name=$version" > /dev/null 2>&1 ||
            apt-get source -q --download-only "$name=$version")
        # Quiet unless it fails: without the uploaders' keys installed it warns about each
        # signature (apt has checked the files against the archive's signed index already).
        (cd "$sources" && dpkg-source -q -x "${name}_${version#*:}.dsc" "$folder" \
            > "$sources/$name.log" 2>&1) || { cat "$sources/$name.log"; exit 1; }
    fi
    echo "$folder"
}

# True when library $1 was built from version $2 already.
built() { [ "$(cat "$prefix/lib/$1.version" 2>/dev/null)" = "$2" ]; }
mark_built() { echo "$2" > "$prefix/lib/$1.version"; }

# Each source package the libraries are built from, with the version the native build uses: what,
# beside the build scripts and the compiler, decides what is built (lib-cache.sh's key).
source_versions() {
    local pair
    for pair in libsdl2:libsdl2-dev libjpeg-turbo:libjpeg62-turbo-dev libxmp:libxmp-dev; do
        echo "${pair%%:*} $(native_version "${pair%%:*}" "${pair#*:}")"
    done
}
