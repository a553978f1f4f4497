#!/usr/bin/env bash
# MIDI learn from the application's own window: started on a JACK dummy server
# under Xvfb, in each skin at 100 %, the DECAY knob is right-clicked and MIDI
# LEARN chosen with the keyboard; the waiting learn lights the MIDI key, and
# Esc calls it off. The MIDI key's menu and the module menu are photographed.
# (No MIDI device exists here: the controller's side is covered by the editor
# tests, through the processor's audio block.)
#
#   tests/e2e/app_midi.sh "/path/to/TAVO BRUM" [screenshot folder]
#
# Every process started here is stopped by its PID on the way out.
set -uo pipefail

app="${1:?usage: app_midi.sh <application> [screenshot folder]}"
shots="${2:-}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/common.sh"
prepare_run midi jackd jack_wait Xvfb cc xdotool import convert compare
start_session
make_home

shoot() { import -window root "$shots/$1.png" 2>>"$work/import.log" || fail "no screenshot $1"; }

# The MIDI key (design 924..950 x 16..42) cut from a screenshot.
midi_key() { convert "$shots/$1.png" -crop "26x26+$((ox + 924))+$((oy + 16))" +repage "$work/$1-key.png"; }
differs() { [ "$(compare -metric AE "$work/$1-key.png" "$work/$2-key.png" null: 2>&1)" != "0" ]; }

# Whether the MIDI key in a fresh screenshot $2 looks as in screenshot $1
# (looks_as) or not (looks_otherwise).
key_looks_as() { shoot "$2" && midi_key "$2" && ! differs "$1" "$2"; }
key_looks_otherwise() { shoot "$2" && midi_key "$2" && differs "$1" "$2"; }

run() {
    local name="$1" skin="$2"
    write_editor_settings "$skin"
    launch_app "$name"
    xdotool mousemove $((ox + 500)) $((oy + 300))
    shoot "$name-idle"
    midi_key "$name-idle"
    # Right-click DECAY, then the menu's first item by keyboard.
    xdotool mousemove $((ox + 295)) $((oy + 395)) click 3
    wait_until "$state_bound" menus_open 1 || fail "a right-click on DECAY opened no menu ($name)"
    shoot "$name-knob-menu"
    menu_keys 1 Return
    xdotool mousemove $((ox + 500)) $((oy + 300))
    wait_until "$state_bound" key_looks_otherwise "$name-idle" "$name-learning" \
        || fail "the MIDI key is not lit while a learn waits ($name)"
    # Esc calls the learn off and the key goes dark again.
    keys_to_window "after the knob's menu ($name)" Escape
    wait_until "$state_bound" key_looks_as "$name-idle" "$name-cancelled" || fail "Esc did not call the learn off ($name)"
    # The MIDI key's menu, and the module menu of WIND.
    xdotool mousemove $((ox + 937)) $((oy + 29)) click 1
    wait_until "$state_bound" menus_open 1 || fail "the MIDI key opened no menu ($name)"
    shoot "$name-midi-menu"
    menu_escape "the MIDI key's menu ($name)"
    xdotool mousemove $((ox + 960)) $((oy + 140)) click 3
    wait_until "$state_bound" menus_open 1 || fail "a right-click on WIND opened no menu ($name)"
    shoot "$name-module-menu"
    menu_escape "WIND's menu ($name)"
    quit_app "$name" window
}

run noche 1
run tavo 0
log "PASS: a right-click on DECAY arms MIDI learn by keyboard in both skins, and Esc calls it off"
