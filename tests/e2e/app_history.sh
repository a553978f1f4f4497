#!/usr/bin/env bash
# The undo history under the pad's DRIVE, in the running application on a
# JACK dummy server under Xvfb with a scratch home. With HISTORY open and the
# pad window open: DRIVE on, DRIVE off, a click on the empty background, then
# UNDO and REDO by their keys.
#
# The two DRIVE steps are the only ones: the click and the keys make none,
# and the dot's motion names nothing. UNDO brings DRIVE back (the dot moves
# again) without emptying REDO; REDO switches it off again (the dot rests)
# and the HISTORY panel looks exactly as it did before the UNDO. What the
# shell saves on quit must hold DRIVE off.
#
#   tests/e2e/app_history.sh "/path/to/TAVO BRUM" /path/to/standalone_state [screenshot folder]
#
# The screenshots are left in the folder (default: a temporary one, removed).
# Every process started here is stopped by its PID on the way out.
set -uo pipefail

app="${1:?usage: app_history.sh <application> <standalone_state tool> [screenshot folder]}"
state_tool="${2:?usage: app_history.sh <application> <standalone_state tool> [screenshot folder]}"
shots="${3:-}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/common.sh"
prepare_run history jackd jack_wait Xvfb cc xdotool import convert compare
start_session
make_home

#---- where things are on the 1000 x 744 design canvas ---------------------------
# Header keys of 26 from x 768: RANDOM, UNDO, REDO, HISTORY, RESET, WXYZ.
undo_key="794 16 26 26"
redo_key="820 16 26 26"
history_key="846 16 26 26"
wxyz_key="898 16 26 26"
# The HISTORY panel's list, above where the pad window overlaps it.
history_list="656 64 320 350"
# The pad window, its DRIVE key and its pad square.
pad_left=150 pad_top=420
drive_key="$((pad_left + 560)) $((pad_top + 42)) 128 30"
pad_square="$((pad_left + 218)) $((pad_top + 42)) 332 246"
# Empty background: the canvas's bottom right corner.
background="992 738"
# Where the pointer rests while the window is photographed.
rest="560 40"

click_at() {
    local x y
    read -r x y <<<"$1"
    xdotool mousemove $((ox + x)) $((oy + y)) click 1
}

# The window photographed with the pointer off the keys.
shoot_rested() {
    local x y
    read -r x y <<<"$rest"
    xdotool mousemove $((ox + x)) $((oy + y))
    shoot "$1"
}

# Whether canvas box $3 of the window now differs from screenshot $1 in more
# than $2 pixels (differs_from) or in fewer (differs_little_from); the
# window's picture is left as $shots/now.png.
differs_from() { shoot now && [ "$(changed "$1" now "$3")" -gt "$2" ]; }
differs_little_from() { shoot now && [ "$(changed "$1" now "$3")" -lt "$2" ]; }

# Whether the dot moves: the pad square shows otherwise than in a picture
# taken first ($1-a), within the bound.
dot_moves() {
    shoot "$1-a"
    wait_until "$state_bound" differs_from "$1-a" 50 "$pad_square"
}

# Whether the dot stands still: two pictures of the pad square a second
# apart show it in the same place, within the bound (a starved window may
# paint a moving dot late, but never shows a still one moving).
dot_still_once() {
    shoot "$1-a"
    sleep 1
    shoot "$1-b"
    [ "$(changed "$1-a" "$1-b" "$pad_square")" -le 50 ]
}
dot_stands() { wait_until "$state_bound" dot_still_once "$1"; }

# A click on the key at box $1 that lights or darkens it (the key's picture
# changes), named $2 in the failure.
click_key() {
    local x y
    shoot_rested "before-$2"
    click_at "$(centre "$1")"
    read -r x y <<<"$rest"
    xdotool mousemove $((ox + x)) $((oy + y))
    wait_until "$state_bound" differs_from "before-$2" 20 "$1" || fail "the click on $2 did not show on its key"
}

saved_pad() {
    "$state_tool" show "$shell_settings" 2>>"$work/tool.log" | tr '\n' ' ' | grep -o "<PAD [^>]*" \
        | grep -o " $1=\"[^\"]*\"" | sed 's/.*="\([^"]*\)"/\1/'
}

#---- the sequence ------------------------------------------------------------------
write_editor_settings 1
launch_app history
shoot_rested closed
click_at "$(centre "$history_key")"
wait_until "$state_bound" differs_from closed 2000 "$history_list" || fail "HISTORY showed no panel"
click_at "$(centre "$wxyz_key")"
wait_until "$state_bound" differs_from closed 2000 "$pad_square" || fail "WXYZ showed no pad window"
shoot_rested opened

click_key "$drive_key" "DRIVE on"
dot_moves driving || fail "DRIVE did not move the dot"
click_key "$drive_key" "DRIVE off"
dot_stands stopped || fail "the dot kept moving after DRIVE was switched off"
click_at "$background"
wait_until "$state_bound" differs_from opened 100 "$history_list" || fail "HISTORY shows no steps for DRIVE on and off"
shoot_rested steps

click_at "$(centre "$undo_key")"
dot_moves undone || fail "UNDO of DRIVE off did not bring DRIVE back"
wait_until "$state_bound" differs_from steps 20 "$history_list" || fail "HISTORY did not show the undo"
shoot_rested undone

click_at "$(centre "$redo_key")"
wait_until "$state_bound" differs_little_from steps 20 "$history_list" \
    || fail "HISTORY after the REDO is not what it was before the UNDO ($(changed steps now "$history_list") pixels)"
dot_stands redone || fail "REDO did not switch DRIVE off again: its motion had emptied the redo list"
shoot_rested redone
log "HISTORY before the UNDO and after the REDO differ in $(changed steps redone "$history_list") pixels"

quit_app history window
drive="$(saved_pad drive)"
log "saved DRIVE: '$drive'"
[ "$drive" = 0 ] || [ "$drive" = false ] || fail "the saved state has DRIVE on after the REDO ('$drive')"
log "PASS: DRIVE on and off are two steps; UNDO and REDO walk them while DRIVE runs, and nothing else is a step"
