/*
 * Drives the unit and battle windows through the running application to check their layout, cell
 * validation, sums and footers, buttons, keyboard focus and undo. Each test builds its own Program
 * and opens a window through the main form's menu handlers. It then waits until the main form is
 * exposed, acts through typeInto, key clicks and mouse clicks, and reads results back through
 * shown, footer texts and the windows' tables. Errors raised during a test collect in p.errors,
 * which tests either compare to the expected messages or require to be empty.
 * hireCostAppliesAfterReset and unitViewOrderNeverReachesCalculator pin down when edits in the
 * unit window reach the battle window's copy.
 */
#include "app/application.h"
#include "core/error.h"
#include "grid/grid.h"
#include "grid/gridview.h"
#include "program.h"
#include "windows/ufBattle.h"
#include "windows/ufMain.h"
#include "windows/ufUnit.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using enum orvane::test::BattleColumn;
using orvane::test::Program;
using orvane::test::shown;
using orvane::test::typeInto;

namespace {} // namespace

// Qt Test class whose private slots each run as a test; a slot with a _data twin runs once for
// each row that the twin adds.
class TestWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unitWindowLayout();
    void unitCellRefusals_data();
    void unitCellRefusals();
    void unitViewOrderNeverReachesCalculator();
    void battleLayout();
    void countsSumsAndFooter();
    void buttonsRunTheBattle();
    void hireCostAppliesAfterReset();
    void tabCyclesThroughTheCalculator();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void undoBringsBackWhatOneKeyWiped_data();
    void undoBringsBackWhatOneKeyWiped();
    void undoInsideAnEditorIsTheEditors();
};

void TestWindows::unitWindowLayout()
{
    // A local Program per test, so typed values and window sizes from an earlier test do not carry
    // over.
    Program p;
    p.app->fMain->miUnitClick();
    TfUnit *w = p.app->fUnit;
    // QTRY_VERIFY retries until the window is exposed, so the geometry below is read after layout
    // has run.
    QTRY_VERIFY(QTest::qWaitForWindowExposed(p.app->fMain));
    QCOMPARE(w->client()->size(), QSize(934, 212));
    QCOMPARE(w->Grid->geometry(), w->client()->rect());
    QCOMPARE(w->GridTV->verticalHeader()->width(), 12);
    QVERIFY(!w->Grid->isFooterVisible());
    const QStringList captions{u"Название"_qs,   u"Сила атаки"_qs, u"Сила защиты"_qs, u"+% vs Оп."_qs,
                               u"+% vs Коп."_qs, u"+% vs Ал."_qs,  u"+% vs Луч."_qs,  u"+% vs Ар."_qs,
                               u"+% vs Меч."_qs, u"+% vs Лат."_qs, u"+% vs Гус."_qs,  u"+% vs Кир."_qs,
                               u"Найм"_qs,       u"Содержание"_qs};
    // -1 marks a column left at the grid's default width, and the loop compares those columns
    // against defaultColumnWidth.
    const QList<int> widths{77, -1, 73, 59, -1, 58, 64, 58, 65, -1, -1, -1, 30, 69};
    QCOMPARE(w->GridTV->model()->columnCount(), captions.size());
    for (int c = 0; c < captions.size(); ++c) {
        QCOMPARE(w->GridTV->model()->headerData(c, Qt::Horizontal).toString(), captions[c]);
        QCOMPARE(w->GridTV->columnWidth(c), widths[c] < 0 ? w->Grid->defaultColumnWidth() : widths[c]);
    }
    // The grid grows with the window.
    w->resize(w->size() + QSize(100, 50));
    // The client of 934 x 212 plus 100 x 50 gives 1034 x 262; QTRY_COMPARE waits for the resize to
    // reach the grid through layout.
    QTRY_COMPARE(w->Grid->size(), QSize(1034, 262));
}

void TestWindows::unitCellRefusals_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("error");
    // Message template for the ATT field's 0 to 65535 range; arg fills in the refused number.
    const QString range = u"%1 is not a valid value for field 'ATT'. The allowed range is 0 to 65535"_qs;
    QTest::newRow("65535") << 1 << u"65535"_qs << u"65535"_qs << QString();
    // A refused value leaves the cell at its previous value of 2 and yields exactly one error.
    QTest::newRow("65536") << 1 << u"65536"_qs << u"2"_qs << range.arg(65536);
    QTest::newRow("-1") << 1 << u"-1"_qs << u"2"_qs << range.arg(-1);
    QTest::newRow("abc") << 1 << u"abc"_qs << u"2"_qs << u"'abc' is not a valid integer value"_qs;
    // Eleven digits overflow a 32-bit int, so the integer-parse message is expected instead of the
    // range message.
    QTest::newRow("beyond 32 bits") << 1 << u"99999999999"_qs << u"2"_qs
                                    << u"'99999999999' is not a valid integer value"_qs;
    // Column 0 is the name: 51 characters are cut to 50 without any error rather than refused.
    QTest::newRow("51 characters") << 0 << QString(51, QLatin1Char('x')) << QString(50, QLatin1Char('x')) << QString();
}

void TestWindows::unitCellRefusals()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, error);
    Program p;
    p.app->fMain->miUnitClick();
    TfUnit *w = p.app->fUnit;
    QVERIFY(QTest::qWaitForWindowExposed(p.app->fMain));
    typeInto(w->Grid, 1, column, typed); // "Копейщик"
    // An empty expected error stands for no error at all, so the error list must stay empty.
    QCOMPARE(p.errors, error.isEmpty() ? QStringList() : QStringList{error});
    // Grid column c shows field c + 1 of mdMain, hence the offset.
    QCOMPARE(w->mdMain.shownValue(1, column + 1).toString(), stored);
    // Leaving the row commits whatever the row holds; nothing adds or deletes a row.
    QTest::keyClick(w->GridTV, Qt::Key_Insert);
    QTest::keyClick(w->GridTV, Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(w->GridTV, Qt::Key_Up);
    // Up moves off the row, which commits the edit and returns the table to Browse.
    QCOMPARE(w->mdMain.state(), TableState::Browse);
    QCOMPARE(w->mdMain.rowCount(), 9);
    // Reading back from the table rather than the view confirms that the value was stored and not
    // just displayed.
    w->mdMain.moveTo(1);
    QCOMPARE(w->mdMain.asText(column == 0 ? u"NAME"_qs : u"ATT"_qs), stored);
}

void TestWindows::unitViewOrderNeverReachesCalculator()
{
    Program p;
    p.app->fMain->miUnitClick();
    TfUnit *w = p.app->fUnit;
    QVERIFY(QTest::qWaitForWindowExposed(p.app->fMain));
    typeInto(w->Grid, 8, 1, u"9"_qs); // "Кирасир" attack, left in edit
    // Sorting by name and filtering column 2 to the values 5 and 4 reorder and thin the view only.
    w->GridTV->sortByColumn(0, Qt::AscendingOrder);
    w->Grid->setFilter(2, {u"5"_qs, u"4"_qs});
    QCOMPARE(shown(w->Grid, 0, 0), u"Гусар"_qs);
    // Four of the nine units pass the filter.
    QCOMPARE(w->Grid->proxy()->rowCount(), 4);
    // The calculator's copy still walks the stored order, with the value just typed.
    p.app->fBattle->battle.RefreshSnapshot();
    MemTable &snap = p.app->fBattle->mdUnit;
    QCOMPARE(snap.rowCount(), 9);
    // RecId runs 1 to 9 in row order, so the view's sort did not reorder the copy.
    for (int r = 0; r < 9; ++r) {
        snap.moveTo(r);
        QCOMPARE(snap.asInteger(u"RecId"_qs), r + 1);
    }
    // The loop leaves the copy on row 8, the row typed into, and the 9 that was still in edit has
    // reached it.
    QCOMPARE(snap.asInteger(u"ATT"_qs), 9);
    QCOMPARE(snap.asText(u"NAME"_qs), u"Кирасир"_qs);
}

void TestWindows::battleLayout()
{
    Program p;
    p.app->fMain->miBattleClick();
    TfBattle *w = p.app->fBattle;
    QVERIFY(QTest::qWaitForWindowExposed(p.app->fMain));
    // The grid's 227 pixels plus the bottom panel's 135 fill the 362-pixel-high client.
    QCOMPARE(w->client()->size(), QSize(934, 362));
    QCOMPARE(w->Grid->geometry(), QRect(0, 0, 934, 227));
    QCOMPARE(w->pnlBot->geometry(), QRect(0, 227, 934, 135));
    const std::pair<QPushButton *, QString> buttons[] = {{w->btReset, u"Сброс"_qs},
                                                         {w->btCalc, u"Результат"_qs},
                                                         {w->btChangeSides, u"Поменять стороны"_qs},
                                                         {w->btText, u"Пост"_qs}};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(buttons[i].first->text(), buttons[i].second);
        // Buttons are 120 wide and 125 apart, leaving a 5-pixel gap: x is 5, 130, 255 and 380.
        QCOMPARE(buttons[i].first->geometry(), QRect(5 + 125 * i, 5, 120, 25));
    }
    QCOMPARE(w->mmPost->geometry(), QRect(5, 35, 925, 95));
    QVERIFY(!w->mmPost->isReadOnly());
    const QStringList captions{u"Тип юнита"_qs,  u"Атакует"_qs,     u"Потери ат."_qs,   u"Остаток ат."_qs,
                               u"Защищается"_qs, u"Потери защ."_qs, u"Остаток защ."_qs, u"Найм ат."_qs,
                               u"Найм защ."_qs,  u"Сод. ат."_qs,    u"Сод. защ."_qs};
    for (int c = 0; c < captions.size(); ++c) {
        QCOMPARE(w->GridTV->model()->headerData(c, Qt::Horizontal).toString(), captions[c]);
        QCOMPARE(w->GridTV->columnWidth(c), c == 0 ? 155 : 75);
        const Qt::ItemFlags flags = w->GridTV->model()->index(0, c).flags();
        // Only the two counts and every column from SumCostA on are editable, so sums can be typed
        // over; everything else stays read-only.
        QCOMPARE(bool(flags & Qt::ItemIsEditable), c == AmountA || c == AmountD || c >= SumCostA);
        // Only the two count columns wear the editable-cell style: blue bold on the tooltip colour.
        const QModelIndex cell = w->GridTV->model()->index(0, c);
        const bool styled = c == AmountA || c == AmountD;
        // Compares colours rather than brushes, so the brush style plays no part.
        QCOMPARE(cell.data(Qt::ForegroundRole).value<QBrush>().color() == QColor(0, 0, 255), styled);
        QCOMPARE(cell.data(Qt::FontRole).value<QFont>().bold(), styled);
    }
    QCOMPARE(w->btShare->text(), u"Поделиться"_qs);
    QCOMPARE(w->btShare->geometry(), QRect(630, 5, 120, 25));
    // Focus order: the grid, then the four buttons and the text box, then the planner's and the share button.
    QList<QWidget *> order;
    // Walks the focus chain from the grid, keeping only visible widgets that take Tab focus, until
    // seven have been found.
    for (QWidget *next = w->GridTV->nextInFocusChain(); order.size() < 7; next = next->nextInFocusChain()) {
        if (next->focusPolicy() & Qt::TabFocus && next->isVisible())
            order << next;
    }
    QCOMPARE(order, (QList<QWidget *>{w->btReset, w->btCalc, w->btChangeSides, w->btText, w->mmPost, w->btPlanner,
                                      w->btShare}));
}

void TestWindows::countsSumsAndFooter()
{
    Program p;
    p.app->fMain->miBattleClick();
    TfBattle *w = p.app->fBattle;
    QVERIFY(QTest::qWaitForWindowExposed(p.app->fMain));
    // Before any count is typed, every footer from AmountA to SumUpkD reads 0.
    for (int c = AmountA; c <= SumUpkD; ++c)
        QCOMPARE(w->Grid->footerText(c), u"0"_qs);
    typeInto(w->Grid, 0, AmountA, u"10"_qs); // "Кирасир": hire 80, upkeep 35
    // 10 x 80 = 800 and 10 x 35 = 350.
    QCOMPARE(shown(w->Grid, 0, SumCostA), u"800"_qs);
    QCOMPARE(shown(w->Grid, 0, SumUpkA), u"350"_qs);
    QCOMPARE(w->Grid->footerText(SumCostA), u"800"_qs);
    QCOMPARE(w->Grid->footerText(SumCostD), u"0"_qs);
    typeInto(w->Grid, 1, AmountA, u"-3"_qs); // "Гусар": hire 50, upkeep 25
    // Negative counts are accepted: -3 x 50 = -150.
    QCOMPARE(shown(w->Grid, 1, SumCostA), u"-150"_qs);
    // The upkeep footer is 350 + (-3 x 25) = 275, and the count footer is 10 + (-3) = 7.
    QCOMPARE(w->Grid->footerText(SumUpkA), u"275"_qs);
    QCOMPARE(w->Grid->footerText(AmountA), u"7"_qs);
    // A count whose hire sum leaves 32 bits is refused and changes nothing.
    typeInto(w->Grid, 0, AmountD, u"26843546"_qs);
    // 26843546 x 80 = 2147483680, which exceeds 2147483647, so exactly one error is raised and the
    // count stays 0.
    QCOMPARE(p.errors.size(), 1);
    QCOMPARE(shown(w->Grid, 0, AmountD), u"0"_qs);
    QCOMPARE(w->Grid->footerText(SumCostD), u"0"_qs);
}

void TestWindows::buttonsRunTheBattle()
{
    Program p;
    p.app->fMain->miBattleClick();
    TfBattle *w = p.app->fBattle;
    QVERIFY(QTest::qWaitForWindowExposed(p.app->fMain));
    typeInto(w->Grid, 7, AmountA, u"100"_qs); // "Копейщик" against "Копейщик"
    typeInto(w->Grid, 7, AmountD, u"100"_qs); // left in edit: the click commits it
    QTest::mouseClick(w->btCalc, Qt::LeftButton);
    // 100 against 100 of the same unit: the attacker loses 80, while the defender keeps 80 and so
    // loses 20, which the footer shows.
    QCOMPARE(shown(w->Grid, 7, LostA), u"80"_qs);
    QCOMPARE(shown(w->Grid, 7, RestD), u"80"_qs);
    QCOMPARE(w->Grid->footerText(LostD), u"20"_qs);

    // The post keeps the sheet's own order whatever the view's sorting.
    w->mmPost->setPlainText(u"typed by the user"_qs);
    w->GridTV->sortByColumn(Unit, Qt::AscendingOrder);
    QCOMPARE(shown(w->Grid, 0, Unit), u"Алебардиец"_qs);
    QTest::mouseClick(w->btText, Qt::LeftButton);
    QStringList lines = w->mmPost->toPlainText().split(QLatin1Char('\n'));
    // Twelve lines, with sheet rows starting at index 2, so row 0 is lines[2] and row 7 is
    // lines[9].
    QCOMPARE(lines.size(), 12);
    QVERIFY(lines[2].contains(u"]Кирасир["_qs));
    QVERIFY(lines[9].contains(u"]Копейщик[/td][td id=oknt_bt align=center][COLOR=orange]100[/COLOR]"_qs));
    // A second click rebuilds the same text instead of appending to it.
    QTest::mouseClick(w->btText, Qt::LeftButton);
    QCOMPARE(w->mmPost->toPlainText().split(QLatin1Char('\n')), lines);

    QTest::mouseClick(w->btChangeSides, Qt::LeftButton);
    w->mdMain.moveTo(7);
    // Both sides held 100, so AMOUNT_A reads 100 either way after the swap.
    QCOMPARE(w->mdMain.asInteger(u"AMOUNT_A"_qs), 100);
    QCOMPARE(w->mdMain.asInteger(u"LOST_A"_qs), 80); // results stay where they were

    // Reset zeroes the counts and results but keeps all nine unit rows and raises no error.
    QTest::mouseClick(w->btReset, Qt::LeftButton);
    QCOMPARE(w->Grid->footerText(AmountA), u"0"_qs);
    QCOMPARE(w->Grid->footerText(LostA), u"0"_qs);
    QCOMPARE(w->mdMain.rowCount(), 9);
    QVERIFY(p.errors.isEmpty());
}

void TestWindows::hireCostAppliesAfterReset()
{
    Program p;
    TfBattle *battle = p.app->fBattle;
    TfUnit *units = p.app->fUnit;
    p.app->fMain->miUnitClick();
    QVERIFY(QTest::qWaitForWindowExposed(p.app->fMain));
    typeInto(units->Grid, 8, 12, u"100"_qs); // "Кирасир" hire cost, left in edit
    typeInto(units->Grid, 8, 0, u"Рыцарь"_qs);
    p.app->fMain->miBattleClick();
    typeInto(battle->Grid, 0, AmountA, u"2"_qs);
    // The battle window still uses the old cost and the old name: 2 x 80 = 160.
    QCOMPARE(shown(battle->Grid, 0, SumCostA), u"160"_qs);
    QCOMPARE(shown(battle->Grid, 0, Unit), u"Кирасир"_qs);
    // Reset reloads the unit rows, picking up both the new name and the new cost.
    QTest::mouseClick(battle->btReset, Qt::LeftButton);
    QCOMPARE(shown(battle->Grid, 0, Unit), u"Рыцарь"_qs);
    typeInto(battle->Grid, 0, AmountA, u"2"_qs);
    // 2 x 100 = 200 with the new cost.
    QCOMPARE(shown(battle->Grid, 0, SumCostA), u"200"_qs);
}

void TestWindows::tabCyclesThroughTheCalculator()
{
    Program p;
    p.app->fMain->miBattleClick();
    TfBattle *w = p.app->fBattle;
    QVERIFY(QTest::qWaitForWindowExposed(p.app->fMain));
    // QTRY_COMPARE waits until the grid takes focus once the window is shown.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->GridTV));
    const QList<QWidget *> order{w->btReset, w->btCalc,    w->btChangeSides, w->btText,
                                 w->mmPost,  w->btPlanner, w->btShare,       w->GridTV};
    // Each Tab goes to whichever widget has focus, so the walk follows real focus and ends back at
    // the grid after the share button.
    for (QWidget *next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    QVERIFY(w->mmPost->toPlainText().isEmpty()); // Tab moved on instead of typing into the post
    // Shift+Tab walks back the same way: from the grid to the share and the planner's button and the text box,
    // and round to the grid again.
    const QList<QWidget *> back{w->btShare,       w->btPlanner, w->mmPost,  w->btText,
                                w->btChangeSides, w->btCalc,    w->btReset, w->GridTV};
    for (QWidget *previous : back) {
        // Shift+Tab arrives as Key_Backtab; the ShiftModifier matches what a keyboard delivers.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), previous);
    }
}

void TestWindows::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Enter") << Qt::Key_Return << Qt::KeyboardModifiers();
    // Keypad Enter carries KeypadModifier, as a real keypad key would.
    QTest::newRow("keypad Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
}

void TestWindows::enterPressesTheFocusedButton()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    Program p;
    p.app->fMain->miBattleClick();
    TfBattle *w = p.app->fBattle;
    QVERIFY(QTest::qWaitForWindowExposed(p.app->fMain));
    typeInto(w->Grid, 7, AmountA, u"100"_qs); // "Копейщик" against "Копейщик"
    typeInto(w->Grid, 7, AmountD, u"100"_qs);
    // Two Tabs from the grid go to Reset and then to Calc.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->btCalc));
    // The key goes to the button itself, and Enter presses it as a click would.
    QTest::keyClick(w->btCalc, key, modifiers);
    QCOMPARE(shown(w->Grid, 7, LostA), u"80"_qs);
    // Two more Tabs pass the side swap and reach the post button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(w->btText, key, modifiers);
    // Eleven newlines mean the full twelve-line post.
    QCOMPARE(w->mmPost->toPlainText().count(QLatin1Char('\n')), 11);
    QVERIFY(p.errors.isEmpty());
}

void TestWindows::undoBringsBackWhatOneKeyWiped_data()
{
    QTest::addColumn<int>("tabs"); ///< Tab presses from the grid to the button that Enter then presses
    // One Tab from the grid reaches Reset; three reach the side swap.
    QTest::newRow("Сброс") << 1;
    QTest::newRow("Поменять стороны") << 3;
}

void TestWindows::undoBringsBackWhatOneKeyWiped()
{
    QFETCH(int, tabs);
    Program p;
    p.app->fMain->miBattleClick();
    TfBattle *w = p.app->fBattle;
    QVERIFY(QTest::qWaitForWindowExposed(p.app->fMain));
    typeInto(w->Grid, 7, AmountA, u"100"_qs);
    typeInto(w->Grid, 1, SumCostD, u"999"_qs); // a sum typed over
    typeInto(w->Grid, 0, AmountD, u"12"_qs);   // left in edit, as a user leaves it before pressing Tab
    const QStringList footer{w->Grid->footerText(AmountA), w->Grid->footerText(AmountD), w->Grid->footerText(SumCostA),
                             w->Grid->footerText(SumCostD)};
    // 1959 is the 999 typed over on row 1 plus 12 x 80 for row 0.
    QCOMPARE(footer, (QStringList{u"100"_qs, u"12"_qs, u"1000"_qs, u"1959"_qs}));
    for (int i = 0; i < tabs; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Enter presses whichever button the Tabs reached, and either button changes the AmountA
    // footer.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(w->Grid->footerText(AmountA) != footer[0]);

    // One Ctrl+Z takes back the whole button press, restoring the footers and the typed-over sum
    // alike.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE((QStringList{w->Grid->footerText(AmountA), w->Grid->footerText(AmountD), w->Grid->footerText(SumCostA),
                          w->Grid->footerText(SumCostD)}),
             footer);
    QCOMPARE(shown(w->Grid, 1, SumCostD), u"999"_qs);
    // Once more: the count that was still in edit goes; the typed-over sum stays as typed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(shown(w->Grid, 0, AmountD), u"0"_qs);
    QCOMPARE(shown(w->Grid, 1, SumCostD), u"999"_qs);
    // Both redo keys do it again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(shown(w->Grid, 0, AmountD), u"12"_qs);
    // Ctrl+Shift+Z redoes the button press too, changing the footer again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(w->Grid->footerText(AmountA) != footer[0]);
    QVERIFY(p.errors.isEmpty());
}

void TestWindows::undoInsideAnEditorIsTheEditors()
{
    Program p;
    p.app->fMain->miBattleClick();
    TfBattle *w = p.app->fBattle;
    QVERIFY(QTest::qWaitForWindowExposed(p.app->fMain));
    typeInto(w->Grid, 7, AmountA, u"100"_qs);
    QTest::keyClick(w->GridTV, Qt::Key_Up); // commits the row: one step
    // Maps stored row 7 through the proxy, so the right cell is picked whatever the view order.
    const QModelIndex cell = w->Grid->proxy()->mapFromSource(w->Grid->model()->index(7, AmountD));
    w->GridTV->setCurrentIndex(cell);
    // Typing 4 on the grid opens an editor, which takes focus, so the next key goes to that
    // editor.
    QTest::keyClicks(w->GridTV, u"4"_qs);
    QTest::keyClicks(QApplication::focusWidget(), u"5"_qs);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), u"45"_qs);
    // Ctrl+Z inside the editor goes to the line edit and not to the battle's undo.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(editor));
    QCOMPARE(editor->text(), u"0"_qs);               // the typing is taken back, as far as the value the cell held
    QCOMPARE(shown(w->Grid, 7, AmountA), u"100"_qs); // the sheet is untouched
    // The row commit made by Up is still on the battle's undo stack.
    QVERIFY(w->battle.canUndo());
}

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
