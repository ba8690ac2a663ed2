#pragma once

#include "app/application.h"
#include "core/error.h"
#include "grid/grid.h"
#include "grid/gridmodel.h"
#include "grid/gridview.h"
#include "memtable/memtable.h"
#include "windows/ufMain.h"

#include <QApplication>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

namespace orvane::test {

/// The whole program, started in a private settings home, with what it reports collected instead of shown.
struct Program
{
    QTemporaryDir home;
    QStringList errors;
    ErrorReporter previous;
    std::unique_ptr<Application> app;

    /// `prepare` runs on the settings home before anything starts.
    explicit Program(const std::function<void(const QString &home)> &prepare = {})
    {
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        if (prepare)
            prepare(home.path());
        previous = setErrorReporter([this](const QString &m) { errors << m; });
        app = std::make_unique<Application>();
        app->fMain->showAtStart();
        app->fMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(app->fMain));
    }
    ~Program()
    {
        app.reset();
        setErrorReporter(previous);
    }
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;
};

/// Types into the cell that shows column `column` of the stored row `row`, as a user does: click, keys, Enter.
inline void typeInto(orvane::Grid *grid, int row, int column, const QString &text)
{
    GridView *view = grid->view();
    const QModelIndex index = grid->proxy()->mapFromSource(grid->model()->index(row, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    // Each key goes where the user's would: to the editor, once the first key has opened it.
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, QApplication::focusWidget(), Qt::Key_unknown, QString(c), {});
        QTest::sendKeyEvent(QTest::Release, QApplication::focusWidget(), Qt::Key_unknown, QString(c), {});
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
}

/// The calculator's columns, by their place in its grid.
enum BattleColumn
{
    Unit,
    AmountA,
    LostA,
    RestA,
    AmountD,
    LostD,
    RestD,
    SumCostA,
    SumCostD,
    SumUpkA,
    SumUpkD
};

/// Sets a count on the sheet row of a unit ordinal as code would, committing it.
inline void setCount(MemTable &sheet, int ordinal, const QString &field, qint64 count)
{
    for (int row = 0; row < sheet.rowCount(); ++row) {
        sheet.moveTo(row);
        if (sheet.asInteger(QStringLiteral("R_UNIT")) == ordinal) {
            sheet.setInteger(field, count);
            sheet.post();
            return;
        }
    }
    QFAIL("no such row");
}

/// What the sheet row of a unit ordinal shows in a field, or -1 without such a row.
inline qint64 fieldOf(const MemTable &sheet, int ordinal, const QString &field)
{
    for (int row = 0; row < sheet.rowCount(); ++row) {
        if (sheet.shownValue(row, sheet.requireField(QStringLiteral("R_UNIT"))).toLongLong() == ordinal)
            return sheet.shownValue(row, sheet.requireField(field)).toLongLong();
    }
    return -1;
}

/// One side's units lost and units on the sheet after "Результат", over the nine unit types; `side` is "A" or "D".
inline std::pair<qint64, qint64> lostAndUnits(const MemTable &sheet, const QString &side)
{
    qint64 lost = 0;
    qint64 units = 0;
    for (int ordinal = 1; ordinal <= 9; ++ordinal) {
        lost += fieldOf(sheet, ordinal, QStringLiteral("LOST_") + side);
        units += fieldOf(sheet, ordinal, QStringLiteral("AMOUNT_") + side);
    }
    return {lost, units};
}

/// What the grid shows in a cell, by view row.
inline QString shown(orvane::Grid *grid, int viewRow, int column)
{
    return grid->proxy()->index(viewRow, column).data().toString();
}

} // namespace orvane::test
