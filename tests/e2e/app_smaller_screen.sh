#!/usr/bin/env bash
# A size and a place remembered on a large screen, met on a smaller one. 175 %
# is chosen from the SIZE menu on a 1920 x 1440 screen; on a 1280 x 1024
# screen the next start must fit the window to it (127 %, the largest whole
# per cent that fits) and say so on the status line, with the size menu's key
# and the resize corner reachable, also after "Reset to default state", and
# without forgetting the choice: back on the large screen the window opens at
# 175 % again. A window place stored off the screen opens the window on it.
#
#   tests/e2e/app_smaller_screen.sh "/path/to/TAVO BRUM" [screenshot folder]
#
# The screenshots are left in the folder (default: a temporary one, removed).
# Every process started here is stopped by its PID on the way out.
set -uo pipefail

app="${1:?usage: app_smaller_screen.sh <application> [screenshot folder]}"
shots="${2:-}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/common.sh"
prepare_run screen jackd jack_wait Xvfb cc xdotool import convert compare
xvfb_screen="1920x1440x24"
start_session
make_home

# Another Xvfb screen of size $1 (WIDTHxHEIGHT) in place of the running one.
switch_screen() {
    stop_pid "$xvfb_pid" 30
    xvfb_screen="$1x24"
    start_display
    "$work/close_window" --find "TAVO BRUM" >/dev/null 2>&1
    screen_w="${1%x*}" screen_h="${1#*x}"
    log "screen $1 on $DISPLAY"
}
screen_w=1920 screen_h=1440

read_window() {
    eval "$(xdotool getwindowgeometry --shell "$window_id")"
    ox=$((X + 4)) oy=$((Y + 30))
}

# Whether the whole window, frame and all, lies on the screen.
on_screen() { [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "$screen_w" ] && [ $((Y + HEIGHT)) -le "$screen_h" ]; }

# Screen point of canvas point ($1, $2) at $pct per cent.
click_canvas() { xdotool mousemove $((ox + ($1 * pct + 50) / 100)) $((oy + ($2 * pct + 50) / 100)) click 1; }

# How many pixels of the status strip (canvas 200 48 600 15) differ between
# screenshots $1 and $2, at $pct per cent.
strip_changed() {
    local crop
    crop="$(awk -v s="$pct" 'BEGIN { printf "%dx%d+%d+%d", 600 * s / 100, 15 * s / 100, 4 + 200 * s / 100, 30 + 48 * s / 100 }')"
    convert "$shots/$1.png" -crop "$crop" +repage "$work/a.png"
    convert "$shots/$2.png" -crop "$crop" +repage "$work/b.png"
    compare -metric AE -fuzz 6% "$work/a.png" "$work/b.png" null: 2>&1 | sed 's/[^0-9].*//'
}

# The shell's remembered window place: ($1, $2), or none when $1 is empty.
store_place() {
    sed -i '/name="windowX"/d; /name="windowY"/d' "$shell_settings"
    [ -n "$1" ] || return 0
    sed -i "s|</PROPERTIES>|  <VALUE name=\"windowX\" val=\"$1\"/>\n  <VALUE name=\"windowY\" val=\"$2\"/>\n</PROPERTIES>|" \
        "$shell_settings"
}

stored_scale() { sed -n 's/.*name="scale" val="\([^"]*\)".*/\1/p' "$editor_settings"; }

#---- 175 % chosen on the large screen ----------------------------------------------
write_editor_settings 1
launch_app large
pct=100
click_canvas 964 29
wait_until "$state_bound" menus_open 1 || fail "the size menu did not open on the large screen"
menu_keys 9 Return
grown() { read_window; [ "$WIDTH" -eq 1758 ]; }
wait_until "$state_bound" grown || fail "175 % gave a window ${WIDTH} wide on the large screen"
quit_app large window
case "$(stored_scale)" in 1.75*) ;; *) fail "175 % was not remembered: $(cat "$editor_settings")" ;; esac
log "large screen: 175 % chosen and remembered"

#---- the same settings on a smaller screen -----------------------------------------
switch_screen 1280x1024
launch_app small
pct=127
# The status line says why, from the start.
strip_has_text() {
    shoot small-start
    awk -v s="$(convert "$shots/small-start.png" -crop "$(awk -v s="$pct" 'BEGIN { printf "%dx%d+%d+%d", 600 * s / 100, 15 * s / 100, 4 + 200 * s / 100, 30 + 48 * s / 100 }')" +repage -format '%[fx:standard_deviation]' info:)" \
        'BEGIN { exit !(s > 0.03) }'
}
wait_until "$state_bound" strip_has_text || fail "the status line said nothing at start on the small screen"
read_window
log "small screen: ${WIDTH}x${HEIGHT} at ($X, $Y)"
[ "$WIDTH" -eq 1278 ] && [ "$HEIGHT" -eq 979 ] \
    || fail "the window is ${WIDTH}x${HEIGHT} on 1280 x 1024, not 127 % (1278 x 979 in its frame)"
on_screen || fail "the window runs off the 1280 x 1024 screen: ${WIDTH}x${HEIGHT} at ($X, $Y)"

# The status line said why: what it showed at start goes once its time is up.
status_cleared() { shoot small-later; [ "$(strip_changed small-start small-later)" -gt 100 ]; }
wait_until $((2 * state_bound)) status_cleared || fail "the status line said nothing about the size at start"

# The size menu's key, at the window's right edge, opens its menu.
click_canvas 964 29
wait_until "$state_bound" menus_open 1 || fail "the size menu's key did not answer on the small screen"
menu_escape "the size menu"

# "Reset to default state" makes a new window content at the stored size:
# fitted again. It is the Options menu's last item, clicked as its first
# would be, 14 units inside the menu.
xdotool mousemove $((X + 30)) $((Y + 14)) click 1
wait_until "$state_bound" menus_open 1 || fail "the Options button opened no menu on the small screen"
menu="$(window_of '^menu$')"
eval "$(xdotool getwindowgeometry --shell "$menu" | sed 's/^/menu_/')"
click_menu_item "$menu" $((menu_HEIGHT - 14))
wait_until "$state_bound" menus_open 0 || fail "the Options menu stayed open"
refitted() { read_window; [ "$WIDTH" -eq 1278 ] && on_screen; }
wait_until "$state_bound" refitted || fail "after a reset the window is ${WIDTH}x${HEIGHT} at ($X, $Y) on 1280 x 1024"
# The new content says so again, on the status line that was empty.
status_said() { shoot small-reset; [ "$(strip_changed small-later small-reset)" -gt 100 ]; }
wait_until "$state_bound" status_said || fail "after a reset the status line said nothing about the size"

# The resize corner, at the bottom right, takes a drag.
corner_x=$((ox + 1270 - 6)) corner_y=$((oy + 945 - 6))
xdotool mousemove "$corner_x" "$corner_y"
xdotool mousedown 1
for step in $(seq 1 10); do
    xdotool mousemove $((corner_x - 20 * step)) $((corner_y - 20 * step))
    sleep 0.05
done
xdotool mouseup 1
shrunk() { read_window; [ "$WIDTH" -lt 1200 ]; }
wait_until "$state_bound" shrunk || fail "the resize corner did not take a drag (the window is ${WIDTH} wide)"
quit_app small window
case "$(stored_scale)" in 1.75*) ;; *) fail "the small screen overwrote the stored 175 %: $(cat "$editor_settings")" ;; esac
log "small screen: fitted, said, reachable; 175 % still stored"

#---- back on the large screen -------------------------------------------------------
switch_screen 1920x1440
launch_app large-again
[ "$WIDTH" -eq 1758 ] && [ "$HEIGHT" -eq 1336 ] \
    || fail "back on the large screen the window is ${WIDTH}x${HEIGHT}, not 175 % (1758 x 1336)"
quit_app large-again window
log "large screen again: 175 %"

#---- a place off the screen ----------------------------------------------------------
switch_screen 1280x1024
write_editor_settings 1
for place in "3000 2500" "-2500 -1800" "5000 100" "100 -3000"; do
    read -r px py <<<"$place"
    store_place "$px" "$py"
    launch_app "off-$px-$py"
    on_screen || fail "a window stored at ($px, $py) opened at ($X, $Y), ${WIDTH}x${HEIGHT}, off the screen"
    pct=100
    click_canvas 964 29
    wait_until "$state_bound" menus_open 1 || fail "the size menu's key did not answer with the window stored at ($px, $py)"
    menu_escape "the size menu"
    quit_app "off-$px-$py" window
    log "stored at ($px, $py): opened at ($X, $Y)"
done

log "PASS: a stored size and place fitted to the smaller screen, the stored size kept (screenshots in $shots)"
