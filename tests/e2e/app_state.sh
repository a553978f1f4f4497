#!/usr/bin/env bash
# The application keeps its state across a restart: it is started on a JACK
# dummy server under Xvfb and quit through its window's close request (what a
# window manager's close button sends), which makes the shell save the state
# under "filterState" in "~/.config/TAVO BRUM.settings". The saved state is then
# changed (preset name, DECAY, MIDI channel, a shore), the application is
# started and quit again, and what it saved the second time must carry the
# changes: it restored them at start-up and saved them on quit. The first run
# quits through its window, the second on SIGTERM and the third on SIGINT
# (Ctrl+C in a terminal): each must save as closing the window does.
#
#   tests/e2e/app_state.sh "/path/to/TAVO BRUM" /path/to/standalone_state
#
# Every process started here is stopped by its PID on the way out.
set -uo pipefail

app="${1:?usage: app_state.sh <application> <standalone_state tool>}"
state_tool="${2:?usage: app_state.sh <application> <standalone_state tool>}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/common.sh"
prepare_run state jackd jack_wait Xvfb cc
start_session

#---- the application, with its shell settings in a private home ---------------
make_home 1
settings="$shell_settings"

# Starts the application, lets it run a moment, quits it and waits until it
# has gone; $1 names the run in the logs, $2 is how it is asked to quit:
# "window" (a close request to its window), "TERM" or "INT" (a signal).
run_and_quit() {
    local run="$1" how="$2"
    HOME="$home" XDG_CONFIG_HOME="$home/.config" "$app" >"$work/app-$run.log" 2>&1 &
    app_pid=$!
    # The shell restores the state before it shows its window; the window
    # is asked to close once the audio runs (the JACK client is there).
    wait_until $((2 * state_bound)) "$work/close_window" --find "TAVO BRUM" || fail "the $run run showed no window"
    wait_until "$state_bound" find_client || fail "the $run run's JACK ports did not appear"
    kill -0 "$app_pid" 2>/dev/null || fail "the application stopped during the $run run"
    quit_app "$run" "$how"
    log "$run run: started, quit by $how"
}

#---- first run: a fresh state is saved on quit ---------------------------------
run_and_quit first window
"$state_tool" show "$settings" >"$work/first.xml" 2>"$work/tool.log" || fail "the first run saved no state"
grep -q '^<TAVO_BRUM ' "$work/first.xml" || fail "the saved state is not ours"
grep -qF 'version="0.3.1"' "$work/first.xml" || fail "the saved state has no version 0.3.1"

#---- change the saved state as a session of the user would have -----------------
# Some changes are out of range or stale on purpose: the application clamps and
# rewrites them when it restores and saves, so what the second run leaves can
# only have come through it (not from the file as it was written here).
sed -e 's/presetName="[^"]*"/presetName="KEPT ACROSS RESTART"/' \
    -e 's/version="[^"]*"/version="0.0.0"/' \
    -e 's/<PARAM id="decay" value="[^"]*"/<PARAM id="decay" value="33.5"/' \
    -e 's/<MIDI_SETTINGS channel="[^"]*"/<MIDI_SETTINGS channel="99"/' \
    -e 's#<VAIVEN/>#<VAIVEN><SHORE index="2" name="E2E SHORE" values="decay=100 size=0.25"/></VAIVEN>#' \
    "$work/first.xml" >"$work/changed.xml"
for change in 'presetName="KEPT ACROSS RESTART"' 'version="0.0.0"' 'id="decay" value="33.5"' 'channel="99"' \
              'name="E2E SHORE"'; do
    grep -qF "$change" "$work/changed.xml" || fail "could not change the saved state ($change)"
done
"$state_tool" put "$settings" "$work/changed.xml" 2>"$work/tool.log" || fail "could not store the changed state"

#---- second run: restored at start-up, saved again on quit -----------------------
run_and_quit second TERM
"$state_tool" show "$settings" >"$work/second.xml" 2>"$work/tool.log" || fail "the second run saved no state"
grep -qF 'version="0.3.1"' "$work/second.xml" || fail "the second run did not save the state again"
grep -qF 'presetName="KEPT ACROSS RESTART"' "$work/second.xml" || fail "the preset name did not survive the restart"
grep -qF '<MIDI_SETTINGS channel="16"' "$work/second.xml" || fail "the MIDI channel did not survive the restart"
grep -qF '<SHORE index="2" name="E2E SHORE"' "$work/second.xml" || fail "the shore did not survive the restart"
grep -qF ' size=0.25 decay=60 ' "$work/second.xml" || fail "the shore's values did not survive the restart"
decay="$(grep -o '<PARAM id="decay" value="[^"]*"' "$work/second.xml" | sed 's/.*value="\([^"]*\)"/\1/')"
awk -v d="$decay" 'BEGIN { exit !(d > 33.49 && d < 33.51) }' || fail "DECAY did not survive the restart ($decay)"

#---- third run: Ctrl+C saves too ------------------------------------------------
"$state_tool" put "$settings" "$work/changed.xml" 2>"$work/tool.log" || fail "could not store the changed state again"
run_and_quit third INT
"$state_tool" show "$settings" >"$work/third.xml" 2>"$work/tool.log" || fail "the third run saved no state"
grep -qF 'version="0.3.1"' "$work/third.xml" || fail "SIGINT did not save the state"

log "PASS: the state saved on quit (window, SIGTERM, SIGINT) is restored at start-up and saved again (DECAY $decay)"
