#!/usr/bin/env bash
# VAIVÉN and the cloud view in the running application: on a JACK dummy server
# under Xvfb, with noise bursts played into its input, the cloud view is
# photographed twice (it must move with the sound); shore B is filled from a
# factory preset through the shore menu by keyboard, VAIVÉN is switched on and
# the ferry dragged from A to B. Recordings before and after the drag must
# differ: the sound crossed to the preset.
#
#   tests/e2e/app_vaiven.sh "/path/to/TAVO BRUM" [screenshot folder]
#
# Every process started here is stopped by its PID on the way out.
set -uo pipefail

app="${1:?usage: app_vaiven.sh <application> [screenshot folder]}"
shots="${2:-}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/common.sh"
prepare_run vaiven jackd jack_lsp jack_wait jack_rec jack-play sox Xvfb cc xdotool import convert compare
start_audio_session
make_home
write_editor_settings "${TAVO_SKIN:-1}"
launch_app vaiven

wait_until "$state_bound" find_client || fail "the application's JACK ports did not appear"

# Noise bursts: 0.15 s of noise, then silence, again and again.
sox -n -r 48000 -c 2 -b 16 "$work/burst.wav" synth 0.15 pinknoise gain -8 pad 0 0.85 repeat 39 \
    || fail "sox could not make the bursts"
play_into_app "$work/burst.wav"

# The cloud view (36, 96, 576, 262) photographed twice, 0.4 s apart: it moves
# with the sound (once the sound has come in).
shoot() {
    import -window "$window_id" "$shots/$1.png" 2>>"$work/import.log" || fail "no screenshot $1"
}
cloud_crop() { convert "$shots/$1.png" -crop "576x262+$((4 + 36))+$((30 + 96))" +repage "$work/$1-cloud.png"; }
cloud_moves() {
    shoot playing-1
    sleep 0.4
    shoot playing-2
    cloud_crop playing-1
    cloud_crop playing-2
    moved="$(compare -metric AE "$work/playing-1-cloud.png" "$work/playing-2-cloud.png" null: 2>&1 | cut -d' ' -f1)"
    [ "${moved%.*}" -gt 500 ]
}
wait_until "$state_bound" cloud_moves || fail "the cloud view did not move with the sound ($moved pixels changed)"
log "cloud view pixels changed between two shots: $moved"

record before 4

# Shore B's box on the route face: the menu opens; by keyboard: A FACTORY
# PRESET, its first category after INIT (ROOMS), its first preset.
shoot shore-empty
xdotool mousemove $((ox + 708)) $((oy + 560)) click 1
wait_until "$state_bound" menus_open 1 || fail "shore B's box opened no menu"
shoot shore-menu
menu_keys 2 Right Down Right Return
# The shores' row names the preset shore B took.
shore_named() { shoot shore-filled && [ "$(changed shore-empty shore-filled "690 547 290 28")" -gt 30 ]; }
wait_until "$state_bound" shore_named || fail "shore B shows no preset after the menu"

# VAIVÉN on (its key lights), then the ferry dragged from station A to station B.
vaiven_key="652 512 80 26"
xdotool mousemove $((ox + 692)) $((oy + 524)) click 1 mousemove $((ox + 500)) $((oy + 40))
vaiven_on() { shoot vaiven-on && [ "$(changed shore-filled vaiven-on "$vaiven_key")" -gt 20 ]; }
wait_until "$state_bound" vaiven_on || fail "the VAIVÉN key did not light"
xdotool mousemove $((ox + 670)) $((oy + 589))
xdotool mousedown 1
for step in $(seq 1 8); do
    xdotool mousemove $((ox + 670 + 5 * step)) $((oy + 589))
    sleep 0.05
done
xdotool mouseup 1
# The crossing has begun once the cloud view's line of heard values (the
# room, DECAY, BODY) changes; it lasts CROSSING 1 BAR, two seconds at 120 BPM
# of the audio's own time, which the recording counts: its first 3 seconds
# are left out.
heard_line="40 102 260 16"
crossing() { shoot ferry-at-b && [ "$(changed vaiven-on ferry-at-b "$heard_line")" -gt 20 ]; }
wait_until "$state_bound" crossing || fail "the ferry's drag started no crossing"
record crossing 7
sox "$work/crossing.wav" "$work/after.wav" trim 3 || fail "sox could not cut the crossing's first 3 s"
kill -0 "$app_pid" 2>/dev/null || fail "the application stopped"

# How long the tail rings: the quiet 50 ms windows (the 20th percentile of
# their RMS) against the loud ones (the 95th), from the recording's samples.
tail_ratio() {
    sox "$work/$1.wav" -c 1 -t dat - 2>/dev/null \
        | awk '$1 !~ /^;/ { s += $2 * $2; if (++n == 2400) { print sqrt(s / n); s = 0; n = 0 } }' \
        | sort -g | awk '{ v[NR] = $1 } END { lo = v[int(NR * 0.2)]; hi = v[int(NR * 0.95)];
                                               printf "%.4f", (hi > 0 ? lo / hi : 0) }'
}
tb="$(tail_ratio before)" ta="$(tail_ratio after)"
log "quiet against loud windows: $tb before, $ta with the ferry at B (a shorter room)"
awk -v v="$tb" 'BEGIN { exit !(v > 0.01) }' || fail "no tail rang before the drag ($tb)"
awk -v a="$tb" -v b="$ta" 'BEGIN { exit !(b < 0.7 * a) }' \
    || fail "the sound did not change when the ferry crossed to B ($tb before, $ta after)"
log "PASS: the cloud moves with the sound; shore B filled by keyboard; the ferry's crossing changes the sound"
