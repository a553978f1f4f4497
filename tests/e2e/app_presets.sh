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
}

# The menu the last click opened: Down $1 times, then Return.
pick() {
    wait_until "$state_bound" menus_open 1 || fail "the click opened no menu"
    menu_keys "$1" Return
}

# Whether canvas box $3 (at 100 %) of the window now differs from screenshot
# $1 in more than $2 pixels; the window's picture is left as $shots/now.png.
differs_from() {
    shoot now
    [ "$(changed "$1" now "$3")" -gt "$2" ]
}

#---- a factory preset from the menu, by keyboard -----------------------------------
# The preset-name key; the first Down highlights INIT, the next ones the rooms.
name_before="$(canvas_picture "$preset_name_box")"
click_design 100 368 29
wait_until "$state_bound" menus_open 1 || fail "the preset key opened no menu"
# The menu is a window of its own: the screen shows both.
import -window root "$shots/preset-menu.png" 2>>"$work/import.log" || fail "no screenshot of the preset menu"
pick 3
wait_until "$state_bound" canvas_changed_from "$preset_name_box" "$name_before" \
    || fail "the window shows no other preset's name after the pick"
shoot preset-chosen

#---- the thanks page: opened on the logo, closed with Esc ---------------------------
# The modules on the right, which the page covers while it is open.
right_side="640 90 340 640"
click_design 100 100 28
wait_until "$state_bound" differs_from preset-chosen 20000 "$right_side" || fail "the logo opened no thanks page"
shoot thanks
keys_to_window "with the thanks page open" Escape
closed_again() { shoot now && [ "$(changed preset-chosen now "$right_side")" -lt 2000 ]; }
wait_until "$state_bound" closed_again || fail "Esc did not close the thanks page"

#---- SAVE under a new name ---------------------------------------------------------
click_design 100 525 29
dialog_up() { [ -n "$(window_of 'Save these settings')" ]; }
wait_until "$state_bound" dialog_up || fail "SAVE opened no dialog"
wait_until "$state_bound" window_focused 'Save these settings' || fail "SAVE's dialog did not take the focus"
dialog="$(window_of 'Save these settings')"
# Photographed once painted (a dialog is shown before it is painted).
dialog_painted() {
    import -window "$dialog" "$shots/save-dialog.png" 2>>"$work/import.log" || return 1
    awk -v s="$(convert "$shots/save-dialog.png" -format '%[fx:standard_deviation]' info:)" 'BEGIN { exit !(s > 0.02) }'
}
wait_until "$state_bound" dialog_painted || fail "SAVE's dialog was never painted"
shoot save-dialog-behind
# The file name box lies along the dialog's foot, above its keys.
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 63)) click 1
wait_until "$state_bound" window_focused 'Save these settings' || fail "SAVE's dialog lost the focus to a click in it"
xdotool key ctrl+a
xdotool type --delay 30 "Night Test"
xdotool key Return
saved_file="$presets/Night Test.brum"
wait_until "$state_bound" test -f "$saved_file" || fail "SAVE wrote no file (folder holds: $(ls "$presets" 2>&1))"
grep -q 'presetName="Night Test"' "$saved_file" || fail "the saved file does not carry its name"
log "SAVE wrote $(basename "$saved_file")"
wait_until "$state_bound" window_gone 'Save these settings' || fail "SAVE's dialog stayed open after the save"

#---- skin and size ------------------------------------------------------------------
# In the view menu Down 1 = NOCHE, 2 = TAVO, 3 = 70 % ... 9 = 175 %. A size
# is taken once the window has the width $3; a skin (no width given) once
# the logo looks otherwise.
logo="10 8 130 40"
resize_to() {
    local from_pct="$1" downs="$2" width="${3:-}" logo_before
    logo_before="$(canvas_picture_at "$from_pct" "$logo")"
    click_design "$from_pct" 964 29
    pick "$downs"
    if [ -n "$width" ]; then
        has_width() { eval "$(xdotool getwindowgeometry --shell "$window_id")"; [ "$WIDTH" -eq "$width" ]; }
        wait_until "$state_bound" has_width || fail "the view menu's size made a window $WIDTH wide, not $width"
    else
        skin_changed() { [ "$(canvas_picture_at "$from_pct" "$logo")" != "$logo_before" ]; }
        wait_until "$state_bound" skin_changed || fail "the view menu's skin did not change the logo"
    fi
    # A grown window keeps its top-left corner and may reach past the screen.
    xdotool windowmove "$window_id" 0 0
    at_corner() { eval "$(xdotool getwindowgeometry --shell "$window_id")"; [ "$X" -eq 0 ] && [ "$Y" -eq 0 ]; }
    wait_until "$state_bound" at_corner || fail "the window did not move to the corner"
    ox=$((X + 4)) oy=$((Y + 30))
}

# The same as canvas_picture, for box $2 at the scale $1 %.
canvas_picture_at() {
    local x y w h
    read -r x y w h <<<"$2"
    canvas_picture "$((x * $1 / 100)) $((y * $1 / 100)) $((w * $1 / 100)) $((h * $1 / 100))"
}

resize_to 100 3 708
shoot noche-70
click_design 70 964 29
wait_until "$state_bound" menus_open 1 || fail "the view key opened no menu at 70 %"
import -window root "$shots/view-menu.png" 2>>"$work/import.log" || fail "no screenshot of the view menu"
menu_escape "the view menu"
resize_to 70 9 1758
shoot noche-175
resize_to 175 2
shoot tavo-175
resize_to 175 3 708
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
