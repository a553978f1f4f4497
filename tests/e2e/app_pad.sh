#!/usr/bin/env bash
# The WXYZ pad window in the running application, on a JACK dummy server
# under Xvfb with a scratch home and a steady noise played into its input.
#
# First run (NOCHE, 100 %): the WXYZ key opens the pad window (it must show,
# with its dot in the middle); HOLD is switched on and the dot dragged up and
# to the right. What the shell saves on quit must hold the axes where the
# drag left them, and the targets moved with them.
#
# Second run (TAVO, 100 %): X is pointed at OUT and Y at HIGH CUT through the
# target menus (by keyboard), RESET puts the dot back in the middle, and the
# output is recorded with DRIVE off, on and off again: its level must swing
# while DRIVE moves the dot and stay steady without it. The pad is then saved
# as a template through the TEMPLATES menu and its dialog (a name typed, SAVE
# by its Return key): "Pad Templates.xml" must hold it. Last the view menu
# brings 175 % in both skins, with the pad window photographed each time.
#
#   tests/e2e/app_pad.sh "/path/to/TAVO BRUM" /path/to/standalone_state [screenshot folder]
#
# The screenshots are left in the folder (default: a temporary one, removed).
# Every process started here is stopped by its PID on the way out.
set -uo pipefail

app="${1:?usage: app_pad.sh <application> <standalone_state tool> [screenshot folder]}"
state_tool="${2:?usage: app_pad.sh <application> <standalone_state tool> [screenshot folder]}"
shots="${3:-}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/common.sh"
prepare_run pad jackd jack_lsp jack_wait jack_rec jack-play sox Xvfb cc xdotool import convert compare
# Room for the window at 175 % (1750 x 1302 and its frame).
xvfb_screen="1920x1400x24"
start_audio_session
make_home
templates_file="$data_folder/Pad Templates.xml"

#---- where things are on the 1000 x 744 design canvas ---------------------------
# The WXYZ key: the seventh header key of 26 from x 768 (RANDOM, UNDO, REDO,
# HISTORY, RESET, WXYZ, MIDI); the view menu's key.
wxyz_key="898 16 26 26"
view_key="951 16 26 26"
# The pad window's place, and its keys and pad square in it (x y w h).
pad_left=150 pad_top=420
x_target="12 44 196 24"
y_target="12 72 196 24"
hold_key="111 164 47 22"
reset_key="160 164 47 22"
templates_key="13 190 96 22"
drive_key="560 42 128 30"
pad_square="218 42 332 246"

# The centre of a box as "x y", on the canvas (a pad window box when $2 is pad).
centre() {
    local x y w h
    read -r x y w h <<<"$1"
    [ "${2:-}" = pad ] && { x=$((x + pad_left)); y=$((y + pad_top)); }
    echo "$((x + w / 2)) $((y + h / 2))"
}

# A pad point (X from the left, Y from the bottom, 0..1) as canvas "x y": the
# dot travels the pad square inset by 8.
pad_point() {
    local x y w h
    read -r x y w h <<<"$pad_square"
    awk -v px="$1" -v py="$2" -v x="$((pad_left + x + 8))" -v y="$((pad_top + y + 8))" -v w="$((w - 16))" \
        -v h="$((h - 16))" 'BEGIN { printf "%d %d", x + px * w + 0.5, y + h - py * h + 0.5 }'
}

# Clicks canvas point "x y" at 100 %.
click_at() {
    local x y
    read -r x y <<<"$1"
    xdotool mousemove $((ox + x)) $((oy + y)) click 1
}

# Clicks canvas point "x y" at the scale $2 % (default 100) and waits for
# the menu it opens.
open_menu() {
    local x y scale_pct="${2:-100}"
    read -r x y <<<"$1"
    xdotool mousemove $((ox + x * scale_pct / 100)) $((oy + y * scale_pct / 100)) click 1
    wait_until "$state_bound" menus_open 1 || fail "no menu opened at $1"
}

# "r g b" brighter than 190 in every channel: the dot's ink in both skins.
bright() { read -r r g b <<<"$1"; [ "$r" -gt 190 ] && [ "$g" -gt 190 ] && [ "$b" -gt 190 ]; }

# Shoots the window as $1 until "$2 $1 ..." holds (the window shows what was
# asked of it), for at most $state_bound seconds; the last picture stays for
# the checks.
shoot_until() {
    local name="$1" test="$2" end=$((SECONDS + state_bound))
    shift 2
    until shoot "$name" && "$test" "$name" "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.1
    done
}

# Opens the pad window from the WXYZ key; it must cover its place and show
# the dot at pad point ($2, $3).
open_pad() {
    local run="$1"
    xdotool mousemove $((ox + 500)) $((oy + 300))
    shoot "$run-closed"
    click_at "$(centre "$wxyz_key")"
    local dot
    read -r -a dot <<<"$(pad_point "$2" "$3")"
    pad_shown() {
        [ "$(changed "$run-closed" "$1" "$pad_left $pad_top 700 300")" -gt 2000 ] \
            && bright "$(pixel "$shots/$1.png" "${dot[0]}" "${dot[1]}")"
    }
    shoot_until "$run-pad" pad_shown
    [ "$(changed "$run-closed" "$run-pad" "$pad_left $pad_top 700 300")" -gt 2000 ] \
        || fail "the WXYZ key did not open the pad window ($run)"
    bright "$(pixel "$shots/$run-pad.png" "${dot[0]}" "${dot[1]}")" \
        || fail "no dot at ($2, $3) in the pad window ($run): $(pixel "$shots/$run-pad.png" "${dot[0]}" "${dot[1]}")"
}

# The saved state's XML on one line (long elements are wrapped).
saved_state() { "$state_tool" show "$shell_settings" 2>>"$work/tool.log" | tr '\n' ' '; }
# The saved value of parameter $1.
saved_param() { saved_state | grep -o "<PARAM id=\"$1\" value=\"[^\"]*\"" | sed 's/.*value="\([^"]*\)"/\1/'; }
# The saved PAD child's property $1.
saved_pad() { saved_state | grep -o "<PAD [^>]*" | grep -o " $1=\"[^\"]*\"" | sed 's/.*="\([^"]*\)"/\1/'; }
within() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v >= lo && v <= hi) }'; }

#---- first run: open, HOLD, drag ---------------------------------------------------
write_editor_settings 1
launch_app noche
open_pad noche 0.5 0.5
click_at "$(centre "$hold_key" pad)"

read -r from_x from_y <<<"$(pad_point 0.5 0.5)"
read -r to_x to_y <<<"$(pad_point 0.75 0.75)"
xdotool mousemove $((ox + from_x)) $((oy + from_y))
xdotool mousedown 1
for step in $(seq 1 10); do
    xdotool mousemove $((ox + from_x + (to_x - from_x) * step / 10)) $((oy + from_y + (to_y - from_y) * step / 10))
    sleep 0.05
done
xdotool mouseup 1
dot_moved() {
    bright "$(pixel "$shots/$1.png" "$to_x" "$to_y")" && ! bright "$(pixel "$shots/$1.png" "$from_x" "$from_y")"
}
shoot_until noche-dragged dot_moved
bright "$(pixel "$shots/noche-dragged.png" "$to_x" "$to_y")" || fail "the dot is not where it was dragged to"
bright "$(pixel "$shots/noche-dragged.png" "$from_x" "$from_y")" && fail "the dot is still in the middle after the drag"
quit_app noche window

pad_x="$(saved_param padX)" pad_y="$(saved_param padY)" decay="$(saved_param decay)"
log "after the drag: padX $pad_x, padY $pad_y, DECAY (the Y target) $decay"
within "$pad_x" 0.73 0.77 || fail "the drag did not leave X at 0.75 (saved '$pad_x')"
within "$pad_y" 0.73 0.77 || fail "the drag did not leave Y at 0.75 (saved '$pad_y')"
within "$decay" 5 60 || fail "HOLD did not keep DECAY where the drag took it (saved '$decay')"

#---- second run: targets, RESET, DRIVE heard --------------------------------------
write_editor_settings 0
launch_app tavo
wait_until "$state_bound" find_client || fail "the application's JACK ports did not appear"
# A steady noise, longer than the run.
sox -n -r 48000 -c 2 -b 16 "$work/noise.wav" synth 120 pinknoise gain -12 || fail "sox could not make the noise"
play_into_app "$work/noise.wav"

open_pad tavo 0.75 0.75
# X: THE MIXER (the ninth entry after MIDI LEARN and NOTHING), its ninth item OUT.
open_menu "$(centre "$x_target" pad)"
menu_keys 9 Right Down Down Down Down Down Down Down Down Return
# Y: THE MIXER, its seventh item HIGH CUT.
open_menu "$(centre "$y_target" pad)"
menu_keys 9 Right Down Down Down Down Down Down Return
click_at "$(centre "$reset_key" pad)"
xdotool mousemove $((ox + 500)) $((oy + 300))
read -r -a middle <<<"$(pad_point 0.5 0.5)"
dot_back() { bright "$(pixel "$shots/$1.png" "${middle[0]}" "${middle[1]}")"; }
shoot_until tavo-targets dot_back
bright "$(pixel "$shots/tavo-targets.png" "${middle[0]}" "${middle[1]}")" || fail "RESET did not bring the dot back"

# The level of a recording in 200 ms windows (dB), as "p10 p90 spread".
level_spread() {
    sox "$work/$1.wav" -c 1 -t dat - 2>/dev/null \
        | awk '$1 !~ /^;/ { s += $2 * $2; if (++n == 9600) { r = sqrt(s / n); print (r > 1e-9 ? 20 * log(r) / log(10) : -180); s = 0; n = 0 } }' \
        | sort -g | awk '{ v[NR] = $1 } END { lo = v[int(NR * 0.1) + 1]; hi = v[int(NR * 0.9)];
                                               printf "%.1f %.1f %.1f", lo, hi, hi - lo }'
}

# DRIVE's key lit (lit_than) or as before (dark_as) against screenshot $1,
# with the pointer off it.
drive_box() { local x y w h; read -r x y w h <<<"$drive_key"; echo "$((pad_left + x)) $((pad_top + y)) $w $h"; }
lit_than() { shoot "$1" && [ "$(changed "$2" "$1" "$(drive_box)")" -gt 20 ]; }
dark_as() { shoot "$1" && [ "$(changed "$2" "$1" "$(drive_box)")" -lt 20 ]; }

record still 4
click_at "$(centre "$drive_key" pad)"
xdotool mousemove $((ox + 500)) $((oy + 300))
shoot_until tavo-driving lit_than tavo-targets || fail "DRIVE's key did not light"
record driven 6
click_at "$(centre "$drive_key" pad)"
xdotool mousemove $((ox + 500)) $((oy + 300))
shoot_until tavo-stopped dark_as tavo-targets || fail "DRIVE's key did not go dark again"
record stopped 4
kill -0 "$app_pid" 2>/dev/null || fail "the application stopped while it played"

read -r still_lo still_hi still <<<"$(level_spread still)"
read -r driven_lo driven_hi driven <<<"$(level_spread driven)"
read -r stopped_lo stopped_hi stopped <<<"$(level_spread stopped)"
log "level spread (10th to 90th percentile of 200 ms windows): DRIVE off $still dB ($still_lo..$still_hi)," \
    "on $driven dB ($driven_lo..$driven_hi), off again $stopped dB ($stopped_lo..$stopped_hi)"
within "$still_lo" -60 0 || fail "no sound came out before DRIVE (level $still_lo dB)"
within "$still" 0 4 || fail "the level moved with DRIVE off ($still dB)"
within "$driven" 8 200 || fail "DRIVE did not move OUT and HIGH CUT audibly ($driven dB)"
within "$stopped" 0 4 || fail "the level kept moving after DRIVE was switched off ($stopped dB)"

#---- a template saved through the dialog -------------------------------------------
# The TEMPLATES menu without templates of the user's: twelve built-ins, then
# the save item.
open_menu "$(centre "$templates_key" pad)"
import -window root "$shots/tavo-templates-menu.png" 2>>"$work/import.log"
menu_keys 13 Return
dialog_up() { [ -n "$(window_of '^SAVE THE PAD$')" ]; }
wait_until "$state_bound" dialog_up || fail "SAVE THIS PAD AS A TEMPLATE... opened no dialog"
dialog="$(window_of '^SAVE THE PAD$')"
# Without a window manager the keys go to the window under the pointer: the
# pointer rests on the dialog's title, away from its field and keys.
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + 12))
# The keys reach the dialog once it holds the focus, or the pointer is over
# it while no window holds the focus.
dialog_takes_keys() {
    local focused under
    focused="$(xdotool getwindowfocus 2>/dev/null)"
    under="$(xdotool getmouselocation --shell 2>/dev/null | sed -n 's/^WINDOW=//p')"
    [ "$focused" = "$dialog" ] || { [ "$under" = "$dialog" ] && [ "$focused" != "$window_id" ]; }
}
wait_until "$state_bound" dialog_takes_keys || fail "the template dialog does not take the keys"
dialog_picture() { import -window "$dialog" "$shots/tavo-save-dialog.png" 2>>"$work/import.log" && md5sum <"$shots/tavo-save-dialog.png"; }
dialog_painted() {
    dialog_picture >/dev/null
    awk -v s="$(convert "$shots/tavo-save-dialog.png" -format '%[fx:standard_deviation]' info: 2>/dev/null)" 'BEGIN { exit !(s > 0.02) }'
}
wait_until "$state_bound" dialog_painted || fail "the template dialog was never painted"
untyped="$(dialog_picture)"
# The name field has the focus with its text selected: typing replaces it.
xdotool type --delay 40 "  e2e night "
typed() { [ "$(dialog_picture)" != "$untyped" ]; }
wait_until "$state_bound" typed || fail "the template dialog shows nothing typed"
xdotool key Return
gone() { ! dialog_up; }
wait_until "$state_bound" gone || fail "Return did not answer the dialog"
wait_until "$state_bound" test -f "$templates_file" || fail "the save wrote no template file (data folder: $(ls "$data_folder" 2>&1))"
saved_template="$(tr '\n' ' ' <"$templates_file" | grep -o '<TEMPLATE name="E2E NIGHT"[^>]*')"
[ -n "$saved_template" ] || fail "the file does not hold E2E NIGHT: $(cat "$templates_file")"
grep -q ' t0="output"' <<<"$saved_template" && grep -q ' t1="highCut"' <<<"$saved_template" \
    || fail "the template does not carry the pad's targets: $saved_template"
log "the dialog saved E2E NIGHT into $(basename "$templates_file")"

#---- the pad window at 175 % in both skins -----------------------------------------
# The dot back in the middle, so that the field around it is known.
click_at "$(centre "$reset_key" pad)"
# In the view menu Down 1 = NOCHE, 2 = TAVO, 3 = 70 % ... 9 = 175 %.
view_menu() {
    open_menu "$(centre "$view_key")" "$1"
    menu_keys "$2" Return
    # A grown window keeps its top-left corner and may reach past the screen.
    xdotool windowmove "$window_id" 0 0
    at_corner() { eval "$(xdotool getwindowgeometry --shell "$window_id")"; [ "$X" -eq 0 ] && [ "$Y" -eq 0 ]; }
    wait_until "$state_bound" at_corner || fail "the window did not move to the corner"
    ox=$((X + 4)) oy=$((Y + 30))
    xdotool mousemove $((ox + 10)) $((oy + 10))
}
# The pad window open at 175 % in screenshot $1: its field, and its dot in the
# middle; the window as wide as 175 % makes it, and in the skin $2 (its logo
# otherwise than in screenshot $3, when given).
read -r -a field <<<"$(pad_point 0.1 0.4)"
pad_at_175() {
    eval "$(xdotool getwindowgeometry --shell "$window_id")"
    [ "$WIDTH" -eq 1758 ] || return 1
    read -r r g b <<<"$(pixel "$shots/$1.png" $((field[0] * 175 / 100)) $((field[1] * 175 / 100)))"
    [ "$r" -lt 40 ] && [ "$g" -lt 40 ] && [ "$b" -lt 48 ] || return 1
    bright "$(pixel "$shots/$1.png" $((middle[0] * 175 / 100)) $((middle[1] * 175 / 100)))" || return 1
    [ -z "${2:-}" ] || [ "$(changed "$2" "$1" "18 14 200 70")" -gt 100 ]
}
view_menu 100 9
shoot_until tavo-175 pad_at_175 \
    || fail "no pad window at 175 % (${WIDTH} wide; field $r $g $b, dot $(pixel "$shots/tavo-175.png" $((middle[0] * 175 / 100)) $((middle[1] * 175 / 100))))"
# The pad window stays open through the skin's change: its field and its dot.
view_menu 175 1
shoot_until noche-175 pad_at_175 tavo-175 \
    || fail "no pad window in NOCHE at 175 % (field $r $g $b, dot $(pixel "$shots/noche-175.png" $((middle[0] * 175 / 100)) $((middle[1] * 175 / 100))))"
quit_app tavo window

[ "$(saved_pad t0)" = output ] || fail "the X target was not saved as OUT ($(saved_pad t0))"
[ "$(saved_pad t1)" = highCut ] || fail "the Y target was not saved as HIGH CUT ($(saved_pad t1))"
[ "$(saved_pad template)" = "E2E NIGHT" ] || fail "the pad does not carry the saved name ($(saved_pad template))"
log "PASS: the pad opens from WXYZ, the hand moves it, DRIVE is heard, and a template is saved through its dialog"
