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
[ -x "$app" ] || { echo "FAIL: no application at $app"; exit 1; }
for tool in jackd jack_wait Xvfb cc xdotool import convert compare; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)"; exit 1; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/tavo-e2e-midi.XXXXXX")"
[ -n "$shots" ] || shots="$work/shots"
mkdir -p "$shots"
server="tavo-e2e-midi-$$-$RANDOM"
export JACK_DEFAULT_SERVER="$server"
export JACK_NO_AUDIO_RESERVATION=1

jackd_pid=""
xvfb_pid=""
app_pid=""

source "$here/common.sh"

start_session

home="$work/home"
shell_settings="$home/.config/TAVO BRUM.settings"
editor_settings="$home/.config/Quillmoor/TAVO BRUM.settings"
mkdir -p "$home/.config/Quillmoor"
write_shell_settings "$shell_settings" 0

start_app() {
    local run="$1" skin="$2"
    cat >"$editor_settings" <<EOS
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="skin" val="$skin"/>
  <VALUE name="scale" val="1.0"/>
</PROPERTIES>
EOS
    HOME="$home" XDG_CONFIG_HOME="$home/.config" "$app" >"$work/app-$run.log" 2>&1 &
    app_pid=$!
    wait_for 300 "$work/close_window" --find "TAVO BRUM" || fail "the $run run showed no window"
    shown() { xdotool search --onlyvisible --name '^TAVO BRUM$' >/dev/null 2>&1; }
    wait_for 100 shown || fail "xdotool finds no window named TAVO BRUM ($run run)"
    window_id="$(xdotool search --onlyvisible --name '^TAVO BRUM$' | head -n 1)"
    eval "$(xdotool getwindowgeometry --shell "$window_id")"
    ox=$((X + 4)) oy=$((Y + 30))
    sleep 2
    kill -0 "$app_pid" 2>/dev/null || fail "the application stopped during the $run run"
}

shoot() { import -window root "$shots/$1.png" 2>>"$work/import.log" || fail "no screenshot $1"; }

# The MIDI key (design 924..950 x 16..42) cut from a screenshot.
midi_key() { convert "$shots/$1.png" -crop "26x26+$((ox + 924))+$((oy + 16))" +repage "$work/$1-key.png"; }
differs() { [ "$(compare -metric AE "$work/$1-key.png" "$work/$2-key.png" null: 2>&1)" != "0" ]; }

run() {
    local name="$1" skin="$2"
    start_app "$name" "$skin"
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
