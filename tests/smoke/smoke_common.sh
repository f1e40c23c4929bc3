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
# folder is removed when the script ends. Sets $work, and XDG_DATA_HOME below it.
enter_game_folder() {
    work=$(mktemp -d) || { echo "FAIL: no temporary file or folder can be made" >&2; exit 1; }
    trap 'rm -rf "$work"' EXIT
    cd "$work" || exit 1
    # The games played here are kept among the best games of this folder, not the user's.
    export XDG_DATA_HOME=$work/data-home
    for archive in ONLY.ONE DATA.ONE AUDIO.ONE VIDEO.ONE; do
        [ -f "$1/$archive" ] && ln -s "$1/$archive" "$archive"
    done
    return 0
}

# The waits below give the program a generous deadline: on a machine busy with other work a frame
# can take far longer than a person would ever wait, and a test waits for what it expects to see,
# never for a fixed time. Short sleeps only pace the polling.

# Runs COMMAND... every tenth of a second until it succeeds, for up to SECONDS; false if it never
# did.
wait_until() {  # SECONDS COMMAND...
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
    return 0
}

window_listed() {
    window=$(xdotool search --name '^Trazo$' 2>/dev/null | head -n 1)
    [ -n "$window" ]
}

# Waits up to 60 s for a window titled "Trazo"; sets $window.
wait_for_window() {
    wait_until 60 window_listed
}

program_ended() { ! kill -0 "$pid" 2>/dev/null; }

# Waits up to SECONDS (default 30) for the program $pid to end; false if it still runs.
wait_for_program_end() {  # [SECONDS]
    wait_until "${1:-30}" program_ended
}

# A key held for a few frames, then let go: the program polls its keys once a frame.
tap() {  # KEY
    xdotool keydown "$1"
    sleep 0.2
    xdotool keyup "$1"
}

# Taps KEY until COMMAND... succeeds, for up to SECONDS. On a busy machine a frame can outlast a
# tap and the program never sees it: the tap is repeated, but only after 10 s without its effect,
# far longer than any screen takes to answer a key it saw.
tap_until() {  # SECONDS KEY COMMAND...
    local deadline=$((SECONDS + $1)) key=$2
    shift 2
    while :; do
        tap "$key"
        wait_until 10 "$@" && return 0
        [ $SECONDS -lt $deadline ] || return 1
    done
}

# A screenshot of the whole screen into FILE.
screenshot() {  # FILE
    import -window root "$1" 2>/dev/null
}

same_pictures() {  # A B
    [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]
}

screen_differs_from() {  # PICTURE
    screenshot screen-now.png && ! same_pictures screen-now.png "$1"
}

screen_equals() {  # PICTURE
    screenshot screen-now.png && same_pictures screen-now.png "$1"
}

# The screen shows a picture (8 colours at least) that stays the same for INTERVAL seconds
# (default 0.3); it is kept as FILE.
screen_still() {  # FILE [INTERVAL]
    screenshot screen-a.png || return 1
    sleep "${2:-0.3}"
    screenshot screen-b.png && same_pictures screen-a.png screen-b.png &&
        [ "$(convert screen-b.png -sample 25% -format '%k' info:)" -ge 8 ] && mv screen-b.png "$1"
}

# Waits up to SECONDS (default 60) for a still screen (a screen drawn and waiting for a key); it
# is kept as FILE.
wait_for_still_screen() {  # FILE [SECONDS]
    wait_until "${2:-60}" screen_still "$1"
}

# Waits up to SECONDS (default 30) for the screen to differ from PICTURE.
wait_for_screen_change() {  # PICTURE [SECONDS]
    wait_until "${2:-30}" screen_differs_from "$1"
}

# Waits up to SECONDS (default 60) for the screen to equal PICTURE in every pixel.
wait_for_screen_equal() {  # PICTURE [SECONDS]
    wait_until "${2:-60}" screen_equals "$1"
}

# Waits up to SECONDS (default 30) until no window named NAME is shown.
box_shown() { [ -n "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ]; }
box_gone() { ! box_shown "$1"; }
wait_for_no_box() {  # NAME [SECONDS]
    wait_until "${2:-30}" box_gone "$1"
}

# The menu's way out without the slideshow, from the title (drawn and still): Esc opens the menu,
# Down marks its second entry, Esc there ends the program. Each key waits for its screen; false if
# the program still runs a minute later.
leave_through_menu() {
    wait_for_still_screen menu-before.png || return 1
    tap_until 30 Escape screen_differs_from menu-before.png || return 1
    wait_for_still_screen menu-before.png || return 1
    tap_until 30 Down screen_differs_from menu-before.png || return 1
    # Esc on the second entry only ends the program: a tap more is harmless.
    tap_until 60 Escape program_ended
}

# From the title (drawn and still): Return opens the menu, Return on its first entry starts a game.
# False if a screen does not come within its deadline.
start_game_from_title() {
    wait_for_still_screen menu-before.png || return 1
    tap_until 30 Return screen_differs_from menu-before.png || return 1
    wait_for_still_screen menu-before.png || return 1
    tap_until 30 Return screen_differs_from menu-before.png
}

# A picture of the title as the program shows it with OPTIONS... (--window or not), kept as FILE:
# the screen to wait for where the title comes after other screens. The program runs as $pid and
# ends with SIGTERM; false if it shows no still title.
title_picture() {  # FILE OPTIONS...
    local file=$1
    shift
    "$program" "$@" > title.txt 2>&1 &
    pid=$!
    wait_for_window && wait_for_still_screen "$file" || return 1
    kill -TERM "$pid"
    wait "$pid" || return 1
    pid=
    wait_until 30 eval '! window_listed'
}

# Steering the player in a game, by what the screen shows rather than by time: a key is pressed
# until its effect is seen, however many frames that takes. The game's window $window as a
# picture; its status line (the top 4 %); the white pixels (the trail being drawn, and the player)
# in its field.
game_picture() { import -window "$window" "$1" 2>/dev/null; }
status_line_of() { convert "$1" -crop 100%x4%+0+0 +repage "$2"; }
white_in_field() {
    convert "$1" -gravity south -crop 100%x95%+0+0 +repage -fuzz 10% -fill black +opaque white \
        -fill white -opaque white -format '%[fx:round(mean*w*h)]' info:
}

# The trail has grown by PIXELS white pixels since the key went down.
trail_grown() {  # PIXELS
    game_picture stroke.png && [ "$(white_in_field stroke.png)" -ge $((trail + $1)) ]
}

# The status line changed in more than PERCENT of its pixels (default 0: in any) since the key
# went down: ground claimed (the claimed share and the score, some 10 %), or a life lost (a digit).
# The trail and the player show through the status line's gaps near the top border (under 1 %).
status_changed() {  # [PERCENT]
    local off
    game_picture stroke.png && status_line_of stroke.png status-now.png || return 1
    off=$(compare -metric AE status-now.png status-before.png null: 2>&1)
    awk -v off="$off" -v size="$(identify -format '%w %h' status-now.png)" -v share="${1:-0}" \
        'BEGIN { split(size, s, " "); exit !(off + 0 > s[1] * s[2] * share / 100) }'
}

# Moves the player with KEY until CHECK... succeeds (for up to 60 s); false if it never did. The
# key is held a tenth of a second at a time and let go while the screen is looked at: on a busy
# machine a look can take a second or more, while the player would move on at the game's pace.
# A frame can outlast a tenth of a second too, and the game never sees the key: while the trail
# has not grown for three looks in a row, each press is held twice as long as the last (up to
# 0.8 s). One look without growth is no sign of that: a turn takes a press or two on an idle
# machine, and a long press there would run the player past its mark.
steer() {  # KEY CHECK...
    local key=$1 deadline=$((SECONDS + 60)) hold=0.1 seen now still=0
    shift
    game_picture stroke.png || return 1
    trail=$(white_in_field stroke.png)
    seen=-1  # the first press is a short one
    status_line_of stroke.png status-before.png
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        now=$(white_in_field stroke.png)
        if [ "$now" -le "$seen" ]; then
            still=$((still + 1))
            [ "$still" -lt 3 ] || [ "$hold" = 0.8 ] ||
                hold=$(awk -v h="$hold" 'BEGIN { print h * 2 }')
        else
            still=0
            hold=0.1
        fi
        seen=$now
        xdotool keydown "$key"
        sleep "$hold"
        xdotool keyup "$key"
    done
}

# Moves the player with KEY held down until CHECK... succeeds (for up to 60 s); false if it never
# did. For a leg whose end need not be exact: the player runs on past its mark for as long as a look
# takes, but the trail stands open only as long as the game takes to draw it. Let go between looks
# (steer), a trail on a busy machine stands open for many seconds of slow looks while the monsters
# go on moving, and a stroke of three legs rarely comes home.
run_to() {  # KEY CHECK...
    local key=$1 deadline=$((SECONDS + 60))
    shift
    game_picture stroke.png || return 1
    trail=$(white_in_field stroke.png)
    status_line_of stroke.png status-before.png
    xdotool keydown "$key"
    until "$@"; do
        [ $SECONDS -lt $deadline ] || break
        sleep 0.05
    done
    xdotool keyup "$key"
    [ $SECONDS -lt $deadline ]
}

# From the border down, left and up again until the status line changes: a piece of the field cut
# off (or, if a monster ran into the trail first, a life lost). DOWN and LEFT are how many white
# pixels of the window each leg grows the trail by at least (100 and 200 unless given): in a window
# that scales the game up, a leg of the same length shows more of them. The status line covers the
# field's top, so the piece is only seen below it.
stroke_to_claim() {  # [DOWN LEFT]
    run_to Down trail_grown "${1:-100}" && run_to Left trail_grown "${2:-200}" &&
        run_to Up status_changed 1
}

# From the border a trail that runs into itself: down, a little right, a little up (not back to the
# border), then left across its own start until the status line shows a life lost.
stroke_into_itself() {
    steer Down trail_grown 150 && steer Right trail_grown 30 && steer Up trail_grown 30 &&
        steer Left status_changed
}

# None of the processes in $boxes (a message box's) lives on: gone, or a zombie waiting for its
# parent. Sets $alive to one that does.
boxes_gone() {
    local process state
    for process in $boxes; do
        state=$(ps -o stat= -p "$process" 2>/dev/null)
        [ -z "$state" ] || [ "${state:0:1}" = Z ] || { alive=$process; return 1; }
    done
    return 0
}
