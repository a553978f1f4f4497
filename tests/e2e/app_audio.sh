#!/usr/bin/env bash
# The application processes real audio: a JACK dummy server, the built
# application under Xvfb with its input unmuted, a short tone played into its
# input and its output recorded. The recording must hold the dry tone and a
# reverb tail that goes on after the tone has stopped.
#
#   tests/e2e/app_audio.sh "/path/to/TAVO BRUM"
#
# Every process started here is stopped by its PID on the way out.
set -uo pipefail

app="${1:?usage: app_audio.sh <application>}"
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
prepare_run audio jackd jack_lsp jack_wait jack_rec jack-play sox xvfb-run
rec_pid=""
play_pid=""

fail_details() {
    echo "--- JACK ports"
    timeout 5 jack_lsp -c 2>&1 | head -n 40
}

cleanup() {
    stop_pid "$play_pid" 10
    stop_pid "$rec_pid" 10
    stop_pid "$app_pid" 50
    if [ -n "$xvfb_pid" ]; then
        # xvfb-run ends its own X server once the application is gone; it is
        # pushed only when it does not.
        local xserver
        xserver="$(ps -o pid= --ppid "$xvfb_pid" 2>/dev/null | tr -d ' ' | head -n 1)"
        for _ in $(seq 50); do
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        stop_pid "$xvfb_pid" 30
        [ -n "$xserver" ] && [ "$(ps -o comm= -p "$xserver" 2>/dev/null)" = Xvfb ] && stop_pid "$xserver" 10
    fi
    stop_pid "$jackd_pid" 30
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

#---- JACK dummy server ------------------------------------------------------
start_jack
log "JACK server $server is up"

#---- the application, with its shell settings in a private home ---------------
make_home

HOME="$home" XDG_CONFIG_HOME="$home/.config" xvfb-run -a "$app" >"$work/app.log" 2>&1 &
xvfb_pid=$!

# The application is the child of xvfb-run whose command is the application's
# own name (xvfb-run's subshells carry the application's path in their
# arguments too, so the arguments cannot tell them apart).
app_name="$(basename "$app" | cut -c1-15)"
find_app_pid() {
    local pid
    for pid in $(ps -o pid= --ppid "$xvfb_pid" 2>/dev/null); do
        if [ "$(ps -o comm= -p "$pid" 2>/dev/null)" = "$app_name" ]; then
            app_pid="$pid"
            return 0
        fi
    done
    return 1
}
wait_until "$state_bound" find_app_pid || fail "the application did not start"

wait_until "$state_bound" find_client || fail "the application's JACK ports did not appear"
log "application client: $client"

#---- play a tone into it and record what comes out ----------------------------
sox -n -r 48000 -c 2 -b 16 "$work/tone.wav" synth 0.5 sine 440 gain -6 fade 0.005 0.5 0.005 \
    || fail "sox could not make the test tone"

# Long enough that the measures after the onset fit also when the player
# starts seconds late on a loaded machine.
record_seconds=10
jack_rec -f "$work/out.wav" -d "$record_seconds" -b 16 "$client:out_1" "$client:out_2" >"$work/rec.log" 2>&1 &
rec_pid=$!
has_recorder() { jack_lsp -c "$client:out_1" 2>/dev/null | grep '^ ' | grep -vq 'system:'; }
wait_until "$state_bound" has_recorder || fail "the recorder did not connect"

JACK_PLAY_CONNECT_TO="$client:in_%d" jack-play "$work/tone.wav" >"$work/play.log" 2>&1 &
play_pid=$!

finished() { ! kill -0 "$rec_pid" 2>/dev/null; }
wait_until $((record_seconds + state_bound)) finished || fail "the recording did not end"
wait "$rec_pid" 2>/dev/null
rec_pid=""
stop_pid "$play_pid" 10
play_pid=""
kill -0 "$app_pid" 2>/dev/null || fail "the application stopped while it played"
[ -s "$work/out.wav" ] || fail "nothing was recorded"

#---- measure ------------------------------------------------------------------
# RMS amplitude of the recording from $1 seconds on, for $2 seconds.
rms() {
    sox "$work/out.wav" -n trim "$1" "$2" remix - stat 2>&1 | awk '/^RMS +amplitude/ {print $3}'
}
# The share of the power of the recording from $1 seconds on, for $2 seconds,
# that lies around the tone's 440 Hz.
tone_share() {
    sox "$work/out.wav" -n trim "$1" "$2" remix - stat -freq 2>&1 \
        | awk 'NF == 2 && $1 + 0 == $1 { all += $2; if ($1 > 400 && $1 < 480) band += $2 }
               END { printf "%.3f", (all > 0 ? band / all : 0) }'
}

total="$(soxi -D "$work/out.wav")"
sox "$work/out.wav" "$work/from_onset.wav" silence 1 0.002 1% 2>/dev/null || fail "sox could not find the onset"
rest="$(soxi -D "$work/from_onset.wav" 2>/dev/null || echo 0)"
onset="$(awk -v t="$total" -v r="$rest" 'BEGIN { printf "%.3f", t - r }')"
awk -v r="$rest" 'BEGIN { exit !(r > 1.5) }' || fail "no sound came out early enough (onset at $onset s of $total s)"

dry_rms="$(rms "$(awk -v o="$onset" 'BEGIN { print o + 0.1 }')" 0.3)"
dry_share="$(tone_share "$(awk -v o="$onset" 'BEGIN { print o + 0.1 }')" 0.3)"
tail_rms="$(rms "$(awk -v o="$onset" 'BEGIN { print o + 0.7 }')" 0.4)"
late_rms="$(rms "$(awk -v o="$onset" 'BEGIN { print o + 1.2 }')" 0.3)"
log "onset ${onset}s, dry RMS $dry_rms (share around 440 Hz $dry_share), tail RMS $tail_rms (0.2 s after the tone), later $late_rms"

awk -v v="$dry_rms" 'BEGIN { exit !(v > 0.05) }' || fail "the dry tone is missing (RMS $dry_rms)"
awk -v s="$dry_share" 'BEGIN { exit !(s > 0.5) }' \
    || fail "the dry signal is not the 440 Hz tone (only $dry_share of its power lies around 440 Hz)"
awk -v v="$tail_rms" 'BEGIN { exit !(v > 0.001) }' || fail "no reverb tail after the tone stopped (RMS $tail_rms)"
awk -v t="$tail_rms" -v d="$dry_rms" 'BEGIN { exit !(t < d) }' || fail "the tail is louder than the tone ($tail_rms vs $dry_rms)"
awk -v v="$late_rms" 'BEGIN { exit !(v > 0.0001) }' || fail "the tail died at once (RMS $late_rms)"

log "PASS: the application plays the dry tone and a tail after it"
