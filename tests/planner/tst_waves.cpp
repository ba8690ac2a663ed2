#include "battle/resolution.h"
#include "builtininput.h"
#include "catalogue/unittable.h"
#include "errorof.h"
#include "planner/goal.h"
#include "planner/waves.h"

#include <QTest>

#include <limits>
#include <random>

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

std::int64_t &countOf(BattleInput &in, Side side, int ordinal)
{
    BattleInput::Unit &u = in.units[std::size_t(ordinal - 1)];
    return side == Side::Attack ? u.amountA : u.amountD;
}

/// A random table of 2 to 4 types with values 0..200, bonuses often 0, a few types without power.
BattleInput randomBattle(std::mt19937_64 &rng, int maxCount)
{
    const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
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
        u.amountA = uniform(0, 3) == 0 ? 0 : uniform(0, maxCount);
        u.amountD = uniform(0, 3) == 0 ? 0 : uniform(0, maxCount);
        u.cost = uniform(0, 100);
        u.upk = uniform(0, 30);
        u.sheetCost = u.cost;
        u.sheetUpk = u.upk;
        in.sheetOrder.push_back(t + 1);
    }
    std::shuffle(in.sheetOrder.begin(), in.sheetOrder.end(), rng);
    return in;
}

/// Whether fresh waves with `added` more of `ordinal` in the attack meet the goal within `waves`.
bool wavesMeet(BattleInput in, int ordinal, std::int64_t added, const Goal &goal, int waves)
{
    countOf(in, Side::Attack, ordinal) += added;
    return runChain(in, {ChainKind::FreshWaves, goal, waves}).stop == ChainStop::GoalMet;
}

} // namespace

Q_DECLARE_METATYPE(ChainKind)
Q_DECLARE_METATYPE(ChainStop)
Q_DECLARE_METATYPE(Side)
Q_DECLARE_METATYPE(Goal::Bound)

class TestWaves : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chainMatchesTheResolutionByHand_data();
    void chainMatchesTheResolutionByHand();
    void stopReasons_data();
    void stopReasons();
    void refusals_data();
    void refusals();
    void fewestWavesIsTheFirstWaveMeetingTheGoal();
    void perWaveMatchesBruteForce_data();
    void perWaveMatchesBruteForce();
    void perWaveWhereMoreUnitsDoLess();
    void perWaveOnLargeArmies();
    void perWaveCancelAndProgress();
};

void TestWaves::chainMatchesTheResolutionByHand_data()
{
    QTest::addColumn<ChainKind>("kind");
    QTest::addColumn<bool>("withGoal");
    QTest::newRow("fresh waves, no goal") << ChainKind::FreshWaves << false;
    QTest::newRow("fresh waves, a goal") << ChainKind::FreshWaves << true;
    QTest::newRow("to the end, no goal") << ChainKind::ToTheEnd << false;
    QTest::newRow("to the end, a goal") << ChainKind::ToTheEnd << true;
}

void TestWaves::chainMatchesTheResolutionByHand()
{
    QFETCH(ChainKind, kind);
    QFETCH(bool, withGoal);
    std::mt19937_64 rng(0x3a7e0000u + 2u * unsigned(kind) + unsigned(withGoal));
    const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int waves = 0;
    int longChains = 0;
    for (int c = 0; c < 1500; ++c) {
        const BattleInput in = randomBattle(rng, uniform(0, 1) ? 60 : 200'000);
        std::optional<Goal> goal;
        if (withGoal)
            goal = Goal{uniform(0, 1) ? Side::Attack : Side::Defence,
                        uniform(0, 1) ? Goal::Bound::AtLeast : Goal::Bound::AtMost, uniform(0, 100)};
        const int limit = uniform(1, 40);
        const WaveChain chain = runChain(in, {kind, goal, limit});
        const QByteArray what = QStringLiteral("case %1").arg(c).toUtf8();

        // The calculator by hand: each wave's counts typed in, "Результат", its survivors typed in for the next.
        BattleInput sheet = in;
        std::int64_t lostA = 0, lostD = 0, engagedA = 0, hireA = 0, hireD = 0, startA = 0, startD = 0;
        for (const int o : in.sheetOrder) {
            startA += in.units[std::size_t(o - 1)].amountA;
            startD += in.units[std::size_t(o - 1)].amountD;
        }
        std::size_t row = 0;
        for (;; ++row) {
            const BattleOutcome out = computeOutcome(sheet);
            if (out.stopped) {
                QVERIFY2(chain.stop == ChainStop::Stopped, what.constData());
                break;
            }
            QVERIFY2(row < chain.rows.size(), what.constData());
            const WaveRow &r = chain.rows[row];
            QCOMPARE(r.wave, int(row + 1));
            QCOMPARE(r.rule, out.rule);
            QCOMPARE(r.sa, out.sa);
            QCOMPARE(r.sd, out.sd);
            const std::vector<RowResult> results = rowResults(sheet, out);
            std::int64_t beforeA = 0, beforeD = 0, waveLostA = 0, waveLostD = 0, waveHireA = 0, waveHireD = 0;
            for (std::size_t i = 0; i < results.size(); ++i) {
                const std::size_t u = std::size_t(in.sheetOrder[i] - 1);
                BattleInput::Unit &unit = sheet.units[u];
                beforeA += unit.amountA;
                beforeD += unit.amountD;
                waveLostA += results[i].lostA;
                waveLostD += results[i].lostD;
                waveHireA += results[i].lostA * unit.cost;
                waveHireD += results[i].lostD * unit.cost;
                QCOMPARE(r.leftA[u], results[i].restA);
                QCOMPARE(r.leftD[u], results[i].restD);
                unit.amountA = kind == ChainKind::FreshWaves ? in.units[u].amountA : results[i].restA;
                unit.amountD = results[i].restD;
            }
            lostA += waveLostA;
            lostD += waveLostD;
            engagedA += beforeA;
            hireA += waveHireA;
            hireD += waveHireD;
            QCOMPARE(r.attack.before, beforeA);
            QCOMPARE(r.defence.before, beforeD);
            QCOMPARE(r.attack.lost, waveLostA);
            QCOMPARE(r.defence.lost, waveLostD);
            QCOMPARE(r.attack.left, beforeA - waveLostA);
            QCOMPARE(r.defence.left, beforeD - waveLostD);
            QCOMPARE(r.attack.hireLost, waveHireA);
            QCOMPARE(r.defence.hireLost, waveHireD);
            QCOMPARE(r.attack.hireLostTotal, hireA);
            QCOMPARE(r.defence.hireLostTotal, hireD);
            QCOMPARE(r.attack.lostTotal, lostA);
            QCOMPARE(r.defence.lostTotal, lostD);
            const std::int64_t unitsA = kind == ChainKind::FreshWaves ? engagedA : startA;
            QCOMPARE(r.attack.engagedTotal, unitsA);
            QCOMPARE(r.defence.engagedTotal, startD);
            QCOMPARE(r.attack.lossPercent().value(), 100.0 * double(waveLostA) / double(beforeA));
            QCOMPARE(r.defence.lossPercentTotal().value(), 100.0 * double(lostD) / double(startD));
            const bool met = goal && (goal->measured == Side::Attack ? lossesMeet(*goal, lostA, unitsA)
                                                                     : lossesMeet(*goal, lostD, startD));
            QCOMPARE(r.goalMet, met);
            if (met) {
                QVERIFY2(chain.stop == ChainStop::GoalMet, what.constData());
                ++row;
                break;
            }
            if (waveLostD == 0 && (kind == ChainKind::FreshWaves || waveLostA == 0)) {
                // Every later wave is this one again. Work them out to the limit: only if one of them meets the
                // goal (the fresh attack's share of losses moving toward this wave's) does the chain go on.
                bool metLater = false;
                std::int64_t laterLost = lostA;
                std::int64_t laterUnits = engagedA;
                for (int j = int(row) + 2; j <= limit && goal && kind == ChainKind::FreshWaves && !metLater; ++j) {
                    const BattleOutcome again = computeOutcome(sheet);
                    for (const RowResult &res : rowResults(sheet, again))
                        laterLost += res.lostA;
                    laterUnits += beforeA;
                    metLater = goal->measured == Side::Attack && lossesMeet(*goal, laterLost, laterUnits);
                }
                if (!metLater) {
                    QVERIFY2(chain.stop == ChainStop::NoLosses, what.constData());
                    ++row;
                    break;
                }
            }
            if (int(row + 1) == limit) {
                QVERIFY2(chain.stop == ChainStop::Limit, what.constData());
                ++row;
                break;
            }
        }
        QCOMPARE(chain.rows.size(), row);
        QVERIFY(!chain.stopText.isEmpty());
        waves += int(row);
        longChains += row >= 4;
    }
    // Enough chains must run several waves, or the comparison proves little about the waves after the first.
    QVERIFY2(longChains > 40, qPrintable(QString::number(longChains)));
    QVERIFY(waves > 1500);
}

void TestWaves::stopReasons_data()
{
    QTest::addColumn<ChainKind>("kind");
    QTest::addColumn<int>("fixture");
    QTest::addColumn<int>("limit");
    QTest::addColumn<ChainStop>("stop");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("text");
    // 0: 300 halberdiers against 1,000 militia: the defence loses 20 % of what is left each wave.
    // 1: the same with the goal "the defence loses at least 50 %".
    // 2: 1,000 cuirassiers against 100 militia: wiped out in one wave.
    // 3: 10 militia against 1,000 cuirassiers: the attack dies, the defence loses nothing.
    // 4: pikemen without defence value defending: no strength.
    QTest::newRow("limit") << ChainKind::FreshWaves << 0 << 3 << ChainStop::Limit << 3
                           << u"достигнут предел волн: 3"_qs;
    QTest::newRow("goal met") << ChainKind::FreshWaves << 1 << 100 << ChainStop::GoalMet << 4
                              << u"цель достигнута после волны 4: потери защиты не менее 50 %"_qs;
    QTest::newRow("fresh waves: a side has no units") << ChainKind::FreshWaves << 2 << 100 << ChainStop::Stopped << 1
                                                      << u"волна 2 не состоится: у защиты не осталось юнитов"_qs;
    QTest::newRow("to the end: the attack dies")
        << ChainKind::ToTheEnd << 3 << 100 << ChainStop::Stopped << 1 << u"волна 2 не состоится: у атаки нет юнитов"_qs;
    QTest::newRow("fresh waves: no losses") << ChainKind::FreshWaves << 3 << 100 << ChainStop::NoLosses << 1
                                            << u"волна не наносит потерь: следующие повторяли бы волну 1"_qs;
    // 5: one militiaman against one: rule c, fractions 0.8 and 0.2 of a single unit, nobody is lost.
    QTest::newRow("to the end: no losses") << ChainKind::ToTheEnd << 5 << 100 << ChainStop::NoLosses << 1
                                           << u"волна не наносит потерь: следующие повторяли бы волну 1"_qs;
    // 6: ten swordsmen (attack 1) against five shieldmen (defence 3): the first wave costs the attack 40 %, the
    // second 20 % and the defence nothing; repeated, it brings the attack's 30 % over the chain to 25 % at wave 4.
    QTest::newRow("a wave without losses, then the goal")
        << ChainKind::FreshWaves << 6 << 100 << ChainStop::GoalMet << 4
        << u"цель достигнута после волны 4: потери атаки не более 25 %"_qs;
    QTest::newRow("the goal beyond the limit") << ChainKind::FreshWaves << 6 << 3 << ChainStop::NoLosses << 2
                                               << u"волна не наносит потерь: следующие повторяли бы волну 2"_qs;
    QTest::newRow("no strength at once")
        << ChainKind::FreshWaves << 4 << 100 << ChainStop::Stopped << 0
        << u"волна 1 не состоится: Сила защиты равна 0: битвы нет, результат не рассчитывается"_qs;
}

void TestWaves::stopReasons()
{
    QFETCH(ChainKind, kind);
    QFETCH(int, fixture);
    QFETCH(int, limit);
    QFETCH(ChainStop, stop);
    QFETCH(int, rows);
    QFETCH(QString, text);
    BattleInput in = builtIn();
    std::optional<Goal> goal;
    switch (fixture) {
    case 0:
    case 1:
        countOf(in, Side::Attack, 3) = 300; // SA 900 against SD 2,000: rule c, the defence loses 0.2
        countOf(in, Side::Defence, 1) = 1000;
        if (fixture == 1)
            goal = Goal{Side::Defence, Goal::Bound::AtLeast, 50};
        break;
    case 2:
        countOf(in, Side::Attack, 9) = 1000;
        countOf(in, Side::Defence, 1) = 100;
        break;
    case 3:
        countOf(in, Side::Attack, 1) = 10;
        countOf(in, Side::Defence, 9) = 1000;
        break;
    case 6:
        in.units.resize(2);
        in.units[0] = {QStringLiteral("Мечник"), 1, 1, {0, 0}, 10, 0, 10, 1, 10, 1};
        in.units[1] = {QStringLiteral("Щитоносец"), 0, 3, {0, 0}, 0, 5, 10, 1, 10, 1};
        in.sheetOrder = {2, 1};
        goal = Goal{Side::Attack, Goal::Bound::AtMost, 25};
        break;
    case 5:
        countOf(in, Side::Attack, 1) = 1;
        countOf(in, Side::Defence, 1) = 1;
        break;
    case 4:
        in.units[1].def = 0;
        countOf(in, Side::Attack, 1) = 10;
        countOf(in, Side::Defence, 2) = 10;
        break;
    }
    const WaveChain chain = runChain(in, {kind, goal, limit});
    QCOMPARE(chain.stop, stop);
    QCOMPARE(int(chain.rows.size()), rows);
    QCOMPARE(chain.stopText, text);
    QCOMPARE(chain.goalWave().has_value(), stop == ChainStop::GoalMet);
    if (fixture == 0 || fixture == 1) {
        // 1,000 → 800 → 640 → 512 → 410: 48.8 % lost after three waves, 59 % after four.
        const std::int64_t left[] = {800, 640, 512, 410};
        for (int i = 0; i < rows; ++i)
            QCOMPARE(chain.rows[std::size_t(i)].defence.left, left[i]);
        QCOMPARE(chain.rows.back().attack.engagedTotal, 300 * rows);
    }
    // The fewest fresh waves read off the chain worked out without the goal, as the page does when its goal does
    // not end the chain shown: where that chain ends on a wave without losses, the goal may lie in its repeats.
    if (goal && kind == ChainKind::FreshWaves) {
        const FewestWaves readOff = fewestWaves(runChain(in, {kind, std::nullopt, limit}), in, *goal, limit);
        QCOMPARE(readOff.waves, chain.goalWave());
        QCOMPARE(readOff.reason, chain.goalWave() ? QString() : chain.stopText);
    }
}

void TestWaves::refusals_data()
{
    QTest::addColumn<int>("what");
    QTest::addColumn<QString>("message");
    // Numbers are grouped the Russian way, with a no-break space.
    QTest::newRow("no waves") << 0 << u"Предел волн 0 вне допустимых значений от 1 до 10\u00a0000"_qs;
    QTest::newRow("too many waves") << 1 << u"Предел волн 10\u00a0001 вне допустимых значений от 1 до 10\u00a0000"_qs;
    QTest::newRow("goal above 100") << 2 << u"Цель 101 % вне допустимых значений от 0 до 100"_qs;
    QTest::newRow("negative count")
        << 3 << u"Количество «Гусар» отрицательно: подбор работает только с количествами от 0"_qs;
    QTest::newRow("power beyond 32 bits") << 4 << QString(); // the resolution's own message
}

void TestWaves::refusals()
{
    QFETCH(int, what);
    QFETCH(QString, message);
    BattleInput in = builtIn();
    countOf(in, Side::Attack, 2) = 10;
    countOf(in, Side::Defence, 5) = 10;
    ChainRequest chain{ChainKind::ToTheEnd, Goal{Side::Defence, Goal::Bound::AtLeast, 50}, 10};
    WavePlanRequest plan{Goal{Side::Defence, Goal::Bound::AtLeast, 50}, {1, 2}, 10};
    switch (what) {
    case 0:
    case 1:
        chain.limit = plan.waves = what == 0 ? 0 : 10'001;
        message.replace(u"Предел волн"_qs, u"%1"_qs);
        break;
    case 2:
        chain.goal->percent = plan.goal.percent = 101;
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
    // The limit's refusal names what it limits: the chain's waves, or the waves of the search.
    const auto expected = [&](const QString &limit) {
        return message.contains(u"%1"_qs) ? message.arg(limit) : message;
    };
    QCOMPARE(errorOf([&] { runChain(in, chain); }), expected(u"Предел волн"_qs));
    QCOMPARE(errorOf([&] { fewestPerWave(in, plan); }), expected(u"Число волн"_qs));
    QCOMPARE(errorOf([&] { fewestWaves(in, plan.goal, chain.limit); }), expected(u"Предел волн"_qs));
}

void TestWaves::fewestWavesIsTheFirstWaveMeetingTheGoal()
{
    std::mt19937_64 rng(0xfe3e57u);
    const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int found = 0;
    int foundOnAttack = 0;
    for (int c = 0; c < 600; ++c) {
        const BattleInput in = randomBattle(rng, 3000);
        const Goal goal{c % 2 == 0 ? Side::Defence : Side::Attack,
                        uniform(0, 1) ? Goal::Bound::AtLeast : Goal::Bound::AtMost, uniform(0, 100)};
        const FewestWaves answer = fewestWaves(in, goal, 30);
        // Brute force: the chain with the goal, and the first wave whose losses so far meet it.
        const WaveChain withGoal = runChain(in, {ChainKind::FreshWaves, goal, 30});
        const std::optional<int> first = withGoal.goalWave();
        QCOMPARE(answer.waves, first);
        QCOMPARE(answer.reason, first ? QString() : withGoal.stopText);
        // Read off the chain without a goal, as the page does when the goal does not end the chain it shows.
        const WaveChain without = runChain(in, {ChainKind::FreshWaves, std::nullopt, 30});
        const FewestWaves readOff = fewestWaves(without, in, goal, 30);
        QCOMPARE(readOff.waves, answer.waves);
        QCOMPARE(readOff.reason, answer.reason);
        found += first.has_value();
        foundOnAttack += first.has_value() && goal.measured == Side::Attack;
    }
    QVERIFY(found > 60 && found < 540);
    QVERIFY(foundOnAttack > 30);
}

void TestWaves::perWaveMatchesBruteForce_data()
{
    QTest::addColumn<Side>("measured");
    QTest::addColumn<Goal::Bound>("bound");
    for (const Side m : {Side::Attack, Side::Defence}) {
        for (const Goal::Bound b : {Goal::Bound::AtLeast, Goal::Bound::AtMost}) {
            QTest::newRow(qPrintable(QStringLiteral("measure %1, %2")
                                         .arg(m == Side::Attack ? u"attack" : u"defence",
                                              b == Goal::Bound::AtLeast ? u"at least" : u"at most")))
                << m << b;
        }
    }
}

void TestWaves::perWaveMatchesBruteForce()
{
    QFETCH(Side, measured);
    QFETCH(Goal::Bound, bound);
    std::mt19937_64 rng(0xb7f0000u + 2u * unsigned(measured) + unsigned(bound));
    const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int cases = 150;
    int found = 0;
    int unreachable = 0;
    for (int c = 0; c < cases; ++c) {
        BattleInput in = randomBattle(rng, 40);
        const int ordinal = uniform(1, int(in.units.size()));
        // A sheet cost so large that at most a few hundred units fit the sum's 32 bits: brute force tries every
        // count the search may answer, unreachable included.
        in.units[std::size_t(ordinal - 1)].sheetCost = int32Max / uniform(60, 300);
        const int percents[] = {0, 20, 25, 50, 100, uniform(0, 100), uniform(0, 100)};
        const Goal goal{measured, bound, percents[uniform(0, 6)]};
        const int waves = uniform(1, 6);

        const BattleInput::Unit &added = in.units[std::size_t(ordinal - 1)];
        const std::int64_t perUnit = std::max<std::int64_t>({1, added.att, added.sheetCost, added.sheetUpk});
        const std::int64_t limit = int32Max / perUnit - added.amountA;
        std::int64_t least = -1;
        for (std::int64_t n = 0; n <= limit; ++n) {
            if (wavesMeet(in, ordinal, n, goal, waves)) {
                least = n;
                break;
            }
        }
        const std::vector<WaveAnswer> answers = fewestPerWave(in, {goal, {ordinal}, waves});
        QCOMPARE(answers.size(), std::size_t(1));
        const WaveAnswer &a = answers.front();
        const QByteArray what = QStringLiteral("case %1: goal %2, %3 waves, type %4, answer %5 (%6), brute force %7")
                                    .arg(c)
                                    .arg(goal.text())
                                    .arg(waves)
                                    .arg(ordinal)
                                    .arg(a.added)
                                    .arg(a.reason)
                                    .arg(least)
                                    .toUtf8();
        QCOMPARE(a.maxAdded, limit);
        if (least < 0) {
            QVERIFY2(a.state == PlanAnswer::State::Unreachable, what.constData());
            ++unreachable;
        } else {
            QVERIFY2(a.state == PlanAnswer::State::Found, what.constData());
            QVERIFY2(a.added == least, what.constData());
            QCOMPARE(a.count(), added.amountA + least);
            QCOMPARE(a.hireCost, least * added.cost);
            BattleInput at = in;
            countOf(at, Side::Attack, ordinal) += least;
            QCOMPARE(a.waves, runChain(at, {ChainKind::FreshWaves, goal, waves}).goalWave().value());
            ++found;
        }
    }
    QVERIFY(found > cases / 10);
    QVERIFY(unreachable > cases / 40);
}

void TestWaves::perWaveWhereMoreUnitsDoLess()
{
    // The defence has a huge bonus against the added type: as its share of the attack grows, SD grows faster than
    // SA at first and slower later, so each wave does less harm and then more. "The defence loses at most 5 %" is
    // then met only on a run of counts in the middle, and bisection has nothing to go by.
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
        if (wavesMeet(in, 1, n, goal, 3)) {
            first = first < 0 ? n : first;
            last = n;
        }
    }
    QVERIFY2(first > 0 && last < 20'000, "the fixture no longer meets the goal only in the middle");
    const WaveAnswer a = fewestPerWave(in, {goal, {1}, 3}).front();
    QCOMPARE(a.state, PlanAnswer::State::Found);
    QCOMPARE(a.added, first);
}

void TestWaves::perWaveOnLargeArmies()
{
    // Up to a hundred thousand units a side: every answer checked with the chain at n and n − 1, cost order kept.
    BattleInput in = builtIn();
    for (int o = 1; o <= unitTypeCount; ++o) {
        countOf(in, Side::Attack, o) = 1'000 + 100 * o;
        countOf(in, Side::Defence, o) = 12'000 - 150 * o;
    }
    for (const Goal &goal :
         {Goal{Side::Defence, Goal::Bound::AtLeast, 100}, Goal{Side::Defence, Goal::Bound::AtLeast, 60},
          Goal{Side::Attack, Goal::Bound::AtMost, 30}}) {
        WavePlanRequest request{goal, {}, 20};
        for (int o = 1; o <= unitTypeCount; ++o)
            request.ordinals.push_back(o);
        const std::vector<WaveAnswer> answers = fewestPerWave(in, request);
        QCOMPARE(answers.size(), std::size_t(unitTypeCount));
        std::int64_t lastCost = -1;
        int foundCount = 0;
        for (const WaveAnswer &a : answers) {
            const QByteArray what = QStringLiteral("%1, %2: %3").arg(goal.text(), a.name, a.reason).toUtf8();
            QVERIFY2(a.state != PlanAnswer::State::Undecided, what.constData());
            if (a.state != PlanAnswer::State::Found)
                continue;
            ++foundCount;
            QVERIFY(a.hireCost >= lastCost);
            lastCost = a.hireCost;
            QVERIFY2(wavesMeet(in, a.ordinal, a.added, goal, 20), what.constData());
            QVERIFY2(a.added == 0 || !wavesMeet(in, a.ordinal, a.added - 1, goal, 20), what.constData());
        }
        QVERIFY(foundCount > 0);
    }
}

void TestWaves::perWaveCancelAndProgress()
{
    BattleInput in = builtIn();
    countOf(in, Side::Attack, 2) = 100;
    countOf(in, Side::Defence, 5) = 1000;
    WavePlanRequest request{Goal{Side::Defence, Goal::Bound::AtLeast, 100}, {1, 2, 3}, 10};
    std::atomic<bool> cancel = false;
    std::vector<int> seen;
    SearchControl control{&cancel, [&](int done, int total) {
                              QCOMPARE(total, 3);
                              seen.push_back(done);
                              cancel = done >= 2;
                          }};
    const std::vector<WaveAnswer> answers = fewestPerWave(in, request, control);
    QCOMPARE(seen, (std::vector<int>{1, 2, 3}));
    QCOMPARE(answers.size(), std::size_t(3));
    QCOMPARE(answers.back().ordinal, 3); // the type searched after the flag was set
    QCOMPARE(answers.back().state, PlanAnswer::State::Undecided);
    QCOMPARE(answers.back().reason, u"поиск прерван"_qs);
    for (std::size_t i = 0; i < 2; ++i)
        QVERIFY(answers[i].state != PlanAnswer::State::Undecided);
}

QTEST_GUILESS_MAIN(TestWaves)
#include "tst_waves.moc"
