#!/usr/bin/env bash
# The user's place and work kept, on a real X server with a window manager:
#   - with both child windows open, a refused count in the calculator brings up the error box; once it is
#     answered, the calculator is still the active child and its grid has the keyboard on the cell that was being
#     edited, so the next count typed lands there;
#   - "Сброс" pressed by mistake from the keyboard wipes the counts, and Ctrl+Z brings them back.
# Usage: work_kept.sh <program>
set -euo pipefail
program=$(readlink -f "$1")
source "$(dirname "$(readlink -f "$0")")/../support/xsession.sh"
xsession_start "$0" "$program"
xsession_start_program "$program"

xsession_menu 1 # "Типы юнитов"
xsession_menu 2 # "Калькулятор битв", in front
# "Атакует" of "Кирасир", the top row: text that is no number is refused in the box.
keys ctrl+Home Right
xdotool type --delay 60 "x1"
keys Return
for _ in $(seq 1 30); do
    xdotool search --onlyvisible --name '^Orvane$' >/dev/null 2>&1 && break
    sleep 0.1
done
xdotool search --onlyvisible --name '^Orvane$' >/dev/null 2>&1 || fail "no error box for a count of x1"
sleep 0.3
keys Return # OK
sleep 0.6
xdotool search --onlyvisible --name '^Orvane$' >/dev/null 2>&1 && fail "the error box is still open"

# Typed straight away, the count goes into the same cell of the calculator, not into the unit table.
xdotool type --delay 60 "7"
keys Return
xsession_result_and_post
printf '%s\n' "$post" | grep -qF ']Кирасир[/td][td id=oknt_bt align=center][COLOR=orange]7[/COLOR]' ||
    fail "the count typed after the box did not reach the calculator's cell: $post"

# From "Пост": Shift+Tab twice reaches "Результат"; then "Пост", and the post read back.
result_and_post_again() {
    keys shift+Tab shift+Tab Return
    sleep 0.2
    keys Tab Tab space
    sleep 0.2
    keys Tab ctrl+a ctrl+c
    sleep 0.3
    post=$(xclip -o -selection clipboard)
}
cuirassiers=']Кирасир[/td][td id=oknt_bt align=center][COLOR=orange]7[/COLOR]'
# The post box has the keyboard; Shift+Tab four times reaches "Сброс", and Enter presses it: the counts are gone.
keys shift+Tab shift+Tab shift+Tab shift+Tab Return
sleep 0.2
keys Tab
keys Tab Tab space
sleep 0.2
keys Tab ctrl+a ctrl+c
sleep 0.3
post=$(xclip -o -selection clipboard)
printf '%s\n' "$post" | grep -qF "$cuirassiers" && fail "Сброс did not wipe the counts: $post"
# Ctrl+Z brings them back (from "Пост": in the post box, Ctrl+Z is the text box's own).
keys shift+Tab ctrl+z
sleep 0.2
result_and_post_again
printf '%s\n' "$post" | grep -qF "$cuirassiers" || fail "Ctrl+Z did not bring back the count that Сброс wiped: $post"

xsession_close "$log"
echo "work_kept: 2 passed, 0 failed"
