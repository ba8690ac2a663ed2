/*
 * Checks on a real X server what the user sees at the designed sizes. One test opens the
 * unit-types window or the battle calculator and checks that all nine rows fit inside the viewport
 * with no scroll bars, that the record navigator lies inside the grid and, for the battle window
 * only, that the footer sits right under the rows. The other checks that a caption clipped by a
 * narrow column is given back whole for its tooltip, and that one that fits gives nothing.
 */
#include "grid/filterheader.h"
#include "grid/grid.h"
#include "grid/gridfooter.h"
#include "grid/gridview.h"
#include "grid/recordnavigator.h"
#include "program.h"
#include "windows/ufBattle.h"
#include "windows/ufUnit.h"

#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTest>

using namespace orvane;
using orvane::test::Program;

/// What a user sees at the designed sizes, on a real X server with a window manager.
class TestLayoutX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nineRowsInSight_data();
    void nineRowsInSight();
    void clippedCaptionAsToolTip();
};

void TestLayoutX11::nineRowsInSight_data()
{
    QTest::addColumn<bool>("battle");
    QTest::addColumn<QSize>("gridSize");
    // The calculator's grid is designed 15 px taller than the unit grid: 227 against 212.
    QTest::newRow("unit types") << false << QSize(934, 212);
    QTest::newRow("calculator") << true << QSize(934, 227);
}

void TestLayoutX11::nineRowsInSight()
{
    QFETCH(bool, battle);
    QFETCH(QSize, gridSize);
    Program p;
    TfMain *main = p.app->fMain;
    if (battle)
        main->miBattleClick();
    else
        main->miUnitClick();
    orvane::Grid *grid = battle ? p.app->fBattle->Grid : p.app->fUnit->Grid;
    QVERIFY(QTest::qWaitForWindowExposed(grid));
    // Waits until the window manager has given the grid its designed size, since the geometry
    // checks below only hold at that size.
    QTRY_COMPARE(grid->size(), gridSize);
    QTest::qWait(50); // let the view settle its scroll bars

    GridView *view = grid->view();
    const QRect viewport = view->viewport()->rect();
    QCOMPARE(grid->model()->rowCount(), 9);
    for (int row = 0; row < 9; ++row) {
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            // The view shows the proxy model, so cells are taken by proxy index; visualRect is in
            // viewport coordinates, matching the viewport's own rect.
            const QRect cell = view->visualRect(grid->proxy()->index(row, column));
            QVERIFY2(viewport.contains(cell), qPrintable(QStringLiteral("row %1, column %2").arg(row).arg(column)));
        }
    }
    QVERIFY(!view->horizontalScrollBar()->isVisible());
    QVERIFY(!view->verticalScrollBar()->isVisible());
    QVERIFY(view->horizontalHeader()->isVisible());

    const QRect inGrid = grid->rect();
    const RecordNavigator *navigator = grid->navigator();
    QVERIFY(navigator->isVisible());
    // The navigator is a nested child, so its origin is mapped into grid coordinates before
    // comparing it with the grid's rect.
    QVERIFY(inGrid.contains(QRect(navigator->mapTo(grid, QPoint()), navigator->size())));
    GridFooter *footer = grid->footer();
    QCOMPARE(footer && footer->isVisible(), battle);
    if (battle) {
        QVERIFY(view->rect().contains(footer->geometry()));
        // QRect::bottom() is top + height − 1, so the +1 means the footer starts on the very next
        // pixel: no gap and no overlap.
        QCOMPARE(footer->geometry().top(), view->viewport()->geometry().bottom() + 1);
    }
}

void TestLayoutX11::clippedCaptionAsToolTip()
{
    Program p;
    p.app->fMain->miUnitClick();
    orvane::Grid *grid = p.app->fUnit->Grid;
    QVERIFY(QTest::qWaitForWindowExposed(grid));
    auto *header = qobject_cast<FilterHeader *>(grid->view()->horizontalHeader());
    QVERIFY(header);
    // Each stays −1 if no caption matches; a later match would replace an earlier one.
    int cost = -1;
    int name = -1;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
        cost = caption == u"Найм" ? c : cost;
        name = caption == u"Название" ? c : name;
    }
    QCOMPARE(grid->view()->columnWidth(cost), 30); // the width stays as designed
    // At 30 px the "Найм" caption is clipped, so the header returns it whole; the "Название"
    // column fits its caption and gives an empty string.
    QCOMPARE(header->clippedCaption(cost), QStringLiteral("Найм"));
    QCOMPARE(header->clippedCaption(name), QString());
}

QTEST_MAIN(TestLayoutX11)
#include "tst_layout_x11.moc"
