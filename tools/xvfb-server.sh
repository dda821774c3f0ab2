# The X server the measuring scripts run the game on, sourced by tools/measure-game.sh and
# tools/measure-levels.sh (not a program of its own).
#
#   start_xvfb DISPLAY WORK   starts Xvfb on :DISPLAY, its log and readiness in the folder WORK,
#                             and returns once it takes connections (its pid in $xvfb); if it
#                             gives up instead (the display is taken), says why and exits 1
#   stop_xvfb                 ends it and waits until it is gone

xvfb=

start_xvfb() {
    local display=$1 work=$2
    # A server that is still going away (another run's) holds the display's lock for a moment.
    for _ in $(seq 100); do
        [ -e "/tmp/.X$display-lock" ] || break
        sleep 0.1
    done
    # Xvfb writes the display number to -displayfd once it accepts connections, which a fixed
    # sleep only guesses at. With -noreset: a window search connects and leaves every 10 ms while
    # the game starts, and a server that resets whenever its last client leaves can refuse the
    # game's own connection.
    Xvfb ":$display" -noreset -screen 0 1024x768x24 -displayfd 3 3>"$work/xvfb.ready" >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    until [ -s "$work/xvfb.ready" ]; do
        if ! kill -0 "$xvfb" 2>/dev/null; then
            xvfb=
            echo "Xvfb :$display did not start:"
            grep -v '^$' "$work/xvfb.log" | head -5
            exit 1
        fi
        sleep 0.01
    done
}

stop_xvfb() {
    # Waited for: a server still shutting down holds the display, and the next run's server on
    # the same number would refuse to start.
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null || true
    xvfb=
}
