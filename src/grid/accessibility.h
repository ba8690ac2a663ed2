#pragma once

#include <QString>

class QTabWidget;
class QWidget;

namespace orvane {

// How the program's windows speak to a screen reader (and to automation tools, which read the same bus):
//
// - Every control has a name: what a reader says for it. A control with a visible caption (a push button,
//   a check box, a menu item) takes its caption and needs nothing. A control without one (an icon-only
//   button, a text box, a table) gets its name here, with nameControl(); an icon-only button takes its
//   hint, which is then both the tooltip a sighted user sees and the name a reader says (nameIconControl()).
//   A description is for what changes while the control is used (the current row, a condition set), never
//   for a repetition of the name.
// - Names are Russian and short, in the words the window uses: "Первая запись", "Фильтр: Атакует",
//   "Атакует, итого: 10". A part that belongs to a column names the column by its caption.
// - A table-like widget is a QTableView over a model: Qt's table interface exposes its rows, columns,
//   cells and column headers on its own, with the headers' captions as column names. What the view paints
//   outside its model (the totals row, the header's filter buttons, the row indicator) is exposed as an
//   object of its own with one child per painted part (AccessibleItems), placed in the tree beside the
//   table by the widget that owns the view. Each part reads the live widget when asked, so a reader hears
//   values typed a moment ago; a part whose text changed is announced (AccessibleItems::announceChanges).
// - Every action has a key or is in a context menu opened from the keyboard (the Menu key or Shift+F10);
//   buttons that take no focus are reached that way, and their actions keep the buttons' names.

/// Gives a control the name a reader says for it and, optionally, a description.
void nameControl(QWidget *control, const QString &name, const QString &description = {});
/// An icon-only control: its hint is both its tooltip and its accessible name.
void nameIconControl(QWidget *control, const QString &hint);
/// A tab widget: `pages` names the stack of its pages, and the tab bar's scroll buttons, which the toolkit names in
/// English and a reader meets even while they are hidden, get Russian names; the bar does without them.
void nameTabs(QTabWidget *tabs, const QString &pages);

/// Registers the accessible objects of the grid's painted parts; the grid calls it, and calling it again
/// does nothing.
void installGridAccessibility();

} // namespace orvane
