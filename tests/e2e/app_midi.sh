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

run() {
    local name="$1" skin="$2"
    write_editor_settings "$skin"
    launch_app "$name"
    xdotool mousemove $((ox + 500)) $((oy + 300))
    sleep 0.3
    shoot "$name-idle"
    # Right-click DECAY, then the menu's first item by keyboard.
    xdotool mousemove $((ox + 295)) $((oy + 395)) click 3
    sleep 0.8
    shoot "$name-knob-menu"
    xdotool key Down Return
    sleep 0.8
    xdotool mousemove $((ox + 500)) $((oy + 300))
    sleep 0.5
    shoot "$name-learning"
    midi_key "$name-idle"
    midi_key "$name-learning"
    differs "$name-idle" "$name-learning" || fail "the MIDI key is not lit while a learn waits ($name)"
    # Esc calls the learn off and the key goes dark again.
    xdotool key Escape
    sleep 0.5
    shoot "$name-cancelled"
    midi_key "$name-cancelled"
    differs "$name-idle" "$name-cancelled" && fail "Esc did not call the learn off ($name)"
    # The MIDI key's menu, and the module menu of WIND.
    xdotool mousemove $((ox + 937)) $((oy + 29)) click 1
    sleep 0.8
    shoot "$name-midi-menu"
    xdotool key Escape
    sleep 0.5
    xdotool mousemove $((ox + 960)) $((oy + 140)) click 3
    sleep 0.8
    shoot "$name-module-menu"
    xdotool key Escape
    sleep 0.3
    quit_app "$name" window
}

run noche 1
run tavo 0
log "PASS: a right-click on DECAY arms MIDI learn by keyboard in both skins, and Esc calls it off"
