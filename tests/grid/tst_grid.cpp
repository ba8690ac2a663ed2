#include "grid/filterheader.h"
#include "grid/filterpopup.h"
#include "grid/grid.h"
#include "grid/gridfooter.h"
#include "grid/gridview.h"
#include "grid/rowindicator.h"
#include "gridfixture.h"
#include "gridwindow.h"

#include <algorithm>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace orvane;
using namespace orvane::test;

namespace {

using Window = GridWindow;

/// Counts the paint events a widget receives.
struct PaintCounter : QObject
{
    int count = 0;
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

} // namespace

class TestGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layoutWidthsAndIndicator();
    void typingEditsRowAndShowsHandlerBeforeCommit();
    void typedValueIsASetEvenWhenEqual_data();
    void typedValueIsASetEvenWhenEqual();
    void escapeDropsEditorThenCancelsRow();
    void refusedValues_data();
    void refusedValues();
    void refusalWhileErrorBoxTakesFocus();
    void focusLossCommitsIntoEditBuffer();
    void tabLeavesTheGrid();
    void arrowKeysMoveBetweenCells();
    void noInsertNoDelete_data();
    void noInsertNoDelete();
    void headerClickSortsViewOnly();
    void filterFooterAndPanel();
    void filterThroughHeaderButton();
    void editedRowLeavingTheFilter();
    void footerTotals_data();
    void footerTotals();
    void footerFollowsColumns();
    void navigatorButtons();
    void bookmarkSurvivesSorting();
    void codeMovesViewCurrent();
    void closesWithEditorOpen();
};

void TestGrid::layoutWidthsAndIndicator()
{
    Window w;
    QVERIFY(w.show());
    QCOMPARE(w.view()->verticalHeader()->width(), 12);
    QCOMPARE(w.view()->columnWidth(UnitTable::Name), 110);
    QCOMPARE(w.view()->columnWidth(UnitTable::Count), 70);
    QCOMPARE(w.view()->columnWidth(UnitTable::Attack), w.grid->defaultColumnWidth());
    const int digits = w.view()->fontMetrics().horizontalAdvance(u"0000000000"_qs);
    QVERIFY(w.grid->defaultColumnWidth() > digits && w.grid->defaultColumnWidth() < digits + 30);
    // The rows on top, then the footer inside the view right under them, then the navigator; the filter
    // panel only while a condition is set.
    QWidget *footer = w.grid->findChild<GridFooter *>();
    QVERIFY(footer->isVisible());
    QCOMPARE(footer->parentWidget(), w.view());
    const QRect viewport = w.view()->viewport()->geometry();
    QCOMPARE(footer->geometry().top(), viewport.bottom() + 1);
    QVERIFY(footer->geometry().right() >= viewport.right());
    QVERIFY(w.view()->rect().contains(footer->geometry()));
    QVERIFY(footer->mapTo(w.grid, QPoint()).y() < w.grid->navigator()->mapTo(w.grid, QPoint()).y());
    QVERIFY(!w.grid->filterPanel()->isVisible());
    QCOMPARE(w.grid->navigator()->findChildren<QToolButton *>().size(), 10);
    QCOMPARE(w.grid->navigator()->button(Nav::GotoBookmark)->toolTip(), u"Перейти к запомненной записи"_qs);
    w.grid->setIndicatorWidth(20);
    QTRY_COMPARE(w.view()->verticalHeader()->width(), 20);
    // The arrow marks the table's current row (the last one appended).
    QCOMPARE(w.indicator()->markedRow(), 2);
    QVERIFY(!w.indicator()->marksEditing());
}

void TestGrid::typingEditsRowAndShowsHandlerBeforeCommit()
{
    Window w;
    QVERIFY(w.show());
    w.clickCell(0, UnitTable::Count);
    QCOMPARE(w.u.t.currentRow(), 0);
    w.type(u"5"_qs);
    QVERIFY(w.gridView()->isEditorOpen());
    w.key(Qt::Key_Enter);
    QVERIFY(!w.gridView()->isEditorOpen());
    QCOMPARE(w.u.t.state(), TableState::Edit);
    QCOMPARE(w.cell(0, UnitTable::Count), u"5"_qs);
    QCOMPARE(w.cell(0, UnitTable::Sum), u"100"_qs); // the handler's sum, before any commit
    QCOMPARE(w.grid->footerText(UnitTable::Count), u"16"_qs);
    QCOMPARE(w.grid->footerText(UnitTable::Sum), u"230"_qs);
    QCOMPARE(w.indicator()->markedRow(), 0);
    QVERIFY(w.indicator()->marksEditing());
    QVERIFY(w.navEnabled(Nav::Post) && w.navEnabled(Nav::Cancel));

    w.key(Qt::Key_Down); // leaving the row commits it
    QCOMPARE(w.u.t.currentRow(), 1);
    QCOMPARE(w.u.t.state(), TableState::Browse);
    QCOMPARE(w.u.stored(0, u"CNT"_qs), 5);
    QCOMPARE(w.u.stored(0, u"SUM"_qs), 100);
    QVERIFY(!w.navEnabled(Nav::Post) && !w.navEnabled(Nav::Cancel));
    QVERIFY(w.errors.messages.isEmpty());
}

void TestGrid::typedValueIsASetEvenWhenEqual_data()
{
    QTest::addColumn<QString>("typed"); // empty: the editor is opened with F2 and left untouched
    QTest::addColumn<qint64>("sum");
    QTest::addColumn<bool>("editing");
    QTest::newRow("same count typed again") << u"3"_qs << qint64(60) << true;
    QTest::newRow("editor left untouched") << QString() << qint64(999) << false;
}

void TestGrid::typedValueIsASetEvenWhenEqual()
{
    QFETCH(QString, typed);
    QFETCH(qint64, sum);
    QFETCH(bool, editing);
    Window w; // "Bowman": attack 20, count 3
    w.u.t.moveTo(0);
    w.u.t.setInteger(u"SUM"_qs, 999); // a sum put in by hand, which only setting the count replaces
    w.u.t.post();
    QVERIFY(w.show());
    w.clickCell(0, UnitTable::Count);
    if (typed.isEmpty())
        w.key(Qt::Key_F2);
    w.type(typed);
    QVERIFY(w.gridView()->isEditorOpen());
    w.key(Qt::Key_Return);
    QCOMPARE(w.u.t.isEditing(), editing);
    QCOMPARE(w.cell(0, UnitTable::Sum), QString::number(sum));
}

void TestGrid::escapeDropsEditorThenCancelsRow()
{
    Window w;
    QVERIFY(w.show());
    w.clickCell(0, UnitTable::Count);
    w.type(u"5"_qs);
    w.key(Qt::Key_Enter);
    w.key(Qt::Key_Left);
    w.type(u"7"_qs); // an attack typed into the same row, not confirmed
    QVERIFY(w.gridView()->isEditorOpen());

    w.key(Qt::Key_Escape); // drops the cell's editor only
    QVERIFY(!w.gridView()->isEditorOpen());
    QCOMPARE(w.u.t.state(), TableState::Edit);
    QCOMPARE(w.cell(0, UnitTable::Attack), u"20"_qs);
    QCOMPARE(w.cell(0, UnitTable::Count), u"5"_qs);

    w.key(Qt::Key_Escape); // cancels the row: the count and the handler's sum come back together
    QCOMPARE(w.u.t.state(), TableState::Browse);
    QCOMPARE(w.cell(0, UnitTable::Count), u"3"_qs);
    QCOMPARE(w.cell(0, UnitTable::Sum), u"60"_qs);
    QCOMPARE(w.grid->footerText(UnitTable::Sum), u"190"_qs);
    QVERIFY(!w.indicator()->marksEditing());
}

void TestGrid::refusedValues_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("leaveByButton");
    QTest::addColumn<QString>("message");
    const QString range = u"%1 is not a valid value for field 'ATT'. The allowed range is 0 to 65535"_qs;
    QTest::newRow("65536") << u"65536"_qs << false << range.arg(65536);
    QTest::newRow("-1") << u"-1"_qs << false << range.arg(-1);
    QTest::newRow("abc") << u"abc"_qs << false << u"'abc' is not a valid integer value"_qs;
    QTest::newRow("65536, then a button") << u"65536"_qs << true << range.arg(65536);
}

void TestGrid::refusedValues()
{
    QFETCH(QString, typed);
    QFETCH(bool, leaveByButton);
    QFETCH(QString, message);
    Window w;
    QVERIFY(w.show());
    w.clickCell(0, UnitTable::Attack);
    w.type(typed);
    if (leaveByButton)
        QTest::mouseClick(w.button, Qt::LeftButton);
    else
        w.key(Qt::Key_Enter);
    QCOMPARE(w.errors.messages, QStringList{message});
    QVERIFY(!w.gridView()->isEditorOpen());
    QCOMPARE(w.u.t.state(), TableState::Browse);
    QCOMPARE(w.u.stored(0, u"ATT"_qs), 20);
    QCOMPARE(w.cell(0, UnitTable::Attack), u"20"_qs);
}

void TestGrid::refusalWhileErrorBoxTakesFocus()
{
    Window w;
    QVERIFY(w.show());
    // Like the program's error box: it takes the focus from the cell editor and runs its own event loop.
    int reports = 0;
    const ErrorReporter capture = setErrorReporter([&](const QString &) {
        ++reports;
        w.after->setFocus();
        QTest::qWait(20);
    });
    w.clickCell(0, UnitTable::Attack);
    w.type(u"65536"_qs);
    w.key(Qt::Key_Enter);
    QTest::qWait(20);
    setErrorReporter(capture);
    QCOMPARE(reports, 1);
    QVERIFY(!w.gridView()->isEditorOpen());
    QCOMPARE(w.u.t.state(), TableState::Browse);
    QCOMPARE(w.cell(0, UnitTable::Attack), u"20"_qs);
}

void TestGrid::focusLossCommitsIntoEditBuffer()
{
    Window w;
    QVERIFY(w.show());
    w.clickCell(1, UnitTable::Count);
    w.type(u"4"_qs);
    // Clicking a button elsewhere confirms the typed value into the row's edit buffer; the row stays in edit.
    QTest::mouseClick(w.button, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), w.button);
    QVERIFY(!w.gridView()->isEditorOpen());
    QCOMPARE(w.u.t.state(), TableState::Edit);
    QCOMPARE(w.cell(1, UnitTable::Sum), u"400"_qs);
    // So a walk from the first row, which closes the open edit, commits it.
    w.u.t.first();
    QCOMPARE(w.u.t.state(), TableState::Browse);
    QCOMPARE(w.u.stored(1, u"CNT"_qs), 4);
    QCOMPARE(w.u.stored(1, u"SUM"_qs), 400);
    QCOMPARE(w.viewSourceRow(), 0);
}

void TestGrid::tabLeavesTheGrid()
{
    Window w;
    QVERIFY(w.show());
    w.clickCell(0, UnitTable::Count);
    w.type(u"6"_qs);
    w.key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.after);
    QCOMPARE(w.u.t.state(), TableState::Edit);
    QCOMPARE(w.cell(0, UnitTable::Count), u"6"_qs);
    QCOMPARE(w.view()->currentIndex().column(), int(UnitTable::Count)); // no move to the next cell
    // Without an editor open, Tab leaves as well.
    w.view()->setFocus();
    w.key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.after);
}

void TestGrid::arrowKeysMoveBetweenCells()
{
    Window w;
    QVERIFY(w.show());
    w.clickCell(0, UnitTable::Name);
    w.key(Qt::Key_Right);
    QCOMPARE(w.view()->currentIndex().column(), int(UnitTable::Attack));
    w.key(Qt::Key_Down);
    QCOMPARE(w.u.t.currentRow(), 1);
    // From an open editor, Down confirms the value and moves on; the row left is committed.
    w.type(u"8"_qs);
    w.key(Qt::Key_Down);
    QCOMPARE(w.u.t.currentRow(), 2);
    QCOMPARE(w.u.t.state(), TableState::Browse);
    QCOMPARE(w.u.stored(1, u"ATT"_qs), 8);
    w.key(Qt::Key_Up);
    QCOMPARE(w.u.t.currentRow(), 1);
    // Typing into the read-only sum neither edits nor jumps to a row whose sum starts that way.
    w.clickCell(0, UnitTable::Sum);
    w.type(u"3"_qs);
    QVERIFY(!w.gridView()->isEditorOpen());
    QCOMPARE(w.u.t.currentRow(), 0);
    QCOMPARE(w.u.t.state(), TableState::Browse);
}

void TestGrid::noInsertNoDelete_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Insert") << int(Qt::Key_Insert) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Delete") << int(Qt::Key_Delete) << int(Qt::ControlModifier);
    QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier);
}

void TestGrid::noInsertNoDelete()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Window w;
    QVERIFY(w.show());
    w.clickCell(1, UnitTable::Name);
    w.key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(w.u.t.rowCount(), 3);
    QCOMPARE(w.shown()->rowCount(), 3);
    QCOMPARE(w.u.t.state(), TableState::Browse);
    QCOMPARE(w.u.names(), (QStringList{u"Bowman"_qs, u"Archer"_qs, u"Cavalry"_qs}));
}

void TestGrid::headerClickSortsViewOnly()
{
    Window w;
    QVERIFY(w.show());
    w.clickCell(0, UnitTable::Name); // Bowman
    w.clickHeader(UnitTable::Attack);
    QCOMPARE(w.shownNames(), (QStringList{u"Cavalry"_qs, u"Bowman"_qs, u"Archer"_qs}));
    QCOMPARE(w.u.names(), (QStringList{u"Bowman"_qs, u"Archer"_qs, u"Cavalry"_qs}));
    // The current row stays the same row of the table, wherever the sort puts it.
    QCOMPARE(w.u.t.currentRow(), 0);
    QCOMPARE(w.view()->currentIndex().row(), 1);
    QCOMPARE(w.indicator()->markedRow(), 1);
    w.clickHeader(UnitTable::Attack);
    QCOMPARE(w.shownNames(), (QStringList{u"Archer"_qs, u"Bowman"_qs, u"Cavalry"_qs}));
    // A change made by code keeps the view sorted.
    w.u.t.moveTo(2);
    w.u.t.setInteger(u"ATT"_qs, 50);
    w.u.t.post();
    QCOMPARE(w.shownNames(), (QStringList{u"Archer"_qs, u"Cavalry"_qs, u"Bowman"_qs}));
    QCOMPARE(w.u.names(), (QStringList{u"Bowman"_qs, u"Archer"_qs, u"Cavalry"_qs}));
    QCOMPARE(w.viewSourceRow(), 2);
}

void TestGrid::filterFooterAndPanel()
{
    Window w;
    QVERIFY(w.show());
    QCOMPARE(w.grid->footerText(UnitTable::Count), u"14"_qs);
    w.grid->setFilter(UnitTable::Attack, {u"20"_qs, u"3"_qs});
    QCOMPARE(w.shownNames(), (QStringList{u"Bowman"_qs, u"Cavalry"_qs}));
    QCOMPARE(w.grid->footerText(UnitTable::Count), u"13"_qs);
    QCOMPARE(w.grid->footerText(UnitTable::Sum), u"90"_qs);
    QCOMPARE(w.grid->footerText(UnitTable::Name), QString());
    QVERIFY(w.grid->filterPanel()->isVisible());
    QCOMPARE(w.grid->filterText(), u"Атакует in (20, 3)"_qs);
    QCOMPARE(w.grid->filterPanel()->findChild<QLabel *>(u"filterText"_qs)->text(), w.grid->filterText());
    w.grid->setFilter(UnitTable::Name, {u"Cavalry"_qs});
    QCOMPARE(w.grid->filterText(), u"Название = Cavalry и Атакует in (20, 3)"_qs);
    QCOMPARE(w.grid->footerText(UnitTable::Sum), u"30"_qs);
    // The stored rows are all still there, in their order.
    QCOMPARE(w.u.names(), (QStringList{u"Bowman"_qs, u"Archer"_qs, u"Cavalry"_qs}));

    QTest::mouseClick(w.grid->filterPanel()->findChild<QToolButton *>(u"filterClear"_qs), Qt::LeftButton);
    QVERIFY(!w.grid->filterPanel()->isVisible());
    QCOMPARE(w.grid->filterText(), QString());
    QCOMPARE(w.shown()->rowCount(), 3);
    QCOMPARE(w.grid->footerText(UnitTable::Count), u"14"_qs);
}

void TestGrid::filterThroughHeaderButton()
{
    Window w;
    QVERIFY(w.show());
    auto *header = static_cast<FilterHeader *>(w.view()->horizontalHeader());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->filterButtonRect(UnitTable::Attack).center());
    QCOMPARE(w.shownNames(), (QStringList{u"Bowman"_qs, u"Archer"_qs, u"Cavalry"_qs})); // the funnel does not sort
    auto *popup = w.grid->findChild<FilterPopup *>();
    QVERIFY(popup);
    QTRY_VERIFY(popup->isVisible());
    QListWidget *list = popup->list();
    QStringList offered;
    for (int i = 0; i < list->count(); ++i)
        offered << list->item(i)->text();
    QCOMPARE(offered, (QStringList{u"(Все)"_qs, u"3"_qs, u"20"_qs, u"100"_qs}));
    list->item(3)->setCheckState(Qt::Unchecked);
    QCOMPARE(list->item(0)->checkState(), Qt::PartiallyChecked);
    QTest::mouseClick(popup->okButton(), Qt::LeftButton);
    QCOMPARE(w.grid->filterValues(UnitTable::Attack), (QStringList{u"3"_qs, u"20"_qs}));
    QCOMPARE(w.shownNames(), (QStringList{u"Bowman"_qs, u"Cavalry"_qs}));
    QCOMPARE(w.grid->footerText(UnitTable::Sum), u"90"_qs);
    QVERIFY(w.grid->filterPanel()->isVisible());

    // Checking "(Все)" again removes the condition.
    popup = w.grid->openFilterPopup(UnitTable::Attack);
    QCOMPARE(popup->list()->item(3)->checkState(), Qt::Unchecked);
    popup->list()->item(0)->setCheckState(Qt::Checked);
    QCOMPARE(popup->list()->item(3)->checkState(), Qt::Checked);
    QTest::mouseClick(popup->okButton(), Qt::LeftButton);
    QCOMPARE(w.shown()->rowCount(), 3);
    QVERIFY(!w.grid->filterPanel()->isVisible());
}

void TestGrid::editedRowLeavingTheFilter()
{
    Window w;
    QVERIFY(w.show());
    w.grid->setFilter(UnitTable::Attack, {u"20"_qs, u"100"_qs}); // Bowman, Archer
    w.clickCell(0, UnitTable::Attack);
    QCOMPARE(w.u.t.currentRow(), 0);
    w.type(u"3"_qs);
    w.key(Qt::Key_Enter);
    // Bowman no longer matches: the view moves on to a shown row, which commits Bowman's edit.
    QCOMPARE(w.shownNames(), QStringList{u"Archer"_qs});
    QTRY_COMPARE(w.u.t.currentRow(), 1);
    QCOMPARE(w.viewSourceRow(), 1);
    QCOMPARE(w.u.t.state(), TableState::Browse);
    QCOMPARE(w.u.stored(0, u"ATT"_qs), 3);
    QCOMPARE(w.u.stored(0, u"SUM"_qs), 60);
    QCOMPARE(w.grid->footerText(UnitTable::Count), u"1"_qs);
    QVERIFY(w.errors.messages.isEmpty());
}

void TestGrid::footerTotals_data()
{
    QTest::addColumn<QList<qint64>>("counts");
    QTest::addColumn<QString>("total");
    QTest::newRow("nine int32 maxima") << QList<qint64>(9, 2147483647) << u"19327352823"_qs;
    QTest::newRow("nine int32 minima") << QList<qint64>(9, -2147483648LL) << u"-19327352832"_qs;
    QTest::newRow("mixed signs") << QList<qint64>{-7, 2} << u"-5"_qs;
    QTest::newRow("no rows") << QList<qint64>{} << u"0"_qs;
}

void TestGrid::footerTotals()
{
    QFETCH(QList<qint64>, counts);
    QFETCH(QString, total);
    Window w(false);
    for (const qint64 c : counts)
        w.u.add(u"x"_qs, 0, c);
    QCOMPARE(w.grid->footerText(UnitTable::Count), total);
    QCOMPARE(w.grid->footerText(UnitTable::Attack), QString()); // no total asked for
}

void TestGrid::footerFollowsColumns()
{
    Window w;
    w.window.resize(300, 320); // narrower than the columns: the view scrolls sideways
    QVERIFY(w.show());
    auto *footer = w.grid->findChild<GridFooter *>();
    QHeaderView *header = w.view()->horizontalHeader();
    const auto aligned = [&](int column) {
        const QRect cell = footer->cellRect(column);
        const QPoint footerLeft = footer->mapToGlobal(cell.topLeft());
        const QPoint headerLeft = header->viewport()->mapToGlobal(QPoint(header->sectionViewportPosition(column), 0));
        return footerLeft.x() == headerLeft.x() && cell.width() == header->sectionSize(column);
    };
    // The footer is painted again whenever the columns change.
    PaintCounter paints(footer);
    QVERIFY(aligned(UnitTable::Count));
    header->resizeSection(UnitTable::Name, 150);
    QTRY_VERIFY(paints.count > 0);
    QVERIFY(aligned(UnitTable::Count));
    paints.count = 0;
    header->moveSection(header->visualIndex(UnitTable::Sum), 0);
    QTRY_VERIFY(paints.count > 0);
    QVERIFY(aligned(UnitTable::Count));
    QVERIFY(aligned(UnitTable::Sum));
    // One scroll bar serves rows and footer: the view's own, under the footer.
    QScrollBar *scroll = w.view()->horizontalScrollBar();
    QTRY_VERIFY(scroll->isVisible());
    const QList<QScrollBar *> bars = w.grid->findChildren<QScrollBar *>();
    QCOMPARE(
        std::count_if(bars.begin(), bars.end(),
                      [](const QScrollBar *bar) { return bar->orientation() == Qt::Horizontal && bar->isVisible(); }),
        1);
    QVERIFY(scroll->mapTo(w.view(), QPoint()).y() >= footer->geometry().bottom());
    const int before = footer->cellRect(UnitTable::Count).x();
    paints.count = 0;
    QTest::mouseClick(scroll, Qt::LeftButton, {}, QPoint(scroll->width() - 4, scroll->height() / 2));
    QTRY_VERIFY(paints.count > 0);
    QVERIFY(w.view()->horizontalScrollBar()->value() > 0);
    QCOMPARE(footer->cellRect(UnitTable::Count).x(), before - w.view()->horizontalScrollBar()->value());
    QVERIFY(aligned(UnitTable::Count));
}

void TestGrid::navigatorButtons()
{
    Window w;
    QVERIFY(w.show());
    // The last row is current: nothing further down, nothing to post.
    QVERIFY(w.navEnabled(Nav::First) && w.navEnabled(Nav::Prior) && w.navEnabled(Nav::PriorPage));
    QVERIFY(!w.navEnabled(Nav::Next) && !w.navEnabled(Nav::NextPage) && !w.navEnabled(Nav::Last));
    QVERIFY(!w.navEnabled(Nav::Post) && !w.navEnabled(Nav::Cancel) && !w.navEnabled(Nav::GotoBookmark));
    QVERIFY(w.navEnabled(Nav::SaveBookmark));

    // Moving goes by the order the view shows.
    w.view()->sortByColumn(UnitTable::Attack, Qt::AscendingOrder); // Cavalry, Bowman, Archer
    w.clickNavigator(Nav::First);
    QCOMPARE(w.u.t.currentRow(), 2);
    QVERIFY(!w.navEnabled(Nav::First) && !w.navEnabled(Nav::Prior));
    w.clickNavigator(Nav::Next);
    QCOMPARE(w.u.t.currentRow(), 0);
    w.clickNavigator(Nav::Last);
    QCOMPARE(w.u.t.currentRow(), 1);
    w.clickNavigator(Nav::PriorPage);
    QCOMPARE(w.u.t.currentRow(), 2);
    w.clickNavigator(Nav::NextPage);
    QCOMPARE(w.u.t.currentRow(), 1);

    // Post takes the value still in the cell editor: the button does not take the focus from it.
    w.clickCell(0, UnitTable::Count); // Cavalry
    w.type(u"2"_qs);
    QVERIFY(w.gridView()->isEditorOpen());
    QCOMPARE(w.u.t.state(), TableState::Browse);
    QVERIFY(w.navEnabled(Nav::Post) && w.navEnabled(Nav::Cancel));
    w.clickNavigator(Nav::Post);
    QCOMPARE(w.u.t.state(), TableState::Browse);
    QCOMPARE(w.u.stored(2, u"CNT"_qs), 2);
    QCOMPARE(w.u.stored(2, u"SUM"_qs), 6);
    QVERIFY(!w.navEnabled(Nav::Post) && !w.navEnabled(Nav::Cancel));

    // Cancel drops both the open editor and the row's edit.
    w.type(u"9"_qs);
    w.key(Qt::Key_Enter);
    QVERIFY(w.navEnabled(Nav::Post) && w.navEnabled(Nav::Cancel));
    w.key(Qt::Key_Left);
    w.type(u"1"_qs);
    w.clickNavigator(Nav::Cancel);
    QVERIFY(!w.gridView()->isEditorOpen());
    QCOMPARE(w.u.t.state(), TableState::Browse);
    QCOMPARE(w.cell(0, UnitTable::Count), u"2"_qs);
    QCOMPARE(w.cell(0, UnitTable::Attack), u"3"_qs);

    w.u.t.close();
    for (int i = 0; i < RecordNavigator::buttonCount; ++i)
        QVERIFY2(!w.navEnabled(Nav(i)), qPrintable(w.grid->navigator()->button(Nav(i))->objectName()));
    QVERIFY(w.errors.messages.isEmpty());
}

void TestGrid::bookmarkSurvivesSorting()
{
    Window w;
    QVERIFY(w.show());
    w.clickCell(1, UnitTable::Name); // Archer
    const qint64 archer = w.u.t.recIdAt(1);
    w.clickNavigator(Nav::SaveBookmark);
    QCOMPARE(w.grid->navigator()->bookmark(), std::optional<qint64>(archer));
    QVERIFY(w.navEnabled(Nav::GotoBookmark));
    w.clickHeader(UnitTable::Attack);
    w.clickNavigator(Nav::First);
    QCOMPARE(w.cell(w.view()->currentIndex().row(), UnitTable::Name), u"Cavalry"_qs);
    w.clickNavigator(Nav::GotoBookmark);
    QCOMPARE(w.u.t.recIdAt(w.u.t.currentRow()), archer);
    QCOMPARE(w.cell(w.view()->currentIndex().row(), UnitTable::Name), u"Archer"_qs);
    // Reopening the table forgets the rows, and so the bookmark.
    w.u.t.close();
    w.u.t.open();
    w.u.addThree();
    QVERIFY(!w.navEnabled(Nav::GotoBookmark));
}

void TestGrid::codeMovesViewCurrent()
{
    Window w;
    QVERIFY(w.show());
    w.view()->sortByColumn(UnitTable::Attack, Qt::DescendingOrder); // Archer, Bowman, Cavalry
    w.u.t.moveTo(2);
    QCOMPARE(w.view()->currentIndex().row(), 2);
    QCOMPARE(w.indicator()->markedRow(), 2);
    w.u.t.first();
    QCOMPARE(w.viewSourceRow(), 0);
    QCOMPARE(w.u.t.currentRow(), 0); // following the table did not move it back

    // A cell editor open when code moves the table is dropped, not written into another row.
    w.clickCell(0, UnitTable::Count); // Archer
    w.type(u"4"_qs);
    w.u.t.moveTo(2);
    QVERIFY(!w.gridView()->isEditorOpen());
    QCOMPARE(w.u.t.currentRow(), 2);
    QCOMPARE(w.viewSourceRow(), 2);
    QCOMPARE(w.u.stored(1, u"CNT"_qs), 1);

    // A current row that the filter hides: the view shows none, the table keeps its row.
    w.grid->setFilter(UnitTable::Attack, {u"100"_qs, u"20"_qs});
    QTRY_COMPARE(w.u.t.currentRow(), w.viewSourceRow()); // the view moved to a shown row, the table followed
    w.u.t.moveTo(2);
    QVERIFY(!w.view()->currentIndex().isValid());
    QCOMPARE(w.indicator()->markedRow(), -1);
    QCOMPARE(w.u.t.currentRow(), 2);
    QVERIFY(w.errors.messages.isEmpty());
}

void TestGrid::closesWithEditorOpen()
{
    // A grid of its own window, closed with a cell editor open: the editor's last commit reaches the
    // table while the grid is being torn down.
    UnitTable u;
    u.addThree();
    auto grid = std::make_unique<Grid>();
    grid->setTable(&u.t, UnitTable::columns());
    grid->show();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    QTableView *view = grid->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(grid->proxy()->index(0, UnitTable::Count)).center());
    QTest::keyClick(QApplication::focusWidget(), '7');
    QVERIFY(static_cast<GridView *>(view)->isEditorOpen());
    grid.reset();
    QCOMPARE(u.t.rowCount(), 3);

    // And a table may go before its grid.
    auto table = std::make_unique<UnitTable>();
    table->addThree();
    Grid other;
    other.setTable(&table->t, UnitTable::columns());
    table.reset();
    QCOMPARE(other.model()->rowCount(), 0);
    QCOMPARE(other.footerText(UnitTable::Count), QString());
}

QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
