#!/usr/bin/env bash
# Starts the real program on an X server (Xvfb with a window manager) as a user would, with a private
# settings home, and drives it with the keyboard and mouse:
#   - the window "TEST" appears and the settings folder is created, empty;
#   - the unit-type window opens from the menu and an edit of "Копейщик"'s attack is committed;
#   - the calculator opens from the menu, takes counts, and "Результат" and "Пост" give the post,
#     which is read back through the clipboard.
# Usage: run_e2e.sh <program> (the script always starts its own Xvfb through xvfb-run).
set -euo pipefail
program=$(readlink -f "$1")
source "$(dirname "$(readlink -f "$0")")/../support/xsession.sh"
xsession_start "$0" "$program"

xsession_start_program "$program"

[ -d "$home/Orvane" ] || fail "settings folder not created"
[ -z "$(ls -A "$home/Orvane")" ] || fail "settings folder not empty: $(ls -A "$home/Orvane")"

# Unit types: the grid has the focus; row 2 is "Копейщик", column 2 its attack.
xsession_menu 1
keys ctrl+Home Down Right
xdotool type --delay 60 "4"
keys Return Up # leaving the row commits it
sleep 0.2

# Calculator: "Копейщик" is the eighth row from the top; "Атакует" is column 2, "Защищается" column 5.
xsession_menu 2
keys ctrl+Home Down Down Down Down Down Down Down Right
xdotool type --delay 60 "100"
keys Return Right Right Right
xdotool type --delay 60 "100"
keys Return
# Tab leaves the grid for "Сброс", then "Результат" (pressed with Enter); then "Поменять стороны", "Пост" and the
# text box.
xsession_result_and_post

# Attack 4 × 100 against defence 4 × 100: equal strengths, each side loses a fifth.
expected='[tr][td id=oknt_bt align=center]Копейщик[/td][td id=oknt_bt align=center][COLOR=orange]100[/COLOR][/td][td id=oknt_bt align=center][COLOR=green]100[/COLOR][/td][td id=oknt_bt align=center][COLOR=orange]20[/COLOR][/td][td id=oknt_bt align=center][COLOR=green]20[/COLOR][/td][td id=oknt_bt align=center][COLOR=orange]80[/COLOR][/td][td id=oknt_bt align=center][COLOR=green]80[/COLOR][/td][/tr]'
lines=$(printf '%s\n' "$post" | wc -l)
[ "$lines" -eq 12 ] || fail "the post has $lines lines, not 12: $post"
printf '%s\n' "$post" | grep -qxF "$expected" || fail "the post lacks the expected line: $post"
[ "$(printf '%s\n' "$post" | head -n 1)" = '[more][table id=oknt align=center]' ] || fail "opening line: $post"

if [ -n "${ORVANE_E2E_SHOT:-}" ]; then import -window root "$ORVANE_E2E_SHOT"; fi

# Closing the main window ends the program at once, with no question.
xsession_close "$log"
[ -z "$(ls -A "$home/Orvane")" ] || fail "a file was written into the settings folder"
echo "e2e: 1 passed, 0 failed"
