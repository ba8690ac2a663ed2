#pragma once

#include "grid/grid.h"
#include "grid/gridview.h"
#include "grid/recordnavigator.h"
#include "grid/rowindicator.h"
#include "gridfixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane::test {

using Nav = RecordNavigator::Button;

/// A window holding the grid over the unit table, a line edit after it (where Tab goes) and a button.
struct GridWindow
{
    UnitTable u;
    ReportedErrors errors;
    QWidget window;
    Grid *grid = new Grid;
    QLineEdit *after = new QLineEdit;
    QPushButton *button = new QPushButton(QStringLiteral("Calc"));

    explicit GridWindow(bool withRows = true)
    {
        if (withRows)
            u.addThree();
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        layout->addWidget(after);
        layout->addWidget(button);
        grid->setTable(&u.t, UnitTable::columns());
        grid->setIndicatorWidth(12);
        grid->setFooterVisible(true);
        window.resize(520, 320);
    }

    /// Shows the window and gives it the keyboard; false when the platform would not.
    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    QTableView *view() const { return grid->view(); }
    GridView *gridView() const { return static_cast<GridView *>(grid->view()); }
    QAbstractItemModel *shown() const { return grid->proxy(); }
    QString cell(int viewRow, int column) const { return shown()->index(viewRow, column).data().toString(); }
    QStringList shownNames() const
    {
        QStringList out;
        for (int r = 0; r < shown()->rowCount(); ++r)
            out << cell(r, UnitTable::Name);
        return out;
    }
    /// The stored row the view's current index stands for.
    int viewSourceRow() const { return grid->proxy()->mapToSource(view()->currentIndex()).row(); }

    void clickCell(int viewRow, int column)
    {
        const QRect r = view()->visualRect(shown()->index(viewRow, column));
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, r.center());
    }
    /// Keys go where a user's keys go: to the widget with the focus.
    static void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), k, modifiers);
        // Enter hands the editor's text over through a queued call.
        QCoreApplication::processEvents();
    }
    void clickHeader(int column)
    {
        QHeaderView *h = view()->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 8, 8));
    }
    void clickNavigator(Nav which) { QTest::mouseClick(grid->navigator()->button(which), Qt::LeftButton); }
    bool navEnabled(Nav which) const { return grid->navigator()->button(which)->isEnabled(); }
    RowIndicator *indicator() const { return static_cast<RowIndicator *>(view()->verticalHeader()); }
};

} // namespace orvane::test
