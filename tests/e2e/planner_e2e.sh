#!/usr/bin/env bash
# The planner on an X server (Xvfb with a window manager), from the keyboard alone:
#   - counts typed into the calculator; Tab to "Планировщик" and Enter opens the planner;
#   - its first question is a wipe-out of the defence by reinforcing the attack: "Подобрать", then on to the
#     chart's tabs, where Ctrl+Tab switches the tabs and leaves the planner in front (were the workspace to take
#     the key, the keys after it would land in the calculator and no answer would be applied); back to
#     "Применить", which writes the cheapest answer into the sheet;
#   - back in the calculator, "Результат" and "Пост": the defence is wiped out.
# Usage: planner_e2e.sh <program> (the script starts its own Xvfb through xvfb-run).
set -euo pipefail
program=$(readlink -f "$1")
source "$(dirname "$(readlink -f "$0")")/../support/xsession.sh"
xsession_start "$0" "$program"

xsession_start_program "$program"

# Calculator: 120 "Мечник" (fourth row) attack 100 "Копейщик" (eighth row).
xsession_menu 2
keys ctrl+Home Down Down Down Right
xdotool type --delay 60 "120"
keys Return Down Down Down Down Right Right Right
xdotool type --delay 60 "100"
keys Return
# Tab past "Сброс", "Результат", "Поменять стороны", "Пост" and the text box to "Планировщик".
keys Tab Tab Tab Tab Tab Tab Return
sleep 0.8

# The planner opens on its question: reinforce the attack, losses of the defence at least 100 %.
# Tab past the question, the types and their "Все" / "Ни одного" to "Подобрать".
keys Tab Tab Tab Tab Tab Tab Tab Return
sleep 0.5
# On past the side tabs ("Один тип", "Состав армии", "Волны"), "Применить", the answers and the chart's measure to the chart's
# tabs: Ctrl+Tab shows "Точки" and Ctrl+Shift+Tab "График" again; then back to "Применить".
keys Tab Tab Tab Tab Tab ctrl+Tab
sleep 0.2
keys ctrl+shift+Tab
sleep 0.2
keys shift+Tab shift+Tab shift+Tab Return
sleep 0.3

# Back in the calculator: "Результат" (Enter), then "Пост" and the post from the text box.
xsession_menu 2
xsession_result_and_post

cell() { printf '[td id=oknt_bt align=center][COLOR=%s]%s[/COLOR][/td]' "$1" "$2"; }
# The defence is wiped out: all 100 "Копейщик" lost, none left.
spearmen="[tr][td id=oknt_bt align=center]Копейщик[/td]$(cell orange 0)$(cell green 100)$(cell orange 0)$(cell green 100)$(cell orange 0)$(cell green 0)[/tr]"
printf '%s\n' "$post" | grep -qxF "$spearmen" || fail "the defence is not wiped out: $post"
# The cheapest answer went in: "Ополченец" (hire cost 0) now attacks.
printf '%s\n' "$post" | grep -Eq '^\[tr\]\[td id=oknt_bt align=center\]Ополченец\[/td\]\[td id=oknt_bt align=center\]\[COLOR=orange\][1-9][0-9]*\[' ||
    fail "no \"Ополченец\" added to the attack: $post"

xsession_close "$log"
echo "planner e2e: 1 passed, 0 failed"
