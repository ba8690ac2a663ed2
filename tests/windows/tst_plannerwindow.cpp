#include "battle/battlesheet.h"
#include "program.h"
#include "windows/ufBattle.h"
#include "windows/ufMain.h"
#include "windows/ufPlanner.h"
#include "windows/ufUnit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace orvane;
using orvane::test::Program;

namespace {

/// Sets a count on the row of a unit ordinal as code would, committing it.
void setCount(MemTable &sheet, int ordinal, const QString &field, qint64 count)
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

qint64 fieldOf(MemTable &sheet, int ordinal, const QString &field)
{
    for (int row = 0; row < sheet.rowCount(); ++row) {
        if (sheet.shownValue(row, sheet.requireField(QStringLiteral("R_UNIT"))).toLongLong() == ordinal)
            return sheet.shownValue(row, sheet.requireField(field)).toLongLong();
    }
    return -1;
}

TfPlanner *openPlanner(Program &p)
{
    TfBattle *battle = p.app->fBattle;
    p.app->fMain->miBattleClick();
    QTest::mouseClick(battle->btPlanner, Qt::LeftButton);
    return battle->planner();
}

} // namespace

class TestPlannerWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buttonMakesThePlannerOnce();
    void valueFollowsTheSheet();
    void solveApplyAndResultMeetsTheGoal_data();
    void solveApplyAndResultMeetsTheGoal();
    void badInputChangesNothing_data();
    void badInputChangesNothing();
};

void TestPlannerWindow::buttonMakesThePlannerOnce()
{
    Program p;
    // Start-up shows the two children only.
    QCOMPARE(p.app->fMain->workspace()->subWindowList().size(), 2);
    QVERIFY(!p.app->fBattle->planner());
    QCOMPARE(p.app->fBattle->btPlanner->geometry(), QRect(505, 5, 120, 25));
    QCOMPARE(p.app->fBattle->btPlanner->text(), QStringLiteral("Планировщик"));

    TfPlanner *planner = openPlanner(p);
    QVERIFY(planner);
    QCOMPARE(planner->windowTitle(), QStringLiteral("Планировщик"));
    QCOMPARE(p.app->fMain->workspace()->subWindowList().size(), 3);
    QCOMPARE(p.app->fMain->workspace()->activeSubWindow(), planner);
    QCOMPARE(planner->pos(), QPoint(0, 0));
    QVERIFY(!planner->isMinimized());

    // Closing minimises; the button brings the same window back in front.
    planner->close();
    QVERIFY(planner->isMinimized());
    QTest::mouseClick(p.app->fBattle->btPlanner, Qt::LeftButton);
    QCOMPARE(p.app->fBattle->planner(), planner);
    QVERIFY(!planner->isMinimized());
    QCOMPARE(planner->pos(), QPoint(0, 0));
    QCOMPARE(p.app->fMain->workspace()->subWindowList().size(), 3);
    QVERIFY(p.errors.isEmpty());
}

void TestPlannerWindow::valueFollowsTheSheet()
{
    Program p;
    TfPlanner *planner = openPlanner(p);
    MemTable &sheet = p.app->fBattle->mdMain;
    QVERIFY(!planner->lblState->text().isEmpty()); // no armies: the run stops

    // 10,000 Гусар (ordinal 8) against 12,500 Копейщик (ordinal 2): 4,500 and 2,500 lost.
    setCount(sheet, 8, QStringLiteral("AMOUNT_A"), 10000);
    setCount(sheet, 2, QStringLiteral("AMOUNT_D"), 12500);
    QCOMPARE(planner->value().state, BattleValue::State::Decided);
    QCOMPARE(planner->tblValue->item(0, 0)->text(), QStringLiteral("10000"));
    QCOMPARE(planner->tblValue->item(1, 0)->text(), QStringLiteral("4500"));
    QCOMPARE(planner->tblValue->item(1, 1)->text(), QStringLiteral("2500"));
    QCOMPARE(planner->tblValue->item(2, 0)->text(), QStringLiteral("225000")); // 4,500 × 50
    QCOMPARE(planner->tblValue->item(2, 1)->text(), QStringLiteral("25000"));  // 2,500 × 10
    QVERIFY(planner->lblState->text().isEmpty());
    // Nothing is written into the sheet.
    QCOMPARE(fieldOf(sheet, 8, QStringLiteral("LOST_A")), 0);

    // A swap is followed too: the attack now has the 12,500.
    p.app->fBattle->btChangeSidesClick();
    QCOMPARE(planner->tblValue->item(0, 0)->text(), QStringLiteral("12500"));
    // A unit type renamed in its window is listed by its new name, still checked.
    MemTable &units = p.app->fUnit->mdMain;
    units.moveTo(8);
    units.setText(QStringLiteral("NAME"), QStringLiteral("Рыцарь"));
    units.post();
    QCOMPARE(planner->lstTypes->item(8)->text(), QStringLiteral("Рыцарь"));
    QCOMPARE(planner->lstTypes->item(8)->checkState(), Qt::Checked);
    // And a reset.
    p.app->fBattle->btResetClick();
    QCOMPARE(planner->tblValue->item(0, 0)->text(), QStringLiteral("0"));
    QVERIFY(!planner->lblState->text().isEmpty());
    QVERIFY(p.errors.isEmpty());
}

void TestPlannerWindow::solveApplyAndResultMeetsTheGoal_data()
{
    QTest::addColumn<int>("reinforce"); // 0 attack, 1 defence
    QTest::addColumn<int>("measured");  // 0 defence, 1 attack
    QTest::addColumn<int>("bound");     // 0 at least, 1 at most
    QTest::addColumn<QString>("percent");
    QTest::newRow("wipe out the defence") << 0 << 0 << 0 << QStringLiteral("100");
    QTest::newRow("attack loses at most 10 %") << 0 << 1 << 1 << QStringLiteral("10");
    QTest::newRow("defence loses at most 10 %") << 1 << 0 << 1 << QStringLiteral("10");
}

void TestPlannerWindow::solveApplyAndResultMeetsTheGoal()
{
    QFETCH(int, reinforce);
    QFETCH(int, measured);
    QFETCH(int, bound);
    QFETCH(QString, percent);
    Program p;
    TfPlanner *planner = openPlanner(p);
    TfBattle *battle = p.app->fBattle;
    MemTable &sheet = battle->mdMain;
    setCount(sheet, 6, QStringLiteral("AMOUNT_A"), 120); // Мечник
    setCount(sheet, 2, QStringLiteral("AMOUNT_D"), 100); // Копейщик

    planner->cbReinforce->setCurrentIndex(reinforce);
    planner->cbMeasured->setCurrentIndex(measured);
    planner->cbBound->setCurrentIndex(bound);
    planner->edPercent->setText(percent);
    QTest::mouseClick(planner->btSolve, Qt::LeftButton);
    QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join(u'\n')));
    QVERIFY(!planner->answers().empty());
    QCOMPARE(planner->tblAnswers->rowCount(), int(planner->answers().size()));
    // Found answers come first, cheapest first.
    std::int64_t lastCost = -1;
    for (const PlanAnswer &a : planner->answers()) {
        if (a.state != PlanAnswer::State::Found)
            break;
        QVERIFY(a.hireCost >= lastCost);
        lastCost = a.hireCost;
    }
    const int chosen = planner->chosenAnswer();
    QVERIFY(chosen >= 0);
    const PlanAnswer answer = planner->answers()[std::size_t(chosen)];
    QCOMPARE(answer.state, PlanAnswer::State::Found);
    QVERIFY(planner->btApply->isEnabled());
    QVERIFY(planner->tblPoints->rowCount() > 1); // the chart's points, as a table

    const QString amount = reinforce == 0 ? QStringLiteral("AMOUNT_A") : QStringLiteral("AMOUNT_D");
    const qint64 costBefore = fieldOf(sheet, 1, QStringLiteral("SUM_COST_A"));
    QTest::mouseClick(planner->btApply, Qt::LeftButton);
    QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join(u'\n')));
    QCOMPARE(fieldOf(sheet, answer.ordinal, amount), answer.count());
    // The sums follow the count, as when it is typed.
    const qint64 cost = fieldOf(sheet, answer.ordinal, QStringLiteral("COST"));
    QCOMPARE(
        fieldOf(sheet, answer.ordinal, reinforce == 0 ? QStringLiteral("SUM_COST_A") : QStringLiteral("SUM_COST_D")),
        cost * answer.count());
    QCOMPARE(fieldOf(sheet, 1, QStringLiteral("SUM_COST_A")), costBefore);

    // "Результат" meets the goal with the applied count.
    battle->btCalcClick();
    qint64 lost = 0;
    qint64 units = 0;
    const QString side = measured == 0 ? QStringLiteral("D") : QStringLiteral("A");
    for (int ordinal = 1; ordinal <= 9; ++ordinal) {
        lost += fieldOf(sheet, ordinal, QStringLiteral("LOST_") + side);
        units += fieldOf(sheet, ordinal, QStringLiteral("AMOUNT_") + side);
    }
    const qint64 n = percent.toLongLong();
    QVERIFY2(bound == 0 ? 100 * lost >= n * units : 100 * lost <= n * units,
             qPrintable(QStringLiteral("%1 of %2 lost").arg(lost).arg(units)));
    // Applying again needs a new search: the battle has changed.
    QVERIFY(!planner->btApply->isEnabled());
}

void TestPlannerWindow::badInputChangesNothing_data()
{
    QTest::addColumn<QString>("percent");
    QTest::addColumn<bool>("noTypes");
    QTest::newRow("not a number") << QStringLiteral("abc") << false;
    QTest::newRow("over 100") << QStringLiteral("101") << false;
    QTest::newRow("negative") << QStringLiteral("-1") << false;
    QTest::newRow("no type chosen") << QStringLiteral("50") << true;
}

void TestPlannerWindow::badInputChangesNothing()
{
    QFETCH(QString, percent);
    QFETCH(bool, noTypes);
    Program p;
    TfPlanner *planner = openPlanner(p);
    MemTable &sheet = p.app->fBattle->mdMain;
    setCount(sheet, 6, QStringLiteral("AMOUNT_A"), 120);
    setCount(sheet, 2, QStringLiteral("AMOUNT_D"), 100);
    QTest::mouseClick(planner->btSolve, Qt::LeftButton);
    QVERIFY(p.errors.isEmpty());
    const std::size_t answers = planner->answers().size();
    QVERIFY(answers > 0);

    planner->edPercent->setText(percent);
    if (noTypes) {
        for (int i = 0; i < planner->lstTypes->count(); ++i)
            planner->lstTypes->item(i)->setCheckState(Qt::Unchecked);
    }
    QList<qint64> before;
    for (int ordinal = 1; ordinal <= 9; ++ordinal)
        before << fieldOf(sheet, ordinal, QStringLiteral("AMOUNT_A"))
               << fieldOf(sheet, ordinal, QStringLiteral("AMOUNT_D"));
    QTest::mouseClick(planner->btSolve, Qt::LeftButton);
    QCOMPARE(p.errors.size(), 1);
    QCOMPARE(planner->answers().size(), answers);
    QList<qint64> after;
    for (int ordinal = 1; ordinal <= 9; ++ordinal)
        after << fieldOf(sheet, ordinal, QStringLiteral("AMOUNT_A"))
              << fieldOf(sheet, ordinal, QStringLiteral("AMOUNT_D"));
    QCOMPARE(after, before);
}

QTEST_MAIN(TestPlannerWindow)
#include "tst_plannerwindow.moc"
