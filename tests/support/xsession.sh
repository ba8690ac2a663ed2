# Shared by the tests that run the real program on an X server; source it from a bash script.
#   xsession_start "$0" "$@"   re-runs the calling script under xvfb-run (once), then starts a window manager;
#                              the display is always a private one, whatever DISPLAY says, so that no key reaches
#                              the user's desktop; its size is `xsession_screen` (set it before the call)
#   xsession_launch <program> <settings home> <log>   starts the program with a private settings home
#                              and sets `app` (its pid) and `win` (its window "TEST"), or fails
#   xsession_start_program <program>   the same with a fresh settings home and log (`home`, `log`), then waits
#                              until the window is exposed
#   keys <key>...              types keys as a user does
#   xsession_result_and_post   from the calculator's grid: "Результат", "Пост", the post into `post`
#   xsession_menu <n>          runs the n-th command of the program's menu
#   xsession_geometry          sets X, Y, WIDTH and HEIGHT to the client area of the window "TEST" on the screen
#   xsession_pixel <x> <y>     the colour of a pixel of the window "TEST", relative to its client area
#   xsession_close             closes the window "TEST" as a user does (Alt+F4) and checks the program ends at
#                              once with 0, with no error box on the way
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
        exec xvfb-run -a -s "-screen 0 ${xsession_screen:-1280x1024x24} -nolisten tcp" bash "$script" "$@"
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

# Starts the program with a fresh private settings home (`home`) and log (`log`), both removed at the end, and
# waits until its window is exposed, so that keys typed next reach it.
xsession_start_program() {
    home=$(mktemp -d)
    log=$(mktemp)
    cleanup_paths+=("$home" "$log")
    xsession_launch "$1" "$home" "$log"
    sleep 0.7
}

# Types keys with a short pause between them.
keys() { xdotool key --delay 40 "$@"; }

# With the calculator's grid focused: presses "Результат" with Enter, then "Пост", and copies the post from the
# text box into `post`.
xsession_result_and_post() {
    keys Tab Tab Return
    sleep 0.2
    keys Tab Tab space
    sleep 0.2
    keys Tab ctrl+a ctrl+c
    sleep 0.3
    post=$(xclip -o -selection clipboard)
}

xsession_menu() {
    xdotool mousemove --window "$win" 25 10 click 1
    sleep 0.3
    for _ in $(seq 1 "$1"); do xdotool key Down; done
    xdotool key Return
    sleep 0.4
}

xsession_geometry() {
    # xwininfo, not xdotool: xdotool counts the frame's offset twice for a window inside a window manager's frame.
    local info
    info=$(xwininfo -id "$win")
    X=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    Y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    WIDTH=$(sed -n 's/^ *Width: *//p' <<<"$info")
    HEIGHT=$(sed -n 's/^ *Height: *//p' <<<"$info")
}

xsession_pixel() {
    xsession_geometry
    import -window root -crop "1x1+$((X + $1))+$((Y + $2))" -depth 8 txt:- | grep -o '#[0-9A-Fa-f]\{6\}' | head -n 1
}

xsession_close() {
    local log=$1
    xdotool windowactivate --sync "$win" 2>/dev/null || true
    xdotool key alt+F4
    for _ in $(seq 1 10); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$app" 2>/dev/null; then
        xdotool search --name '^Orvane$' >/dev/null 2>&1 && fail "closing the main window brought up an error box"
        fail "the program did not end at once when its main window was closed"
    fi
    local status=0
    wait "$app" || status=$?
    [ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$log")"
}
