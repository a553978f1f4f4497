#!/usr/bin/env bash
# The developer tools as a user meets them: --help, a table of bad arguments
# (exit code and message), a long preset rendered until it is silent, and the
# saved-state viewer's round trip.
#
#   tests/cli/tools.sh /path/to/render_preset /path/to/standalone_state
set -uo pipefail

render="${1:?usage: tools.sh <render_preset> <standalone_state>}"
state="${2:?usage: tools.sh <render_preset> <standalone_state>}"
work="$(mktemp -d "${TMPDIR:-/tmp}/tavo-tools.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures=0

check() { # expected-code message-pattern command...
    local code="$1" pattern="$2"
    shift 2
    "$@" >"$work/out" 2>&1
    local got=$?
    if [ "$got" -ne "$code" ] || ! grep -qE -- "$pattern" "$work/out"; then
        echo "FAIL: $* -> exit $got (want $code), output:"
        sed 's/^/    /' "$work/out"
        failures=$((failures + 1))
    fi
}

# The same noise every run (-R), so that a failure can be run again.
sox -R -n -r 48000 -c 2 "$work/burst.wav" synth 0.05 whitenoise vol 0.5
mkdir "$work/folder"
echo "not audio" >"$work/text.wav"

#      code  what it says                       the call
check  0 "usage: render_preset"                 "$render" --help
check  0 "Sixty Seconds"                        "$render" list
check  2 "usage: render_preset"                 "$render"
check  2 "usage: render_preset"                 "$render" "$work/burst.wav"
check  2 "input is a folder"                    "$render" "$work/folder" "$work/o.wav"
check  2 "no such input file"                   "$render" "$work/missing.wav" "$work/o.wav"
check  1 "cannot read .* as WAV or AIFF"        "$render" "$work/text.wav" "$work/o.wav"
check  2 "output is a folder"                   "$render" "$work/burst.wav" "$work/folder"
check  2 "no factory preset \"Nowhere\""        "$render" "$work/burst.wav" "$work/o.wav" Nowhere
check  2 "no factory preset \"115\""            "$render" "$work/burst.wav" "$work/o.wav" 115
check  2 "not \"abc\""                          "$render" "$work/burst.wav" "$work/o.wav" 0 abc
check  2 "not \"-5\""                           "$render" "$work/burst.wav" "$work/o.wav" 0 -5
check  2 "not \"0\""                            "$render" "$work/burst.wav" "$work/o.wav" 0 0
check  2 "not \"200x\""                         "$render" "$work/burst.wav" "$work/o.wav" 0 200x
check  2 "not \"4000\""                         "$render" "$work/burst.wav" "$work/o.wav" 0 4000
check  0 "usage: standalone_state"              "$state" --help
check  2 "usage: standalone_state"              "$state"
check  2 "usage: standalone_state"              "$state" show
check  1 "not a file"                           "$state" show "$work/missing.settings"
check  1 "not a file"                           "$state" show "$work/folder"
check  1 "not a file"                           "$state" put "$work/s.settings" "$work/missing.xml"
check  1 "not XML"                              "$state" put "$work/s.settings" "$work/burst.wav"

# A long preset is rendered until its tail is below -90 dBFS, not cut at a
# fixed length: "Sixty Seconds" rings for far longer than a few seconds.
check  0 "rendered .* with Sixty Seconds"       "$render" "$work/burst.wav" "$work/long.wav" "Sixty Seconds"
if [ -f "$work/long.wav" ]; then
    length="$(soxi -D "$work/long.wav" 2>"$work/soxi.err")"
    [ -s "$work/soxi.err" ] && { echo "FAIL: sox complains about the WAV: $(cat "$work/soxi.err")"; failures=$((failures + 1)); }
    awk -v l="$length" 'BEGIN { exit !(l > 20) }' || { echo "FAIL: the long tail was cut at $length s"; failures=$((failures + 1)); }
    end_peak="$(sox "$work/long.wav" -n trim -0.4 stat 2>&1 | awk '/Maximum amplitude/ { print $3 }')"
    # sox prints six decimals: the tool's -90 dBFS (3.1623e-5) and what lies
    # just under it both print as 0.000032.
    awk -v p="$end_peak" 'BEGIN { exit !(p <= 0.000032) }' || { echo "FAIL: the render ends at peak $end_peak, not below -90 dBFS"; failures=$((failures + 1)); }
fi

# The state viewer: put says what it did, show prints indented XML.
cat >"$work/state.xml" <<'XML'
<TAVO_BRUM presetName="CLI" factory="0" version="0.3.1"><PARAM id="decay" value="3"/></TAVO_BRUM>
XML
check  0 "stored .* as the saved state"         "$state" put "$work/s.settings" "$work/state.xml"
check  0 "^  <PARAM id=\"decay\" value=\"3\"/>" "$state" show "$work/s.settings"

[ "$failures" -eq 0 ] || { echo "$failures tool checks failed"; exit 1; }
echo "PASS: tool arguments, long render and state viewer"
