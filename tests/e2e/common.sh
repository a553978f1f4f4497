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

# Starts a JACK dummy server named $server (48 kHz, 256 frames); sets jackd_pid.
start_jack() {
    jackd --no-realtime -n "$server" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
    jackd_pid=$!
    timeout 15 jack_wait -w -t 10 >/dev/null 2>&1 || fail "the JACK server did not start"
}

# Starts an Xvfb display of our own, on the first number whose server comes
# up, and exports DISPLAY; sets xvfb_pid. A script may set xvfb_screen
# (default 1280x1024x24) for windows larger than that.
start_display() {
    local display=""
    for n in $(seq 140 200); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        Xvfb ":$n" -screen 0 "${xvfb_screen:-1280x1024x24}" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
        xvfb_pid=$!
        if wait_for 100 test -e "/tmp/.X11-unix/X$n" && kill -0 "$xvfb_pid" 2>/dev/null; then
            display=":$n"
            break
        fi
        stop_pid "$xvfb_pid" 10
        xvfb_pid=""
    done
    [ -n "$display" ] || fail "Xvfb did not start"
    export DISPLAY="$display"
}

# Asks the application ($app_pid) to quit until it has gone: "window" sends
# its window a close request, as a window manager's close button does; "TERM"
# or "INT" sends that signal. $1 names the run in failures, $2 is how. A
# loaded machine may be slow to quit: the request is repeated while the
# application is still there (a second request only saves once more).
quit_app() {
    local run="$1" how="$2" tries=0
    gone() { ! kill -0 "$app_pid" 2>/dev/null; }
    until gone; do
        [ "$tries" -lt 8 ] || fail "the application did not quit after the close request ($run run)"
        if [ "$how" = window ]; then
            "$work/close_window" "TAVO BRUM" || gone || fail "the $run run's window did not take the close request"
        else
            kill -s "$how" "$app_pid" 2>/dev/null || gone || fail "could not send SIG$how ($run run)"
        fi
        tries=$((tries + 1))
        wait_for 50 gone
    done
    wait "$app_pid" 2>/dev/null
    local status=$?
    app_pid=""
    [ "$status" -eq 0 ] || fail "the application quit with status $status ($run run)"
}

# What the window scripts share: the application, Xvfb and JACK stopped by
# their PIDs and the work folder removed on the way out; then the window
# closer built, JACK and a display of our own started.
stop_session() {
    stop_pid "$app_pid" 50
    stop_pid "$xvfb_pid" 30
    stop_pid "$jackd_pid" 30
    rm -rf "$work"
}

start_session() {
    trap stop_session EXIT
    trap 'exit 1' INT TERM
    cc -O1 -o "$work/close_window" "$here/close_window.c" -lX11 >"$work/cc.log" 2>&1 \
        || fail "could not build the window closer"
    start_jack
    start_display
    # Without a window manager the close request's atoms exist only once
    # someone makes them, and the application looks them up as it starts.
    "$work/close_window" --find "TAVO BRUM" >/dev/null 2>&1
    log "JACK server $server and display $DISPLAY are up"
}
