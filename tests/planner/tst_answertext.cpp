/*
 * Tests the planner's answer-text helpers: Russian-style number formatting, round axis steps, the
 * counts a chart plots, chart points against independently computed ones, the single line that can
 * replace a whole answer table, and per-row reasons. Most tests start from one fixed battle built
 * by reviewBattle, ask solvePlan the question built by question, and pass its answers to
 * commonAnswer or playerReason. Each slot with a _data partner runs once per row that the partner
 * adds, reading the row's values through QFETCH.
 */
#include "builtininput.h"
#include "catalogue/unittable.h"
#include "core/numbers.h"
#include "planner/answertext.h"
#include "planner/solver.h"

#include <QTest>

#include <algorithm>

using namespace orvane;
using namespace Qt::StringLiterals;

namespace {

/// The built-in table with the review's battle: 50 "Кирасир" and 120 "Мечник" against 100 "Копейщик".
BattleInput reviewBattle()
{
    BattleInput in = test::builtInUnits();
    // Fills the sheet from the highest ordinal down to 1.
    for (int o = unitTypeCount; o >= 1; --o)
        in.sheetOrder.push_back(o);
    // Units are indexed by ordinal minus one, so this is ordinal 1 on the attack, units[5] is
    // ordinal 6 on the attack and units[1] is ordinal 2 on the defence.
    in.units[0].amountA = 50;
    in.units[5].amountA = 120;
    in.units[1].amountD = 100;
    return in;
}

// Builds a request that reinforces one side and measures another, with every ordinal from 1 to
// unitTypeCount as a candidate.
PlanRequest question(Side reinforce, Side measured, Goal::Bound bound, int percent)
{
    PlanRequest r;
    r.reinforce = reinforce;
    r.goal.measured = measured;
    r.goal.bound = bound;
    r.goal.percent = percent;
    for (int o = 1; o <= unitTypeCount; ++o)
        r.ordinals.push_back(o);
    return r;
}

} // namespace

class TestAnswerText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numbersInTheRussianFormat();
    void roundSteps_data();
    void roundSteps();
    void chartCountsHoldTheAnswer_data();
    void chartCountsHoldTheAnswer();
    void aPointIsTheResolutionsOwn();
    void oneLineForTheWholeTable_data();
    void oneLineForTheWholeTable();
    void reasonsInAPlayersWords();
};

void TestAnswerText::numbersInTheRussianFormat()
{
    // Groups are separated by U+00A0, a no-break space, and a minus sign stays in front of the
    // first group.
    QCOMPARE(groupedNumber(26629177), QStringLiteral("26\u00A0629\u00A0177"));
    QCOMPARE(groupedNumber(-1000), QStringLiteral("-1\u00A0000"));
    // Rounds to two decimals, uses a comma as the decimal mark and puts a space before the percent
    // sign.
    QCOMPARE(percentText(19.587), QStringLiteral("19,59 %"));
    QCOMPARE(decimalNumber(0.412, 3), QStringLiteral("0,412"));
    // The second argument is the axis step, and it sets the decimals: a step of 200,000 within
    // millions needs one decimal, so 26,600,000 prints as 26,6.
    QCOMPARE(compactNumber(26600000, 200000), QStringLiteral("26,6 млн"));
    QCOMPARE(compactNumber(40000, 20000), QStringLiteral("40 тыс."));
    QCOMPARE(compactNumber(2500000, 500000), QStringLiteral("2,5 млн"));
    QCOMPARE(compactNumber(2500000, 250000), QStringLiteral("2,50 млн")); // as its neighbour 2,25 needs
    // Values below a thousand carry no suffix.
    QCOMPARE(compactNumber(750, 250), QStringLiteral("750"));
    QCOMPARE(compactNumber(0, 2000000), QStringLiteral("0")); // an axis starts at a plain 0, not "0 млн"
}

void TestAnswerText::roundSteps_data()
{
    QTest::addColumn<double>("span");
    QTest::addColumn<int>("parts");
    QTest::addColumn<double>("step");
    // The step is a round value no smaller than span ÷ parts. For example, 7 ÷ 5 = 1.4 goes up to
    // 2, and 969,938 ÷ 5 ≈ 193,988 goes up to 200,000.
    QTest::newRow("percent") << 100.0 << 5 << 20.0;
    QTest::newRow("just over a round step") << 7.0 << 5 << 2.0;
    QTest::newRow("a fraction") << 1.0 << 5 << 0.2;
    QTest::newRow("hundreds of thousands") << 969938.0 << 5 << 200000.0;
    QTest::newRow("exactly five parts") << 500.0 << 5 << 100.0;
    // A zero span falls back to a step of 1.
    QTest::newRow("nothing to cut") << 0.0 << 5 << 1.0;
}

void TestAnswerText::roundSteps()
{
    QFETCH(double, span);
    QFETCH(int, parts);
    QFETCH(double, step);
    QCOMPARE(niceStep(span, parts), step);
}

void TestAnswerText::chartCountsHoldTheAnswer_data()
{
    QTest::addColumn<qint64>("end");
    QTest::addColumn<qint64>("answer");
    QTest::addColumn<qint64>("step");
    // Here 120 is a multiple of 5 but 121 is not, so the answer itself is the only exempt count
    // off the grid apart from the end.
    QTest::newRow("an answer between steps") << qint64(242) << qint64(121) << qint64(5);
    QTest::newRow("few counts: every one") << qint64(20) << qint64(3) << qint64(1);
    QTest::newRow("the answer is 0") << qint64(40) << qint64(0) << qint64(1);
    // An answer of -1 means none was found. The end, 969,938, is not a multiple of 10,000, which
    // is why the end is exempt from the step rule.
    QTest::newRow("no answer") << qint64(969938) << qint64(-1) << qint64(10000);
}

void TestAnswerText::chartCountsHoldTheAnswer()
{
    QFETCH(qint64, end);
    QFETCH(qint64, answer);
    QFETCH(qint64, step);
    const std::vector<std::int64_t> counts = chartCounts(end, answer);
    // Sorted with no two neighbours equal means the counts strictly increase.
    QVERIFY(std::is_sorted(counts.begin(), counts.end()));
    QVERIFY(std::adjacent_find(counts.begin(), counts.end()) == counts.end());
    QCOMPARE(counts.front(), 0);
    QCOMPARE(counts.back(), end);
    // Both the answer and the count just below it must be plotted.
    for (const std::int64_t n : {answer - 1, answer}) {
        // Negative values are skipped: an answer of 0 checks only 0, and an answer of -1 checks
        // nothing.
        if (n >= 0)
            QVERIFY2(std::binary_search(counts.begin(), counts.end(), n), qPrintable(QString::number(n)));
    }
    // Every other count is a whole number of round steps.
    for (const std::int64_t n : counts) {
        if (n != end && n != answer && n != answer - 1)
            QCOMPARE(n % step, 0);
    }
}

void TestAnswerText::aPointIsTheResolutionsOwn()
{
    // The chart's point at n added equals the solver's own curve at n, worked out apart.
    const BattleInput in = reviewBattle();
    for (const std::int64_t n : {0, 1, 121, 566}) {
        // Ordinal 6 is the attack type with 120 units. The series must end exactly at n, as the
        // next check requires.
        const std::vector<ChartPoint> series = chartSeries(in, Side::Attack, 6, n, 2);
        const ChartPoint &theirs = series.back();
        QCOMPARE(theirs.added, n);
        // The comparisons are exact, so both paths must compute each field the same way.
        const ChartPoint ours = pointAt(in, Side::Attack, 6, n);
        QCOMPARE(ours.state, theirs.state);
        QCOMPARE(ours.lossPercentA, theirs.lossPercentA);
        QCOMPARE(ours.lossPercentD, theirs.lossPercentD);
        QCOMPARE(ours.hireLostA, theirs.hireLostA);
        QCOMPARE(ours.hireLostD, theirs.hireLostD);
    }
}

void TestAnswerText::oneLineForTheWholeTable_data()
{
    QTest::addColumn<int>("reinforce"); // 0 attack, 1 defence
    QTest::addColumn<int>("measured");
    QTest::addColumn<int>("bound"); // 0 at least, 1 at most
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("empty"); // the side left without units
    QTest::addColumn<QString>("line");  // its start; empty: the rows are listed
    // The flags in the last two columns zero the side's units; see the zeroing in
    // oneLineForTheWholeTable.
    QTest::newRow("no defence") << 0 << 1 << 0 << 100 << u"defence"_s << QStringLiteral("В обороне нет войск");
    QTest::newRow("no attack against the defence reinforced")
        << 1 << 1 << 0 << 50 << u"attack"_s << QStringLiteral("В атаке нет войск");
    QTest::newRow("no armies") << 0 << 1 << 0 << 100 << u"both"_s << QStringLiteral("Нет войск ни в атаке");
    // At most 50 % defence losses with nothing added already holds, so one line answers for every
    // row.
    QTest::newRow("goal already met") << 0 << 1 << 1 << 50 << QString() << QStringLiteral("Цель уже достигнута");
    // Reinforcing the defence cannot make the defence lose everything, so each row stays
    // unreachable and its reason stays listed.
    QTest::newRow("the defence cannot lose all by growing") << 1 << 1 << 0 << 100 << QString() << QString();
    QTest::newRow("a wipe-out to find") << 0 << 1 << 0 << 100 << QString() << QString();
}

void TestAnswerText::oneLineForTheWholeTable()
{
    QFETCH(int, reinforce);
    QFETCH(int, measured);
    QFETCH(int, bound);
    QFETCH(int, percent);
    QFETCH(QString, empty);
    QFETCH(QString, line);
    BattleInput in = reviewBattle();
    if (empty == u"defence" || empty == u"both")
        in.units[1].amountD = 0;
    if (empty == u"attack" || empty == u"both")
        in.units[0].amountA = in.units[5].amountA = 0;
    const PlanRequest r =
        question(reinforce == 0 ? Side::Attack : Side::Defence, measured == 0 ? Side::Attack : Side::Defence,
                 bound == 0 ? Goal::Bound::AtLeast : Goal::Bound::AtMost, percent);
    const std::vector<PlanAnswer> answers = solvePlan(in, r);
    // replacesRows says whether the line stands in for the per-type rows.
    const CommonAnswer common = commonAnswer(in, r, answers);
    const QString said = common.line;
    if (line.isEmpty()) {
        const bool allUnreachable = std::all_of(answers.begin(), answers.end(), [](const PlanAnswer &a) {
            return a.state == PlanAnswer::State::Unreachable;
        });
        // Either the rows differ and are listed, or none reaches the goal and one line says so.
        QVERIFY2(allUnreachable ? said.startsWith(u"Ни один") : said.isEmpty(), qPrintable(said));
        // The rows stay: their reasons may differ.
        QVERIFY(!common.replacesRows);
    } else {
        QVERIFY2(said.startsWith(line), qPrintable(said));
        QVERIFY(common.replacesRows);
    }
}

void TestAnswerText::reasonsInAPlayersWords()
{
    BattleInput in = reviewBattle();
    // units[3] is ordinal 4, which is why the hand-built answer below uses ordinal 4.
    in.units[3].att = 0; // "Лучник" adds no strength to an attack
    const PlanRequest r = question(Side::Attack, Side::Defence, Goal::Bound::AtLeast, 100);
    PlanAnswer none;
    none.ordinal = 4;
    none.name = in.units[3].name;
    none.state = PlanAnswer::State::Unreachable;
    // The reason must show this limit with no-break-space grouping and never speak of bits.
    none.maxAdded = 429496729;
    QVERIFY(playerReason(in, r, none).startsWith(QStringLiteral("У «%1» атака 0").arg(none.name)));
    none.ordinal = 6;
    none.name = in.units[5].name;
    const QString limit = playerReason(in, r, none);
    QVERIFY2(limit.contains(QStringLiteral("429\u00A0496\u00A0729")), qPrintable(limit));
    QVERIFY(!limit.contains(u"бит"));
    // A found answer needs no reason, so the text is empty.
    none.state = PlanAnswer::State::Found;
    QVERIFY(playerReason(in, r, none).isEmpty());
}

// Expands to a main that runs every private slot of the test class. The .moc include supplies the
// meta-object code for a Q_OBJECT class defined in a .cpp file.
QTEST_MAIN(TestAnswerText)
#include "tst_answertext.moc"
