#!/usr/bin/env bash
# The application's own window: started on a JACK dummy server under Xvfb,
# once in each skin at 100 %, it is found by its title, photographed, and its
# DECAY knob is dragged with the mouse. The first run quits with the drag
# kept; the second drags again and takes it back with ctrl+Z. What the shell
# saves on quit must show DECAY moved after the first run and unchanged by the
# second. A click on PAD then switches the VAIVÉN module to its pad
# arrangement (photographed too).
#
#   tests/e2e/app_window.sh "/path/to/TAVO BRUM" /path/to/standalone_state [screenshot folder]
#
# The screenshots are left in the folder (default: a temporary one, removed).
# Every process started here is stopped by its PID on the way out.
set -uo pipefail

app="${1:?usage: app_window.sh <application> <standalone_state tool> [screenshot folder]}"
state_tool="${2:?usage: app_window.sh <application> <standalone_state tool> [screenshot folder]}"
shots="${3:-}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/common.sh"
prepare_run window jackd jack_wait Xvfb cc xdotool import convert
start_session
make_home

saved_decay() {
    "$state_tool" show "$shell_settings" 2>"$work/tool.log" \
        | grep -o '<PARAM id="decay" value="[^"]*"' | sed 's/.*value="\([^"]*\)"/\1/'
}

decay_box="262 362 66 66"

# The DECAY knob's centre, dragged upward with the first button held, until
# the knob shows it moved from screenshot $1.
drag_decay() {
    drag_up_from $((ox + 295)) $((oy + 395))
    wait_until "$state_bound" looks_otherwise_than "$1" "$decay_box" || fail "the drag did not move DECAY on the screen"
}

# Whether canvas box $2 of the window differs from screenshot $1 in more
# (looks_otherwise_than) or fewer (looks_as) than 20 pixels; leaves the
# window's picture as $shots/now.png.
looks_otherwise_than() { shoot now && [ "$(changed "$1" now "$2")" -gt 20 ]; }
looks_as() { shoot now && [ "$(changed "$1" now "$2")" -lt 20 ]; }

# Starts the application in skin $2 and finds its window; $1 names the run.
start_app() {
    local run="$1" skin="$2"
    write_editor_settings "$skin"
    launch_app "$run"
    [ "$WIDTH" -eq 1008 ] && [ "$HEIGHT" -eq 778 ] \
        || fail "the window is ${WIDTH}x${HEIGHT}, not the editor's 1000x744 at 100 % in its frame ($run run)"
}

#---- NOCHE: a drag that is kept ----------------------------------------------------
start_app noche 1
shoot noche
# The sky between the two columns: blue night in NOCHE.
read -r r g b <<<"$(pixel "$shots/noche.png" 630 300)"
[ "$b" -gt "$r" ] || fail "the NOCHE sky is not blue ($r $g $b)"
drag_decay noche
shoot noche-dragged
quit_app noche window
first="$(saved_decay)"
[ -n "$first" ] || fail "the first run saved no DECAY"
awk -v d="$first" 'BEGIN { exit !(d > 3.0) }' || fail "the drag did not move DECAY (saved $first)"
log "NOCHE: DECAY dragged from 2.8 to $first"

#---- TAVO: a drag taken back with ctrl+Z -----------------------------------------------
start_app tavo 0
shoot tavo
read -r r g b <<<"$(pixel "$shots/tavo.png" 630 300)"
[ "$r" -ge "$b" ] || fail "the TAVO sky is not warm ($r $g $b)"
drag_decay tavo
shoot tavo-dragged
keys_to_window "after the drag" ctrl+z
wait_until "$state_bound" looks_as tavo "$decay_box" || fail "ctrl+Z did not show DECAY as it was"
shoot tavo-undone
# PAD on: the VAIVÉN module takes its pad arrangement.
xdotool mousemove $((ox + 870)) $((oy + 524)) click 1
wait_until "$state_bound" looks_otherwise_than tavo-undone "650 560 330 170" || fail "a click on PAD did not change the VAIVÉN module"
shoot tavo-pad
quit_app tavo window
second="$(saved_decay)"
[ "$second" = "$first" ] || fail "ctrl+Z did not take the drag back (saved $second, before $first)"
"$state_tool" show "$shell_settings" 2>>"$work/tool.log" | grep -qF '<PARAM id="vaivenPad" value="1' \
    || fail "a click on PAD did not switch it on"
log "PASS: the window shows in both skins; a drag moves DECAY and ctrl+Z takes it back ($first)"
