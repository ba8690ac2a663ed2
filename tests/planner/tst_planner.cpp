#include "battle/resolution.h"
#include "builtininput.h"
#include "catalogue/unittable.h"
#include "errorof.h"
#include "planner/goal.h"
#include "planner/solver.h"
#include "planner/value.h"

#include <QTest>

#include <atomic>
#include <limits>
#include <random>
#include <thread>

using namespace orvane;
using orvane::test::errorOf;

namespace {

constexpr std::int64_t int32Max = std::numeric_limits<std::int32_t>::max();

/// The built-in unit table, no units on the sheet, the sheet in the order a rebuild gives (ordinal 9 first).
BattleInput builtIn()
{
    BattleInput in = test::builtInUnits();
    for (int o = unitTypeCount; o >= 1; --o)
        in.sheetOrder.push_back(o);
    return in;
}

/// Two types, sums worked out by hand below.
BattleInput smallTable()
{
    BattleInput in;
    in.units.resize(2);
    in.units[0] = {QStringLiteral("Пехота"), 2, 3, {0, 0}, 10, 12, 10, 2, 999, 999};
    in.units[1] = {QStringLiteral("Конница"), 5, 2, {50, 0}, 4, 0, 40, 7, 999, 999};
    in.sheetOrder = {2, 1};
    return in;
}

std::int64_t &countOf(BattleInput &in, Side side, int ordinal)
{
    BattleInput::Unit &u = in.units[std::size_t(ordinal - 1)];
    return side == Side::Attack ? u.amountA : u.amountD;
}

bool holdsWith(BattleInput in, Side side, int ordinal, std::int64_t added, const Goal &goal)
{
    countOf(in, side, ordinal) += added;
    return goalHolds(goal, battleValue(in));
}

PlanAnswer solveOne(const BattleInput &in, Side side, const Goal &goal, int ordinal)
{
    const std::vector<PlanAnswer> answers = solvePlan(in, {side, goal, {ordinal}});
    return answers.front();
}

/// A table from rows {att, def, bonus…, amountA, amountD, cost, upk}, the sheet in `order`.
BattleInput tableOf(const std::vector<std::vector<std::int64_t>> &rows, const std::vector<int> &order)
{
    BattleInput in;
    const std::size_t types = rows.size();
    for (const std::vector<std::int64_t> &r : rows) {
        BattleInput::Unit u;
        u.name = QStringLiteral("Тип %1").arg(in.units.size() + 1);
        u.att = r[0];
        u.def = r[1];
        u.bonus.assign(r.begin() + 2, r.begin() + 2 + std::ptrdiff_t(types));
        u.amountA = r[2 + types];
        u.amountD = r[3 + types];
        u.cost = u.sheetCost = r[4 + types];
        u.upk = u.sheetUpk = r[5 + types];
        in.units.push_back(u);
    }
    in.sheetOrder = order;
    return in;
}

/// Whether two answer tables agree in every field a caller reads, the battle's doubles bit for bit.
bool sameAnswers(const std::vector<PlanAnswer> &a, const std::vector<PlanAnswer> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const PlanAnswer &x = a[i];
        const PlanAnswer &y = b[i];
        if (x.ordinal != y.ordinal || x.state != y.state || x.added != y.added || x.maxAdded != y.maxAdded ||
            x.hireCost != y.hireCost || x.upkeep != y.upkeep || x.reason != y.reason ||
            x.resolutions != y.resolutions || x.value.state != y.value.state ||
            x.value.outcome.sa != y.value.outcome.sa || x.value.outcome.sd != y.value.outcome.sd ||
            x.value.outcome.fA != y.value.outcome.fA || x.value.outcome.fD != y.value.outcome.fD ||
            x.value.attack.unitsLost != y.value.attack.unitsLost ||
            x.value.defence.unitsLost != y.value.defence.unitsLost)
            return false;
    }
    return true;
}

/// The built-in table with a million units a side, every type on both, as the answer table test has it.
BattleInput largeArmies()
{
    BattleInput in = builtIn();
    for (int o = 1; o <= unitTypeCount; ++o) {
        countOf(in, Side::Attack, o) = 100'000 + 1'000 * o;
        countOf(in, Side::Defence, o) = 120'000 - 1'500 * o;
    }
    return in;
}

PlanRequest allTypes(Side reinforce, const Goal &goal)
{
    PlanRequest request{reinforce, goal, {}};
    for (int o = 1; o <= unitTypeCount; ++o)
        request.ordinals.push_back(o);
    return request;
}

} // namespace

Q_DECLARE_METATYPE(Side)
Q_DECLARE_METATYPE(Goal::Bound)
Q_DECLARE_METATYPE(BattleInput)

class TestPlanner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valueByHand();
    void valueStoppedAndRefused();
    void lossesMeetWholeNumbers_data();
    void lossesMeetWholeNumbers();
    void solverMatchesBruteForce_data();
    void solverMatchesBruteForce();
    void solverFindsARunInTheMiddle();
    void solverDecidesWhatWasUndecided_data();
    void solverDecidesWhatWasUndecided();
    void solverDecidesZeroLossGoals();
    void solveReportsProgress();
    void solveCancels();
    void solveOnWorkerThreads();
    void answerTableOnLargeArmies();
    void unreachableReasons();
    void refusals_data();
    void refusals();
    void percentParsing_data();
    void percentParsing();
    void chartFollowsTheBattle();
};

void TestPlanner::valueByHand()
{
    // Attack 10 infantry (power 20) and 4 horse (20, +50 % against infantry); defence 12 infantry (36).
    // SA = 40 + trunc(20 × 36 ÷ 36 × 50 ÷ 100) = 50, SD = 36: rule d, fA = 0.2, fD = 0.2 × 2500 ÷ 1296.
    // Losses: attack trunc(10 × 0.2) + trunc(4 × 0.2) = 2, defence trunc(12 × 0.3858…) = 4.
    const BattleValue v = battleValue(smallTable());
    QCOMPARE(v.state, BattleValue::State::Decided);
    QCOMPARE(v.outcome.sa, 50.0);
    QCOMPARE(v.outcome.sd, 36.0);
    QCOMPARE(v.outcome.rule, 'd');
    QCOMPARE(v.attack.units, 14);
    QCOMPARE(v.attack.unitsLost, 2);
    QCOMPARE(v.attack.hireLost, 2 * 10);   // the unit table's COST, not the sheet's 999
    QCOMPARE(v.attack.upkeepSaved, 2 * 2); // UPK likewise
    QCOMPARE(v.attack.hireSurvivors, 8 * 10 + 4 * 40);
    QCOMPARE(v.defence.units, 12);
    QCOMPARE(v.defence.unitsLost, 4);
    QCOMPARE(v.defence.hireLost, 4 * 10);
    QCOMPARE(v.defence.upkeepSaved, 4 * 2);
    QCOMPARE(v.defence.hireSurvivors, 8 * 10);
    QCOMPARE(v.exchangeRatio().value(), 2.0);
    QCOMPARE(v.attack.fractionPercent(), 100 * 0.2);
    QVERIFY(qAbs(v.defence.fractionPercent() - 100 * 2500.0 / (5 * 1296.0)) < 1e-9);
    QVERIFY(qAbs(*v.defence.unitsLostPercent() - 100.0 / 3) < 1e-9);
    QVERIFY(qAbs(*v.wipeOutRatio() - 2500.0 / (5 * 1296.0)) < 1e-12);
    QVERIFY(ruleText('d').contains(u"пятую"));

    // No attacking losses: the exchange ratio has no value.
    BattleInput crushing = builtIn();
    countOf(crushing, Side::Attack, 9) = 1000; // SA 14,000 against SD 200: rule a, the attack loses 0
    countOf(crushing, Side::Defence, 1) = 100;
    const BattleValue w = battleValue(crushing);
    QCOMPARE(w.outcome.rule, 'a');
    QCOMPARE(w.attack.hireLost, 0);
    QCOMPARE(w.defence.unitsLost, 100);
    QVERIFY(!w.exchangeRatio().has_value());
    QVERIFY(*w.wipeOutRatio() >= 1);
}

void TestPlanner::valueStoppedAndRefused()
{
    BattleInput noDefence = builtIn();
    countOf(noDefence, Side::Attack, 8) = 100;
    const BattleValue stopped = battleValue(noDefence);
    QCOMPARE(stopped.state, BattleValue::State::Stopped);
    QVERIFY(stopped.reason.contains(u"Сила защиты равна 0"));
    QVERIFY(!goalHolds(Goal{Side::Attack, Goal::Bound::AtMost, 100}, stopped));

    BattleInput tooMany = builtIn();
    countOf(tooMany, Side::Attack, 9) = 400'000'000; // 7 × 400,000,000 leaves 32 bits
    countOf(tooMany, Side::Defence, 1) = 1;
    const BattleValue refused = battleValue(tooMany);
    QCOMPARE(refused.state, BattleValue::State::Refused);
    QCOMPARE(refused.reason, errorOf([&] { computeOutcome(tooMany); }));
    QVERIFY(!refused.reason.isEmpty());
}

void TestPlanner::lossesMeetWholeNumbers_data()
{
    QTest::addColumn<Goal::Bound>("bound");
    QTest::addColumn<int>("percent");
    QTest::addColumn<qint64>("lost");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<bool>("met");
    // 20 % of 13 is 2.6 units: at least needs 3, at most allows 2.
    QTest::newRow("at least 20 % of 13, 3 lost") << Goal::Bound::AtLeast << 20 << qint64(3) << qint64(13) << true;
    QTest::newRow("at least 20 % of 13, 2 lost") << Goal::Bound::AtLeast << 20 << qint64(2) << qint64(13) << false;
    QTest::newRow("at most 20 % of 13, 2 lost") << Goal::Bound::AtMost << 20 << qint64(2) << qint64(13) << true;
    QTest::newRow("at most 20 % of 13, 3 lost") << Goal::Bound::AtMost << 20 << qint64(3) << qint64(13) << false;
    QTest::newRow("exactly 20 % meets both") << Goal::Bound::AtLeast << 20 << qint64(2) << qint64(10) << true;
    QTest::newRow("wipe-out needs every unit")
        << Goal::Bound::AtLeast << 100 << qint64(999'999) << qint64(1'000'000) << false;
    QTest::newRow("at most 0 % means none lost") << Goal::Bound::AtMost << 0 << qint64(1) << qint64(int32Max) << false;
    QTest::newRow("large sums stay exact")
        << Goal::Bound::AtLeast << 33 << qint64(6'378'941'532) << qint64(9 * int32Max) << true;
}

void TestPlanner::lossesMeetWholeNumbers()
{
    QFETCH(Goal::Bound, bound);
    QFETCH(int, percent);
    QFETCH(qint64, lost);
    QFETCH(qint64, units);
    QFETCH(bool, met);
    QCOMPARE(lossesMeet(Goal{Side::Defence, bound, percent}, lost, units), met);
}

void TestPlanner::solverMatchesBruteForce_data()
{
    QTest::addColumn<Side>("reinforce");
    QTest::addColumn<Side>("measured");
    QTest::addColumn<Goal::Bound>("bound");
    QTest::addColumn<bool>("wholeRange");
    for (const bool whole : {true, false}) {
        for (const Side r : {Side::Attack, Side::Defence}) {
            for (const Side m : {Side::Attack, Side::Defence}) {
                for (const Goal::Bound b : {Goal::Bound::AtLeast, Goal::Bound::AtMost}) {
                    const QString name =
                        QStringLiteral("reinforce %1, measure %2, %3")
                            .arg(r == Side::Attack ? u"attack" : u"defence", m == Side::Attack ? u"attack" : u"defence",
                                 b == Goal::Bound::AtLeast ? u"at least" : u"at most");
                    QTest::newRow(qPrintable(name + (whole ? u", every count"_qs : u", first counts"_qs)))
                        << r << m << b << whole;
                }
            }
        }
    }
}

void TestPlanner::solverMatchesBruteForce()
{
    QFETCH(Side, reinforce);
    QFETCH(Side, measured);
    QFETCH(Goal::Bound, bound);
    QFETCH(bool, wholeRange);
    std::mt19937_64 rng(0x5eed0000u + 16u * wholeRange + 8u * unsigned(reinforce) + 2u * unsigned(measured) +
                        unsigned(bound));
    const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Every count: a sheet cost so large that at most a few hundred units fit the sum's 32 bits, so brute force
    // tries every count the solver may answer, unreachable included. First counts: the natural limits (hundreds of
    // millions), brute force over the first few hundred; an answer beyond them must be checked at n and n − 1.
    const int cases = wholeRange ? 400 : 150;
    const std::int64_t tried = 600;
    int found = 0;
    int unreachable = 0;
    for (int c = 0; c < cases; ++c) {
        // A random table of 2 to 4 types; values 0..200, bonuses often 0, a few types without power.
        const int types = uniform(2, 4);
        BattleInput in;
        in.units.resize(std::size_t(types));
        for (int t = 0; t < types; ++t) {
            BattleInput::Unit &u = in.units[std::size_t(t)];
            u.name = QStringLiteral("Тип %1").arg(t + 1);
            u.att = uniform(0, 9) == 0 ? 0 : uniform(1, 200);
            u.def = uniform(0, 9) == 0 ? 0 : uniform(1, 200);
            for (int k = 0; k < types; ++k)
                u.bonus.push_back(uniform(0, 2) == 0 ? uniform(0, 200) : 0);
            u.amountA = uniform(0, 3) == 0 ? 0 : uniform(0, 40);
            u.amountD = uniform(0, 3) == 0 ? 0 : uniform(0, 40);
            u.cost = uniform(0, 100);
            u.upk = uniform(0, 30);
            u.sheetCost = u.cost;
            u.sheetUpk = u.upk;
            in.sheetOrder.push_back(t + 1);
        }
        std::shuffle(in.sheetOrder.begin(), in.sheetOrder.end(), rng);
        const int ordinal = uniform(1, types);
        if (wholeRange)
            in.units[std::size_t(ordinal - 1)].sheetCost = int32Max / uniform(60, 400);
        const int percents[] = {0, 20, 25, 50, 100, uniform(0, 100), uniform(0, 100)};
        const Goal goal{measured, bound, percents[uniform(0, 6)]};

        const BattleInput::Unit &added = in.units[std::size_t(ordinal - 1)];
        const std::int64_t perUnit = std::max<std::int64_t>(
            {1, reinforce == Side::Attack ? added.att : added.def, added.sheetCost, added.sheetUpk});
        const std::int64_t limit = int32Max / perUnit - countOf(in, reinforce, ordinal);
        std::int64_t least = -1;
        for (std::int64_t n = 0; n <= (wholeRange ? limit : std::min(limit, tried)); ++n) {
            if (holdsWith(in, reinforce, ordinal, n, goal)) {
                least = n;
                break;
            }
        }
        const PlanAnswer a = solveOne(in, reinforce, goal, ordinal);
        const QByteArray what = QStringLiteral("case %1: goal %2, type %3, answer %4 (%5), brute force %6")
                                    .arg(c)
                                    .arg(goal.text())
                                    .arg(ordinal)
                                    .arg(a.added)
                                    .arg(a.reason)
                                    .arg(least)
                                    .toUtf8();
        QCOMPARE(a.maxAdded, limit);
        if (!wholeRange && least < 0 && a.state == PlanAnswer::State::Found) {
            QVERIFY2(a.added > tried, what.constData());
            QVERIFY2(holdsWith(in, reinforce, ordinal, a.added, goal), what.constData());
            QVERIFY2(!holdsWith(in, reinforce, ordinal, a.added - 1, goal), what.constData());
            ++found;
        } else if (least < 0) {
            QVERIFY2(a.state == PlanAnswer::State::Unreachable, what.constData());
            QVERIFY2(a.state == PlanAnswer::State::Unreachable, what.constData());
            ++unreachable;
        } else {
            QVERIFY2(a.state == PlanAnswer::State::Found, what.constData());
            QVERIFY2(a.added == least, what.constData());
            QCOMPARE(a.count(), countOf(in, reinforce, ordinal) + least);
            ++found;
        }
    }
    // Both outcomes must have been exercised, or the table of cases proves little.
    QVERIFY(found > cases / 10);
    QVERIFY(unreachable > cases / 40);
}

void TestPlanner::solverFindsARunInTheMiddle()
{
    // The defence has a huge bonus against the added type: as its share of the attack grows, SD grows faster than
    // SA at first and slower later, so SA ÷ SD falls and then rises. The goal "the defence loses at most 5 %" is
    // then met only on a run of counts in the middle: no test at a single count tells on which side of it the least
    // n lies, so bisection has nothing to go by.
    BattleInput in;
    in.units.resize(3);
    in.units[0] = {QStringLiteral("Обоз"), 1, 1, {0, 0, 0}, 0, 0, 1, 1, 1, 1};
    in.units[1] = {QStringLiteral("Рыцарь"), 10, 1, {0, 0, 0}, 10, 0, 1, 1, 1, 1};
    in.units[2] = {QStringLiteral("Страж"), 1, 1, {3000, 0, 0}, 0, 100, 1, 1, 1, 1};
    in.sheetOrder = {3, 2, 1};
    const Goal goal{Side::Defence, Goal::Bound::AtMost, 5};

    std::int64_t first = -1;
    std::int64_t last = -1;
    for (std::int64_t n = 0; n <= 20'000; ++n) {
        if (holdsWith(in, Side::Attack, 1, n, goal)) {
            first = first < 0 ? n : first;
            last = n;
        }
    }
    QVERIFY2(first > 0 && last < 20'000, "the fixture no longer meets the goal only in the middle");

    const PlanAnswer a = solveOne(in, Side::Attack, goal, 1);
    QCOMPARE(a.state, PlanAnswer::State::Found);
    QCOMPARE(a.added, first);
}

void TestPlanner::solverDecidesWhatWasUndecided_data()
{
    // Goals "the reinforced side itself loses at most 0 %" that the search used to leave undecided: the answers lie
    // tens of millions of counts out, and in the last 1 % below each, where one unit of the type is still lost
    // (m·f between 1 and 1.01), the bound it had could drop nothing. The least answers below were confirmed once by
    // trying every count from 0 upward.
    QTest::addColumn<BattleInput>("input");
    QTest::addColumn<Side>("reinforce");
    QTest::addColumn<int>("ordinal");
    QTest::addColumn<qint64>("least");
    // The built-in table: 4,527 militia and one man-at-arms defend (SD 9,061); militia alone attack.
    BattleInput militia = builtIn();
    countOf(militia, Side::Defence, 1) = 4'527;
    countOf(militia, Side::Defence, 7) = 1;
    QTest::newRow("82 million militia") << militia << Side::Attack << 1 << qint64(82'101'721);
    // Found by a random search over small tables with the old bound; each had been "не определено".
    QTest::newRow("defence, no bonuses") << tableOf({{5, 6, 0, 0, 0, 1811, 33, 10}, {9, 2, 0, 0, 1308, 2855, 50, 8}},
                                                    {1, 2})
                                         << Side::Defence << 2 << qint64(34'631'275);
    QTest::newRow("defence, bonuses both ways")
        << tableOf({{9, 2, 20, 0, 895, 0, 13, 9}, {9, 1, 0, 90, 1140, 2113, 12, 7}}, {1, 2}) << Side::Defence << 1
        << qint64(83'848'469);
    QTest::newRow("attack, no bonuses") << tableOf({{8, 1, 0, 0, 0, 793, 49, 9}, {2, 7, 0, 0, 2771, 1610, 6, 6}},
                                                   {1, 2})
                                        << Side::Attack << 2 << qint64(36'376'222);
    QTest::newRow("attack, a bonus against itself, sheet reversed")
        << tableOf({{9, 7, 0, 0, 126, 2616, 49, 2}, {3, 2, 0, 90, 1750, 0, 24, 9}}, {2, 1}) << Side::Attack << 2
        << qint64(37'256'310);
}

void TestPlanner::solverDecidesWhatWasUndecided()
{
    QFETCH(BattleInput, input);
    QFETCH(Side, reinforce);
    QFETCH(int, ordinal);
    QFETCH(qint64, least);
    const Goal goal{reinforce, Goal::Bound::AtMost, 0};
    const PlanAnswer a = solveOne(input, reinforce, goal, ordinal);
    QVERIFY2(a.state == PlanAnswer::State::Found, qPrintable(a.reason));
    QCOMPARE(a.added, least);
    QVERIFY(goalHolds(goal, a.value));
    // The resolution itself at n and n − 1, then the stretch just below the answer that used to defeat the search,
    // count by count, and counts spread evenly over the rest.
    QVERIFY(holdsWith(input, reinforce, ordinal, least, goal));
    for (std::int64_t n = least - 1; n >= least - 20'000; --n)
        QVERIFY2(!holdsWith(input, reinforce, ordinal, n, goal), qPrintable(QString::number(n)));
    for (std::int64_t n = 0; n < least; n += least / 2'000)
        QVERIFY2(!holdsWith(input, reinforce, ordinal, n, goal), qPrintable(QString::number(n)));
}

void TestPlanner::solverDecidesZeroLossGoals()
{
    // The random search that finds such cases: small tables, a few thousand units a side, the goal "the reinforced
    // side loses at most 0 %". With the old bound about one answer in twelve here came back undecided.
    std::mt19937_64 rng(0x0105e5u);
    const auto uniform = [&](std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
    };
    const std::int64_t tried = 300;
    int large = 0;
    int unreachable = 0;
    for (int c = 0; c < 150; ++c) {
        const int types = int(uniform(2, 3));
        std::vector<std::vector<std::int64_t>> rows;
        std::vector<int> order;
        for (int t = 0; t < types; ++t) {
            std::vector<std::int64_t> r{uniform(1, 9), uniform(1, 9)};
            for (int k = 0; k < types; ++k)
                r.push_back(uniform(0, 2) == 0 ? 10 * uniform(1, 10) : 0);
            r.push_back(uniform(0, 1) ? 0 : uniform(0, 3000));
            r.push_back(uniform(0, 1) ? 0 : uniform(0, 3000));
            r.push_back(uniform(0, 50));
            r.push_back(uniform(1, 10));
            rows.push_back(r);
            order.push_back(t + 1);
        }
        std::shuffle(order.begin(), order.end(), rng);
        const BattleInput in = tableOf(rows, order);
        const Side reinforce = uniform(0, 1) ? Side::Attack : Side::Defence;
        const Goal goal{reinforce, Goal::Bound::AtMost, 0};
        PlanRequest request{reinforce, goal, {}};
        for (int o = 1; o <= types; ++o)
            request.ordinals.push_back(o);
        for (const PlanAnswer &a : solvePlan(in, request)) {
            std::int64_t least = -1;
            for (std::int64_t n = 0; n <= std::min(a.maxAdded, tried) && least < 0; ++n) {
                if (holdsWith(in, reinforce, a.ordinal, n, goal))
                    least = n;
            }
            const QByteArray what = QStringLiteral("case %1, type %2: answer %3 (%4), brute force %5")
                                        .arg(c)
                                        .arg(a.ordinal)
                                        .arg(a.added)
                                        .arg(a.reason)
                                        .arg(least)
                                        .toUtf8();
            QVERIFY2(a.state != PlanAnswer::State::Undecided, what.constData());
            if (least >= 0) {
                QVERIFY2(a.state == PlanAnswer::State::Found && a.added == least, what.constData());
            } else if (a.state == PlanAnswer::State::Found) {
                QVERIFY2(a.added > tried, what.constData());
                QVERIFY2(holdsWith(in, reinforce, a.ordinal, a.added, goal), what.constData());
                QVERIFY2(!holdsWith(in, reinforce, a.ordinal, a.added - 1, goal), what.constData());
                large += a.added > 10'000'000;
            } else {
                QVERIFY2(!holdsWith(in, reinforce, a.ordinal, a.maxAdded, goal), what.constData());
                ++unreachable;
            }
        }
    }
    // The kind of answer that used to be undecided must be well represented, or the search proves little.
    QVERIFY2(large > 50, qPrintable(QString::number(large)));
    QVERIFY(unreachable > 10);
}

void TestPlanner::solveReportsProgress()
{
    // Each type's answer as it completes, the same as the table returned; duplicates asked for count once.
    const BattleInput in = largeArmies();
    PlanRequest request = allTypes(Side::Attack, Goal{Side::Defence, Goal::Bound::AtLeast, 100});
    request.ordinals.push_back(3);
    std::vector<PlanAnswer> seen;
    int reports = 0;
    SolveOptions options;
    options.progress = [&](const PlanProgress &p) {
        ++reports;
        QCOMPARE(p.typesTotal, unitTypeCount);
        if (p.answer) {
            seen.push_back(*p.answer);
            QCOMPARE(p.typesDone, int(seen.size()));
            QCOMPARE(p.ordinal, p.answer->ordinal);
            QCOMPARE(p.resolutions, p.answer->resolutions);
        } else {
            QCOMPARE(p.typesDone, int(seen.size()));
            QVERIFY(p.resolutions > 0 && p.resolutions % 64 == 0);
        }
    };
    options.progressEvery = 64;
    const std::vector<PlanAnswer> answers = solvePlan(in, request, options);
    QCOMPARE(seen.size(), std::size_t(unitTypeCount));
    std::int64_t resolutions = 0;
    for (const PlanAnswer &a : seen) {
        resolutions += a.resolutions / 64;
        const auto same =
            std::find_if(answers.begin(), answers.end(), [&](const PlanAnswer &b) { return b.ordinal == a.ordinal; });
        QVERIFY(same != answers.end());
        QVERIFY(sameAnswers({a}, {*same}));
    }
    QCOMPARE(reports, unitTypeCount + int(resolutions)); // the reports within the searches, every 64 resolutions
    QVERIFY(resolutions > 0);
    QVERIFY(sameAnswers(answers, solvePlan(in, request)));
}

void TestPlanner::solveCancels()
{
    const BattleInput in = largeArmies();
    const PlanRequest request = allTypes(Side::Attack, Goal{Side::Attack, Goal::Bound::AtMost, 5});
    std::atomic_bool cancel{true};
    SolveOptions options;
    options.cancel = &cancel;
    int answered = 0;
    options.progress = [&](const PlanProgress &p) { answered += p.answer != nullptr; };
    // Set before the start: no search runs.
    QVERIFY_THROWS_EXCEPTION(PlanCancelled, solvePlan(in, request, options));
    QCOMPARE(answered, 0);

    // Set after the third answer: the fourth type is never answered.
    cancel = false;
    options.progress = [&](const PlanProgress &p) {
        answered += p.answer != nullptr;
        if (answered == 3)
            cancel = true;
    };
    QVERIFY_THROWS_EXCEPTION(PlanCancelled, solvePlan(in, request, options));
    QCOMPARE(answered, 3);

    // Set in the middle of a type's search: it stops there, with no answer for that type.
    cancel = false;
    answered = 0;
    int within = 0;
    options.progressEvery = 16;
    options.progress = [&](const PlanProgress &p) {
        answered += p.answer != nullptr;
        if (!p.answer && ++within == 2)
            cancel = true;
    };
    QVERIFY_THROWS_EXCEPTION(PlanCancelled, solvePlan(in, request, options));
    QCOMPARE(within, 2);

    // A flag that stays clear changes nothing.
    cancel = false;
    options.progress = nullptr;
    QVERIFY(sameAnswers(solvePlan(in, request, options), solvePlan(in, request)));
}

void TestPlanner::solveOnWorkerThreads()
{
    // Two solves at once on worker threads, each on its own copy of the input, give the calling thread's answers
    // bit for bit (with the x87 arithmetic this also checks the workers' precision control).
    BattleInput militia = builtIn();
    countOf(militia, Side::Defence, 1) = 4'527;
    countOf(militia, Side::Defence, 7) = 1;
    const struct
    {
        BattleInput input;
        PlanRequest request;
    } jobs[] = {
        {largeArmies(), allTypes(Side::Attack, Goal{Side::Defence, Goal::Bound::AtLeast, 37})},
        {militia, allTypes(Side::Attack, Goal{Side::Attack, Goal::Bound::AtMost, 0})},
    };
    std::vector<PlanAnswer> onWorker[2];
    {
        std::vector<std::thread> workers;
        for (int j = 0; j < 2; ++j) {
            workers.emplace_back([&onWorker, j, input = jobs[j].input, request = jobs[j].request] {
                onWorker[j] = solvePlan(input, request, SolveOptions{});
            });
        }
        for (std::thread &w : workers)
            w.join();
    }
    for (int j = 0; j < 2; ++j)
        QVERIFY(sameAnswers(onWorker[j], solvePlan(jobs[j].input, jobs[j].request)));

    // A flag set by this thread stops a worker's solve.
    std::atomic_bool cancel{false};
    std::atomic_int solves{0};
    bool cancelled = false;
    std::thread worker([&, input = jobs[0].input, request = jobs[0].request] {
        SolveOptions options;
        options.cancel = &cancel;
        try {
            for (;;) {
                solvePlan(input, request, options);
                ++solves;
            }
        } catch (const PlanCancelled &) {
            cancelled = true;
        }
    });
    while (solves < 2)
        std::this_thread::yield();
    cancel = true;
    worker.join();
    QVERIFY(cancelled);
}

void TestPlanner::answerTableOnLargeArmies()
{
    // A million units a side: every answer checked with the resolution at n and n − 1, the table in cost order.
    BattleInput in = builtIn();
    for (int o = 1; o <= unitTypeCount; ++o) {
        countOf(in, Side::Attack, o) = 100'000 + 1'000 * o;
        countOf(in, Side::Defence, o) = 120'000 - 1'500 * o;
    }
    for (const Goal &goal : {Goal{Side::Defence, Goal::Bound::AtLeast, 100}, Goal{Side::Attack, Goal::Bound::AtMost, 5},
                             Goal{Side::Defence, Goal::Bound::AtLeast, 37}}) {
        PlanRequest request{Side::Attack, goal, {}};
        for (int o = 1; o <= unitTypeCount; ++o)
            request.ordinals.push_back(o);
        const std::vector<PlanAnswer> answers = solvePlan(in, request);
        QCOMPARE(answers.size(), std::size_t(unitTypeCount));
        std::int64_t lastCost = -1;
        bool unreachableSeen = false;
        for (const PlanAnswer &a : answers) {
            const QByteArray what = QStringLiteral("%1, %2: %3").arg(goal.text(), a.name, a.reason).toUtf8();
            QVERIFY2(a.state != PlanAnswer::State::Undecided, what.constData());
            if (a.state != PlanAnswer::State::Found) {
                unreachableSeen = true;
                continue;
            }
            QVERIFY2(!unreachableSeen, "a found answer after an unreachable one");
            QVERIFY(a.hireCost >= lastCost);
            lastCost = a.hireCost;
            QCOMPARE(a.hireCost, a.added * builtInUnitTypes[std::size_t(a.ordinal - 1)].cost);
            QCOMPARE(a.upkeep, a.added * builtInUnitTypes[std::size_t(a.ordinal - 1)].upk);
            QVERIFY2(holdsWith(in, Side::Attack, a.ordinal, a.added, goal), what.constData());
            QVERIFY2(a.added == 0 || !holdsWith(in, Side::Attack, a.ordinal, a.added - 1, goal), what.constData());
            QVERIFY(goalHolds(goal, a.value));
        }
    }
}

void TestPlanner::unreachableReasons()
{
    const Goal wipeOut{Side::Defence, Goal::Bound::AtLeast, 100};
    // A type without attack changes nothing when it attacks.
    BattleInput in = builtIn();
    in.units[0].att = 0;
    countOf(in, Side::Attack, 2) = 10;
    countOf(in, Side::Defence, 9) = 1000;
    PlanAnswer a = solveOne(in, Side::Attack, wipeOut, 1);
    QCOMPARE(a.state, PlanAnswer::State::Unreachable);
    QVERIFY2(a.reason.contains(u"сила атаки 0"), qPrintable(a.reason));
    QCOMPARE(answerStateText(a.state), u"недостижимо"_qs);

    // 400 million defending cuirassiers need an attack strength beyond 32 bits: the sheet's upkeep sum of militia
    // (5 each) reaches its 32 bits first.
    in = builtIn();
    countOf(in, Side::Attack, 1) = 1;
    countOf(in, Side::Defence, 9) = 400'000'000;
    a = solveOne(in, Side::Attack, wipeOut, 1);
    QCOMPARE(a.state, PlanAnswer::State::Unreachable);
    QCOMPARE(a.maxAdded, int32Max / 5 - 1);
    QVERIFY2(a.reason.contains(u"сумма содержания «Ополченец»"), qPrintable(a.reason));

    // The power limit: a cost-free type whose attack of 7 leaves 32 bits from 306,783,379 units on.
    in.units[8].sheetCost = in.units[8].sheetUpk = 0;
    countOf(in, Side::Defence, 9) = 0;
    countOf(in, Side::Defence, 1) = 1'000'000'000;
    a = solveOne(in, Side::Attack, wipeOut, 9);
    QCOMPARE(a.state, PlanAnswer::State::Unreachable);
    QCOMPARE(a.maxAdded, int32Max / 7);
    QVERIFY2(a.reason.contains(u"сила атаки «Кирасир»"), qPrintable(a.reason));

    // No defence at all: never a battle.
    in = builtIn();
    countOf(in, Side::Attack, 3) = 5;
    a = solveOne(in, Side::Attack, Goal{Side::Attack, Goal::Bound::AtMost, 50}, 3);
    QCOMPARE(a.state, PlanAnswer::State::Unreachable);
    QVERIFY2(a.reason.contains(u"сила защиты равна 0"), qPrintable(a.reason));
}

void TestPlanner::refusals_data()
{
    QTest::addColumn<int>("what");
    QTest::addColumn<QString>("message");
    QTest::newRow("no type chosen") << 0 << u"Не выбран ни один тип юнита: подбирать нечего"_qs;
    QTest::newRow("goal above 100") << 1 << u"Цель 101 % вне допустимых значений от 0 до 100"_qs;
    QTest::newRow("goal below 0") << 2 << u"Цель -1 % вне допустимых значений от 0 до 100"_qs;
    QTest::newRow("negative count")
        << 3 << u"Количество «Гусар» отрицательно: подбор работает только с количествами от 0"_qs;
    QTest::newRow("power beyond 32 bits") << 4 << QString(); // the resolution's own message
}

void TestPlanner::refusals()
{
    QFETCH(int, what);
    QFETCH(QString, message);
    BattleInput in = builtIn();
    countOf(in, Side::Attack, 2) = 10;
    countOf(in, Side::Defence, 5) = 10;
    PlanRequest request{Side::Attack, Goal{Side::Defence, Goal::Bound::AtLeast, 50}, {1, 2}};
    switch (what) {
    case 0:
        request.ordinals.clear();
        break;
    case 1:
        request.goal.percent = 101;
        break;
    case 2:
        request.goal.percent = -1;
        break;
    case 3:
        countOf(in, Side::Defence, 8) = -3;
        break;
    case 4:
        countOf(in, Side::Attack, 9) = 400'000'000;
        message = errorOf([&] { computeOutcome(in); });
        QVERIFY(message.contains(u"не помещается в 32-битное целое"));
        break;
    }
    const BattleInput before = in;
    QCOMPARE(errorOf([&] { solvePlan(in, request); }), message);
    QCOMPARE(errorOf([&] { chartSeries(in, Side::Attack, 2, 100); }), what == 3 || what == 4 ? message : QString());
    QCOMPARE(in.units[1].amountA, before.units[1].amountA);
}

void TestPlanner::percentParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value"); // -1: refused
    QTest::newRow("plain") << u"50"_qs << 50;
    QTest::newRow("spaces") << u" 7 "_qs << 7;
    QTest::newRow("zero") << u"0"_qs << 0;
    QTest::newRow("hundred") << u"100"_qs << 100;
    QTest::newRow("above") << u"101"_qs << -1;
    QTest::newRow("negative") << u"-1"_qs << -1;
    QTest::newRow("fraction") << u"12,5"_qs << -1;
    QTest::newRow("decimal point") << u"12.5"_qs << -1;
    QTest::newRow("letters") << u"пять"_qs << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestPlanner::percentParsing()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    if (value >= 0) {
        QCOMPARE(parsePercent(text), value);
        return;
    }
    QCOMPARE(errorOf([&] { parsePercent(text); }),
             u"«%1» не является целым числом от 0 до 100: цель в процентах не задана"_qs.arg(text));
}

void TestPlanner::chartFollowsTheBattle()
{
    BattleInput in = builtIn();
    countOf(in, Side::Attack, 8) = 100;
    countOf(in, Side::Defence, 2) = 300;
    const Goal goal{Side::Defence, Goal::Bound::AtLeast, 100};
    const PlanAnswer a = solveOne(in, Side::Attack, goal, 9);
    QCOMPARE(a.state, PlanAnswer::State::Found);
    const std::int64_t end = chartEnd(a);
    QCOMPARE(end, std::max<std::int64_t>(2 * a.added, 20));

    const std::vector<ChartPoint> series = chartSeries(in, Side::Attack, 9, end);
    QVERIFY(series.size() <= 200 && series.size() >= std::min<std::size_t>(200, std::size_t(end) / 2));
    QCOMPARE(series.front().added, 0);
    QCOMPARE(series.back().added, end);
    for (std::size_t i = 0; i < series.size(); ++i) {
        const ChartPoint &p = series[i];
        if (i > 0)
            QVERIFY(p.added > series[i - 1].added);
        BattleInput at = in;
        countOf(at, Side::Attack, 9) += p.added;
        const BattleValue v = battleValue(at);
        QCOMPARE(p.state, v.state);
        QCOMPARE(p.lossPercentA, v.attack.unitsLostPercent().value_or(0));
        QCOMPARE(p.lossPercentD, v.defence.unitsLostPercent().value_or(0));
        QCOMPARE(p.hireLostD, v.defence.hireLost);
        if (p.added >= a.added) // a wipe-out, once reached by adding cuirassiers, stays
            QCOMPARE(p.lossPercentD, 100.0);
    }
    // A short range gives every count once.
    const std::vector<ChartPoint> every = chartSeries(in, Side::Attack, 9, 30);
    QCOMPARE(every.size(), std::size_t(31));
    QCOMPARE(every.back().added, 30);
}

QTEST_GUILESS_MAIN(TestPlanner)
#include "tst_planner.moc"
