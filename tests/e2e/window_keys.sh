#!/usr/bin/env bash
# The program's window-system behaviour on a real X server with a window manager, as a user meets it:
#   - the main window comes up centred by its outer frame, the window manager's borders and title included;
#   - Ctrl+F4 minimises the active child window, with the focus in its grid or in its text box;
#   - Alt+F4 ends the program at once while a cell editor still holds text that a commit would refuse
#     (letters in a unit value, a count whose sums leave 32 bits), with no error box.
# Usage: window_keys.sh <program> (the script always starts its own Xvfb through xvfb-run).
set -euo pipefail
program=$(readlink -f "$1")
xsession_screen=1600x1000x24
source "$(dirname "$(readlink -f "$0")")/../support/xsession.sh"
xsession_start "$0" "$program"

start() { xsession_start_program "$program"; }

start

# Centred on the 1600 × 1000 screen: the gaps around the outer frame are equal.
xsession_geometry
read -r left right top bottom < <(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
[ -n "$bottom" ] || fail "the window manager gave no frame extents"
gaps=("$((X - left))" "$((1600 - X - WIDTH - right))" "$((Y - top))" "$((1000 - Y - HEIGHT - bottom))")
near() { [ $(($1 - $2)) -le 1 ] && [ $(($2 - $1)) -le 1 ]; }
near "${gaps[0]}" "${gaps[1]}" || fail "not centred across: left gap ${gaps[0]}, right gap ${gaps[1]}"
near "${gaps[2]}" "${gaps[3]}" || fail "not centred down: top gap ${gaps[2]}, bottom gap ${gaps[3]}"

# Ctrl+F4: the calculator, brought forward to the workspace's top-left corner, covers the point (300, 150) of the
# main window's client area; minimised, it leaves the workspace's background there.
background=$(xsession_pixel $((WIDTH - 4)) $((HEIGHT - 4)))
covered() { [ "$(xsession_pixel 300 150)" != "$background" ]; }
xsession_menu 2
covered || fail "the calculator did not come forward"
keys ctrl+F4 # the grid has the focus
sleep 0.3
covered && fail "Ctrl+F4 with the focus in the grid did not minimise the calculator"
xsession_menu 2
covered || fail "the calculator did not come forward again"
keys Tab Tab Tab Tab Tab ctrl+F4 # past the four buttons into the text box
sleep 0.3
covered && fail "Ctrl+F4 with the focus in the text box did not minimise the calculator"

# Alt+F4 with a count in the editor whose hire sum leaves 32 bits ("Кирасир": hire cost 80).
xsession_menu 2
keys ctrl+Home Right
xdotool type --delay 60 "26843546"
xsession_close "$log"

# Alt+F4 with letters in the editor of a unit value.
start
xsession_menu 1
keys ctrl+Home Down Right
xdotool type --delay 60 "abc"
xsession_close "$log"
echo "window keys: 1 passed, 0 failed"
