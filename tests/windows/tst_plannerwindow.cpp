#include "battle/battlesheet.h"
#include "planner/waves.h"
#include "program.h"
#include "windows/planner/answerspanel.h"
#include "windows/planner/chartpanel.h"
#include "windows/planner/plannertable.h"
#include "windows/planner/questionpanel.h"
#include "windows/planner/valuepanel.h"
#include "windows/planner/wavespanel.h"
#include "windows/ufBattle.h"
#include "windows/ufMain.h"
#include "windows/ufPlanner.h"
#include "windows/ufUnit.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QXYSeries>

using namespace orvane;
using orvane::test::fieldOf;
using orvane::test::lostAndUnits;
using orvane::test::Program;
using orvane::test::setCount;

namespace {

TfPlanner *openPlanner(Program &p)
{
    TfBattle *battle = p.app->fBattle;
    p.app->fMain->miBattleClick();
    QTest::mouseClick(battle->btPlanner, Qt::LeftButton);
    return battle->planner();
}

/// Waits until the planner has worked out what the last change asked.
bool settle(TfPlanner *planner)
{
    return QTest::qWaitFor([planner] { return planner->isSettled(); }, 10000);
}

/// The review's battle: 50 "Кирасир" and 120 "Мечник" attack 100 "Копейщик" and 40 "Латник".
void reviewBattle(MemTable &sheet)
{
    setCount(sheet, 1, QStringLiteral("AMOUNT_A"), 50);
    setCount(sheet, 6, QStringLiteral("AMOUNT_A"), 120);
    setCount(sheet, 2, QStringLiteral("AMOUNT_D"), 100);
    setCount(sheet, 3, QStringLiteral("AMOUNT_D"), 40);
}

/// The answers shown equal a fresh solve of the battle and the question as they are now.
void checkCurrent(Program &p, TfPlanner *planner)
{
    QVERIFY(settle(planner));
    const BattleInput input = p.app->fBattle->battle.PeekInput();
    const PlanRequest request = planner->question->request();
    const std::vector<PlanAnswer> fresh = solvePlan(input, request);
    const std::vector<PlanAnswer> &shown = planner->answers();
    QCOMPARE(shown.size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        QCOMPARE(shown[i].ordinal, fresh[i].ordinal);
        QCOMPARE(shown[i].state, fresh[i].state);
        QCOMPARE(shown[i].added, fresh[i].added);
        QCOMPARE(shown[i].current, fresh[i].current);
    }
}

} // namespace

class TestPlannerWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buttonMakesThePlannerOnce();
    void besideTheCalculatorWhereThereIsRoom();
    void valueFollowsTheSheet();
    void answersFollowEveryChange_data();
    void answersFollowEveryChange();
    void aBurstOfChangesSolvesOnce();
    void solveApplyAndResultMeetsTheGoal_data();
    void solveApplyAndResultMeetsTheGoal();
    void applyNeverMeetsAStaleAnswer();
    void percentTakesNothingItRefuses_data();
    void percentTakesNothingItRefuses();
    void oneLineForTheWholeTable_data();
    void oneLineForTheWholeTable();
    void headerClickSortsAndKeepsTheChoice();
    void keysAndCopy();
    void wavesPageCarriesSurvivorsBackAsOneStep();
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
    QVERIFY(!planner->isMinimized());
    // It leaves the calculator's top in view, and stays inside the workspace.
    const QRect calculator = p.app->fBattle->geometry();
    QVERIFY(planner->geometry().top() > calculator.top() + 20);
    QVERIFY(QRect(QPoint(0, 0), p.app->fMain->workspace()->size()).contains(planner->geometry()));
    const QPoint placed = planner->pos();

    // Closing minimises; the button brings the same window back where it was.
    planner->close();
    QVERIFY(planner->isMinimized());
    QTest::mouseClick(p.app->fBattle->btPlanner, Qt::LeftButton);
    QCOMPARE(p.app->fBattle->planner(), planner);
    QVERIFY(!planner->isMinimized());
    QCOMPARE(planner->pos(), placed);
    QCOMPARE(p.app->fMain->workspace()->subWindowList().size(), 3);
    QVERIFY(p.errors.isEmpty());
}

void TestPlannerWindow::besideTheCalculatorWhereThereIsRoom()
{
    Program p;
    p.app->fMain->resize(1600, 1100);
    QTRY_VERIFY(p.app->fMain->workspace()->height() > 1000);
    TfPlanner *planner = openPlanner(p);
    const QRect calculator = p.app->fBattle->geometry();
    QVERIFY2(!planner->geometry().intersects(calculator), qPrintable(QStringLiteral("%1,%2 %3×%4")
                                                                         .arg(planner->x())
                                                                         .arg(planner->y())
                                                                         .arg(planner->width())
                                                                         .arg(planner->height())));
    QVERIFY(QRect(QPoint(0, 0), p.app->fMain->workspace()->size()).contains(planner->geometry()));
}

void TestPlannerWindow::valueFollowsTheSheet()
{
    Program p;
    TfPlanner *planner = openPlanner(p);
    MemTable &sheet = p.app->fBattle->mdMain;
    ValuePanel *value = planner->valuePanel;
    QVERIFY(!value->lblState->text().isEmpty()); // no armies: the run stops

    // 10,000 Гусар (ordinal 8) against 12,500 Копейщик (ordinal 2): 4,500 and 2,500 lost.
    setCount(sheet, 8, QStringLiteral("AMOUNT_A"), 10000);
    setCount(sheet, 2, QStringLiteral("AMOUNT_D"), 12500);
    QVERIFY(settle(planner));
    QCOMPARE(planner->value().state, BattleValue::State::Decided);
    const auto cell = [value](int row, int column) { return value->tblValue->item(row, column)->text(); };
    // Digit groups and the decimal comma of the Russian locale.
    QCOMPARE(cell(ValuePanel::Units, 0), QStringLiteral("10\u00A0000"));
    QCOMPARE(cell(ValuePanel::UnitsLost, 0), QStringLiteral("4\u00A0500"));
    QCOMPARE(cell(ValuePanel::UnitsLost, 1), QStringLiteral("2\u00A0500"));
    QCOMPARE(cell(ValuePanel::LossPercent, 0), QStringLiteral("45,00"));
    QCOMPARE(cell(ValuePanel::LossPercent, 1), QStringLiteral("20,00"));
    QCOMPARE(cell(ValuePanel::HireLost, 0), QStringLiteral("225\u00A0000")); // 4,500 × 50
    QCOMPARE(cell(ValuePanel::HireLost, 1), QStringLiteral("25\u00A0000"));  // 2,500 × 10
    QVERIFY(value->lblState->text().isEmpty());
    // Nothing is written into the sheet.
    QCOMPARE(fieldOf(sheet, 8, QStringLiteral("LOST_A")), 0);

    // A swap is followed too: the attack now has the 12,500.
    p.app->fBattle->btChangeSidesClick();
    QVERIFY(settle(planner));
    QCOMPARE(cell(ValuePanel::Units, 0), QStringLiteral("12\u00A0500"));
    // A unit type renamed in its window is listed by its new name, still checked.
    MemTable &units = p.app->fUnit->mdMain;
    units.moveTo(8);
    units.setText(QStringLiteral("NAME"), QStringLiteral("Рыцарь"));
    units.post();
    QVERIFY(settle(planner));
    QCOMPARE(planner->question->lstTypes->item(8)->text(), QStringLiteral("Рыцарь"));
    QCOMPARE(planner->question->lstTypes->item(8)->checkState(), Qt::Checked);
    // And a reset.
    p.app->fBattle->btResetClick();
    QVERIFY(settle(planner));
    QCOMPARE(cell(ValuePanel::Units, 0), QStringLiteral("0"));
    QVERIFY(!value->lblState->text().isEmpty());
    QVERIFY(p.errors.isEmpty());
}

void TestPlannerWindow::answersFollowEveryChange_data()
{
    QTest::addColumn<QString>("change");
    for (const char *change :
         {"count", "swap", "reset", "result", "unit edit", "side", "goal", "bound", "percent", "one type", "all types"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

void TestPlannerWindow::answersFollowEveryChange()
{
    QFETCH(QString, change);
    Program p;
    TfPlanner *planner = openPlanner(p);
    TfBattle *battle = p.app->fBattle;
    reviewBattle(battle->mdMain);
    checkCurrent(p, planner);
    QVERIFY(!planner->answers().empty());
    // Choose a type other than the first, to see it stay chosen.
    AnswersPanel *answers = planner->answersPanel;
    answers->tblAnswers->setCurrentCell(2, 0);
    const int chosen = answers->chosenOrdinal();
    QVERIFY(chosen != 0);
    const std::vector<PlanAnswer> before = planner->answers();

    QuestionPanel *q = planner->question;
    if (change == u"count")
        setCount(battle->mdMain, 6, QStringLiteral("AMOUNT_A"), 121);
    else if (change == u"swap")
        battle->btChangeSidesClick();
    else if (change == u"reset")
        battle->btResetClick();
    else if (change == u"result")
        battle->btCalcClick();
    else if (change == u"unit edit") {
        MemTable &units = p.app->fUnit->mdMain;
        units.moveTo(0);
        units.setInteger(QStringLiteral("ATT"), units.asInteger(QStringLiteral("ATT")) * 2);
        units.post();
    } else if (change == u"side")
        q->cbReinforce->setCurrentIndex(1);
    else if (change == u"goal")
        q->cbMeasured->setCurrentIndex(1);
    else if (change == u"bound")
        q->cbBound->setCurrentIndex(1);
    else if (change == u"percent")
        q->sbPercent->setValue(60);
    else if (change == u"one type") {
        // From the list's context menu: this one alone.
        q->lstTypes->setCurrentRow(chosen - 1);
        q->lstTypes->actions().constFirst()->trigger();
        QCOMPARE(q->request().ordinals, std::vector<int>{chosen});
    } else if (change == u"all types") {
        q->btNone->click();
        q->btAll->click();
    }
    // Nothing can be applied until the answers are for the battle as it is now.
    if (change != u"result" && change != u"all types")
        QVERIFY(!answers->btApply->isEnabled());
    checkCurrent(p, planner);
    QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join(u'\n')));
    // The chosen type stays chosen wherever the new answers list it.
    const bool listed = std::any_of(planner->answers().begin(), planner->answers().end(),
                                    [chosen](const PlanAnswer &a) { return a.ordinal == chosen; });
    if (listed && answers->tblAnswers->rowCount() > 0)
        QCOMPARE(answers->chosenOrdinal(), chosen);
    if (change == u"result" || change == u"all types") {
        // Nothing the solver reads changed: the same answers.
        QCOMPARE(planner->answers().size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i)
            QCOMPARE(planner->answers()[i].added, before[i].added);
    }
}

void TestPlannerWindow::aBurstOfChangesSolvesOnce()
{
    Program p;
    TfPlanner *planner = openPlanner(p);
    reviewBattle(p.app->fBattle->mdMain);
    QVERIFY(settle(planner));
    const int solves = planner->solvesStarted();
    // A swap rewrites every row of the sheet, one change each.
    p.app->fBattle->btChangeSidesClick();
    QVERIFY(settle(planner));
    QCOMPARE(planner->solvesStarted(), solves + 1);
    // Four counts typed in one go, and a question change, are worked out once as well.
    planner->question->sbPercent->setValue(50);
    reviewBattle(p.app->fBattle->mdMain);
    QVERIFY(settle(planner));
    QCOMPARE(planner->solvesStarted(), solves + 2);
    // "Результат" changes only what the solver does not read: no new solve.
    p.app->fBattle->btCalcClick();
    QVERIFY(settle(planner));
    QCOMPARE(planner->solvesStarted(), solves + 2);
}

void TestPlannerWindow::solveApplyAndResultMeetsTheGoal_data()
{
    QTest::addColumn<int>("reinforce"); // 0 attack, 1 defence
    QTest::addColumn<int>("measured");  // 0 defence, 1 attack
    QTest::addColumn<int>("bound");     // 0 at least, 1 at most
    QTest::addColumn<int>("percent");
    QTest::newRow("wipe out the defence") << 0 << 0 << 0 << 100;
    QTest::newRow("attack loses at most 10 %") << 0 << 1 << 1 << 10;
    QTest::newRow("defence loses at most 10 %") << 1 << 0 << 1 << 10;
    QTest::newRow("attack loses at least 50 %") << 1 << 1 << 0 << 50;
}

void TestPlannerWindow::solveApplyAndResultMeetsTheGoal()
{
    QFETCH(int, reinforce);
    QFETCH(int, measured);
    QFETCH(int, bound);
    QFETCH(int, percent);
    Program p;
    TfPlanner *planner = openPlanner(p);
    TfBattle *battle = p.app->fBattle;
    MemTable &sheet = battle->mdMain;
    reviewBattle(sheet);

    QuestionPanel *q = planner->question;
    q->cbReinforce->setCurrentIndex(reinforce);
    q->cbMeasured->setCurrentIndex(measured);
    q->cbBound->setCurrentIndex(bound);
    q->sbPercent->setValue(percent);
    QTest::mouseClick(q->btSolve, Qt::LeftButton);
    QVERIFY(settle(planner));
    QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join(u'\n')));
    QVERIFY(!planner->answers().empty());
    AnswersPanel *answers = planner->answersPanel;
    QCOMPARE(answers->tblAnswers->rowCount(), int(planner->answers().size()));
    const PlanAnswer *chosen = planner->chosenAnswer();
    QVERIFY(chosen);
    const PlanAnswer answer = *chosen;
    QCOMPARE(answer.state, PlanAnswer::State::Found);
    QVERIFY(answers->btApply->isEnabled());
    // The row's losses in percent, as the answers show them.
    int row = answers->tblAnswers->currentRow();
    const QString measuredPercent =
        answers->tblAnswers->item(row, measured == 0 ? AnswersPanel::LostDPercent : AnswersPanel::LostAPercent)->text();
    ChartPanel *chart = planner->chartPanel;
    QVERIFY(chart->tblPoints->rowCount() > 1);
    QVERIFY(chart->answerRow() >= 0);

    const QString amount = reinforce == 0 ? QStringLiteral("AMOUNT_A") : QStringLiteral("AMOUNT_D");
    QTest::mouseClick(answers->btApply, Qt::LeftButton);
    QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join(u'\n')));
    QCOMPARE(fieldOf(sheet, answer.ordinal, amount), answer.count());
    // The sums follow the count, as when it is typed.
    const qint64 cost = fieldOf(sheet, answer.ordinal, QStringLiteral("COST"));
    QCOMPARE(
        fieldOf(sheet, answer.ordinal, reinforce == 0 ? QStringLiteral("SUM_COST_A") : QStringLiteral("SUM_COST_D")),
        cost * answer.count());
    // The calculator's current row is the one that changed, and the planner says what went in.
    QCOMPARE(sheet.asInteger(QStringLiteral("R_UNIT")), answer.ordinal);
    QVERIFY(answers->lblStatus->text().contains(answer.name));
    QVERIFY(settle(planner));
    // The value panel shows the new battle, with the same loss % the answer promised.
    QCOMPARE(planner->valuePanel->tblValue->item(ValuePanel::LossPercent, measured == 0 ? 1 : 0)->text(),
             measuredPercent);
    // The goal is met now: one line says so, and the chart keeps the applied answer with both curves.
    QVERIFY(!answers->lblMessage->text().isEmpty());
    QVERIFY(!answers->btApply->isEnabled());
    QChart *c = chart->chChart->chart();
    QVERIFY(c->series().size() >= 2);
    for (int i = 0; i < 2; ++i)
        QVERIFY(static_cast<QXYSeries *>(c->series().at(i))->count() > 1);
    QVERIFY(chart->answerRow() >= 0);
    QCOMPARE(chart->tblPoints->item(chart->answerRow(), 0)->text().remove(QChar(0x00A0)),
             QString::number(answer.added));
    // Switching the measure keeps the curves too.
    chart->cbChart->setCurrentIndex(1);
    QVERIFY(static_cast<QXYSeries *>(chart->chChart->chart()->series().at(0))->count() > 1);

    // The calculator's losses are the old battle's until "Результат": the planner says so.
    QVERIFY(planner->valuePanel->lblNote->text().contains(QStringLiteral("«Результат»")));

    // "Результат" meets the goal with the applied count.
    battle->btCalcClick();
    QVERIFY(planner->valuePanel->lblNote->text().isEmpty());
    QVERIFY(answers->lblStatus->text().isEmpty());
    const auto [lost, units] = lostAndUnits(sheet, measured == 0 ? QStringLiteral("D") : QStringLiteral("A"));
    QVERIFY2(bound == 0 ? 100 * lost >= percent * units : 100 * lost <= percent * units,
             qPrintable(QStringLiteral("%1 of %2 lost").arg(lost).arg(units)));
    QVERIFY(settle(planner));
    QVERIFY(!answers->btApply->isEnabled());
}

void TestPlannerWindow::applyNeverMeetsAStaleAnswer()
{
    Program p;
    TfPlanner *planner = openPlanner(p);
    MemTable &sheet = p.app->fBattle->mdMain;
    reviewBattle(sheet);
    QVERIFY(settle(planner));
    const PlanAnswer chosen = *planner->chosenAnswer();
    // A count changes, and "Применить" comes before the answers could follow (an edit committed by the click
    // itself): nothing is written, no box opens, and the answers are worked out again.
    setCount(sheet, 6, QStringLiteral("AMOUNT_A"), 121);
    const qint64 before = fieldOf(sheet, chosen.ordinal, QStringLiteral("AMOUNT_A"));
    planner->btApplyClick();
    QCOMPARE(fieldOf(sheet, chosen.ordinal, QStringLiteral("AMOUNT_A")), before);
    QVERIFY(p.errors.isEmpty());
    QVERIFY(!planner->answersPanel->lblStatus->text().isEmpty());
    checkCurrent(p, planner);
    QVERIFY(planner->answersPanel->btApply->isEnabled());
}

void TestPlannerWindow::percentTakesNothingItRefuses_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");
    QTest::newRow("letters") << QStringLiteral("abc") << 100;
    QTest::newRow("over 100") << QStringLiteral("150") << 15;
    QTest::newRow("negative") << QStringLiteral("-5") << 5;
    QTest::newRow("a fraction") << QStringLiteral("50,5") << 505 / 10;
    QTest::newRow("nothing") << QString() << 100;
    QTest::newRow("a good one") << QStringLiteral("40") << 40;
}

void TestPlannerWindow::percentTakesNothingItRefuses()
{
    QFETCH(QString, typed);
    QFETCH(int, value);
    Program p;
    TfPlanner *planner = openPlanner(p);
    reviewBattle(p.app->fBattle->mdMain);
    QSpinBox *percent = planner->question->sbPercent;
    percent->setFocus();
    percent->selectAll();
    QTest::keyClick(percent, Qt::Key_Delete);
    QTest::keyClicks(percent, typed);
    QTest::keyClick(percent, Qt::Key_Tab);
    // An empty field goes back to its value when it is left.
    QCOMPARE(percent->value(), value);
    QVERIFY(percent->value() >= 0 && percent->value() <= 100);
    checkCurrent(p, planner);
    QCOMPARE(planner->question->request().goal.percent, value);
    QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join(u'\n')));
}

void TestPlannerWindow::oneLineForTheWholeTable_data()
{
    QTest::addColumn<bool>("armies");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("says");
    QTest::newRow("empty armies") << false << 100 << QStringLiteral("Нет войск ни в атаке, ни в обороне");
    QTest::newRow("goal already met") << true << 10 << QStringLiteral("Цель уже достигнута");
}

void TestPlannerWindow::oneLineForTheWholeTable()
{
    QFETCH(bool, armies);
    QFETCH(int, percent);
    QFETCH(QString, says);
    Program p;
    TfPlanner *planner = openPlanner(p);
    if (armies)
        reviewBattle(p.app->fBattle->mdMain);
    planner->question->sbPercent->setValue(percent);
    QVERIFY(settle(planner));
    AnswersPanel *answers = planner->answersPanel;
    QVERIFY2(answers->lblMessage->text().startsWith(says), qPrintable(answers->lblMessage->text()));
    QCOMPARE(answers->tblAnswers->rowCount(), 0);
    QVERIFY(!answers->btApply->isEnabled());
    // No type checked: a line and a hint, never a box.
    planner->question->btNone->click();
    QVERIFY(settle(planner));
    QVERIFY(answers->lblMessage->text().contains(QStringLiteral("тип")));
    QVERIFY(!planner->question->btSolve->isEnabled());
    QVERIFY(planner->question->lblTypesHint->isVisibleTo(planner));
    QVERIFY(p.errors.isEmpty());
}

void TestPlannerWindow::headerClickSortsAndKeepsTheChoice()
{
    Program p;
    TfPlanner *planner = openPlanner(p);
    reviewBattle(p.app->fBattle->mdMain);
    QVERIFY(settle(planner));
    PlannerTable *table = planner->answersPanel->tblAnswers;
    const int chosen = planner->answersPanel->chosenOrdinal();
    QVERIFY(chosen != 0);
    const auto column = [table](int c) {
        QList<qint64> values;
        for (int r = 0; r < table->rowCount(); ++r) {
            QString text = table->item(r, c)->text();
            if (text != u"—")
                values << text.remove(QChar(0x00A0)).toLongLong();
        }
        return values;
    };
    // Sorted by the hire of what is added, cheapest first, until a header is clicked.
    QList<qint64> hire = column(AnswersPanel::Hire);
    QVERIFY(std::is_sorted(hire.begin(), hire.end()));
    const QRect addedHeader =
        QRect(table->horizontalHeader()->sectionViewportPosition(AnswersPanel::Added), 0,
              table->horizontalHeader()->sectionSize(AnswersPanel::Added), table->horizontalHeader()->height());
    QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {}, addedHeader.center());
    QList<qint64> added = column(AnswersPanel::Added);
    QVERIFY(added.size() > 2);
    QVERIFY(std::is_sorted(added.begin(), added.end()) || std::is_sorted(added.rbegin(), added.rend()));
    QVERIFY(added != hire);
    // Row headers (what a reader hears for a row) move with their rows.
    for (int r = 0; r < table->rowCount(); ++r)
        QCOMPARE(table->verticalHeaderItem(r)->text(), table->item(r, AnswersPanel::Unit)->text());
    // Still the same type chosen, on whatever row it moved to.
    QCOMPARE(planner->answersPanel->chosenOrdinal(), chosen);
    QCOMPARE(table->item(table->currentRow(), AnswersPanel::Unit)->data(Qt::UserRole).toInt(), chosen);
}

void TestPlannerWindow::keysAndCopy()
{
    Program p;
    TfPlanner *planner = openPlanner(p);
    reviewBattle(p.app->fBattle->mdMain);
    QVERIFY(settle(planner));
    QVERIFY(QTest::qWaitForWindowExposed(planner));

    // Ctrl+Tab on the chart's tabs switches the tabs and leaves the workspace's child where it is.
    ChartPanel *chart = planner->chartPanel;
    chart->tabChart->tabBar()->setFocus();
    QCOMPARE(chart->tabChart->currentIndex(), 0);
    QTest::keyClick(chart->tabChart->tabBar(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(chart->tabChart->currentIndex(), 1);
    QCOMPARE(p.app->fMain->workspace()->activeSubWindow(), planner);
    QTest::keyClick(chart->tabChart->tabBar(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(chart->tabChart->currentIndex(), 0);
    // The chart itself is no Tab stop.
    QCOMPARE(chart->chChart->focusPolicy(), Qt::NoFocus);

    // A focused button wears a ring in the highlight colour at its edge; without the focus it does not.
    QPushButton *solve = planner->question->btSolve;
    const QColor highlight = solve->palette().color(QPalette::Active, QPalette::Highlight);
    const auto edge = [solve] { return solve->grab().toImage().pixelColor(1, solve->height() / 2); };
    planner->question->cbReinforce->setFocus();
    QVERIFY(edge() != highlight);
    solve->setFocus();
    QTRY_VERIFY(solve->hasFocus());
    QCOMPARE(edge(), highlight);

    // Ctrl+C copies whole tables as tab-separated lines, the header first.
    const auto copied = [](QWidget *table) {
        QApplication::clipboard()->clear();
        table->setFocus();
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        return QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    };
    PlannerTable *answers = planner->answersPanel->tblAnswers;
    QStringList lines = copied(answers);
    QCOMPARE(lines.size(), answers->rowCount() + 1);
    QCOMPARE(lines.first().split(u'\t').size(), int(AnswersPanel::ColumnCount));
    QCOMPARE(lines.at(1).split(u'\t').first(), answers->item(0, 0)->text());
    lines = copied(planner->valuePanel->tblValue);
    QCOMPARE(lines.size(), int(ValuePanel::RowCount) + 1);
    QCOMPARE(lines.at(1), QStringLiteral("Юнитов\t170\t140"));
    lines = copied(chart->tblPoints);
    QCOMPARE(lines.size(), chart->tblPoints->rowCount() + 1);
    QVERIFY(p.errors.isEmpty());
}

void TestPlannerWindow::wavesPageCarriesSurvivorsBackAsOneStep()
{
    Program p;
    TfPlanner *planner = openPlanner(p);
    BattleSheet &battle = p.app->fBattle->battle;
    reviewBattle(battle.mdMain);
    QVERIFY(settle(planner));
    battle.clearUndo();
    const BattleInput before = battle.PeekInput();

    planner->tabAnswers->setCurrentIndex(TfPlanner::wavesPage);
    WavesPanel *waves = planner->wavesPanel;
    QVERIFY(waves->isVisible());
    waves->chGoal->setChecked(false);
    waves->btChainClick();
    QVERIFY(!waves->chain().rows.empty());
    // The chain is the window's battle, run the way the logic runs it.
    const WaveChain expected = runChain(before, {waves->chain().kind, std::nullopt, waves->sbLimit->value()});
    QCOMPARE(waves->chain().rows.size(), expected.rows.size());
    QCOMPARE(waves->chain().rows.front().leftD, expected.rows.front().leftD);

    waves->tvRows->selectRow(0);
    QVERIFY(waves->btSurvivors->isEnabled());
    waves->btSurvivors->click();
    const WaveRow &first = waves->chain().rows.front();
    for (int ordinal = 1; ordinal <= 9; ++ordinal) {
        QCOMPARE(fieldOf(battle.mdMain, ordinal, u"AMOUNT_A"_qs), first.leftA[std::size_t(ordinal - 1)]);
        QCOMPARE(fieldOf(battle.mdMain, ordinal, u"AMOUNT_D"_qs), first.leftD[std::size_t(ordinal - 1)]);
    }
    // One Ctrl+Z in the calculator takes the whole write back.
    battle.undo();
    const BattleInput after = battle.PeekInput();
    for (std::size_t i = 0; i < before.units.size(); ++i) {
        QCOMPARE(after.units[i].amountA, before.units[i].amountA);
        QCOMPARE(after.units[i].amountD, before.units[i].amountD);
    }
    QVERIFY(!battle.canUndo());
    // The page shown follows the battle live: with the survivors back in the sheet, its chain is theirs.
    battle.redo();
    QVERIFY(settle(planner));
    const WaveChain survivors =
        runChain(battle.PeekInput(), {waves->chain().kind, std::nullopt, waves->sbLimit->value()});
    QVERIFY(survivors.rows.front().leftD != expected.rows.front().leftD);
    QTRY_COMPARE(waves->chain().rows.front().leftD, survivors.rows.front().leftD);
    QVERIFY(p.errors.isEmpty());
}

QTEST_MAIN(TestPlannerWindow)
#include "tst_plannerwindow.moc"
