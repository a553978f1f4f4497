#!/usr/bin/env bash
# "scripts/setup run" without a display says what to do and stops, before it
# installs or builds anything, instead of crashing in the window code.
#
#   tests/cli/run_without_display.sh /path/to/scripts/setup
set -uo pipefail
setup="${1:?usage: run_without_display.sh <scripts/setup>}"

output="$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 bash "$setup" run 2>&1)"
status=$?
[ "$status" -eq 1 ] || { echo "FAIL: exit status $status (want 1)"; echo "$output"; exit 1; }
for hint in "no display" "Xvfb :1" "export DISPLAY=:1"; do
    grep -qF "$hint" <<<"$output" || { echo "FAIL: the guidance does not mention \"$hint\":"; echo "$output"; exit 1; }
done
grep -qE "Installing|Building" <<<"$output" && { echo "FAIL: it installed or built before checking"; exit 1; }
echo "PASS: no display, clear guidance, exit 1"
