#!/usr/bin/env bash
# Reads the calculator's footer totals through the desktop's accessibility bus (AT-SPI), as a screen reader
# would: a private session D-Bus (from which the accessibility bus and its registry start on demand), Xvfb
# with a window manager, and the real program with accessibility switched on. A count typed into "Атакует"
# of "Кирасир" must be heard as "Атакует, итого: 10", and its hire cost as "Найм ат., итого: 800". Then the
# planner, opened from the keyboard: each of its combo boxes, the percent and the chart's measure is labelled by a
# label of its own, and nothing in it is named in English.
# Usage: run_atspi.sh <program>
set -euo pipefail
program=$(readlink -f "$1")
here=$(dirname "$(readlink -f "$0")")
if [ -z "${ORVANE_SESSION_BUS:-}" ]; then
    export ORVANE_SESSION_BUS=1
    exec timeout --kill-after=5 110 dbus-run-session -- bash "$0" "$@"
fi
source "$here/../support/xsession.sh"
xsession_start "$0" "$program"

home=$(mktemp -d)
log=$(mktemp)
cleanup_paths+=("$home" "$log")
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
xsession_launch "$program" "$home" "$log"
sleep 0.7 # let the window be exposed before typing

# "Калькулятор битв" is the menu's second command; the grid has the keyboard, "Кирасир" is the top row.
xdotool mousemove --window "$win" 25 10 click 1
sleep 0.3
xdotool key --delay 40 Down Down Return
sleep 0.4
xdotool key --delay 40 ctrl+Home Right
xdotool type --delay 60 "10"
xdotool key Return
sleep 0.3

# The row is still in edit: the totals read what the footer shows.
/usr/bin/python3 "$here/atspi_names.py" 30 "Атакует, итого: 10" "Найм ат., итого: 800" "Сод. ат., итого: 350" ||
    fail "the totals were not read through the accessibility bus (program log: $(cat "$log"))"

# Tab past "Сброс", "Результат", "Поменять стороны", "Пост" and the text box to "Планировщик", and open it.
xdotool key --delay 40 Tab Tab Tab Tab Tab Tab Return
sleep 0.8
/usr/bin/python3 "$here/atspi_names.py" 30 "labelled-by:Усилить" "labelled-by:Цель:" "labelled-by:Граница цели" \
    "labelled-by:Процент цели" "labelled-by:График:" "Типы юнитов для добавления" "no-english-under:Планировщик" ||
    fail "the planner's controls do not say what they ask on the accessibility bus (program log: $(cat "$log"))"

xsession_close "$log"
echo "atspi: 2 passed, 0 failed"
