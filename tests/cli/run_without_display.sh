#!/usr/bin/env bash
# Without a display, "scripts/setup run" says what to do and stops, before it
# installs or builds anything, instead of crashing in the window code; the
# application itself, started without a display (DISPLAY unset, or naming a
# display where no server answers), gives the same advice and exits with
# status 1 instead of crashing.
#
#   tests/cli/run_without_display.sh /path/to/scripts/setup "/path/to/TAVO BRUM"
set -uo pipefail
setup="${1:?usage: run_without_display.sh <scripts/setup> <application>}"
app="${2:?usage: run_without_display.sh <scripts/setup> <application>}"

hints=("no display" "Xvfb :1" "export DISPLAY=:1")

output="$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 bash "$setup" run 2>&1)"
status=$?
[ "$status" -eq 1 ] || { echo "FAIL: exit status $status (want 1)"; echo "$output"; exit 1; }
for hint in "${hints[@]}"; do
    grep -qF "$hint" <<<"$output" || { echo "FAIL: the guidance does not mention \"$hint\":"; echo "$output"; exit 1; }
done
grep -qE "Installing|Building" <<<"$output" && { echo "FAIL: it installed or built before checking"; exit 1; }
setup_advice="$(tail -n +2 <<<"$output")"
echo "PASS: no display, clear guidance, exit 1"

# A display number no server answers at.
free=""
for n in $(seq 250 400); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { free=":$n"; break; }
done
[ -n "$free" ] || { echo "FAIL: no free display number"; exit 1; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for display in "" "$free"; do
    what="DISPLAY=${display:-(unset)}"
    if [ -z "$display" ]; then
        output="$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$scratch" timeout 20 "$app" 2>&1)"
    else
        output="$(env -u WAYLAND_DISPLAY DISPLAY="$display" HOME="$scratch" timeout 20 "$app" 2>&1)"
    fi
    status=$?
    [ "$status" -eq 1 ] || { echo "FAIL: the application exited with status $status with $what (want 1)"; echo "$output"; exit 1; }
    for hint in "${hints[@]}" "${display:-DISPLAY is not set}"; do
        grep -qF "$hint" <<<"$output" \
            || { echo "FAIL: the application's advice with $what does not mention \"$hint\":"; echo "$output"; exit 1; }
    done
    [ "$(tail -n +2 <<<"$output")" = "$setup_advice" ] \
        || { echo "FAIL: the application's advice with $what differs from the run command's:"; echo "$output"; exit 1; }
    echo "PASS: the application with $what gives the run command's advice and exits with 1"
done
