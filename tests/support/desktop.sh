# Shell helpers of the tests that drive a real program on a private X
# display; sourced by those scripts, which define fail().

# start_xvfb DIR: starts Xvfb on a free display (it tells the number through
# a file descriptor, written to DIR/display), sets xvfb_pid and exports
# DISPLAY. Its standard streams are closed: one holding CTest's pipe would
# keep CTest waiting.
start_xvfb() {
    local dir=$1
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" \
        </dev/null >/dev/null 2>"$dir/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$dir/display" ] && break
        sleep 0.1
    done
    [ -s "$dir/display" ] || fail "Xvfb did not start: $(cat "$dir/xvfb.log")"
    export DISPLAY=:$(head -n1 "$dir/display")
}

# wait_until_ended PID WHAT: the program must end within 20 s, with status 0.
wait_until_ended() {
    local pid=$1 what=$2
    for _ in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        fail "$what did not end after its message was answered"
    fi
    wait "$pid" || fail "$what exited with status $?"
}
