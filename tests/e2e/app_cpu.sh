#!/usr/bin/env bash
# What the running application costs while it idles: started on a JACK dummy
# server under Xvfb with the default preset and nothing playing, at 100 % and
# at 175 % (the scale comes from the editor's settings file in a scratch
# home), it is left to settle and the whole process's CPU time is read from
# /proc over a window of seconds; then its window is unmapped and read again.
# Given two or more applications, they take turns, round after round, so that
# a busy machine weighs on each alike. With -n no JACK server runs: the
# application has no audio device and only its window costs anything.
#
#   tests/e2e/app_cpu.sh [-n] [-s seconds] [-r rounds] "/path/to/TAVO BRUM" [second application ...]
#
# Prints one line a measurement (per cent of one core) and a summary of the
# medians. It reports; it passes or fails nothing. Every process started here
# is stopped by its PID on the way out.
set -uo pipefail

seconds=20
rounds=1
audio=1
usage="usage: app_cpu.sh [-n] [-s seconds] [-r rounds] <application> [application ...]"
while getopts "ns:r:" opt; do
    case "$opt" in
        n) audio=0 ;;
        s) seconds="$OPTARG" ;;
        r) rounds="$OPTARG" ;;
        *) echo "$usage"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ "$#" -ge 1 ] || { echo "$usage"; exit 2; }
apps=("$@")
app="${apps[0]}"

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/common.sh"
for a in "${apps[@]}"; do
    [ -x "$a" ] || { echo "no application at $a"; exit 1; }
done
prepare_run cpu jackd jack_wait Xvfb cc xdotool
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

ticks_per_second="$(getconf CLK_TCK)"

# User plus system CPU ticks of process $1 so far.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null; }

# Per cent of one core that process $1 uses over $seconds seconds.
measure() {
    local before after
    before="$(cpu_ticks "$1")"
    sleep "$seconds"
    after="$(cpu_ticks "$1")"
    [ -n "$before" ] && [ -n "$after" ] || fail "the application stopped while measured"
    awk -v a="$before" -v b="$after" -v t="$ticks_per_second" -v s="$seconds" 'BEGIN { printf "%.1f", 100 * (b - a) / t / s }'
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
    shown="$(measure "$app_pid")"
    xdotool windowunmap --sync "$window_id"
    sleep 1
    unseen="$(measure "$app_pid")"
    printf '%s\t%s\t%s\t%s\n' "$number" "$scale" "$shown" "$unseen" >>"$results"
    printf 'application %s  scale %-4s  shown %5s %%  unmapped %5s %%  (%s)\n' "$number" "$scale" "$shown" "$unseen" "$which"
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
            $1 == n && $2 == s { shown[++k] = $3; unseen[k] = $4 }
            function median(a, k,    i, j, t) {
                for (i = 1; i <= k; ++i) for (j = i + 1; j <= k; ++j) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
                return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
            }
            END { if (k) printf "application %s  scale %-4s  shown %5.1f %%  unmapped %5.1f %%\n", n, s, median(shown, k), median(unseen, k) }
        ' "$results"
    done
done
