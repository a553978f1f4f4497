# Shared helpers of the end-to-end scripts. Sourced first; a script then
# calls prepare_run before anything that writes into "$work".

log() { echo "[e2e] $*"; }

# Checks what a script needs and sets up its run: $1 names the run (work
# folder, JACK server), the other arguments are the commands it uses. Reads
# $app, $state_tool (when the script takes one) and $shots (may be empty);
# sets work (removed on the way out), shots (a folder in work unless given)
# and the JACK server's name, exported for every JACK client started here.
prepare_run() {
    local name="$1"
    shift
    [ -x "$app" ] || { echo "FAIL: no application at $app"; exit 1; }
    if [ -n "${state_tool:-}" ]; then
        [ -x "$state_tool" ] || { echo "FAIL: no standalone_state tool at $state_tool"; exit 1; }
    fi
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)"; exit 1; }
    done

    work="$(mktemp -d "${TMPDIR:-/tmp}/tavo-e2e-$name.XXXXXX")"
    [ -n "${shots:-}" ] || shots="$work/shots"
    mkdir -p "$shots"
    server="tavo-e2e-$name-$$-$RANDOM"
    export JACK_DEFAULT_SERVER="$server"
    export JACK_NO_AUDIO_RESERVATION=1
    jackd_pid=""
    xvfb_pid=""
    app_pid=""
}

# Asks a process to end, then insists after a grace period.
stop_pid() {
    local pid="$1" grace="${2:-50}"
    [ -n "$pid" ] || return 0
    kill -0 "$pid" 2>/dev/null || return 0
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq "$grace"); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 0
}

# A script may define fail_details to print more of what went wrong.
fail() {
    echo "FAIL: $*"
    declare -F fail_details >/dev/null && fail_details
    for f in "$work"/*.log; do
        [ -s "$f" ] && { echo "--- $(basename "$f")"; tail -n 20 "$f"; }
    done
    exit 1
}

# How long a script waits for a state before it says the state never came.
# The application answers in well under a second on a quiet machine; beside
# other builds or two busy loops per core every process (the application,
# Xvfb, xdotool, import) may wait seconds for its turn. A state that has not
# come in this time is not coming: the bound only ends a run that hangs.
state_bound=30

# Runs the command until it succeeds, for at most $1 seconds of the clock
# (wait_for counts tries, and each try may take long on a loaded machine).
wait_until() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.1
    done
}

# Waits up to $1 tenths of a second for the command to succeed.
wait_for() {
    local tenths="$1"
    shift
    for _ in $(seq "$tenths"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Writes the standalone shell's settings file: the JACK device with stereo in
# and out, and the input muted (1) or not (0).
write_shell_settings() {
    local file="$1" mute="$2"
    cat >"$file" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="shouldMuteInput" val="$mute"/>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000.0" audioDeviceBufferSize="256" audioDeviceInChans="11"
                 audioDeviceOutChans="11"/>
  </VALUE>
</PROPERTIES>
EOF
}

# The scratch home of the application: its Music folder (the data folder's
# parent), the shell's settings for JACK with the input muted ($1 = 1) or not
# (0, the default), and where the editor keeps its own settings.
make_home() {
    home="$work/home"
    shell_settings="$home/.config/TAVO BRUM.settings"
    editor_settings="$home/.config/Quillmoor/TAVO BRUM.settings"
    data_folder="$home/Music/Quillmoor/TAVO BRUM"
    mkdir -p "$home/.config/Quillmoor" "$home/Music"
    write_shell_settings "$shell_settings" "${1:-0}"
}

# The editor's own settings: the skin $1 (1 NOCHE, 0 TAVO) at the scale $2
# (default 1.0, 100 %).
write_editor_settings() {
    cat >"$editor_settings" <<EOS
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="skin" val="$1"/>
  <VALUE name="scale" val="${2:-1.0}"/>
</PROPERTIES>
EOS
}

# A hand's drag with the first button: pressed at screen point ($1, $2), moved
# 60 pixels up in ten steps, let go.
drag_up_from() {
    local x="$1" y="$2"
    xdotool mousemove "$x" "$y"
    sleep 0.2
    xdotool mousedown 1
    for step in $(seq 1 10); do
        xdotool mousemove "$x" $((y - 6 * step))
        sleep 0.05
    done
    xdotool mouseup 1
}

# The newest visible top-level window whose name matches the pattern $1.
window_of() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
window_shown() { [ -n "$(window_of "$1")" ]; }
window_gone() { ! window_shown "$1"; }

# Whether the X focus is inside the window named $1 (a dialog takes the keys
# while it is open).
window_focused() {
    local focused want
    focused="$(xdotool getwindowfocus 2>/dev/null)" || return 1
    want="$(window_of "$1")"
    [ -n "$want" ] && [ "$focused" = "$want" ]
}

# Pop-up menus are windows of their own, named "menu"; $1 of them open.
menu_windows() { xdotool search --onlyvisible --name '^menu$' 2>/dev/null; }
menus_open() { [ "$(menu_windows | wc -l)" -eq "$1" ]; }

# Whether the application's window ($window_id) holds the X keyboard focus:
# keys meant for the window go there. Without a window manager the focus
# stays where the last window that took it left it (a closed menu or dialog
# leaves it on no window at all), and only the application gives it back.
window_has_keys() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window_id" ]; }

# Sends the keys $2... to the window once it holds the keyboard focus; $1
# says after what, for the failure.
keys_to_window() {
    local what="$1"
    shift
    wait_until "$state_bound" window_has_keys \
        || fail "the window did not get the keyboard focus back $what (for $*; the focus is on $(xdotool getwindowfocus 2>/dev/null), the window is $window_id)"
    xdotool key "$@"
}

# Whether the open menus take keys: the keyboard focus is on a window of the
# application (a menu's keys go to the window that holds the focus, which
# hands them to the menu).
menu_holds_keys() {
    local focused
    menus_open "$1" || return 1
    focused="$(xdotool getwindowfocus 2>/dev/null)" || return 1
    [ "$focused" = "$window_id" ] || [ "$(xdotool getwindowpid "$focused" 2>/dev/null)" = "$app_pid" ]
}

# A fingerprint of what the open menus show.
menus_picture() {
    local id
    for id in $(menu_windows); do import -window "$id" rgb:- 2>/dev/null; done | md5sum
}

# Waits until the open menus show the same picture twice running (painted,
# done with the last key); leaves it in menu_seen.
menus_settled() {
    local end=$((SECONDS + state_bound)) last="" now
    while [ "$SECONDS" -lt "$end" ]; do
        now="$(menus_picture)"
        if [ "$now" = "$last" ]; then
            menu_seen="$now"
            return 0
        fi
        last="$now"
        sleep 0.2
    done
    return 1
}

menus_changed_from() { [ "$(menus_picture)" != "$1" ]; }

# A click at a point "x y" of the editor's canvas at 100 %.
click_at() {
    local x y
    read -r x y <<<"$1"
    xdotool mousemove $((ox + x)) $((oy + y)) click 1
}

# The centre of a box "x y w h" as "x y", on the canvas.
centre() {
    local x y w h
    read -r x y w h <<<"$1"
    echo "$((x + w / 2)) $((y + h / 2))"
}

# The same, with the pointer taken off at once, before the menu the click
# opens can find it over one of its items: the keys then start from nothing
# highlighted.
click_and_leave() {
    local x y
    read -r x y <<<"$1"
    xdotool mousemove $((ox + x)) $((oy + y)) click 1 mousemove 5 5
}

# Keys pressed one by one in an open menu: Down $1 times, then the rest.
# The first key waits until the menu takes keys; each Up or Down until the
# menu shows its highlight moved (a key is one step: the test display does
# not repeat keys, however late the release comes); Right until its sub-menu
# is open. The menus must be gone at the end.
menu_keys() {
    local downs="$1" open=1 key n=0 keys=()
    shift
    for _ in $(seq 1 "$downs"); do keys+=(Down); done
    keys+=("$@")
    wait_until "$state_bound" menu_holds_keys 1 || fail "the menu was not open and holding the keys before its keys (${keys[*]})"
    menus_settled || fail "the menu's picture never settled"
    for key in "${keys[@]}"; do
        n=$((n + 1))
        xdotool key "$key"
        case "$key" in
            Right)
                open=$((open + 1))
                wait_until "$state_bound" menus_open "$open" || fail "no sub-menu opened on key $n (${keys[*]})"
                menus_settled || fail "the sub-menu's picture never settled"
                ;;
            Up | Down)
                wait_until "$state_bound" menus_changed_from "$menu_seen" \
                    || fail "the menu did not move its highlight on key $n (${keys[*]})"
                menus_settled || fail "the menu's picture never settled after key $n"
                ;;
        esac
    done
    wait_until "$state_bound" menus_open 0 || fail "a menu stayed open after its keys (${keys[*]})"
}

# Esc in the one open menu, once it holds the keys, closes it; $1 names it.
menu_escape() {
    wait_until "$state_bound" menu_holds_keys 1 || fail "$1 did not hold the keys"
    xdotool key Escape
    wait_until "$state_bound" menus_open 0 || fail "Esc did not close $1"
}

# Clicks the item $2 units below the top of the open menu window $1, as a
# hand does: once the menu shows the item under the pointer lit (a light
# row on the dark menu), which is the item it takes the click for, and once
# the menu is old enough to take a click at all. With $3, the screen is
# photographed as $shots/$3.png just before the click.
#
# The framework's menu reads a button released within 250 ms of its opening
# as the end of the click that opened it, and picks nothing: a click that
# fast is silently lost, with the item lit (this script, quick on a quiet
# machine, clicked some 270 ms after the menu opened and now and then at
# 243). No picture shows a menu's age, so the click waits until 300 ms have
# passed since the menu was known to be open (when this is called): its age
# is at least that, and a slow machine only makes it older.
click_menu_item() {
    local menu="$1" at="$2" mx my open_since
    open_since="$(date +%s%3N)"
    read -r mx my <<<"$(xdotool getwindowgeometry --shell "$menu" | sed -n 's/^[XY]=//p' | tr '\n' ' ')"
    xdotool mousemove $((mx + 40)) $((my + at))
    lit_under_pointer() {
        import -window "$menu" "$work/menu.png" 2>>"$work/import.log" || return 1
        [ "$(convert "$work/menu.png" -format "%[fx:int(100*p{6,$at}.intensity)]" info:)" -gt 50 ]
    }
    wait_until "$state_bound" lit_under_pointer || fail "the menu did not light the item under the pointer ($at units down)"
    old_enough_for_a_click() { [ $(($(date +%s%3N) - open_since)) -ge 300 ]; }
    wait_until "$state_bound" old_enough_for_a_click
    [ -z "${3:-}" ] || import -window root "$shots/$3.png" 2>>"$work/import.log"
    xdotool click 1
}

# Starts the application in the scratch home and waits for its window; $1
# names the run (and its log). Sets app_pid, window_id and the editor's origin
# (ox, oy) on the screen: JUCE draws its own frame, a 4-unit border and a
# 26-unit title bar. Leaves X, Y, WIDTH and HEIGHT of the window. Returns once
# the window shows its preset's name.
launch_app() {
    local run="$1"
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_MUSIC_DIR="$home/Music" "$app" >"$work/app-$run.log" 2>&1 &
    app_pid=$!
    # A start does more than any later step: twice the bound.
    wait_until $((2 * state_bound)) "$work/close_window" --find "TAVO BRUM" || fail "the $run run showed no window"
    main_shown() { [ -n "$(window_of '^TAVO BRUM$')" ]; }
    wait_until "$state_bound" main_shown || fail "xdotool finds no window named TAVO BRUM ($run run)"
    window_id="$(window_of '^TAVO BRUM$')"
    eval "$(xdotool getwindowgeometry --shell "$window_id")"
    ox=$((X + 4)) oy=$((Y + 30))
    wait_until "$state_bound" name_drawn || fail "the window never showed its preset's name ($run run)"
    kill -0 "$app_pid" 2>/dev/null || fail "the application stopped during the $run run"
}

# Whether the window has been painted by its first ticks: the preset's name
# is drawn (its place on the preset key is no longer one colour). At the
# window's own scale, read from its width.
name_drawn() {
    local pct=$(((WIDTH - 8) / 10)) x=240 y=20 w=150 h=18 spread
    spread="$(import -window "$window_id" png:- 2>>"$work/import.log" \
        | convert - -crop "$((w * pct / 100))x$((h * pct / 100))+$((4 + x * pct / 100))+$((30 + y * pct / 100))" \
            +repage -format '%[fx:standard_deviation]' info: 2>/dev/null)"
    [ -n "$spread" ] && awk -v s="$spread" 'BEGIN { exit !(s > 0.03) }'
}

# Photographs the application's window into $shots/$1.png and fails on a
# blank picture. (Scripts that photograph otherwise define their own shoot.)
shoot() {
    import -window "$window_id" "$shots/$1.png" 2>>"$work/import.log" || fail "no screenshot $1"
    local spread
    spread="$(convert "$shots/$1.png" -format '%[fx:standard_deviation]' info:)"
    awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' || fail "the screenshot $1 is blank"
}

# The colour at design point ($2, $3) of a window screenshot at 100 %, as
# "r g b"; the window's own picture starts at its frame.
pixel() {
    local at="$((4 + $2)),$((30 + $3))"
    convert "$1" -format "%[fx:int(255*p{$at}.r)] %[fx:int(255*p{$at}.g)] %[fx:int(255*p{$at}.b)]" info:
}

# How many pixels differ between screenshots $1 and $2 (of $shots, at 100 %)
# inside canvas box $3 = "x y w h".
changed() {
    local x y w h
    read -r x y w h <<<"$3"
    convert "$shots/$1.png" -crop "${w}x${h}+$((4 + x))+$((30 + y))" +repage "$work/a.png"
    convert "$shots/$2.png" -crop "${w}x${h}+$((4 + x))+$((30 + y))" +repage "$work/b.png"
    compare -metric AE -fuzz 4% "$work/a.png" "$work/b.png" null: 2>&1 | sed 's/[^0-9].*//'
}

# The application's JACK client (sets client): the one with in_1, in_2 and
# out_1, out_2; fails while the application is not running.
find_client() {
    kill -0 "$app_pid" 2>/dev/null || return 1
    local ports
    ports="$(jack_lsp 2>/dev/null)"
    client="$(sed -n 's/^\(.*\):in_1$/\1/p' <<<"$ports" | while read -r c; do
        grep -qxF "$c:out_1" <<<"$ports" && grep -qxF "$c:out_2" <<<"$ports" && grep -qxF "$c:in_2" <<<"$ports" \
            && { echo "$c"; break; }
    done)"
    [ -n "$client" ]
}

# Starts a JACK dummy server named $server (48 kHz, 256 frames); sets jackd_pid.
start_jack() {
    jackd --no-realtime -n "$server" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
    jackd_pid=$!
    timeout 15 jack_wait -w -t 10 >/dev/null 2>&1 || fail "the JACK server did not start"
}

# Starts an Xvfb display of our own, on the first number whose server comes
# up, and exports DISPLAY; sets xvfb_pid. A script may set xvfb_screen
# (default 1280x1024x24) for windows larger than that. The display repeats no
# key (-r): on a loaded machine xdotool's release may come later than the
# repeat delay, and a key held that long would be pressed again and again.
start_display() {
    local display=""
    for n in $(seq 140 200); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        Xvfb ":$n" -screen 0 "${xvfb_screen:-1280x1024x24}" -nolisten tcp -noreset -r >"$work/xvfb.log" 2>&1 &
        xvfb_pid=$!
        if wait_until "$state_bound" test -e "/tmp/.X11-unix/X$n" && kill -0 "$xvfb_pid" 2>/dev/null; then
            display=":$n"
            break
        fi
        stop_pid "$xvfb_pid" 10
        xvfb_pid=""
    done
    [ -n "$display" ] || fail "Xvfb did not start"
    export DISPLAY="$display"
}

# Kills the display server with SIGKILL, as a dropped remote session or an
# ended desktop session does, and clears what it leaves behind.
kill_display() {
    kill -KILL "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null
    rm -f "/tmp/.X${DISPLAY#:}-lock" "/tmp/.X11-unix/X${DISPLAY#:}"
    xvfb_pid=""
}

# Picks the preset $1 Downs into the preset menu (the first Down highlights
# INIT, the next ones the rooms in order: 2 Kitchen At Night, 3 Adobe Wall,
# 4 Wood Cabin, 6 Garage With The Door Down). The pointer leaves at once: the
# menu is tall enough to open under it, and would highlight what it points at.
pick_preset() {
    xdotool mousemove $((ox + 368)) $((oy + 29)) click 1 mousemove 0 0
    wait_until "$state_bound" menus_open 1 || fail "the preset menu did not open"
    menu_keys "$1" Return
}

# A fingerprint of canvas box $1 = "x y w h" (at 100 %) as the window shows it.
canvas_picture() {
    local x y w h
    read -r x y w h <<<"$1"
    import -window "$window_id" png:- 2>>"$work/import.log" \
        | convert - -crop "${w}x${h}+$((4 + x))+$((30 + y))" +repage rgb:- 2>/dev/null | md5sum
}
canvas_changed_from() { [ "$(canvas_picture "$1")" != "$2" ]; }

# Where the preset's name shows in both skins (the middle of the preset key).
preset_name_box="236 18 160 22"

# Picks the preset $1 Downs into the preset menu, as pick_preset, and waits
# until the window shows another preset's name: the pick has been taken, not
# only the menu closed (the menu's answer comes after it closes).
pick_preset_seen() {
    local before
    before="$(canvas_picture "$preset_name_box")"
    pick_preset "$1"
    wait_until "$state_bound" canvas_changed_from "$preset_name_box" "$before" \
        || fail "the window shows no other preset's name after the pick ($1 Downs)"
}

# The value of the parameter $2 in the state saved in the settings file ($1 = the state's XML).
value_of() { grep -o "<PARAM id=\"$2\" value=\"[^\"]*\"" "$1" | sed 's/.*value="\([^"]*\)"/\1/'; }

# Whether the shell's settings file holds the preset $1 with DECAY $2 (needs
# $state_tool); leaves the state in $work/saved.xml.
saved_preset() {
    "$state_tool" show "$shell_settings" >"$work/saved.xml" 2>/dev/null || return 1
    grep -qF "presetName=\"$1\"" "$work/saved.xml" || return 1
    awk -v d="$(value_of "$work/saved.xml" decay)" -v want="$2" 'BEGIN { exit !(d > want - 0.001 && d < want + 0.001) }'
}

# Fails unless the settings hold the preset $2 with DECAY $3; $1 says when.
expect_saved() {
    local what="$1" name="$2" decay="$3"
    saved_preset "$name" "$decay" || fail "$what: the settings hold $(grep -o 'presetName="[^"]*"' "$work/saved.xml" 2>/dev/null), DECAY $(value_of "$work/saved.xml" decay 2>/dev/null), not $name with DECAY $decay"
}

# Asks the application ($app_pid) to quit until it has gone: "window" sends
# its window a close request, as a window manager's close button does; "TERM"
# or "INT" sends that signal. $1 names the run in failures, $2 is how. A
# loaded machine may be slow to quit: the request is repeated while the
# application is still there (a second request only saves once more).
quit_app() {
    local run="$1" how="$2" tries=0
    gone() { ! kill -0 "$app_pid" 2>/dev/null; }
    until gone; do
        [ "$tries" -lt 8 ] || fail "the application did not quit after the close request ($run run)"
        if [ "$how" = window ]; then
            "$work/close_window" "TAVO BRUM" || gone || fail "the $run run's window did not take the close request"
        else
            kill -s "$how" "$app_pid" 2>/dev/null || gone || fail "could not send SIG$how ($run run)"
        fi
        tries=$((tries + 1))
        wait_for 50 gone
    done
    wait "$app_pid" 2>/dev/null
    local status=$?
    app_pid=""
    [ "$status" -eq 0 ] || fail "the application quit with status $status ($run run)"
}

# What the window scripts share: the application, Xvfb and JACK stopped by
# their PIDs and the work folder removed on the way out; then the window
# closer built, JACK and a display of our own started.
stop_session() {
    stop_pid "$app_pid" 50
    stop_pid "$xvfb_pid" 30
    stop_pid "$jackd_pid" 30
    rm -rf "$work"
}

start_session() {
    trap stop_session EXIT
    trap 'exit 1' INT TERM
    build_closer_and_start
}

# The same for scripts that also play into the application and record it:
# the player and the recorder are stopped by their PIDs too.
start_audio_session() {
    play_pid=""
    rec_pid=""
    trap 'stop_audio; stop_session' EXIT
    trap 'exit 1' INT TERM
    build_closer_and_start
}

stop_audio() {
    stop_pid "$play_pid" 10
    stop_pid "$rec_pid" 10
    play_pid=""
    rec_pid=""
}

build_closer_and_start() {
    cc -O1 -o "$work/close_window" "$here/close_window.c" -lX11 >"$work/cc.log" 2>&1 \
        || fail "could not build the window closer"
    start_jack
    start_display
    # Without a window manager the close request's atoms exist only once
    # someone makes them, and the application looks them up as it starts.
    "$work/close_window" --find "TAVO BRUM" >/dev/null 2>&1
    log "JACK server $server and display $DISPLAY are up"
}

# Plays the sound file $1 into the application's inputs (needs client); sets
# play_pid.
play_into_app() {
    JACK_PLAY_CONNECT_TO="$client:in_%d" jack-play "$1" >"$work/play.log" 2>&1 &
    play_pid=$!
}

# Records $2 seconds of the application's outputs into $work/$1.wav and waits
# until the recording has ended.
record() {
    jack_rec -f "$work/$1.wav" -d "$2" -b 16 "$client:out_1" "$client:out_2" >"$work/rec-$1.log" 2>&1 &
    rec_pid=$!
    finished() { ! kill -0 "$rec_pid" 2>/dev/null; }
    wait_until $(($2 + state_bound)) finished || fail "the recording $1 did not end"
    rec_pid=""
    [ -s "$work/$1.wav" ] || fail "the recording $1 is empty"
}
