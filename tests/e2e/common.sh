# Shared helpers of the end-to-end scripts; sourced after "$work" is set.

log() { echo "[e2e] $*"; }

# Asks a process to end, then insists after a grace period.
stop_pid() {
    local pid="$1" grace="${2:-50}"
    [ -n "$pid" ] || return 0
    kill -0 "$pid" 2>/dev/null || return 0
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq "$grace"); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 0
}

# A script may define fail_details to print more of what went wrong.
fail() {
    echo "FAIL: $*"
    declare -F fail_details >/dev/null && fail_details
    for f in "$work"/*.log; do
        [ -s "$f" ] && { echo "--- $(basename "$f")"; tail -n 20 "$f"; }
    done
    exit 1
}

# Waits up to $1 tenths of a second for the command to succeed.
wait_for() {
    local tenths="$1"
    shift
    for _ in $(seq "$tenths"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Writes the standalone shell's settings file: the JACK device with stereo in
# and out, and the input muted (1) or not (0).
write_shell_settings() {
    local file="$1" mute="$2"
    cat >"$file" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="shouldMuteInput" val="$mute"/>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000.0" audioDeviceBufferSize="256" audioDeviceInChans="11"
                 audioDeviceOutChans="11"/>
  </VALUE>
</PROPERTIES>
EOF
}
