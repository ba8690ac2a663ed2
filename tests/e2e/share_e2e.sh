#!/usr/bin/env bash
# Keeping and sharing a battle on an X server (Xvfb with a window manager), from the keyboard alone:
#   - counts typed into the calculator; Tab to "Поделиться", Enter opens the share window, Enter on
#     "Копировать код" puts the battle's code on the clipboard;
#   - the battle changed ("Сброс"), then Ctrl+V on the calculator's panel pastes the code back;
#   - "Результат" and "Пост": the post is the one orvane-cli writes for the copied code;
#   - the battle saved through "Сохранить…" and opened again through "Открыть…" after another "Сброс".
# Usage: share_e2e.sh <program> <orvane-cli> (the script starts its own Xvfb through xvfb-run).
set -euo pipefail
program=$(readlink -f "$1")
cli=$(readlink -f "$2")
source "$(dirname "$(readlink -f "$0")")/../support/xsession.sh"
xsession_start "$0" "$program" "$cli"

xsession_start_program "$program"
work=$(mktemp -d)
cleanup_paths+=("$work")

# Calculator: 120 "Мечник" (fourth row) attack 100 "Копейщик" (eighth row).
xsession_menu 2
keys ctrl+Home Down Down Down Right
xdotool type --delay 60 "120"
keys Return Down Down Down Down Right Right Right
xdotool type --delay 60 "100"
keys Return
# Tab past "Сброс", "Результат", "Поменять стороны", "Пост", the text box and "Планировщик" to "Поделиться".
keys Tab Tab Tab Tab Tab Tab Tab Return
sleep 0.8
xdotool search --name '^Поделиться битвой$' >/dev/null || fail "no share window after Enter on \"Поделиться\""
keys Return # "Копировать код", where the window opens
sleep 0.3
code=$(xclip -o -selection clipboard)
[[ $code == orv1.* ]] || fail "the clipboard holds no battle code: $code"
keys Escape # back on "Поделиться"
sleep 0.3

# "Сброс" (Tab past the grid) empties the sheet; then "Результат" and "Пост" from the grid show it empty.
keys Tab Tab Return
sleep 0.2
keys shift+Tab
xsession_result_and_post
printf '%s\n' "$post" | grep -q 'Мечник\[/td\]\[td id=oknt_bt align=center\]\[COLOR=orange\]0\[' ||
    fail "\"Сброс\" left the battle in place: $post"

# The code comes back to the clipboard from another program, as from a chat; Ctrl+V on the panel's "Пост" (one
# Shift+Tab from the text box, where the post left the focus) loads it.
printf '%s' "$code" | xclip -selection clipboard
keys shift+Tab ctrl+v
sleep 0.4
# The program's hidden clipboard window bears its name too; an error box is a visible one.
xdotool search --onlyvisible --name '^Orvane$' >/dev/null 2>&1 && fail "pasting the code brought up an error box"
keys shift+Tab shift+Tab shift+Tab shift+Tab # back to the grid
xsession_result_and_post
expected=$("$cli" -c "$code" -p post)
[ "$post" = "$expected" ] || fail "the post after pasting differs from orvane-cli's:
$post
--- orvane-cli:
$expected"
printf '%s\n' "$post" | grep -q 'Мечник\[/td\]\[td id=oknt_bt align=center\]\[COLOR=orange\]120\[' ||
    fail "the pasted battle lacks the 120 attacking \"Мечник\": $post"

# "Сохранить…": from the text box, Tab past "Планировщик" to "Поделиться"; in the share window, Tab past the code
# row and the paste row.
file="$work/battle.orvane"
keys Tab Tab Return
sleep 0.8
keys Tab Tab Tab Tab Return
sleep 1
xdotool type --delay 30 "$file"
keys Return
sleep 0.6
[ -f "$file" ] || fail "\"Сохранить…\" wrote no file"
[ "$("$cli" -p code "$file")" = "$code" ] || fail "the saved file is not the battle copied before"
keys Escape
sleep 0.3

# "Сброс" (seen in the post), then "Открыть…" (one Tab further than "Сохранить…") brings the battle back.
keys Tab Tab Return
sleep 0.2
keys shift+Tab
xsession_result_and_post
[ "$post" != "$expected" ] || fail "\"Сброс\" before opening the file left the battle in place"
keys Tab Tab Return
sleep 0.8
keys Tab Tab Tab Tab Tab Return
sleep 1
xdotool type --delay 30 "$file"
keys Return
sleep 0.6
keys Escape
sleep 0.3
keys Tab
xsession_result_and_post
[ "$post" = "$expected" ] || fail "the post after opening the file differs: $post"

xsession_close "$log"
echo "share e2e: passed"
