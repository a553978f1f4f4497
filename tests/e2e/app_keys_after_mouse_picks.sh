#!/usr/bin/env bash
# The window's keys after a menu item picked with the mouse, in the running
# application on a JACK dummy server under Xvfb with a scratch home. A click
# in a menu's window takes the display's focus into it, and the menu goes
# with the release: without a window manager the focus then stays on no
# window until the application gives it back. For each menu: an item clicked
# as a hand does (once the menu lights it under the pointer), the pick shown
# on its key, then ctrl+Z without a click, with the pointer off the window,
# must take the pick back (the view menu's item, the skin the window already
# has, makes no step: there ctrl+Z takes back a DECAY drag made before):
#   - the pad window's X axis menu (NOTHING), DRIVE's shape (DRIFT) and
#     turn length (8 BARS), its TEMPLATES (ALTITUDE AND AIR);
#   - THE CLOUD's type box (ROOM);
#   - the preset menu (Kitchen At Night);
#   - the view menu (NOCHE).
#
#   tests/e2e/app_keys_after_mouse_picks.sh "/path/to/TAVO BRUM" [screenshot folder] [window manager]
#
# With a window manager named (openbox), it runs on the display first and the
# same must hold. The screenshots are left in the folder (default: a temporary
# one, removed). Every process started here is stopped by its PID on the way out.
set -uo pipefail

app="${1:?usage: app_keys_after_mouse_picks.sh <application> [screenshot folder] [window manager]}"
shots="${2:-}"
manager="${3:-}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/common.sh"
prepare_run picks jackd jack_wait Xvfb cc xdotool import convert compare $manager ${manager:+xprop}
start_session
make_home

manager_pid=""
if [ -n "$manager" ]; then
    "$manager" >"$work/manager.log" 2>&1 &
    manager_pid=$!
    trap 'stop_pid "$manager_pid" 30; stop_session' EXIT
    # The manager has taken the display once it names itself on the root window.
    manager_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    wait_until "$state_bound" manager_up || fail "$manager did not start"
    log "$manager manages the display"
fi

#---- where things are on the 1000 x 744 design canvas, at 100 % (x y w h) ----------
wxyz_key="898 16 26 26"
# The pad window sits at (150, 420); its keys, on the canvas.
x_target="162 464 196 24"
shape_key="710 498 128 24"
turn_key="710 526 128 24"
templates_key="163 610 96 22"
target_keys="162 464 196 112"
type_box="40 376 86 18"
preset_key="236 18 160 22"
view_key="951 16 26 26"
decay_knob="295 395"
decay_box="262 362 66 66"

# Whether canvas box $2 of the window differs from screenshot $1 in more
# (looks_otherwise_than) or fewer (looks_as) than 20 pixels; the window's
# picture is left as $shots/now.png.
looks_otherwise_than() { shoot now && [ "$(changed "$1" now "$2")" -gt 20 ]; }
looks_as() { shoot now && [ "$(changed "$1" now "$2")" -lt 20 ]; }

# Opens the menu of the key at box $1 with a click, and clicks the item $2
# units below the menu's top ("bottom" for its last item); the screen as the
# item is clicked is photographed as $3-menu.
pick_with_mouse() {
    local at="$2" menu
    click_and_leave "$(centre "$1")"
    wait_until "$state_bound" menus_open 1 || fail "no menu opened at $1"
    menu="$(window_of '^menu$')"
    if [ "$at" = bottom ]; then
        eval "$(xdotool getwindowgeometry --shell "$menu" | sed 's/^/menu_/')"
        at=$((menu_HEIGHT - 14))
    fi
    click_menu_item "$menu" "$at" "$3-menu"
    wait_until "$state_bound" menus_open 0 || fail "the menu stayed open after the click"
}

# The case $1: the menu of key $2, its item at $3 (see pick_with_mouse), the
# pick shown in canvas box $4. ctrl+Z must take the pick back.
expect_pick_taken_back() {
    local what="$1" key="$2" item="$3" box="$4"
    shoot "$what-before"
    pick_with_mouse "$key" "$item" "$what"
    wait_until "$state_bound" looks_otherwise_than "$what-before" "$box" || fail "the $what pick did not show"
    shoot "$what-picked"
    # Off the window: keys sent to no window in particular reach the one
    # under the pointer, which would hide a window that lost the focus.
    xdotool mousemove 5 5
    keys_to_window "after the $what picked with the mouse" ctrl+z
    wait_until "$state_bound" looks_as "$what-before" "$box" || fail "ctrl+Z after the $what picked with the mouse did not take it back"
    log "ctrl+Z after the $what picked with the mouse took it back"
}

#---- the cases, in NOCHE at 100 % --------------------------------------------------
write_editor_settings 1
launch_app picks
shoot closed
click_at "$(centre "$wxyz_key")"
wait_until "$state_bound" looks_otherwise_than closed "$target_keys" || fail "WXYZ showed no pad window"

expect_pick_taken_back "X axis menu" "$x_target" 64 "$x_target"
expect_pick_taken_back "DRIVE shape menu" "$shape_key" bottom "$shape_key"
expect_pick_taken_back "DRIVE turn length menu" "$turn_key" bottom "$turn_key"
expect_pick_taken_back "TEMPLATES menu" "$templates_key" 64 "$target_keys"
expect_pick_taken_back "type box" "$type_box" 40 "$type_box"
expect_pick_taken_back "preset menu" "$preset_key" 94 "$preset_key"

# The view menu's NOCHE, the skin the window has: no step, so ctrl+Z takes
# back the drag before it.
shoot view-before
read -r x y <<<"$decay_knob"
drag_up_from $((ox + x)) $((oy + y))
wait_until "$state_bound" looks_otherwise_than view-before "$decay_box" || fail "the drag did not move DECAY"
pick_with_mouse "$view_key" 43 "view menu"
xdotool mousemove 5 5
keys_to_window "after the view menu's skin picked with the mouse" ctrl+z
wait_until "$state_bound" looks_as view-before "$decay_box" \
    || fail "ctrl+Z after the view menu's skin picked with the mouse did not take the drag back"
log "ctrl+Z after the view menu's skin picked with the mouse took the drag before it back"

# The window closer looks among the display's top-level windows, which a
# manager's frames hide: with one, a quit signal instead.
if [ -n "$manager" ]; then quit_app picks TERM; else quit_app picks window; fi
log "PASS: ctrl+Z reaches the window after an item picked with the mouse in every menu tried${manager:+, under $manager}"
