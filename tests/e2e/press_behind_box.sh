#!/usr/bin/env bash
# A button pressed through the accessibility bus while the error box is open, as a screen reader can: the
# program goes on once the box is answered, and its sheet still runs. On a real X server with a window manager,
# a private session bus, and the real program with accessibility switched on.
# Usage: press_behind_box.sh <program> [button name, "Результат" unless given]
set -euo pipefail
program=$(readlink -f "$1")
button=${2:-Результат}
here=$(dirname "$(readlink -f "$0")")
if [ -z "${ORVANE_SESSION_BUS:-}" ]; then
    export ORVANE_SESSION_BUS=1
    exec timeout --kill-after=5 110 dbus-run-session -- bash "$0" "$@"
fi
source "$here/../support/xsession.sh"
xsession_start "$0" "$program" "$button"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
xsession_start_program "$program"

# Calculator; "Копейщик" (eighth row) defends with 100, "Лучник" (sixth) attacks with 300.
xsession_menu 2
keys ctrl+Home Down Down Down Down Down Down Down Right Right Right Right
xdotool type --delay 60 "100"
keys Return Up Up Left Left Left
xdotool type --delay 60 "300"
keys Return
# "Защищается" of "Кирасир", the top row: a count whose hire sum leaves 32 bits brings up the box.
keys ctrl+Home Right Right Right Right
xdotool type --delay 60 "2000000000"
keys Return
for _ in $(seq 1 30); do
    xdotool search --onlyvisible --name '^Orvane$' >/dev/null 2>&1 && break
    sleep 0.1
done
xdotool search --onlyvisible --name '^Orvane$' >/dev/null 2>&1 || fail "no error box for the count"
/usr/bin/python3 "$here/atspi_press.py" 30 "$button" || fail "could not press $button through the bus"
sleep 0.5
xdotool search --onlyvisible --name '^Orvane$' >/dev/null 2>&1 || fail "the box closed by itself"
keys Return # OK
sleep 1
kill -0 "$app" 2>/dev/null || fail "the program died once the box closed: $(cat "$log")"

# The sheet still runs: from the grid, "Результат" and "Пост"; the archers are still there.
xdotool windowactivate --sync "$win" 2>/dev/null || true
keys ctrl+Home
xsession_result_and_post
lines=$(printf '%s\n' "$post" | wc -l)
[ "$lines" -eq 12 ] || fail "the post has $lines lines, not 12: $post"
xsession_close "$log"
echo "press_behind_box: 1 passed, 0 failed"
