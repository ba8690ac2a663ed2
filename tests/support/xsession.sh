# Shared by the tests that run the real program on an X server; source it from a bash script.
#   xsession_start "$0" "$@"   re-runs the calling script under xvfb-run (once), then starts a window manager
#   xsession_launch <program> <settings home> <log>   starts the program with a private settings home
#                              and sets `app` (its pid) and `win` (its window "TEST"), or fails
#   xsession_close             closes the window "TEST" as a user does (Alt+F4) and checks the program ends with 0
# The caller's files to remove go into the array `cleanup_paths`.

xsession_pids=()
cleanup_paths=()
xsession_cleanup() {
    for p in "${xsession_pids[@]}"; do kill "$p" 2>/dev/null || true; done
    [ ${#cleanup_paths[@]} -eq 0 ] || rm -rf "${cleanup_paths[@]}"
}
fail() { echo "FAIL: $*" >&2; exit 1; }

xsession_start() {
    local script=$1
    shift
    if [ -z "${ORVANE_XSESSION_INNER:-}" ]; then
        export ORVANE_XSESSION_INNER=1
        exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$script" "$@"
    fi
    trap xsession_cleanup EXIT
    openbox >/dev/null 2>&1 &
    xsession_pids+=($!)
    sleep 0.5
}

xsession_launch() {
    local program=$1 home=$2 log=$3
    XDG_CONFIG_HOME="$home" QT_QPA_PLATFORM=xcb "$program" >"$log" 2>&1 &
    app=$!
    xsession_pids+=($app)
    win=""
    for _ in $(seq 1 100); do
        win=$(xdotool search --name '^TEST$' 2>/dev/null | head -n 1 || true)
        [ -n "$win" ] && break
        kill -0 "$app" 2>/dev/null || fail "the program ended early: $(cat "$log")"
        sleep 0.1
    done
    [ -n "$win" ] || fail "no window captioned TEST"
    [ "$(xdotool getwindowpid "$win" 2>/dev/null || echo "$app")" = "$app" ] || fail "the window TEST is not the program's"
    xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
}

xsession_close() {
    local log=$1
    xdotool windowactivate --sync "$win" 2>/dev/null || true
    xdotool key alt+F4
    for _ in $(seq 1 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$app" 2>/dev/null && fail "the program did not end when its main window was closed"
    local status=0
    wait "$app" || status=$?
    [ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$log")"
}
