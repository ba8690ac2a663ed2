#!/usr/bin/env bash
# The program's window-system behaviour on a real X server with a window manager, as a user meets it:
#   - the main window comes up centred by its outer frame, the window manager's borders and title included;
# Usage: window_keys.sh <program> (the script always starts its own Xvfb through xvfb-run).
set -euo pipefail
program=$(readlink -f "$1")
xsession_screen=1600x1000x24
source "$(dirname "$(readlink -f "$0")")/../support/xsession.sh"
xsession_start "$0" "$program"

start() {
    home=$(mktemp -d)
    log=$(mktemp)
    cleanup_paths+=("$home" "$log")
    xsession_launch "$program" "$home" "$log"
    sleep 0.7 # let the window be exposed before typing
}
keys() { xdotool key --delay 40 "$@"; }

start

# Centred on the 1600 × 1000 screen: the gaps around the outer frame are equal.
xsession_geometry
read -r left right top bottom < <(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
[ -n "$bottom" ] || fail "the window manager gave no frame extents"
gaps=("$((X - left))" "$((1600 - X - WIDTH - right))" "$((Y - top))" "$((1000 - Y - HEIGHT - bottom))")
near() { [ $(($1 - $2)) -le 1 ] && [ $(($2 - $1)) -le 1 ]; }
near "${gaps[0]}" "${gaps[1]}" || fail "not centred across: left gap ${gaps[0]}, right gap ${gaps[1]}"
near "${gaps[2]}" "${gaps[3]}" || fail "not centred down: top gap ${gaps[2]}, bottom gap ${gaps[3]}"

xsession_close "$log"
echo "window keys: 1 passed, 0 failed"
