#!/usr/bin/env bash
# The RANDOM panel, HISTORY and the pad window in the running application: on a
# JACK dummy server under Xvfb, once in each skin at 100 %. RANDOM opens from
# its key, Return rolls, ctrl+Z takes the roll back, HISTORY lists the steps;
# then the WXYZ key opens the pad window (closing RANDOM) and the dot is
# dragged. The roll must move DECAY or another CLOUD/WIND knob on screen and
# the undo must bring the picture back; the drag must move the dot.
#
#   tests/e2e/app_panels.sh "/path/to/TAVO BRUM" [screenshot folder]
#
# Screenshots stay in the folder (default: a temporary one, removed).
# Every process started here is stopped by its PID on the way out.
set -uo pipefail

app="${1:?usage: app_panels.sh <application> [screenshot folder]}"
shots="${2:-}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/common.sh"
prepare_run panels jackd jack_wait Xvfb cc xdotool import convert compare
start_session
make_home

shoot() {
    import -window "$window_id" "$shots/$1.png" 2>>"$work/import.log" || fail "no screenshot $1"
}

# How many pixels differ between two screenshots inside design box x y w h.
changed() {
    local box="$5x$6+$((4 + $3))+$((30 + $4))"
    convert "$shots/$1.png" -crop "$box" +repage "$work/a.png"
    convert "$shots/$2.png" -crop "$box" +repage "$work/b.png"
    compare -metric AE -fuzz 4% "$work/a.png" "$work/b.png" null: 2>&1 | sed 's/[^0-9].*//'
}

# Shoots the window as $2 until design box $4..$7 differs from screenshot $3
# in more ($1 = more) or fewer ($1 = fewer) than $8 pixels: the window shows
# what was asked of it, within $state_bound seconds. The last picture stays.
shoot_until() {
    local how="$1" name="$2" before="$3" count end=$((SECONDS + state_bound))
    while :; do
        shoot "$name"
        count="$(changed "$before" "$name" "$4" "$5" "$6" "$7")"
        if [ "$how" = more ]; then [ "$count" -gt "$8" ] && return 0; else [ "$count" -lt "$8" ] && return 0; fi
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.1
    done
}

click() {
    xdotool mousemove $((ox + $1)) $((oy + $2)) click 1
}

# The header keys, 26 units apart from x 768 (centres at +13).
random_key=781
history_key=859
pad_key=911

run_skin() {
    local run="$1" skin="$2"
    write_editor_settings "$skin"
    launch_app "$run"
    shoot "$run-start"

    click "$random_key" 29
    shoot_until more "$run-random" "$run-start" 24 460 600 260 2000 || fail "RANDOM did not open ($run)"

    keys_to_window "with RANDOM open ($run)" Return
    shoot_until more "$run-rolled" "$run-random" 36 360 576 70 30 || fail "Return did not roll the CLOUD knobs ($run)"

    keys_to_window "after the roll ($run)" ctrl+z
    shoot_until fewer "$run-undone" "$run-random" 36 360 576 70 30 || fail "ctrl+Z did not take the roll back ($run)"

    keys_to_window "after the undo ($run)" ctrl+shift+z
    click "$history_key" 29
    shoot_until more "$run-history" "$run-undone" 656 64 320 400 2000 || fail "HISTORY did not open ($run)"

    click "$pad_key" 29
    shoot_until more "$run-pad" "$run-history" 150 420 700 300 2000 || fail "the pad window did not open ($run)"

    # Drag the dot from the pad's centre up and to the right.
    local x=$((ox + 534)) y=$((oy + 585))
    xdotool mousemove "$x" "$y"
    xdotool mousedown 1
    for step in $(seq 1 10); do
        xdotool mousemove $((x + 8 * step)) $((y - 6 * step))
        sleep 0.05
    done
    # Without HOLD the dot goes back when let go: photograph it held.
    shoot_until more "$run-pad-dragged" "$run-pad" 368 462 332 246 20 || fail "the dot did not move ($run)"
    xdotool mouseup 1

    quit_app "$run" window
    log "$run: RANDOM rolled and undone, HISTORY open, pad dot dragged"
}

run_skin noche 1
run_skin tavo 0
log "PASS: RANDOM, HISTORY and the pad window work from the window in both skins"
