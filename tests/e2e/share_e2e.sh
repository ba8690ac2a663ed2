#!/usr/bin/env bash
# Keeping and sharing a battle on an X server (Xvfb with a window manager), from the keyboard alone:
#   - counts typed into the calculator; Tab to "Поделиться", Enter opens the share window, Enter on
#     "Копировать код" puts the battle's code on the clipboard;
#   - the battle changed ("Сброс"), then Ctrl+V on the calculator's panel pastes the code back;
#   - "Результат" and "Пост": the post is the one orvane-cli writes for the copied code;
#   - the battle saved through "Сохранить…" and opened again through "Открыть…" after another "Сброс";
#   - after one more "Сброс", the file dragged from another program and dropped onto the calculator opens.
# Usage: share_e2e.sh <program> <orvane-cli> <dragsource> (the script starts its own Xvfb through xvfb-run).
set -euo pipefail
program=$(readlink -f "$1")
cli=$(readlink -f "$2")
dragsource=$(readlink -f "$3")
source "$(dirname "$(readlink -f "$0")")/../support/xsession.sh"
xsession_start "$0" "$program" "$cli" "$dragsource"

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

# "Сброс" once more (Shift+Tab from the text box back to it), then the file dropped onto the calculator's grid from
# another program, with the mouse as a user drags it from a file manager.
keys shift+Tab shift+Tab shift+Tab shift+Tab Return
sleep 0.2
keys shift+Tab
xsession_result_and_post
[ "$post" != "$expected" ] || fail "\"Сброс\" before the drop left the battle in place"
"$dragsource" "$file" >"$work/drag.log" 2>&1 &
source_pid=$!
xsession_pids+=($source_pid)
source_win=""
for _ in $(seq 1 50); do
    source_win=$(xdotool search --onlyvisible --name '^dragsource$' 2>/dev/null | head -n 1 || true)
    [ -n "$source_win" ] && break
    sleep 0.1
done
[ -n "$source_win" ] || fail "the drag source did not show its window"
sleep 0.5
xsession_geometry
source_x=$(( $(xdotool getwindowgeometry --shell "$source_win" | sed -n 's/^X=//p') + 80 ))
source_y=$(( $(xdotool getwindowgeometry --shell "$source_win" | sed -n 's/^Y=//p') + 60 ))
xdotool mousemove "$source_x" "$source_y"
sleep 0.2
xdotool mousedown 1
# The calculator's grid, a few rows down inside the workspace's top-left child.
target_x=$((X + 300)) target_y=$((Y + 120))
for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((source_x + (target_x - source_x) * step / 10)) $((source_y + (target_y - source_y) * step / 10))
    sleep 0.05
done
# A last small move once the calculator has answered the drag, as a hand never stops dead on the spot.
sleep 0.5
xdotool mousemove $((target_x + 2)) $((target_y + 2))
sleep 0.5
xdotool mouseup 1
for _ in $(seq 1 100); do kill -0 "$source_pid" 2>/dev/null || break; sleep 0.1; done
sleep 0.5
xdotool search --onlyvisible --name '^Orvane$' >/dev/null 2>&1 && fail "the drop brought up an error box"
grep -q 'drop action 1' "$work/drag.log" || fail "the calculator did not take the dropped file: $(cat "$work/drag.log")"
# Back to the grid with a click on a cell that is not edited ("Потери ат."), where the file was dropped.
for _ in $(seq 1 30); do xdotool search --onlyvisible --name '^dragsource$' >/dev/null 2>&1 || break; sleep 0.1; done
xdotool windowactivate --sync "$win" 2>/dev/null || true
sleep 0.3
xdotool mousemove "$target_x" "$target_y" click 1
sleep 0.3
xsession_result_and_post
[ "$post" = "$expected" ] || fail "the dropped file did not bring the battle back: $post"

xsession_close "$log"
echo "share e2e: passed"
