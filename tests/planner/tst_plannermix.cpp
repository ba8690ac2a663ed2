#include "battle/resolution.h"
#include "builtininput.h"
#include "catalogue/unittable.h"
#include "errorof.h"
#include "planner/goal.h"
#include "planner/mix.h"
#include "planner/solver.h"
#include "planner/value.h"

#include <QTest>

#include <algorithm>
#include <atomic>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <thread>

using namespace orvane;
using orvane::test::errorOf;

namespace {

std::int64_t &countOf(BattleInput &in, Side side, int ordinal)
{
    BattleInput::Unit &u = in.units[std::size_t(ordinal - 1)];
    return side == Side::Attack ? u.amountA : u.amountD;
}

/// The battle with `added` (per request type) entered, run by the resolution.
BattleValue valueWith(BattleInput in, const MixRequest &r, const std::vector<std::int64_t> &added)
{
    for (std::size_t i = 0; i < r.types.size(); ++i)
        countOf(in, r.reinforce, r.types[i].ordinal) += added[i];
    return battleValue(in);
}

bool holdsWith(const BattleInput &in, const MixRequest &r, const std::vector<std::int64_t> &added)
{
    return goalHolds(r.goal, valueWith(in, r, added));
}

/// Objective, then units added: the order the search minimises in.
struct Cost
{
    std::int64_t objective = 0;
    std::int64_t units = 0;
    bool operator<(const Cost &o) const { return objective != o.objective ? objective < o.objective : units < o.units; }
    bool operator==(const Cost &o) const = default;
};

Cost costOf(const BattleInput &in, const MixRequest &r, const std::vector<std::int64_t> &added)
{
    Cost c;
    for (std::size_t i = 0; i < r.types.size(); ++i) {
        c.objective += added[i] * mixWeight(in.units[std::size_t(r.types[i].ordinal - 1)], r.objective, r.turns);
        c.units += added[i];
    }
    return c;
}

/// Every mix within the limits (each type's limit must be set), tried by the resolution: the cheapest that meets the
/// goal, or none.
std::optional<std::pair<Cost, std::vector<std::int64_t>>> enumerate(const BattleInput &in, const MixRequest &r)
{
    std::optional<std::pair<Cost, std::vector<std::int64_t>>> best;
    std::vector<std::int64_t> x(r.types.size(), 0);
    for (;;) {
        const Cost c = costOf(in, r, x);
        if ((!best || c < best->first) && holdsWith(in, r, x))
            best = {c, x};
        std::size_t i = 0;
        for (; i < x.size(); ++i) {
            if (x[i] < *r.types[i].limit) {
                ++x[i];
                break;
            }
            x[i] = 0;
        }
        if (i == x.size())
            return best;
    }
}

/// The built-in unit table, no units, the sheet in the order a rebuild gives.
BattleInput builtIn()
{
    BattleInput in = test::builtInUnits();
    for (int o = unitTypeCount; o >= 1; --o)
        in.sheetOrder.push_back(o);
    return in;
}

/// The built-in table with about a million units a side, every type on both.
BattleInput largeArmies()
{
    BattleInput in = builtIn();
    for (int o = 1; o <= unitTypeCount; ++o) {
        countOf(in, Side::Attack, o) = 100'000 + 1'000 * o;
        countOf(in, Side::Defence, o) = 120'000 - 1'500 * o;
    }
    return in;
}

/// A battle on the built-in table where one crossbowman and seven cuirassiers beat eight cuirassiers.
BattleInput fixtureBattle()
{
    BattleInput in = builtIn();
    const std::int64_t attack[] = {23, 33, 38, 20, 0, 0, 2, 24, 0};
    const std::int64_t defence[] = {26, 0, 0, 39, 0, 0, 21, 0, 0};
    for (int o = 1; o <= unitTypeCount; ++o) {
        countOf(in, Side::Attack, o) = attack[o - 1];
        countOf(in, Side::Defence, o) = defence[o - 1];
    }
    return in;
}

/// A random table of `types` unit types with small armies on both sides.
BattleInput randomTable(std::mt19937_64 &rng, int types)
{
    const auto uniform = [&](std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
    };
    BattleInput in;
    for (int t = 0; t < types; ++t) {
        BattleInput::Unit u;
        u.name = QStringLiteral("Тип %1").arg(t + 1);
        u.att = uniform(0, 7) == 0 ? 0 : uniform(1, 20);
        u.def = uniform(0, 7) == 0 ? 0 : uniform(1, 20);
        for (int k = 0; k < types; ++k)
            u.bonus.push_back(uniform(0, 2) == 0 ? 10 * uniform(1, 30) : 0);
        u.amountA = uniform(0, 2) == 0 ? 0 : uniform(0, 40);
        u.amountD = uniform(0, 2) == 0 ? 0 : uniform(0, 40);
        u.cost = uniform(0, 6) == 0 ? 0 : uniform(1, 100);
        u.upk = uniform(0, 6) == 0 ? 0 : uniform(1, 30);
        u.sheetCost = u.cost;
        u.sheetUpk = u.upk;
        in.units.push_back(u);
        in.sheetOrder.push_back(t + 1);
    }
    std::shuffle(in.sheetOrder.begin(), in.sheetOrder.end(), rng);
    return in;
}

/// Whether every mix of a box (added counts per slot) satisfies `f`, for the request's types.
template <typename F> bool everyMix(const AddedBox &box, const MixRequest &r, F &&f)
{
    std::vector<std::int64_t> x;
    for (const MixType &t : r.types)
        x.push_back(box.lo[std::size_t(t.ordinal - 1)]);
    for (;;) {
        if (!f(x))
            return false;
        std::size_t i = 0;
        for (; i < x.size(); ++i) {
            const std::size_t u = std::size_t(r.types[i].ordinal - 1);
            if (x[i] < box.hi[u]) {
                ++x[i];
                break;
            }
            x[i] = box.lo[u];
        }
        if (i == x.size())
            return true;
    }
}

} // namespace

Q_DECLARE_METATYPE(MixObjective)

class TestMix : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchesEnumeration_data();
    void matchesEnumeration();
    void cheaperThanEverySingleType();
    void addingAUnitBreaksTheGoal();
    void limitsMakeItUnreachable();
    void stopAndProgress();
    void tradeOffCurve();
    void onWorkerThreads();
    void refusals_data();
    void refusals();
};

void TestMix::matchesEnumeration_data()
{
    QTest::addColumn<MixObjective>("objective");
    QTest::addColumn<int>("allowed");
    const std::pair<MixObjective, const char *> objectives[] = {{MixObjective::HireCost, "hire cost"},
                                                                {MixObjective::Upkeep, "upkeep"},
                                                                {MixObjective::HireAndUpkeep, "hire + T × upkeep"},
                                                                {MixObjective::UnitsAdded, "units added"}};
    for (const auto &[objective, name] : objectives) {
        for (const int allowed : {2, 3})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2 types").arg(QLatin1String(name)).arg(allowed)))
                << objective << allowed;
    }
}

void TestMix::matchesEnumeration()
{
    // Random tables, armies and goals of every kind; limits small enough to try every mix. The search's answer must
    // be the enumerated optimum; each leaf of its proof must hold when replayed mix by mix, and the leaves must
    // cover every mix once; a search stopped early must give a lower bound not above the optimum.
    QFETCH(MixObjective, objective);
    QFETCH(int, allowed);
    std::mt19937_64 rng(0x313u + 16u * unsigned(objective) + unsigned(allowed));
    const auto uniform = [&](std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
    };
    const int cases = 250;
    int reached = 0;
    int unreachable = 0;
    int mixed = 0; // optima with more than one type added
    for (int c = 0; c < cases; ++c) {
        const int types = int(uniform(allowed, 4));
        const BattleInput in = randomTable(rng, types);
        MixRequest r;
        r.reinforce = uniform(0, 1) ? Side::Attack : Side::Defence;
        const int kind = c % 4; // every goal kind in turn
        r.goal = Goal{kind / 2 ? Side::Attack : Side::Defence, kind % 2 ? Goal::Bound::AtMost : Goal::Bound::AtLeast,
                      int(uniform(0, 4) == 0 ? 100 * uniform(0, 1) : uniform(0, 100))};
        // Mostly a goal that the battle as it is misses, so that the answer adds units.
        const BattleValue now = battleValue(in);
        if (now.state == BattleValue::State::Decided && uniform(0, 4) != 0) {
            const SideValue &side = now.side(r.goal.measured);
            const std::int64_t percent = side.units ? 100 * side.unitsLost / side.units : 0; // rounded down
            if (r.goal.bound == Goal::Bound::AtLeast && percent < 99)
                r.goal.percent = int(uniform(percent + 1, 100));
            else if (r.goal.bound == Goal::Bound::AtMost && percent > 0)
                r.goal.percent = int(uniform(0, percent - 1));
        }
        r.objective = objective;
        r.turns = uniform(0, 20);
        std::vector<int> ordinals(static_cast<std::size_t>(types));
        std::iota(ordinals.begin(), ordinals.end(), 1);
        std::shuffle(ordinals.begin(), ordinals.end(), rng);
        const std::int64_t most = allowed == 2 ? 40 : 12;
        for (int i = 0; i < allowed; ++i)
            r.types.push_back({ordinals[std::size_t(i)], uniform(0, most)});

        const auto expected = enumerate(in, r);
        MixOptions options;
        options.recordProof = true;
        const MixAnswer a = solveMix(in, r, options);
        const QByteArray what = QStringLiteral("case %1: %2, %3; answer %4 (%5, objective %6), enumerated %7")
                                    .arg(c)
                                    .arg(r.reinforce == Side::Attack ? u"add to the attack" : u"add to the defence")
                                    .arg(r.goal.text())
                                    .arg(mixStateText(a.state))
                                    .arg(a.reason)
                                    .arg(a.objective)
                                    .arg(expected ? expected->first.objective : -1)
                                    .toUtf8();
        if (!expected) {
            QVERIFY2(a.state == MixAnswer::State::Unreachable, what.constData());
            ++unreachable;
        } else {
            QVERIFY2(a.state == MixAnswer::State::Optimal, what.constData());
            QCOMPARE(costOf(in, r, a.added), expected->first);
            QCOMPARE(a.objective, expected->first.objective);
            QCOMPARE(a.lowerBound, a.objective);
            QVERIFY2(holdsWith(in, r, a.added), what.constData());
            QVERIFY(goalHolds(r.goal, a.value));
            QCOMPARE(a.unitsAdded, expected->first.units);
            QVERIFY(a.fewestUnits);
            if (a.bestSingleObjective)
                QVERIFY(a.objective <= *a.bestSingleObjective);
            ++reached;
            mixed += std::count_if(a.added.begin(), a.added.end(), [](std::int64_t n) { return n > 0; }) > 1;
        }

        // Replay the proof: the leaves cover every mix exactly once, and each is right about its mixes.
        std::map<std::vector<std::int64_t>, int> covered;
        const Cost answer = expected ? costOf(in, r, a.added) : Cost{};
        for (const MixProofStep &step : a.proof) {
            const bool right = everyMix(step.box, r, [&](const std::vector<std::int64_t> &x) {
                ++covered[x];
                switch (step.why) {
                case MixProofStep::Why::GoalBound:
                    return !holdsWith(in, r, x);
                case MixProofStep::Why::Stops:
                    return valueWith(in, r, x).state == BattleValue::State::Stopped;
                case MixProofStep::Why::AllMeet:
                    return holdsWith(in, r, x);
                case MixProofStep::Why::Objective:
                    return expected && !(costOf(in, r, x) < answer);
                case MixProofStep::Why::CostBound:
                    return !holdsWith(in, r, x) || (expected && !(costOf(in, r, x) < answer));
                case MixProofStep::Why::CornerMeets:
                case MixProofStep::Why::Tried:
                    return !expected || !(costOf(in, r, x) < answer) || !holdsWith(in, r, x);
                }
                return false;
            });
            QVERIFY2(right,
                     qPrintable(QStringLiteral("%1; proof step %2").arg(QString::fromUtf8(what)).arg(int(step.why))));
            if (step.why == MixProofStep::Why::CornerMeets) {
                std::vector<std::int64_t> lo;
                for (const MixType &t : r.types)
                    lo.push_back(step.box.lo[std::size_t(t.ordinal - 1)]);
                QVERIFY2(holdsWith(in, r, lo), what.constData());
            }
        }
        std::int64_t volume = 1;
        for (const MixType &t : r.types)
            volume *= *t.limit + 1;
        QCOMPARE(std::int64_t(covered.size()), volume);
        QVERIFY2(std::all_of(covered.begin(), covered.end(), [](const auto &e) { return e.second == 1; }),
                 what.constData());

        // Stopped early: the lower bound never lies above the optimum, and a mix given meets the goal.
        MixOptions early;
        early.boxBudget = uniform(0, 30);
        early.recordProof = c % 2 == 0; // keeping the proof must change nothing
        const MixAnswer s = solveMix(in, r, early);
        QVERIFY2(s.state != MixAnswer::State::Unreachable || !expected, what.constData());
        if (expected && s.state != MixAnswer::State::Optimal)
            QVERIFY2(s.lowerBound <= expected->first.objective, what.constData());
        if (s.state == MixAnswer::State::BestFound) {
            QVERIFY2(holdsWith(in, r, s.added), what.constData());
            QVERIFY(s.lowerBound <= s.objective);
            QVERIFY(!s.stopped);
        }
        if (s.state == MixAnswer::State::Optimal)
            QCOMPARE(s.objective, expected->first.objective);
    }
    // Both outcomes, and mixes of several types, must have been exercised, or the table of cases proves little.
    // Optima of several types are rare (strengths are nearly linear in the counts; they come from whole numbers),
    // so a few suffice; the fixtures below show them on purpose.
    QVERIFY(reached > cases / 5);
    QVERIFY(unreachable > cases / 20);
    QVERIFY2(mixed >= 2, qPrintable(QString::number(mixed)));
}

void TestMix::cheaperThanEverySingleType()
{
    // The built-in table. The defence loses at least 83 %: eight cuirassiers (640) do it alone, and no other type
    // does it more cheaply alone; one crossbowman and seven cuirassiers (580) do it together.
    BattleInput in = fixtureBattle();
    MixRequest r{
        Side::Attack, Goal{Side::Defence, Goal::Bound::AtLeast, 83}, {{5, 30}, {9, 30}}, MixObjective::HireCost, 0};
    const auto expected = enumerate(in, r);
    QVERIFY(expected);
    const MixAnswer a = solveMix(in, r);
    QCOMPARE(a.state, MixAnswer::State::Optimal);
    QCOMPARE(costOf(in, r, a.added), expected->first);
    QCOMPARE(a.added, (std::vector<std::int64_t>{1, 7}));
    QCOMPARE(a.objective, 580);
    QCOMPARE(a.hireCost, 580);
    QCOMPARE(a.upkeep, 1 * 15 + 7 * 35);
    QVERIFY(goalHolds(r.goal, a.value));

    // Every single type's least count, from the planner's own answer table, costs more.
    const std::vector<PlanAnswer> single = solvePlan(in, {Side::Attack, r.goal, {5, 9}});
    std::int64_t cheapestSingle = std::numeric_limits<std::int64_t>::max();
    for (const PlanAnswer &p : single) {
        if (p.state == PlanAnswer::State::Found)
            cheapestSingle = std::min(cheapestSingle, p.hireCost);
    }
    QCOMPARE(cheapestSingle, 640);
    QCOMPARE(a.bestSingleObjective.value_or(-1), cheapestSingle);
    QCOMPARE(a.bestSingleOrdinal, 9);

    // Without limits (the sheet's alone, hundreds of millions) the same mix, proven as well.
    r.types = {{5, {}}, {9, {}}};
    const MixAnswer unlimited = solveMix(in, r);
    QCOMPARE(unlimited.state, MixAnswer::State::Optimal);
    QCOMPARE(unlimited.added, a.added);
}

void TestMix::addingAUnitBreaksTheGoal()
{
    // The defence's guards have a huge bonus against the train: their strength weighs the train's share of the
    // attack. The defence loses at most 5 % once 14 wagons attack alone; a knight added shrinks the train's share
    // and breaks the goal again. A search that took "more units never hurt" for granted would see the goal fail
    // with every unit the limits allow and call it unreachable.
    BattleInput in;
    in.units.resize(3);
    in.units[0] = {QStringLiteral("Обоз"), 1, 1, {0, 0, 0}, 0, 0, 1, 1, 1, 1};
    in.units[1] = {QStringLiteral("Рыцарь"), 10, 1, {0, 0, 0}, 10, 0, 1, 1, 1, 1};
    in.units[2] = {QStringLiteral("Страж"), 1, 1, {3000, 0, 0}, 0, 100, 1, 1, 1, 1};
    in.sheetOrder = {3, 2, 1};
    const MixRequest r{
        Side::Attack, Goal{Side::Defence, Goal::Bound::AtMost, 5}, {{1, 60}, {2, 10}}, MixObjective::UnitsAdded, 0};
    QVERIFY(!holdsWith(in, r, {0, 0}));
    QVERIFY(!holdsWith(in, r, {60, 10})); // every unit the limits allow
    const auto expected = enumerate(in, r);
    QVERIFY(expected);
    const MixAnswer a = solveMix(in, r);
    QCOMPARE(a.state, MixAnswer::State::Optimal);
    QCOMPARE(a.added, expected->second);
    QCOMPARE(a.added, (std::vector<std::int64_t>{14, 0}));
    QVERIFY(!holdsWith(in, r, {14, 1})); // one knight more breaks it
    QVERIFY(holdsWith(in, r, {19, 1}));  // and more wagons mend it
}

void TestMix::limitsMakeItUnreachable()
{
    // The battle of the first fixture: with at most one crossbowman and six cuirassiers the defence cannot be made
    // to lose 83 %; with seven cuirassiers it can.
    BattleInput in = fixtureBattle();
    MixRequest r{
        Side::Attack, Goal{Side::Defence, Goal::Bound::AtLeast, 83}, {{5, 1}, {9, 6}}, MixObjective::UnitsAdded, 0};
    QVERIFY(!enumerate(in, r));
    MixOptions options;
    options.recordProof = true;
    const MixAnswer a = solveMix(in, r, options);
    QCOMPARE(a.state, MixAnswer::State::Unreachable);
    QCOMPARE(mixStateText(a.state), u"недостижимо"_qs);
    QVERIFY2(a.reason.contains(u"«Арбалетчик» до 1") && a.reason.contains(u"«Кирасир» до 6"), qPrintable(a.reason));
    QVERIFY(a.added.empty());
    QVERIFY(!a.bestSingleObjective); // eight cuirassiers alone would do, beyond the limit
    for (const MixProofStep &step : a.proof)
        QVERIFY(step.why != MixProofStep::Why::Objective && step.why != MixProofStep::Why::AllMeet);

    r.types[1].limit = 7;
    QCOMPARE(solveMix(in, r).state, MixAnswer::State::Optimal);
}

void TestMix::stopAndProgress()
{
    // A search of three types over a million units a side that examines many boxes.
    const BattleInput in = largeArmies();
    const MixRequest r{Side::Attack,
                       Goal{Side::Attack, Goal::Bound::AtMost, 14},
                       {{2, {}}, {3, {}}, {5, {}}},
                       MixObjective::HireAndUpkeep,
                       8};
    std::vector<std::int64_t> bests;
    std::vector<std::int64_t> bounds;
    MixOptions options;
    options.progressEvery = 8;
    options.progress = [&](const MixProgress &p) {
        if (p.best) {
            QVERIFY(p.mix && p.mix->size() == 3);
            bests.push_back(*p.best);
        }
        bounds.push_back(p.lowerBound);
    };
    const MixAnswer full = solveMix(in, r, options);
    QCOMPARE(full.state, MixAnswer::State::Optimal);
    QVERIFY2(full.boxes > 64, qPrintable(QString::number(full.boxes)));
    QVERIFY(!bests.empty());
    QVERIFY(std::is_sorted(bests.rbegin(), bests.rend())); // the best only improves
    QCOMPARE(bests.back(), full.objective);
    QVERIFY(std::is_sorted(bounds.begin(), bounds.end())); // the bound only rises
    QVERIFY(bounds.back() <= full.objective);

    // "Стоп" in the middle: a qualified answer whose bound lies below the optimum and whose mix meets the goal.
    std::atomic_bool stop{false};
    int reports = 0;
    options.cancel = &stop;
    options.progress = [&](const MixProgress &) {
        if (++reports == 4)
            stop = true;
    };
    const MixAnswer stopped = solveMix(in, r, options);
    QVERIFY(stopped.stopped);
    QVERIFY(stopped.state == MixAnswer::State::BestFound || stopped.state == MixAnswer::State::NoneFound ||
            (stopped.state == MixAnswer::State::Optimal && stopped.objective == full.objective));
    QVERIFY(stopped.lowerBound <= full.objective);
    QVERIFY(stopped.boxes < full.boxes);
    if (stopped.state == MixAnswer::State::BestFound) {
        QVERIFY(holdsWith(in, r, stopped.added));
        QVERIFY(stopped.objective >= full.objective);
        QVERIFY(stopped.gapPercent().has_value());
    }
    QVERIFY(stopped.reason.contains(u"остановлен"));

    // Stopped before it starts: nothing found, the trivial bound.
    stop = true;
    const MixAnswer none = solveMix(in, r, options);
    QCOMPARE(none.state, MixAnswer::State::NoneFound);
    QVERIFY(none.stopped);
    QCOMPARE(none.lowerBound, 0);
}

void TestMix::tradeOffCurve()
{
    // From the losses the defence suffers now to 83 %: each point is the search at its level, the first costs
    // nothing, and the proven optimum never falls as the goal rises.
    const BattleInput in = fixtureBattle();
    const MixRequest r{Side::Attack,
                       Goal{Side::Defence, Goal::Bound::AtLeast, 83},
                       {{5, {}}, {9, {}}, {3, {}}},
                       MixObjective::HireCost,
                       0};
    const BattleValue now = battleValue(in);
    const int from = int(100 * now.defence.unitsLost / now.defence.units);
    QVERIFY(from < 83);
    const std::vector<MixCurvePoint> curve = mixCurve(in, r, 12);
    QCOMPARE(int(curve.size()), std::min(12, 83 - from + 1));
    QCOMPARE(curve.front().percent, from);
    QCOMPARE(curve.front().answer.objective, 0);
    QCOMPARE(curve.back().percent, 83);
    std::int64_t last = -1;
    for (std::size_t i = 0; i < curve.size(); ++i) {
        const MixCurvePoint &p = curve[i];
        if (i > 0)
            QVERIFY(p.percent > curve[i - 1].percent);
        QCOMPARE(p.answer.state, MixAnswer::State::Optimal);
        MixRequest at = r;
        at.goal.percent = p.percent;
        const MixAnswer alone = solveMix(in, at);
        QCOMPARE(p.answer.objective, alone.objective);
        QVERIFY(p.answer.objective >= last);
        last = p.answer.objective;
    }
    QCOMPARE(curve.back().answer.objective, 580);

    // Stopped after the third point's first report: the points so far, the last marked.
    std::atomic_bool stop{false};
    int improved = 0;
    MixOptions options;
    options.cancel = &stop;
    options.progress = [&](const MixProgress &) {
        if (++improved == 3)
            stop = true;
    };
    const std::vector<MixCurvePoint> part = mixCurve(in, r, 12, options);
    QVERIFY(!part.empty() && part.size() < curve.size());
    QVERIFY(part.back().answer.stopped);
}

void TestMix::onWorkerThreads()
{
    // Two searches at once on worker threads, each on its own copy, give the calling thread's answers; a flag set
    // here stops a worker's search.
    const BattleInput in = largeArmies();
    const MixRequest requests[] = {
        {Side::Attack,
         Goal{Side::Attack, Goal::Bound::AtMost, 14},
         {{2, {}}, {3, {}}, {5, {}}},
         MixObjective::HireAndUpkeep,
         8},
        {Side::Defence, Goal{Side::Attack, Goal::Bound::AtLeast, 60}, {{1, {}}, {4, {}}}, MixObjective::UnitsAdded, 0},
    };
    MixAnswer onWorker[2];
    {
        std::vector<std::thread> workers;
        for (int j = 0; j < 2; ++j)
            workers.emplace_back(
                [&onWorker, j, input = in, request = requests[j]] { onWorker[j] = solveMix(input, request); });
        for (std::thread &w : workers)
            w.join();
    }
    for (int j = 0; j < 2; ++j) {
        const MixAnswer here = solveMix(in, requests[j]);
        QCOMPARE(onWorker[j].state, here.state);
        QCOMPARE(onWorker[j].added, here.added);
        QCOMPARE(onWorker[j].objective, here.objective);
        QCOMPARE(onWorker[j].boxes, here.boxes);
        QCOMPARE(onWorker[j].value.outcome.fA, here.value.outcome.fA);
    }

    std::atomic_bool stop{false};
    std::atomic_int searches{0};
    bool stopped = false;
    std::thread worker([&, input = in, request = requests[0]] {
        MixOptions options;
        options.cancel = &stop;
        for (;;) {
            if (solveMix(input, request, options).stopped) {
                stopped = true;
                return;
            }
            ++searches;
        }
    });
    while (searches < 2)
        std::this_thread::yield();
    stop = true;
    worker.join();
    QVERIFY(stopped);
}

void TestMix::refusals_data()
{
    QTest::addColumn<int>("what");
    QTest::addColumn<QString>("message");
    QTest::newRow("no type") << 0 << u"Не выбран ни один тип юнита: составлять нечего"_qs;
    QTest::newRow("a type twice") << 1 << u"Тип юнита 2 выбран дважды"_qs;
    QTest::newRow("unknown type") << 2 << u"Тип юнита 12 не найден в таблице битвы"_qs;
    QTest::newRow("negative limit") << 3 << u"Предел «Копейщик» отрицателен"_qs;
    QTest::newRow("turns above 1000") << 4 << u"Число ходов 1001 вне допустимых значений от 0 до 1000"_qs;
    QTest::newRow("goal above 100") << 5 << u"Цель 101 % вне допустимых значений от 0 до 100"_qs;
}

void TestMix::refusals()
{
    QFETCH(int, what);
    QFETCH(QString, message);
    BattleInput in = builtIn();
    countOf(in, Side::Defence, 5) = 10;
    MixRequest r{Side::Attack,
                 Goal{Side::Defence, Goal::Bound::AtLeast, 50},
                 {{1, {}}, {2, 10}},
                 MixObjective::HireAndUpkeep,
                 3};
    switch (what) {
    case 0:
        r.types.clear();
        break;
    case 1:
        r.types.push_back({2, {}});
        break;
    case 2:
        r.types.push_back({12, {}});
        break;
    case 3:
        r.types[1].limit = -1;
        break;
    case 4:
        r.turns = 1001;
        break;
    case 5:
        r.goal.percent = 101;
        break;
    }
    QCOMPARE(errorOf([&] { solveMix(in, r); }), message);
}

QTEST_GUILESS_MAIN(TestMix)
#include "tst_plannermix.moc"
