#!/usr/bin/env bash
# The window as a musician meets it on Linux: a 1920 x 1440 Xvfb screen with no
# window manager, a JACK dummy server, each skin at 70, 100 and 175 %. Every run
# starts the window at (459, 319) at 100 % and picks its size in the SIZE menu:
# the window must end on the screen (175 % moves it). Then, photographed and
# checked by pixels where pixels can tell:
#   - the keys named for this keyboard: UNDO's tooltip and the pad's hint line;
#   - DECAY's value bubble beside its tooltip, with no black square around it;
#   - the shell's title bar, its Options menu and SAVE's dialog in the skin;
#   - the RANDOM result line beside ORIGINAL, and shores with long names;
#   - KEEP's tooltip;
#   - the pad's dot held against its left edge leaves the window beside the
#     pad as it was;
#   - after a menu and after the save dialog close, ctrl+Z still reaches the
#     window (a DECAY drag is taken back without a click).
#
#   tests/e2e/app_linux_window.sh "/path/to/TAVO BRUM" [screenshot folder]
#
# The screenshots are left in the folder (default: a temporary one, removed);
# look at them. Every process started here is stopped by its PID on the way out.
set -uo pipefail

app="${1:?usage: app_linux_window.sh <application> [screenshot folder]}"
shots="${2:-}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/common.sh"
prepare_run linux jackd jack_wait Xvfb cc xdotool import convert compare
xvfb_screen="1920x1440x24"
screen_w=1920 screen_h=1440
start_session
make_home

# The shell's settings with the window's last place: the issue's (459, 319).
place_shell_window() {
    sed -i "s|</PROPERTIES>|  <VALUE name=\"windowX\" val=\"459\"/>\n  <VALUE name=\"windowY\" val=\"319\"/>\n</PROPERTIES>|" \
        "$shell_settings"
}

# Screen point of canvas point ($1, $2) at the current scale, rounded (in the
# shell: a busy machine makes every process started a wait of its own).
sx() { echo $((ox + ($1 * pct + 50) / 100)); }
sy() { echo $((oy + ($1 * pct + 50) / 100)); }
move_to() { xdotool mousemove "$(sx "$1")" "$(sy "$2")"; }
click_at() { move_to "$1" "$2"; xdotool click 1; }

open_menu_at() {
    click_at "$1" "$2"
    wait_until "$state_bound" menus_open 1 || fail "no menu opened at canvas ($1, $2) ($run)"
}

# Shoots the window as $1 until the test "$2 ..." holds for the picture (the
# window shows what was asked of it), for at most $state_bound seconds; the
# last picture stays.
shoot_until() {
    local name="$1" test="$2" end=$((SECONDS + state_bound))
    shift 2
    until shoot "$name" && "$test" "$name" "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.1
    done
}

# Whether canvas box $3 of screenshot $1 differs from screenshot $2 in more
# (more_than) or fewer (fewer_than) than $4 pixels.
more_than() { [ "$(changed "$2" "$1" "$3")" -gt "$4" ]; }
fewer_than() { [ "$(changed "$2" "$1" "$3")" -lt "$4" ]; }

# Hovers over canvas point ($1, $2) for longer than a tooltip takes to show
# (the tip is drawn inside the window: photographs only, nothing checked on it).
hover_for_tip() {
    move_to "$1" "$2"
    sleep 0.2
    move_to $(($1 + 1)) $(($2 + 1))
    sleep 1.2
}

# Re-reads the window's place and size; the editor's origin follows.
read_window() {
    eval "$(xdotool getwindowgeometry --shell "$window_id")"
    ox=$((X + 4)) oy=$((Y + 30))
}

# A screenshot of the whole screen, for menus and dialogs (windows of their own).
shoot_screen() { import -window root "$shots/$1.png" 2>>"$work/import.log" || fail "no screenshot $1"; }

# Canvas box x y w h of screenshot $1, at the current scale, into $work/$2.png.
crop_canvas() {
    local x y w h
    read -r x y w h <<<"$3"
    convert "$shots/$1.png" -crop "$(awk -v w="$w" -v h="$h" -v x="$x" -v y="$y" -v s="$pct" \
        'BEGIN { printf "%dx%d+%d+%d", w * s / 100, h * s / 100, 4 + x * s / 100, 30 + y * s / 100 }')" \
        +repage "$work/$2.png"
}

# How many pixels of canvas box $3 differ between screenshots $1 and $2.
changed() {
    crop_canvas "$1" a "$3"
    crop_canvas "$2" b "$3"
    compare -metric AE -fuzz 6% "$work/a.png" "$work/b.png" null: 2>&1 | sed 's/[^0-9].*//'
}

# The share (0..1) of the pixels of image $1 within $3 (default 6 %) of colour
# $2 (#rrggbb).
share_of() {
    convert "$1" -fuzz "${3:-6%}" -fill white -opaque "$2" -fill black +opaque white -format '%[fx:mean]' info:
}

# Presses the first button at canvas point ($1, $2) and moves by ($3, $4)
# units in $5 steps, $6 seconds apart; the button stays down.
press_and_move() {
    local x y
    x="$(sx "$1")" y="$(sy "$2")"
    xdotool mousemove "$x" "$y"
    sleep 0.2
    xdotool mousedown 1
    for step in $(seq 1 "$5"); do
        xdotool mousemove $((x + $3 * step * pct / 100 / $5)) $((y + $4 * step * pct / 100 / $5))
        sleep "$6"
    done
}

# Drags DECAY up by 60 units of the canvas.
drag_decay() {
    press_and_move 295 395 0 -60 10 0.05
    xdotool mouseup 1
    move_to 500 250
}

decay_box="262 362 66 66"

# ctrl+Z right after something closed must take the drag back: DECAY looks
# as it did in screenshot $1 again.
expect_undo_reaches_window() {
    local before="$1" what="$2"
    drag_decay
    shoot_until "$run-$what-dragged" more_than "$before" "$decay_box" 20 \
        || fail "the drag did not move DECAY ($run, $what)"
    "${@:3}"
    keys_to_window "after the $what ($run)" ctrl+z
    shoot_until "$run-$what-undone" fewer_than "$before" "$decay_box" 20 \
        || fail "ctrl+Z after $what did not reach the window ($run)"
}

close_menu_with_escape() {
    open_menu_at 964 29
    shoot_screen "$run-view-menu"
    menu_escape "the view menu ($run)"
}

open_and_cancel_save() {
    click_at "$save_x" 29
    dialog_shown() { [ -n "$(xdotool search --onlyvisible --name 'Save these settings' 2>/dev/null | head -n 1)" ]; }
    wait_until "$state_bound" dialog_shown || fail "SAVE showed no dialog ($run)"
    local dialog list stock
    dialog="$(xdotool search --onlyvisible --name 'Save these settings' | head -n 1)"
    # Photographed until painted in the skin (a dialog is shown before it is painted).
    dialog_in_skin() {
        import -window "$dialog" "$shots/$run-save-dialog.png" 2>>"$work/import.log" || fail "no screenshot of the dialog"
        list="$(share_of "$shots/$run-save-dialog.png" "$field")"
        # The stock list colour; NOCHE's own greys lie near it, so a narrow match.
        stock="$(share_of "$shots/$run-save-dialog.png" '#263238' 1.5%)"
        awk -v l="$list" -v s="$stock" 'BEGIN { exit !(l > 0.15 && s < 0.01) }'
    }
    wait_until "$state_bound" dialog_in_skin \
        || fail "SAVE's dialog is not in the skin ($run: $list of it in the skin's field colour, $stock stock)"
    wait_until "$state_bound" window_focused 'Save these settings' || fail "SAVE's dialog does not hold the keys ($run)"
    xdotool key Escape
    dialog_gone() { ! dialog_shown; }
    wait_until "$state_bound" dialog_gone || fail "Escape did not close SAVE's dialog ($run)"
}

one_run() {
    local skin="$1" skin_name="$2"
    pct="$3"
    run="$skin_name-$pct"
    # The field colour (slot 3) and SAVE's place, after the logo in the skin's heading face.
    case "$skin" in
        1) field="#10141a" save_x=518 ;;
        *) field="#131211" save_x=433 ;;
    esac
    make_home
    place_shell_window
    write_editor_settings "$skin"
    launch_app "$run"
    pct=100
    read_window

    #---- 4: the size from the menu; the window stays on the screen ---------------
    local downs
    case "$3" in 70) downs=3 ;; 100) downs=5 ;; 175) downs=9 ;; esac
    open_menu_at 964 29
    menu_keys "$downs" Return
    pct="$3"
    local want_w=$((10 * pct))
    resized() { read_window; [ "$WIDTH" -eq $((want_w + 8)) ]; }
    wait_until "$state_bound" resized || fail "the window is $WIDTH wide at $pct %, not $((want_w + 8)) ($run)"
    [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "$screen_w" ] && [ $((Y + HEIGHT)) -le "$screen_h" ] \
        || fail "the window ran off the screen: ${WIDTH}x${HEIGHT} at ($X, $Y) ($run)"
    if [ "$pct" -lt 175 ]; then
        [ "$X" -eq 459 ] && [ "$Y" -eq 319 ] || fail "a size that fits moved the window to ($X, $Y) ($run)"
    fi
    log "$run: ${WIDTH}x${HEIGHT} at ($X, $Y)"
    move_to 500 250

    #---- 3: the shell's title bar and Options menu -------------------------------
    # Photographed until the window at its new size is painted.
    local bar
    bar_in_skin() {
        bar="$(convert "$shots/$1.png" -crop 200x10+300+8 +repage "$work/bar.png" && share_of "$work/bar.png" "$field")"
        awk -v b="$bar" 'BEGIN { exit !(b > 0.9) }'
    }
    shoot_until "$run-start" bar_in_skin || fail "the title bar is not in the skin ($run: $bar)"
    xdotool mousemove $((X + 30)) $((Y + 14)) click 1
    wait_until "$state_bound" menus_open 1 || fail "the Options button opened no menu ($run)"
    shoot_screen "$run-options-menu"
    menu_escape "the Options menu ($run)"

    #---- 8: ctrl+Z after a menu and after the save dialog, without a click -------
    shoot "$run-before"
    expect_undo_reaches_window "$run-before" menu close_menu_with_escape
    expect_undo_reaches_window "$run-before" dialog open_and_cancel_save

    #---- 1 and 2: UNDO's tooltip; DECAY's bubble beside its tooltip --------------
    hover_for_tip 807 29
    shoot "$run-undo-tip"
    hover_for_tip 297 397
    shoot "$run-bubble"
    crop_canvas "$run-bubble" bubble "130 360 400 110"
    local black
    black="$(share_of "$work/bubble.png" '#000000')"
    awk -v b="$black" 'BEGIN { exit !(b < 0.002) }' || fail "a black square around the bubble ($run: $black)"

    #---- 6: KEEP's tooltip ------------------------------------------------------------
    hover_for_tip 936 524
    shoot "$run-keep-tip"

    #---- 5: the RANDOM result line beside ORIGINAL; shores with long names -------------
    # The dock over the lower modules takes the keys once it is there; Return
    # rolls (its result line fills in) and Escape puts it away again.
    local dock="30 560 590 150"
    click_at 781 29
    move_to 500 250
    shoot_until "$run-random-open" more_than "$run-keep-tip" "$dock" 2000 || fail "RANDOM showed no dock ($run)"
    keys_to_window "with the RANDOM dock open ($run)" Return
    shoot_until "$run-random" more_than "$run-random-open" "40 680 300 30" 50 || fail "Return rolled no result line ($run)"
    keys_to_window "with the RANDOM dock open ($run)" Escape
    shoot_until "$run-random-closed" more_than "$run-random" "$dock" 2000 || fail "Escape left the RANDOM dock ($run)"
    local box
    for box in 1 2 3; do
        open_menu_at $((650 + 39 * box + 19)) 560
        case "$box" in
            1) menu_keys 2 Right Down Right Return ;;                 # a ROOM: Kitchen At Night
            2) menu_keys 2 Right Down Down Right Down Down Return ;;  # a HALL
            3) menu_keys 2 Right Right Return ;;                      # INIT, the one preset of its list
        esac
    done
    move_to 500 250
    # Photographed once the shores show the presets they took.
    shoot_until "$run-shores" more_than "$run-random-closed" "690 547 290 28" 100 || true

    #---- 1 and 7: the pad's hint; its dot against the left edge ------------------
    click_at 911 29
    move_to 500 250
    # Photographed once the pad covers the VAIVÉN module's lower part.
    shoot_until "$run-pad" more_than "$run-shores" "150 600 700 100" 2000 || fail "PAD showed no pad ($run)"
    press_and_move 534 585 -240 0 6 0.15
    # Photographed while the hand holds it there (without HOLD it springs back),
    # once the dot stands at the left edge (pad point (0, 0.5), 8 units in),
    # light (the accent while held)...
    local r g b at
    at="$((4 + (376 * pct + 50) / 100)),$((30 + (585 * pct + 50) / 100))"
    dot_at_edge() {
        read -r r g b <<<"$(convert "$shots/$1.png" -format \
            "%[fx:int(255*p{$at}.r)] %[fx:int(255*p{$at}.g)] %[fx:int(255*p{$at}.b)]" info:)"
        [ $((r + g + b)) -gt 400 ]
    }
    shoot_until "$run-pad-edge" dot_at_edge || fail "the drag did not take the dot to the edge ($run: $r $g $b)"
    xdotool mouseup 1
    # ...and the window left of the pad square, 2 to 26 units out, is as it was.
    [ "$(changed "$run-pad" "$run-pad-edge" "340 462 26 246")" -lt 10 ] \
        || fail "the pad's dot or gauges were drawn past the pad's left edge ($run)"
    click_at 911 29

    quit_app "$run" window
}

for skin in "1 noche" "0 tavo"; do
    read -r number name <<<"$skin"
    for pct in 70 100 175; do
        one_run "$number" "$name" "$pct"
    done
done
log "PASS: both skins at 70, 100 and 175 % on the screen, in the skin, ctrl+Z after menus and dialogs (screenshots in $shots)"
