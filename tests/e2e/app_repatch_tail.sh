#!/usr/bin/env bash
# A repatch does not cut the tail: on a JACK dummy server under Xvfb, the
# application starts with Cathedral Stone (its state written before the
# start), its inputs taken off the system's capture ports, so that a player is
# their only connection. A short snare-like hit is played in and the output
# recorded. When the player ends, the inputs lose their last connection and
# the framework restarts the device at the same rate and block size; the tail
# must decay on through it, with no run of digital zeros while it rings.
#
#   tests/e2e/app_repatch_tail.sh "/path/to/TAVO BRUM" /path/to/standalone_state
#
# Every process started here is stopped by its PID on the way out.
set -uo pipefail

app="${1:?usage: app_repatch_tail.sh <application> <standalone_state tool>}"
state_tool="${2:?usage: app_repatch_tail.sh <application> <standalone_state tool>}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/common.sh"
prepare_run repatch jackd jack_lsp jack_wait jack_connect jack_disconnect jack_rec jack-play sox Xvfb cc xdotool
start_audio_session

fail_details() {
    echo "--- JACK connections"
    timeout 5 jack_lsp -c 2>&1 | head -n 40
    [ -s "$work/measure.txt" ] && { echo "--- runs of zeros (frames, seconds after the hit)"; cat "$work/measure.txt"; }
}

# Whether the application's port $1 (in_1, out_2, ...) is connected to
# anything; with $2, to a port whose name matches $2.
connected() {
    local lines
    lines="$(jack_lsp -c "$client:$1" 2>/dev/null | grep '^ ')" || return 1
    [ -z "${2:-}" ] || grep -q -- "$2" <<<"$lines"
}
# Whether port $1 is connected to something other than the system's ports.
connected_beyond_system() { jack_lsp -c "$client:$1" 2>/dev/null | grep '^ ' | grep -vq 'system:'; }
inputs_free() { ! connected in_1 && ! connected in_2; }
recorder_connected() { connected_beyond_system out_1 && connected_beyond_system out_2; }
player_gone() { ! kill -0 "$play_pid" 2>/dev/null; }
recorder_gone() { ! kill -0 "$rec_pid" 2>/dev/null; }

#---- Cathedral Stone, written as the saved state before the start -----------------
# The factory preset: the defaults of a hall with these rows changed.
make_home
cat >"$work/cathedral.xml" <<'EOF'
<TAVO_BRUM presetName="Cathedral Stone" factory="12">
  <PARAM id="spaceType" value="0"/>
  <PARAM id="preDelay" value="45"/>
  <PARAM id="size" value="0.82"/>
  <PARAM id="decay" value="6.5"/>
  <PARAM id="mix" value="0.35"/>
  <PARAM id="early" value="0.5"/>
  <PARAM id="cloudLevel" value="0.8"/>
  <PARAM id="cold" value="5000"/>
  <PARAM id="ground" value="1.3"/>
  <PARAM id="windOn" value="1"/>
  <PARAM id="windRate" value="0.15"/>
  <PARAM id="windDepth" value="0.2"/>
  <PARAM id="drift" value="0.3"/>
</TAVO_BRUM>
EOF
"$state_tool" put "$shell_settings" "$work/cathedral.xml" >"$work/tool.log" 2>&1 || fail "could not store the preset"

launch_app repatch
wait_until "$state_bound" find_client || fail "the application's JACK ports did not appear"
log "application client: $client"

# The shell connects the inputs to the system's capture ports; taken off them,
# the player becomes their only connection.
for n in 1 2; do
    connected "in_$n" "system:capture_$n" && jack_disconnect "system:capture_$n" "$client:in_$n"
done
wait_until "$state_bound" inputs_free || fail "the inputs stayed connected"

#---- a hit played in, the output recorded -------------------------------------------
# A snare-like hit: 0.2 s of noise that falls away at once.
hit_seconds=0.2
sox -n -r 48000 -c 2 -b 16 "$work/hit.wav" synth "$hit_seconds" whitenoise fade l 0.001 "$hit_seconds" "$hit_seconds" \
    gain -3 || fail "sox could not make the hit"

record_seconds=12
xruns_before="$(grep -c 'XRun' "$work/jackd.log")"
jack_rec -f "$work/out.wav" -d "$record_seconds" -b 32 "$client:out_1" "$client:out_2" >"$work/rec.log" 2>&1 &
rec_pid=$!
wait_until "$state_bound" recorder_connected || fail "the recorder did not connect to the outputs"

# The hit is shorter than a poll of the connections: that the player was
# connected shows in the recording, which must hold the hit.
play_into_app "$work/hit.wav"
wait_until "$state_bound" player_gone || fail "the player did not end"
play_pid=""
# The repatch: the inputs have lost their last connection.
wait_until "$state_bound" inputs_free || fail "the inputs stayed connected after the player ended"
recorder_gone && fail "the recording ended before the player did: nothing of the tail after it was recorded"
log "the player ended and the inputs are free while the recorder runs"

wait_until $((record_seconds + state_bound)) recorder_gone || fail "the recording did not end"
wait "$rec_pid" 2>/dev/null
rec_pid=""
xruns=$(($(grep -c 'XRun' "$work/jackd.log") - xruns_before))
kill -0 "$app_pid" 2>/dev/null || fail "the application stopped while it played"
[ -s "$work/out.wav" ] || fail "nothing was recorded"

#---- measure ----------------------------------------------------------------------------
# From the end of the hit (its onset is the first sample above -40 dBFS) to
# 0.1 s before the end of the recording, where Cathedral Stone's tail still
# rings far above the recording's floor: the longest run of frames with both
# channels at digital zero, and each 50 ms window's level (dBFS) against the
# one before it. A tail cut to zero makes a run of zeros and a fall to
# nothing; a decaying tail falls a few dB a window at most.
sox "$work/out.wav" -t dat - 2>/dev/null \
    | awk -v rate=48000 -v hit="$hit_seconds" '
        $1 ~ /^;/ { next }
        { n++ }
        onset == 0 { if ($2 > 0.01 || $2 < -0.01 || $3 > 0.01 || $3 < -0.01) onset = n; next }
        n < onset + hit * rate { next }
        {
            frames[++m] = ($2 == 0 && $3 == 0)
            power[m] = $2 * $2 + $3 * $3
        }
        END {
            if (onset == 0) { print "onset none"; exit }
            last = m - 0.1 * rate
            run = 0; longest = 0; at = 0
            for (i = 1; i <= last; i++)
            {
                run = frames[i] ? run + 1 : 0
                if (run > longest) { longest = run; at = i }
                if (run == 0 && frames[i - 1] && zrun >= 8) printf "run %d %.4f\n", zrun, (i - zrun) / rate
                zrun = run
            }
            window = 0.05 * rate; worst = 0; worstAt = 0; prev = ""
            for (w = 1; w + window - 1 <= last; w += window)
            {
                s = 0
                for (i = w; i < w + window; i++) s += power[i]
                level = s > 0 ? 10 * log(s / (2 * window)) / log(10) : -400
                if (w == 1) first = level
                if (prev != "" && prev - level > worst) { worst = prev - level; worstAt = w }
                prev = level
            }
            printf "onset %.3f\n", onset / rate
            printf "zeros %d %.3f\n", longest, (at - longest) / rate
            printf "fall %.1f %.3f\n", worst, worstAt / rate
            printf "levels %.1f %.1f\n", first, prev
            printf "span %.3f\n", last / rate
        }' >"$work/measure.txt"
read -r _ onset < <(grep '^onset' "$work/measure.txt")
read -r _ zeros zeros_at < <(grep '^zeros' "$work/measure.txt")
read -r _ fall fall_at < <(grep '^fall' "$work/measure.txt")
read -r _ first_level last_level < <(grep '^levels' "$work/measure.txt")
read -r _ span < <(grep '^span' "$work/measure.txt")
[ "${onset:-none}" != none ] || fail "the hit never came out"
log "hit at ${onset}s; after it, ${span}s measured: ${first_level} dBFS at first, ${last_level} dBFS at the end;"
log "$xruns xruns; longest run of digital zeros $zeros frames (${zeros_at}s after the hit); largest fall between 50 ms windows ${fall} dB"

awk -v s="$span" 'BEGIN { exit !(s > 3) }' || fail "the hit came too late to measure its tail (${span}s left)"
# A cycle of the server (256 frames) that comes while the framework swaps its
# callback in the restart is filled with zeros by the framework; a server that
# runs late (xruns, on a loaded machine) may hand the recorder cycles of zeros
# too: then a hole of up to 50 ms is the server's.
allowed=257
[ "$xruns" -eq 0 ] || allowed=2400
[ "$zeros" -lt "$allowed" ] || fail "the tail stopped dead: $zeros frames of digital zeros ${zeros_at}s after the hit"
awk -v l="$first_level" 'BEGIN { exit !(l > -70) }' || fail "no tail after the hit ($first_level dBFS)"
awk -v f="$fall" 'BEGIN { exit !(f < 12) }' || fail "the tail fell by $fall dB within 50 ms, ${fall_at}s after the hit"
awk -v l="$last_level" 'BEGIN { exit !(l > -170) }' || fail "the tail was gone by the end ($last_level dBFS)"

log "PASS: the tail rang on through the repatch"
