#!/usr/bin/env bash
# A session survives any ending. The application keeps its state in
# "~/.config/TAVO BRUM.settings" a few seconds after each change, so a preset
# picked from the window's preset menu is there whatever ends the process:
#
# 1. the display lost: a preset picked and saved by the delay, another picked
#    and the X server killed at once (the last one reaches the file as the
#    connection breaks, or by the delay on a slow machine);
# 2. SIGKILL to the application after the save delay;
# 3. SIGHUP (the terminal that started it closed) right after a pick: it saves
#    and quits as SIGTERM does.
#
# Each next start restores what the last one left: its preset's name and
# values are what the following run saves again.
#
#   tests/e2e/app_session.sh "/path/to/TAVO BRUM" /path/to/standalone_state
#
# Every process started here is stopped by its PID on the way out.
set -uo pipefail

app="${1:?usage: app_session.sh <application> <standalone_state tool>}"
state_tool="${2:?usage: app_session.sh <application> <standalone_state tool>}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/common.sh"
prepare_run session jackd jack_wait Xvfb cc xdotool
start_session
make_home

gone() { ! kill -0 "$app_pid" 2>/dev/null; }

#---- 1. the display lost ------------------------------------------------------------
launch_app display
pick_preset_seen 2
wait_until "$state_bound" saved_preset "Kitchen At Night" 0.7 || expect_saved "saved after a pick" "Kitchen At Night" 0.7
log "a picked preset reached the settings after the save delay"
pick_preset_seen 4
kill_display
wait_until "$state_bound" gone || fail "the application outlived its display"
wait "$app_pid" 2>/dev/null
app_pid=""
expect_saved "display lost right after a pick" "Wood Cabin" 1.0
log "the display killed right after a pick: the pick was saved"

#---- 2. SIGKILL after the save delay ---------------------------------------------------
start_display
"$work/close_window" --find "TAVO BRUM" >/dev/null 2>&1
launch_app kill
pick_preset_seen 6
wait_until "$state_bound" saved_preset "Garage With The Door Down" 1.6 || expect_saved "saved before SIGKILL" "Garage With The Door Down" 1.6
kill -KILL "$app_pid"
wait "$app_pid" 2>/dev/null
app_pid=""
expect_saved "after SIGKILL" "Garage With The Door Down" 1.6
log "SIGKILL after the save delay: the pick was kept"

#---- 3. SIGHUP right after a pick --------------------------------------------------------
launch_app hangup
pick_preset_seen 3
kill -HUP "$app_pid"
wait_until "$state_bound" gone || fail "the application did not quit on SIGHUP"
wait "$app_pid" 2>/dev/null
status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the application quit with status $status on SIGHUP"
expect_saved "SIGHUP" "Adobe Wall" 0.9
log "SIGHUP right after a pick: saved and quit"

#---- the next start shows the last preset -------------------------------------------------
# Restored at start and saved again on quit: the second run picked nothing,
# so only the restore can have put the preset back.
sed -e 's/presetName="Adobe Wall"/presetName="Adobe Wall RESTORED"/' "$work/saved.xml" >"$work/marked.xml"
"$state_tool" put "$shell_settings" "$work/marked.xml" 2>"$work/tool.log" || fail "could not mark the saved state"
launch_app restart
quit_app restart TERM
expect_saved "the next start" "Adobe Wall RESTORED" 0.9

log "PASS: the session survived the display lost, SIGKILL and SIGHUP"
