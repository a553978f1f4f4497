#!/usr/bin/env bash
# What the running application costs while it idles: started on a JACK dummy
# server under Xvfb with the default preset and nothing playing, at 100 % and
# at 175 % (the scale comes from the editor's settings file in a scratch
# home), it is left to settle and the whole process's CPU time is read from
# /proc over a window of seconds; then its window is unmapped and read again.
# Given two or more applications, they take turns, round after round, so that
# a busy machine weighs on each alike. With -n no JACK server runs: the
# application has no audio device and only its window costs anything. With
# -d a drum loop (kick and snare at 120 beats a minute) plays into its inputs
# for a third measurement, shown, between the idle and the unmapped ones.
#
#   tests/e2e/app_cpu.sh [-n | -d] [-s seconds] [-r rounds] "/path/to/TAVO BRUM" [second application ...]
#
# Prints one line a measurement (per cent of one core: the scheduler's count,
# and in brackets the clock ticks' older, lower one) and a summary of the
# medians. It reports; it passes or fails nothing. Every process started here
# is stopped by its PID on the way out.
set -uo pipefail

seconds=20
rounds=1
audio=1
drums=0
usage="usage: app_cpu.sh [-n | -d] [-s seconds] [-r rounds] <application> [application ...]"
while getopts "nds:r:" opt; do
    case "$opt" in
        n) audio=0 ;;
        d) drums=1 ;;
        s) seconds="$OPTARG" ;;
        r) rounds="$OPTARG" ;;
        *) echo "$usage"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ "$#" -ge 1 ] || { echo "$usage"; exit 2; }
[ "$audio" -eq 1 ] || [ "$drums" -eq 0 ] || { echo "-d needs the JACK server that -n leaves out"; exit 2; }
apps=("$@")
app="${apps[0]}"

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/common.sh"
for a in "${apps[@]}"; do
    [ -x "$a" ] || { echo "no application at $a"; exit 1; }
done
prepare_run cpu jackd jack_wait Xvfb cc xdotool sox jack-play
xvfb_screen=1920x1400x24 # the 175 % window is 1750 x 1302 inside its frame
if [ "$audio" -eq 1 ]; then
    start_session
else
    trap stop_session EXIT
    trap 'exit 1' INT TERM
    cc -O1 -o "$work/close_window" "$here/close_window.c" -lX11 >"$work/cc.log" 2>&1 || fail "could not build the window closer"
    start_display
    "$work/close_window" --find "TAVO BRUM" >/dev/null 2>&1
fi
results="$work/results"
: >"$results"

if [ "$drums" -eq 1 ]; then
    # One bar: kick, snare, kick, snare, half a second each; then enough bars
    # to outlast a measurement.
    sox -n -r 48000 -c 2 -b 16 "$work/kick.wav" synth 0.3 sine 90:40 fade 0 0.3 0.28 gain -3 pad 0 0.2 >/dev/null 2>&1 &&
        sox -n -r 48000 -c 2 -b 16 "$work/snare.wav" synth 0.2 whitenoise fade 0 0.2 0.18 gain -9 pad 0 0.3 >/dev/null 2>&1 &&
        sox "$work/kick.wav" "$work/snare.wav" "$work/kick.wav" "$work/snare.wav" "$work/bar.wav" >/dev/null 2>&1 &&
        sox "$work/bar.wav" "$work/drums.wav" repeat "$(((seconds + 10) / 2))" >/dev/null 2>&1 ||
        fail "sox could not make the drum loop"
fi

ticks_per_second="$(getconf CLK_TCK)"

# CPU time of process $1 so far, in nanoseconds: the scheduler's own count of
# the time its threads ran. The user and system ticks of /proc/<pid>/stat are
# given beside it: they are sampled at the clock tick, which an idle processor
# stops, so they miss short wake-ups and undercount an application that mostly
# wakes for a moment (about a fifth of it here at 100 %).
cpu_ns() { cat "/proc/$1/task/"*/schedstat 2>/dev/null | awk '{ s += $1 } END { if (NR) printf "%.0f", s }'; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null; }

# Per cent of one core that process $1 uses over $seconds seconds, as the
# scheduler counts it and as the ticks do: "exact ticks".
measure() {
    local before after ticks_before ticks_after
    before="$(cpu_ns "$1")"
    ticks_before="$(cpu_ticks "$1")"
    sleep "$seconds"
    after="$(cpu_ns "$1")"
    ticks_after="$(cpu_ticks "$1")"
    [ -n "$before" ] && [ -n "$after" ] && [ -n "$ticks_before" ] && [ -n "$ticks_after" ] \
        || fail "the application stopped while measured"
    awk -v a="$before" -v b="$after" -v ta="$ticks_before" -v tb="$ticks_after" -v t="$ticks_per_second" -v s="$seconds" \
        'BEGIN { printf "%.1f %.1f", 100 * (b - a) / 1e9 / s, 100 * (tb - ta) / t / s }'
}

# One application ($1, its number $2) at scale $3: shown, then unmapped.
run_one() {
    local which="$1" number="$2" scale="$3" shown unseen
    app="$which"
    rm -rf "$work/home"
    make_home
    write_editor_settings 1 "$scale"
    launch_app "cpu-$number-$scale"
    sleep 3 # past the first seconds of building the window
    local shown_ticks unseen_ticks playing_ticks
    read -r shown shown_ticks <<<"$(measure "$app_pid")"
    playing="-" playing_ticks="-"
    if [ "$drums" -eq 1 ]; then
        wait_until "$state_bound" find_client || fail "the application has no JACK client"
        play_into_app "$work/drums.wav"
        sleep 2 # the picture takes up the sound
        read -r playing playing_ticks <<<"$(measure "$app_pid")"
        stop_pid "$play_pid" 20
        play_pid=""
    fi
    xdotool windowunmap --sync "$window_id"
    sleep 1
    read -r unseen unseen_ticks <<<"$(measure "$app_pid")"
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$number" "$scale" "$shown" "$unseen" "$playing" \
        "$shown_ticks" "$unseen_ticks" "$playing_ticks" >>"$results"
    printf 'application %s  scale %-4s  shown %5s %% (ticks %5s)  unmapped %5s %% (ticks %5s)  playing %5s %% (ticks %5s)  (%s)\n' \
        "$number" "$scale" "$shown" "$shown_ticks" "$unseen" "$unseen_ticks" "$playing" "$playing_ticks" "$which"
    stop_pid "$app_pid" 50
    app_pid=""
}

log "$([ "$audio" -eq 1 ] && echo "JACK dummy server at 48 kHz" || echo "no audio device")"
log "CPU of the whole process over $seconds s, per cent of one core ($(nproc) cores, $(lscpu | sed -n 's/^Model name: *//p'))"
for round in $(seq "$rounds"); do
    for scale in 1.0 1.75; do
        for i in "${!apps[@]}"; do
            run_one "${apps[$i]}" "$((i + 1))" "$scale"
        done
    done
done

echo "medians:"
for i in "${!apps[@]}"; do
    for scale in 1.0 1.75; do
        awk -F'\t' -v n="$((i + 1))" -v s="$scale" '
            $1 == n && $2 == s { shown[++k] = $3; unseen[k] = $4; playing[k] = $5; st[k] = $6; ut[k] = $7; pt[k] = $8 }
            function median(a, k,    i, j, t) {
                for (i = 1; i <= k; ++i) for (j = i + 1; j <= k; ++j) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
                return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
            }
            END {
                if (! k) exit
                printf "application %s  scale %-4s  shown %5.1f %% (ticks %5.1f)  unmapped %5.1f %% (ticks %5.1f)", n, s,
                       median(shown, k), median(st, k), median(unseen, k), median(ut, k)
                if (playing[1] != "-") printf "  playing %5.1f %% (ticks %5.1f)", median(playing, k), median(pt, k)
                printf "\n"
            }
        ' "$results"
    done
done
