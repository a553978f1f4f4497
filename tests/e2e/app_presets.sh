#!/usr/bin/env bash
# Presets, skin and size through the application's own window, on a JACK dummy
# server under Xvfb: a factory preset chosen from the preset menu by keyboard,
# the settings saved through the SAVE dialog under a new name (the file must
# appear in the Presets folder), then the skin and size menu driven by
# keyboard to 70 % and 175 % in NOCHE and TAVO, photographed each time. What
# the shell and the editor save on quit must show the preset and the choices.
#
#   tests/e2e/app_presets.sh "/path/to/TAVO BRUM" /path/to/standalone_state [screenshot folder]
#
# The screenshots are left in the folder (default: a temporary one, removed).
# Every process started here is stopped by its PID on the way out.
set -uo pipefail

app="${1:?usage: app_presets.sh <application> <standalone_state tool> [screenshot folder]}"
state_tool="${2:?usage: app_presets.sh <application> <standalone_state tool> [screenshot folder]}"
shots="${3:-}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/common.sh"
prepare_run presets jackd jack_wait Xvfb cc xdotool import convert
# Room for the window at 175 % (1750 x 1302 and its frame).
xvfb_screen="1920x1400x24"
start_session
make_home
presets="$data_folder/Presets"
write_editor_settings 1
launch_app presets

# A point of the 1000 x 744 design canvas at the window's current scale.
click_design() {
    local scale_pct="$1" x="$2" y="$3"
    xdotool mousemove $((ox + x * scale_pct / 100)) $((oy + y * scale_pct / 100)) click 1
    sleep 0.6
}

# Presses Down $1 times in the open menu, then Return.
pick() {
    for _ in $(seq 1 "$1"); do xdotool key Down; sleep 0.1; done
    xdotool key Return
    sleep 0.8
}

#---- a factory preset from the menu, by keyboard -----------------------------------
# The preset-name key; the first Down highlights INIT, the next ones the rooms.
click_design 100 368 29
# The menu is a window of its own: the screen shows both.
import -window root "$shots/preset-menu.png" 2>>"$work/import.log" || fail "no screenshot of the preset menu"
pick 3
shoot preset-chosen

#---- the thanks page: opened on the logo, closed with Esc ---------------------------
click_design 100 100 28
sleep 3
shoot thanks
xdotool key Escape
sleep 0.5

#---- SAVE under a new name ---------------------------------------------------------
click_design 100 525 29
dialog_up() { [ -n "$(window_of 'Save these settings')" ]; }
wait_for 100 dialog_up || fail "SAVE opened no dialog"
sleep 1
shoot save-dialog-behind
dialog="$(window_of 'Save these settings')"
import -window "$dialog" "$shots/save-dialog.png" 2>>"$work/import.log"
# The file name box lies along the dialog's foot, above its keys.
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 63)) click 1
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 30 "Night Test"
xdotool key Return
sleep 1
saved_file="$presets/Night Test.brum"
wait_for 50 test -f "$saved_file" || fail "SAVE wrote no file (folder holds: $(ls "$presets" 2>&1))"
grep -q 'presetName="Night Test"' "$saved_file" || fail "the saved file does not carry its name"
log "SAVE wrote $(basename "$saved_file")"

#---- skin and size ------------------------------------------------------------------
# In the view menu Down 1 = NOCHE, 2 = TAVO, 3 = 70 % ... 9 = 175 %.
resize_to() {
    local from_pct="$1" downs="$2"
    click_design "$from_pct" 964 29
    pick "$downs"
    # A grown window keeps its top-left corner and may reach past the screen.
    xdotool windowmove "$window_id" 0 0
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$window_id")"
    ox=$((X + 4)) oy=$((Y + 30))
}
resize_to 100 3
[ "$WIDTH" -eq 708 ] || fail "70 % gave a window ${WIDTH} wide"
shoot noche-70
click_design 70 964 29
import -window root "$shots/view-menu.png" 2>>"$work/import.log" || fail "no screenshot of the view menu"
xdotool key Escape
sleep 0.5
resize_to 70 9
[ "$WIDTH" -eq 1758 ] || fail "175 % gave a window ${WIDTH} wide"
shoot noche-175
resize_to 175 2
shoot tavo-175
resize_to 175 3
shoot tavo-70
resize_to 70 1
resize_to 70 2

quit_app presets window
grep -q 'name="skin" val="0"' "$editor_settings" || fail "TAVO was not remembered: $(cat "$editor_settings")"
grep -Eq 'name="scale" val="0\.(7|6999)' "$editor_settings" || fail "70 % was not remembered: $(cat "$editor_settings")"
"$state_tool" show "$shell_settings" 2>"$work/tool.log" | grep -q 'presetName="Night Test"' \
    || fail "the saved state does not carry the preset name Night Test"
log "presets chosen and saved, skin and size chosen and remembered"
echo "PASS"
