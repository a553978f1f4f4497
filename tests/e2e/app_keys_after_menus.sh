#!/usr/bin/env bash
# The window's keys after every kind of menu and dialog closes, in the running
# application on a JACK dummy server under Xvfb (no window manager) with a
# scratch home. In this order, as a first session meets them:
#   - the shell's Options menu closed with Esc;
#   - Options > Audio/MIDI Settings, closed with Esc and then by its close
#     button (the window manager's close request);
#   - SAVE's dialog cancelled, after that dialog has been open;
#   - the preset menu closed with Esc, the view menu by a choice;
#   - Options > Load a saved state..., cancelled with Esc.
# Before each a drag moves DECAY; right after each, ctrl+Z alone (no click)
# must take that drag back. A first run only quits, so that the shell saves
# the opening state: after all the cases the saved state must equal it.
#
#   tests/e2e/app_keys_after_menus.sh "/path/to/TAVO BRUM" /path/to/standalone_state [screenshot folder]
#
# The screenshots are left in the folder (default: a temporary one, removed).
# Every process started here is stopped by its PID on the way out.
set -uo pipefail

app="${1:?usage: app_keys_after_menus.sh <application> <standalone_state tool> [screenshot folder]}"
state_tool="${2:?usage: app_keys_after_menus.sh <application> <standalone_state tool> [screenshot folder]}"
shots="${3:-}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/common.sh"
prepare_run keys jackd jack_wait Xvfb cc xdotool import convert compare
start_session
make_home

#---- where things are on the 1000 x 744 design canvas, at 100 % ---------------------
decay_knob="295 395"
decay_box="262 362 66 66"
preset_key="368 29"
save_key="518 29"
view_key="964 29"
rest="500 250"

rest_pointer() {
    local x y
    read -r x y <<<"$rest"
    xdotool mousemove $((ox + x)) $((oy + y))
}

# The parameters as the shell saved them, one per line.
saved_params() {
    "$state_tool" show "$shell_settings" 2>>"$work/tool.log" | grep -o '<PARAM id="[^"]*" value="[^"]*"'
}

# The DECAY knob alone, from the screen, into $shots/$1.png.
shoot_decay() {
    local x y w h
    read -r x y w h <<<"$decay_box"
    import -window root -crop "${w}x${h}+$((ox + x))+$((oy + y))" +repage "$shots/$1.png" 2>>"$work/import.log" \
        || fail "no picture of DECAY ($1)"
}

# Whether DECAY looks as it did in the picture "before" ($1 = same) or not
# ($1 = moved); the fresh picture is left in probe.png.
decay_is() {
    local n
    shoot_decay probe
    n="$(compare -metric AE -fuzz 4% "$shots/before.png" "$shots/probe.png" null: 2>&1 | sed 's/[^0-9].*//')"
    if [ "$1" = same ]; then [ "$n" -lt 20 ]; else [ "$n" -gt 20 ]; fi
}

# Drags DECAY up with the first button; the drag is one undo step.
drag_decay() {
    local x y
    read -r x y <<<"$decay_knob"
    drag_up_from $((ox + x)) $((oy + y))
    rest_pointer
}

named_window() { window_of "$1"; }

#---- the cases: each opens something and closes it again ---------------------------
options_menu_escape() {
    xdotool mousemove $((X + 30)) $((Y + 14)) click 1
    wait_until "$state_bound" menus_open 1 || fail "the Options button opened no menu"
    shoot_screen options-menu
    menu_escape "the Options menu"
}


# Opens the Options menu and clicks the item $1 units below the menu's top
# (14 Audio/MIDI Settings..., 64 Load a saved state...), as a hand does:
# a choice by mouse leaves the focus elsewhere than one by keys.
pick_options_item() {
    xdotool mousemove $((X + 30)) $((Y + 14)) click 1
    wait_until "$state_bound" menus_open 1 || fail "the Options button opened no menu"
    click_menu_item "$(named_window '^menu$')" "$1"
}

# The dialog titled $1, opened by $2, shown and holding the keys (a dialog
# takes them while it is open); $3 names its picture.
dialog_opened() {
    wait_until "$state_bound" window_shown "$1" || fail "$2 showed no dialog"
    wait_until "$state_bound" window_focused "$1" || fail "the dialog of $2 did not take the focus"
    shoot_screen "$3"
}

# Esc closes the dialog titled $1.
dialog_escaped() {
    xdotool key Escape
    wait_until "$state_bound" window_gone "$1" || fail "Esc did not close the dialog '$1'"
}

# Options > Audio/MIDI Settings...; $1 names its picture.
open_settings_dialog() {
    pick_options_item 14
    dialog_opened 'Audio/MIDI Settings' 'Options > Audio/MIDI Settings' "settings-dialog-$1"
}

settings_dialog_escape() {
    open_settings_dialog escape
    dialog_escaped 'Audio/MIDI Settings'
}

settings_dialog_close_button() {
    open_settings_dialog close
    "$work/close_window" 'Audio/MIDI Settings' || fail "the settings dialog took no close request"
    wait_until "$state_bound" window_gone 'Audio/MIDI Settings' || fail "the close request did not close the settings dialog"
}

load_dialog_cancel() {
    pick_options_item 64
    dialog_opened 'Load a saved state' 'Options > Load a saved state' load-dialog
    dialog_escaped 'Load a saved state'
}

save_dialog_cancel() {
    click_at "$save_key"
    dialog_opened 'Save these settings' SAVE save-dialog
    dialog_escaped 'Save these settings'
}

preset_menu_escape() {
    click_at "$preset_key"
    wait_until "$state_bound" menus_open 1 || fail "the preset key opened no menu"
    shoot_screen preset-menu
    menu_escape "the preset menu"
}

# The view menu's first item, the skin the window already has: a choice
# that makes no step of its own.
view_menu_choice() {
    click_and_leave "$view_key"
    wait_until "$state_bound" menus_open 1 || fail "the view key opened no menu"
    menu_keys 1 Return
}

shoot_screen() { import -window root "$shots/$1.png" 2>>"$work/import.log" || fail "no screenshot $1"; }

# A drag, the case $1 (also the name of its pictures), then ctrl+Z without a
# click: DECAY must be back as it was; $2 says what closed. The key is sent
# once the window holds the keyboard focus again (the application gives it
# back; nothing else does without a window manager).
expect_undo_after() {
    local case_fn="$1" what="$2"
    drag_decay
    wait_until "$state_bound" decay_is moved || fail "the drag before $what did not move DECAY"
    "$case_fn"
    # Off the window: keys sent to no window in particular reach the one
    # under the pointer, which would hide a window that lost the focus.
    xdotool mousemove 5 5
    keys_to_window "after $what" ctrl+z
    if ! wait_until "$state_bound" decay_is same; then
        shoot "$case_fn-after-ctrl-z"
        fail "ctrl+Z after $what did not take the drag back, with the focus on the window"
    fi
    shoot "$case_fn-undone"
    log "ctrl+Z after $what took the drag back"
}

#---- a first run saves the opening state -------------------------------------------
write_editor_settings 1
launch_app opening
quit_app opening window
saved_params >"$work/opening.txt"
[ -s "$work/opening.txt" ] || fail "the first run saved no parameters"

#---- the cases, in NOCHE at 100 % --------------------------------------------------
launch_app keys
rest_pointer
shoot_decay before
expect_undo_after options_menu_escape "the Options menu closed with Esc"
expect_undo_after settings_dialog_escape "the settings dialog closed with Esc"
expect_undo_after settings_dialog_close_button "the settings dialog closed by its close button"
expect_undo_after save_dialog_cancel "SAVE's dialog cancelled"
expect_undo_after preset_menu_escape "the preset menu closed with Esc"
expect_undo_after view_menu_choice "a choice in the view menu"
expect_undo_after load_dialog_cancel "the shell's load dialog cancelled"
quit_app keys window

saved_params >"$work/after.txt"
diff -u "$work/opening.txt" "$work/after.txt" >"$work/params.diff" \
    || fail "the saved state differs from the opening one: $(cat "$work/params.diff")"
log "PASS: ctrl+Z reaches the window after every menu and dialog of the window and the shell tried here"
