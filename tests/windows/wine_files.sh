#!/usr/bin/env bash
# The Windows build's files and names under Debian's Wine: a game recorded beside an earlier one in
# a folder whose name has a dot (numbered in the file's name, not the folder's); without a window,
# recordings named after
# a device (CON, nul.trz, LPT1, ...) or ending in a dot or a space refused at the start with exit
# code 2 and nothing written; --verify of a folder said to be one; a Linux recording verified from
# a folder whose path is longer than 260 characters; both programs carrying their icon, version
# information and a manifest that allows long paths; the installer's uninstall entry with its
# publisher and size, its Start menu entry started in the program's own folder, a second install
# asked into another folder going over the first, and the uninstaller then leaving nothing.
#   wine_files.sh ZIP SETUP NATIVE_TRAZO ROBOT
# The Wine prefix is build-win/wine beside the zip (WINE_FILES_PREFIX to choose another), made on
# first use; the test installs into it and uninstalls again.
set -u
zip=$(realpath "$1")
setup=$(realpath "$2")
native=$(realpath "$3")
robot=$(realpath "$4")
here=$(dirname "$(realpath "$0")")
export WINEPREFIX=${WINE_FILES_PREFIX:-$(dirname "$zip")/wine}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export SDL_AUDIODRIVER=dummy
source "$here/../smoke/smoke_common.sh"
run_inside_x_server "$0" "$@"
# Only the game played needs a window: a program that went on to open one fails to, and says so.
x_display=$DISPLAY
unset DISPLAY WAYLAND_DISPLAY
work=$(mktemp -d) || { echo "FAIL: no temporary folder can be made" >&2; exit 1; }
trap 'wineserver -k 2> /dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wine wineboot -i > wineboot.txt 2>&1 || { cat wineboot.txt; echo "FAIL: no Wine prefix"; exit 1; }
    wineserver -w
fi

# The zip unpacked into a folder whose path is longer than 260 characters as Windows sees it.
deep=$work
for letter in a b c d e; do deep=$deep/$(printf "$letter%.0s" {1..60}); done
mkdir -p "$deep" && unzip -q "$zip" -d "$deep" || { echo "FAIL: the zip does not unpack"; exit 1; }
exe=$(echo "$deep"/*/trazo.exe)
folder=$(dirname "$exe")
windows_path() { local path=${1//\//\\}; printf 'Z:%s' "$path"; }  # winepath cuts long ones
[ "$(windows_path "$folder/trazo-verify.exe" | wc -c)" -gt 260 ] ||
    fail "the test's folder is not deep enough"

# A game recorded beside an earlier recording of the first name, in a folder named with a dot: the
# number goes into the file's name. The game is started and its window closed, which records it.
mkdir -p second/my.dir && cd second || exit 1
echo "an earlier game" > my.dir/run
DISPLAY=$x_display wine "$exe" --window --record "$(windows_path "$PWD/my.dir/run")" > out.txt 2>&1 &
pid=$!
export DISPLAY=$x_display
if wait_for_window && start_game_from_title; then
    python3 "$here/close_window.py" "$window"
    wait_for_program_end 60 || fail "closing the window did not end trazo.exe"
    wait "$pid"
    code=$?
    [ "$code" -eq 0 ] && [ -s my.dir/run-2 ] && [ "$(cat my.dir/run)" = "an earlier game" ] ||
        fail "the second recording in my.dir: exit $code, $(tr -d '\r' < out.txt | grep trazo:)"
else
    fail "trazo.exe showed no window or started no game"
    kill -9 "$pid" 2> /dev/null
fi
pid=
unset DISPLAY
cd .. || exit 1

# Names that are no file's on Windows: refused before any game, nothing written.
mkdir names sub && cd names || exit 1
mkdir sub
while IFS='|' read -r name why; do
    wine "$exe" --record "$name" > out.txt 2>&1
    code=$?
    message=$(tr -d '\r' < out.txt | head -n 1)
    [ "$code" -eq 2 ] && [[ "$message" == "trazo: cannot record games: $name: "*"$why"* ]] ||
        fail "--record \"$name\" ended with $code: $message"
done << 'EOF'
CON|device
nul|device
LPT1|device
AUX|device
com1|device
con.trz|device
NUL.trz|device
sub\aux.txt|device
game.trz.|dot or a space
game.trz |dot or a space
EOF
rm -f out.txt
[ -z "$(find . -mindepth 1 ! -path ./sub)" ] || fail "refused names left files: $(find . -mindepth 1)"
cd .. || exit 1

# A game recorded on Linux, verified from the deep folder; a folder said to be one, as on Linux.
"$robot" --data "$(dirname "$native")/data" --levels 1 --seed 7 --record rec > robot.txt 2>&1 ||
    { cat robot.txt; echo "FAIL: the robot recorded no game"; exit 1; }
# (Wine starts no program in a current folder that long, so the game lies there.)
cp rec/game.trz "$folder/game.trz"
wine "$exe" --verify "$(windows_path "$folder/game.trz")" > verify.txt 2>&1
code=$?
[ "$code" -eq 0 ] && grep -q '^replayed:' verify.txt ||
    fail "--verify in a folder of a long path ended with $code: $(tr -d '\r' < verify.txt)"
wine "$exe" --verify sub > verify.txt 2>&1
code=$?
[ "$code" -eq 2 ] && [ "$(tr -d '\r' < verify.txt)" = "trazo: sub: is a folder" ] ||
    fail "--verify of a folder ended with $code: $(tr -d '\r' < verify.txt)"

# Both programs with their icon, version information and a manifest allowing long paths.
for program in trazo.exe trazo-verify.exe; do
    kinds=$(python3 "$here/windows_files.py" resources "$folder/$program" | sort | tr '\n' ' ')
    [ "$kinds" = "icon icon-group manifest version " ] || fail "$program holds the resources $kinds"
    grep -q 'longPathAware' "$folder/$program" || fail "$program's manifest allows no long paths"
    strings -e l "$folder/$program" | grep -qx "$program" ||
        fail "$program's version information does not name it"
done

# The installer, silently: its entry, its shortcut, a second install asked elsewhere.
program_files="$WINEPREFIX/drive_c/Program Files/Trazo"
elsewhere="$WINEPREFIX/drive_c/Spiele"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Trazo.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Trazo'
rm -rf "$program_files" "$elsewhere"
wine "$setup" /S > setup.txt 2>&1 || fail "the installer failed: $(cat setup.txt)"
wineserver -w
wine reg query "$key" > entry.txt 2>&1
grep -q 'Publisher *REG_SZ *The Trazo developers' entry.txt || fail "the Apps entry names no publisher"
size=$(tr -d '\r' < entry.txt | awk '$1 == "EstimatedSize" { print $3 }')
[ -n "$size" ] && [ $((size)) -ge $(($(du -sk "$program_files" | cut -f1) / 2)) ] ||
    fail "the Apps entry's size is \"$size\" KB for $(du -sk "$program_files" | cut -f1) KB"
started_in=$(python3 "$here/windows_files.py" shortcut "$shortcut")
[ "$started_in" = 'C:\Program Files\Trazo' ] ||
    fail "the Start menu entry starts the game in \"$started_in\""
wine "$setup" /S '/D=C:\Spiele\Trazo' > setup.txt 2>&1 || fail "the second install failed"
wineserver -w
[ -e "$elsewhere" ] && fail "a second install went to another folder: $(ls "$elsewhere"/*)"
[ -f "$program_files/trazo.exe" ] || fail "the second install left no trazo.exe in the first's folder"
wine 'C:\Program Files\Trazo\Uninstall.exe' /S > uninstall.txt 2>&1
# The uninstaller runs a copy of itself from the temporary folder and returns at once.
gone() { [ ! -e "$program_files" ] && [ ! -e "$shortcut" ]; }
wait_until 120 gone || fail "the uninstaller left $(ls "$program_files" "$shortcut" 2>&1)"
wineserver -w
[ -e "$elsewhere" ] && fail "the uninstaller left $elsewhere"
wine reg query "$key" > /dev/null 2>&1 && fail "the uninstaller left the Apps entry"

[ "$failures" -eq 0 ] || exit 1
echo "PASS: a second game recorded as my.dir\\run-2, device names and final dots refused, a folder said to be one, a game verified from a" \
     "path of $(windows_path "$folder/game.trz" | wc -c) characters, both programs' resources," \
     "the installer's entry and shortcut, a second install over the first, all uninstalled;" \
     "in $SECONDS s"
