# Shared by the smoke tests (sourced): a fresh working folder beside the game's archives, and the
# wait for the program's window.

# Runs the calling script again ("$0" and its arguments) inside a virtual X server, once, with a
# screen of SMOKE_SCREEN (default 1024x768x24). The server
# must not reset when its last client leaves: between two runs of the program the window searches
# come and go, and a program connecting while the server resets finds no display at all.
run_inside_x_server() {
    [ -n "${SMOKE_INSIDE_X:-}" ] && return 0
    export SMOKE_INSIDE_X=1
    exec xvfb-run -a -s "-screen 0 ${SMOKE_SCREEN:-1024x768x24} -noreset" "$@"
}

# Makes a temporary folder holding links to the archives in the data folder $1 and enters it; the
# folder is removed when the script ends. Sets $work.
enter_game_folder() {
    work=$(mktemp -d) || { echo "FAIL: no temporary file or folder can be made" >&2; exit 1; }
    trap 'rm -rf "$work"' EXIT
    cd "$work" || exit 1
    for archive in ONLY.ONE DATA.ONE AUDIO.ONE VIDEO.ONE; do
        [ -f "$1/$archive" ] && ln -s "$1/$archive" "$archive"
    done
    return 0
}

# Waits up to 20 s for a window titled "Trazo"; sets $window.
wait_for_window() {
    for _ in $(seq 1 200); do
        window=$(xdotool search --name '^Trazo$' 2>/dev/null | head -n 1)
        [ -n "$window" ] && return 0
        sleep 0.1
    done
    return 1
}

# The menu's way out without the slideshow: Esc on the title opens the menu, Down marks its second
# entry, Esc there ends the program. Waits up to 10 s for the program $pid to end; false if it
# still runs.
leave_through_menu() {
    for key in Escape Down Escape; do
        xdotool keydown $key
        sleep 0.2
        xdotool keyup $key
        sleep 0.3
    done
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}
