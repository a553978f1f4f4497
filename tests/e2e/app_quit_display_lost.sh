#!/usr/bin/env bash
# A quit that comes with the display's end loses nothing. A desktop session
# that ends or an ssh -X link that drops takes the X server away and sends the
# session's processes SIGTERM or SIGHUP at the same moment. The change made
# since the last autosave used to be lost in most such endings: the process
# died inside Xlib while its window was taken down, before the settings were
# written.
#
# For each of SIGTERM and SIGHUP, four runs: a preset picked (another one than
# the last run's, before the save delay), the signal sent and the X server
# killed 0 to 20 ms later; the settings the next start reads hold the preset
# just picked. The next run starts from them.
#
#   tests/e2e/app_quit_display_lost.sh "/path/to/TAVO BRUM" /path/to/standalone_state
#
# Every process started here is stopped by its PID on the way out.
set -uo pipefail

app="${1:?usage: app_quit_display_lost.sh <application> <standalone_state tool>}"
state_tool="${2:?usage: app_quit_display_lost.sh <application> <standalone_state tool>}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/common.sh"
prepare_run quitlost jackd jack_wait Xvfb cc xdotool
start_session
make_home

gone() { ! kill -0 "$app_pid" 2>/dev/null; }

# Two presets taken in turn: Downs in the preset menu, name, DECAY.
presets=("2|Kitchen At Night|0.7" "4|Wood Cabin|1.0")
run=0
for signal in TERM HUP; do
    for gap_ms in 0 7 13 20; do
        run=$((run + 1))
        IFS='|' read -r downs name decay <<<"${presets[$((run % 2))]}"
        [ -n "$xvfb_pid" ] || start_display
        "$work/close_window" --find "TAVO BRUM" >/dev/null 2>&1
        launch_app "$signal-$gap_ms"
        pick_preset_seen "$downs"
        kill -s "$signal" "$app_pid" || fail "could not send SIG$signal (run $run)"
        [ "$gap_ms" -eq 0 ] || sleep "$(printf '0.%03d' "$gap_ms")"
        kill_display
        wait_until "$state_bound" gone || fail "the application outlived SIG$signal and its display (run $run)"
        wait "$app_pid" 2>/dev/null
        app_pid=""
        expect_saved "SIG$signal with the display killed $gap_ms ms later" "$name" "$decay"
    done
    log "SIG$signal with the display killed 0-20 ms later: every pick was saved"
done

log "PASS: a quit together with the display's end kept the change in every run"
