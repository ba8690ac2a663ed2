#include "battle/battlesheet.h"
#include "program.h"
#include "windows/planner/mixpanel.h"
#include "windows/planner/questionpanel.h"
#include "windows/ufBattle.h"
#include "windows/ufMain.h"
#include "windows/ufPlanner.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QThread>

using namespace orvane;
using orvane::test::fieldOf;
using orvane::test::lostAndUnits;
using orvane::test::Program;
using orvane::test::setCount;

namespace {

/// The planner open on 50 "Кирасир" and 120 "Мечник" against 100 "Копейщик" and 40 "Латник", the mix tab shown,
/// the types of `ordinals` allowed.
TfPlanner *openMix(Program &p, const std::vector<int> &ordinals)
{
    TfBattle *battle = p.app->fBattle;
    p.app->fMain->miBattleClick();
    QTest::mouseClick(battle->btPlanner, Qt::LeftButton);
    TfPlanner *planner = battle->planner();
    MemTable &sheet = battle->mdMain;
    setCount(sheet, 1, QStringLiteral("AMOUNT_A"), 50);
    setCount(sheet, 6, QStringLiteral("AMOUNT_A"), 120);
    setCount(sheet, 2, QStringLiteral("AMOUNT_D"), 100);
    setCount(sheet, 3, QStringLiteral("AMOUNT_D"), 40);
    planner->question->btNone->click();
    for (int ordinal : ordinals)
        planner->question->lstTypes->item(ordinal - 1)->setCheckState(Qt::Checked);
    planner->tabAnswers->setCurrentWidget(planner->mixPanel);
    return planner;
}

bool searchDone(MixPanel *mix)
{
    return QTest::qWaitFor([mix] { return !mix->isSearching(); }, 20000);
}

/// Every search reports each box and waits a little there, so that one lasts long enough to be stopped or changed.
void slowDown(MixPanel *mix)
{
    MixOptions options;
    options.progressEvery = 1;
    options.progress = [](const MixProgress &) { QThread::msleep(4); };
    mix->setOptions(options);
}

/// The certificate says how sure the answer is, in one of its forms, never bare.
bool qualified(const QString &certificate)
{
    return certificate.startsWith(QStringLiteral("Оптимум доказан")) ||
           certificate.startsWith(QStringLiteral("Лучший найденный; нижняя граница ")) ||
           certificate.startsWith(QStringLiteral("Не найден; нижняя граница ")) ||
           certificate.startsWith(QStringLiteral("Недостижимо: "));
}

} // namespace

class TestMixPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findApplyUndoAndResultMeetsTheGoal_data();
    void findApplyUndoAndResultMeetsTheGoal();
    void unreachableSaysWhy();
    void stopLeavesAQualifiedAnswer();
    void stopKeepsTheTradeOffSoFar();
    void aChangeDuringASearchCancelsIt();
    void applyRefusedAfterTheBattleChanged();
    void tabWalksTheQuestionInOrder();
};

void TestMixPanel::findApplyUndoAndResultMeetsTheGoal_data()
{
    QTest::addColumn<int>("objective");
    QTest::addColumn<int>("reinforce"); // 0 attack, 1 defence
    QTest::addColumn<int>("measured");  // 0 defence, 1 attack
    QTest::addColumn<int>("bound");     // 0 at least, 1 at most
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("limit"); // on the first allowed type
    QTest::newRow("hire, wipe out the defence") << 0 << 0 << 0 << 0 << 100 << QString();
    QTest::newRow("upkeep, limited") << 1 << 0 << 0 << 0 << 100 << QStringLiteral("5");
    QTest::newRow("hire + T × upkeep, attack loses at most 10 %") << 2 << 0 << 1 << 1 << 10 << QString();
    QTest::newRow("units, attack loses at least 50 %") << 3 << 1 << 1 << 0 << 50 << QString();
}

void TestMixPanel::findApplyUndoAndResultMeetsTheGoal()
{
    QFETCH(int, objective);
    QFETCH(int, reinforce);
    QFETCH(int, measured);
    QFETCH(int, bound);
    QFETCH(int, percent);
    QFETCH(QString, limit);
    Program p;
    TfPlanner *planner = openMix(p, {4, 5, 9});
    MixPanel *mix = planner->mixPanel;
    BattleSheet &battle = p.app->fBattle->battle;
    MemTable &sheet = battle.mdMain;
    QuestionPanel *q = planner->question;
    q->cbReinforce->setCurrentIndex(reinforce);
    q->cbMeasured->setCurrentIndex(measured);
    q->cbBound->setCurrentIndex(bound);
    q->sbPercent->setValue(percent);
    mix->cbObjective->setCurrentIndex(objective);
    QCOMPARE(mix->sbTurns->isEnabled(), objective == 2);
    QVERIFY(mix->limitEdit(4) && mix->limitEdit(5) && mix->limitEdit(9) && !mix->limitEdit(1));
    QTest::keyClicks(mix->limitEdit(4), limit);

    const BattleInput before = battle.PeekInput();
    const MixAnswer fresh = solveMix(before, mix->request());
    QTest::mouseClick(mix->btFind, Qt::LeftButton);
    QVERIFY(searchDone(mix));
    QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join(u'\n')));
    const MixAnswer *answer = mix->answer();
    QVERIFY(answer);
    QCOMPARE(answer->state, MixAnswer::State::Optimal);
    QCOMPARE(answer->objective, fresh.objective);
    QCOMPARE(answer->added, fresh.added);
    if (!limit.isEmpty())
        QVERIFY(answer->added[0] <= limit.toLongLong());
    QVERIFY(mix->lblCertificate->text().startsWith(QStringLiteral("Оптимум доказан")));
    QVERIFY(mix->lblResult->text().contains(QStringLiteral("Добавить: ")));
    QVERIFY(answer->unitsAdded > 0);
    QVERIFY(mix->btApply->isEnabled());
    // The trade-off follows, off this thread too.
    QVERIFY(QTest::qWaitFor([mix] { return !mix->isCurveRunning(); }, 20000));
    QVERIFY(!mix->curve().empty());
    QCOMPARE(mix->curve().back().percent, percent);
    QCOMPARE(mix->curve().back().answer.objective, answer->objective);

    const QString amount = reinforce == 0 ? QStringLiteral("AMOUNT_A") : QStringLiteral("AMOUNT_D");
    const QString sum = reinforce == 0 ? QStringLiteral("SUM_COST_A") : QStringLiteral("SUM_COST_D");
    QTest::mouseClick(mix->btApply, Qt::LeftButton);
    QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join(u'\n')));
    for (std::size_t i = 0; i < answer->ordinals.size(); ++i) {
        const int ordinal = answer->ordinals[i];
        QCOMPARE(fieldOf(sheet, ordinal, amount), answer->current[i] + answer->added[i]);
        // The sums follow, as when the count is typed.
        QCOMPARE(fieldOf(sheet, ordinal, sum),
                 fieldOf(sheet, ordinal, QStringLiteral("COST")) * (answer->current[i] + answer->added[i]));
    }
    QVERIFY(!mix->btApply->isEnabled());
    QVERIFY(mix->lblApplyNote->text().startsWith(QStringLiteral("Внесено")));

    // One step takes the whole mix back, and brings it again.
    const BattleInput applied = battle.PeekInput();
    battle.undo();
    const BattleInput undone = battle.PeekInput();
    for (std::size_t i = 0; i < before.units.size(); ++i) {
        QCOMPARE(undone.units[i].amountA, before.units[i].amountA);
        QCOMPARE(undone.units[i].amountD, before.units[i].amountD);
    }
    battle.redo();
    for (std::size_t i = 0; i < applied.units.size(); ++i)
        QCOMPARE(battle.PeekInput().units[i].amountA + battle.PeekInput().units[i].amountD,
                 applied.units[i].amountA + applied.units[i].amountD);

    // "Результат" meets the goal with the mix entered.
    p.app->fBattle->btCalcClick();
    QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join(u'\n')));
    const auto [lost, units] = lostAndUnits(sheet, measured == 0 ? QStringLiteral("D") : QStringLiteral("A"));
    QVERIFY2(bound == 0 ? 100 * lost >= percent * units : 100 * lost <= percent * units,
             qPrintable(QStringLiteral("%1 of %2 lost").arg(lost).arg(units)));
}

void TestMixPanel::unreachableSaysWhy()
{
    // Two "Лучник" at most cannot wipe out the defence: the answer says so, with the limit in the player's numbers.
    Program p;
    TfPlanner *planner = openMix(p, {5});
    MixPanel *mix = planner->mixPanel;
    QTest::keyClicks(mix->limitEdit(5), QStringLiteral("2"));
    mix->btFind->click();
    QVERIFY(searchDone(mix));
    QVERIFY(mix->answer());
    QCOMPARE(mix->answer()->state, MixAnswer::State::Unreachable);
    QVERIFY2(mix->lblCertificate->text().startsWith(QStringLiteral("Недостижимо: ")),
             qPrintable(mix->lblCertificate->text()));
    QVERIFY(mix->lblCertificate->text().contains(QStringLiteral("до 2")));
    QVERIFY(!mix->btApply->isEnabled());
    // A limit refuses what is not a count.
    QLineEdit *edit = mix->limitEdit(5);
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("-3x 0,5"));
    QCOMPARE(edit->text(), QStringLiteral("305"));
    QCOMPARE(mix->request().types.front().limit, std::optional<std::int64_t>(305));
    edit->clear();
    QVERIFY(!mix->request().types.front().limit);
}

void TestMixPanel::stopLeavesAQualifiedAnswer()
{
    Program p;
    TfPlanner *planner = openMix(p, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    MixPanel *mix = planner->mixPanel;
    mix->cbObjective->setCurrentIndex(int(MixObjective::UnitsAdded));
    // The search is long enough to stop: it examines many boxes.
    const MixAnswer full = solveMix(p.app->fBattle->battle.PeekInput(), mix->request());
    QVERIFY2(full.boxes > 20, qPrintable(QString::number(full.boxes)));
    slowDown(mix);
    mix->btFind->click();
    QVERIFY(mix->isSearching());
    QVERIFY(mix->btStop->isEnabled());
    // Progress shows as it comes.
    QVERIFY(
        QTest::qWaitFor([mix] { return mix->lblProgress->text().contains(QStringLiteral("нижняя граница")); }, 10000));
    QTest::mouseClick(mix->btStop, Qt::LeftButton);
    QVERIFY(searchDone(mix));
    const MixAnswer *answer = mix->answer();
    QVERIFY(answer);
    QVERIFY(answer->stopped);
    QVERIFY(answer->state == MixAnswer::State::BestFound || answer->state == MixAnswer::State::NoneFound);
    QVERIFY(answer->lowerBound <= full.objective);
    const QString certificate = mix->lblCertificate->text();
    QVERIFY2(qualified(certificate) && !certificate.startsWith(QStringLiteral("Оптимум")), qPrintable(certificate));
    QVERIFY(certificate.contains(QStringLiteral("остановлен пользователем")));
    if (answer->state == MixAnswer::State::BestFound) {
        QVERIFY(certificate.contains(QStringLiteral("разрыв")));
        QVERIFY(mix->btApply->isEnabled() == (answer->unitsAdded > 0));
    }
    QVERIFY(p.errors.isEmpty());
}

void TestMixPanel::stopKeepsTheTradeOffSoFar()
{
    Program p;
    TfPlanner *planner = openMix(p, {4, 5, 9});
    MixPanel *mix = planner->mixPanel;
    mix->btFind->click();
    QVERIFY(searchDone(mix));
    QVERIFY(QTest::qWaitFor([mix] { return !mix->isCurveRunning(); }, 20000));
    const std::size_t whole = mix->curve().size();
    QVERIFY(whole > 3);

    // The trade-off, slowed down, stopped after its first points: those stay, the last one marked as not proven.
    slowDown(mix);
    mix->btFind->click();
    QVERIFY(searchDone(mix));
    QVERIFY(mix->isCurveRunning());
    QVERIFY(mix->btStop->isEnabled());
    QTest::qWait(150);
    QTest::mouseClick(mix->btStop, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([mix] { return !mix->isCurveRunning(); }, 20000));
    QVERIFY(!mix->curve().empty());
    QVERIFY(mix->curve().size() < whole);
    QVERIFY(mix->curve().back().answer.stopped);
    // The answer itself stays proven.
    QCOMPARE(mix->answer()->state, MixAnswer::State::Optimal);
    QVERIFY(mix->lblCertificate->text().startsWith(QStringLiteral("Оптимум доказан")));
}

void TestMixPanel::aChangeDuringASearchCancelsIt()
{
    Program p;
    TfPlanner *planner = openMix(p, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    MixPanel *mix = planner->mixPanel;
    // A search of some hundreds of boxes, slowed down: it is still running when the change comes.
    mix->cbObjective->setCurrentIndex(int(MixObjective::UnitsAdded));
    slowDown(mix);
    mix->btFind->click();
    QVERIFY(
        QTest::qWaitFor([mix] { return mix->lblProgress->text().contains(QStringLiteral("нижняя граница")); }, 10000));
    QCOMPARE(mix->searchesStarted(), 1);
    // "Результат" writes only what the search does not read: it runs on.
    p.app->fBattle->btCalcClick();
    QCOMPARE(mix->searchesCancelled(), 0);
    QVERIFY(mix->isSearching());
    // A count typed: the search for the old battle stops, one for the new starts, and its answer is for it.
    setCount(p.app->fBattle->mdMain, 2, QStringLiteral("AMOUNT_D"), 90);
    QCOMPARE(mix->searchesCancelled(), 1);
    QVERIFY(mix->isSearching());
    QVERIFY(!mix->btApply->isEnabled());
    mix->setOptions({});
    QVERIFY(searchDone(mix));
    QCOMPARE(mix->searchesStarted(), 2);
    QVERIFY(mix->answerCurrent());
    const MixAnswer fresh = solveMix(p.app->fBattle->battle.PeekInput(), mix->request());
    QCOMPARE(mix->answer()->objective, fresh.objective);
    QCOMPARE(mix->answer()->added, fresh.added);

    // A question changed in the middle of a search: the same.
    slowDown(mix);
    mix->btFind->click();
    QVERIFY(mix->isSearching());
    planner->question->sbPercent->setValue(80);
    QCOMPARE(mix->searchesCancelled(), 2);
    mix->setOptions({});
    QVERIFY(searchDone(mix));
    QCOMPARE(mix->searchesStarted(), 4);
    QCOMPARE(mix->answer()->objective, solveMix(p.app->fBattle->battle.PeekInput(), mix->request()).objective);
    QVERIFY(p.errors.isEmpty());
}

void TestMixPanel::applyRefusedAfterTheBattleChanged()
{
    Program p;
    TfPlanner *planner = openMix(p, {4, 5, 9});
    MixPanel *mix = planner->mixPanel;
    MemTable &sheet = p.app->fBattle->mdMain;
    mix->btFind->click();
    QVERIFY(searchDone(mix));
    QVERIFY(mix->btApply->isEnabled());
    const BattleInput original = p.app->fBattle->battle.PeekInput();

    setCount(sheet, 3, QStringLiteral("AMOUNT_D"), 41);
    QVERIFY(!mix->btApply->isEnabled());
    QVERIFY(mix->lblApplyNote->text().contains(QStringLiteral("изменились")));
    const BattleInput changed = p.app->fBattle->battle.PeekInput();
    mix->btApplyClick();
    const BattleInput after = p.app->fBattle->battle.PeekInput();
    for (std::size_t i = 0; i < changed.units.size(); ++i)
        QCOMPARE(after.units[i].amountA, changed.units[i].amountA);
    // The window's own path refuses a mix for another battle too.
    planner->applyMix({original, Side::Attack, {4}, {999}});
    QCOMPARE(fieldOf(sheet, 4, QStringLiteral("AMOUNT_A")), 0);
    // Put back, the battle is the one the mix was for again.
    setCount(sheet, 3, QStringLiteral("AMOUNT_D"), 40);
    QVERIFY(mix->btApply->isEnabled());
    QVERIFY(mix->lblApplyNote->text().isEmpty());
    QVERIFY(p.errors.isEmpty());
}

void TestMixPanel::tabWalksTheQuestionInOrder()
{
    // The objective, T when it counts, each limit in the order listed, then the buttons that can act.
    Program p;
    TfPlanner *planner = openMix(p, {4, 5, 9});
    MixPanel *mix = planner->mixPanel;
    mix->cbObjective->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), mix->cbObjective);
    QList<QWidget *> walked;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << QApplication::focusWidget();
    }
    QCOMPARE(walked, (QList<QWidget *>{mix->limitEdit(4), mix->limitEdit(5), mix->limitEdit(9), mix->btFind}));
    mix->cbObjective->setCurrentIndex(int(MixObjective::HireAndUpkeep));
    mix->cbObjective->setFocus();
    QTest::keyClick(mix->cbObjective, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), mix->sbTurns);
    QTest::keyClick(mix->sbTurns, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), mix->limitEdit(4));
    // Each limit is labelled by the name beside it.
    QStringList labels;
    for (QLabel *label : mix->findChildren<QLabel *>()) {
        if (label->buddy() == mix->limitEdit(5))
            labels << label->text();
    }
    QCOMPARE(labels, QStringList{QStringLiteral("Арбалетчик:")});
}

QTEST_MAIN(TestMixPanel)
#include "tst_mixpanel.moc"
