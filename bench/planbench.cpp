// Times of the planner's work on the built-in unit table with armies of up to a million units a side: the answer
// table for all nine types (goal under 50 ms), a 200-point chart curve (under 20 ms) and the value panel's update
// (under 0.1 ms), each the median of several runs.
// Usage: planbench [runs] (default 15)

#include "battle/battlesheet.h"
#include "battle/resolution.h"
#include "catalogue/unittable.h"
#include "memtable/memtable.h"
#include "planner/goal.h"
#include "planner/solver.h"
#include "planner/value.h"
#include "timing.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using orvane::bench::sink;
using orvane::bench::Timing;

/// Microseconds per call: runs of about 12 ms each.
Timing time(const std::function<void()> &f, int runs)
{
    const Timing ns = orvane::bench::timePerCall(f, runs, std::chrono::milliseconds(12));
    return {ns.median / 1000, ns.low / 1000, ns.high / 1000};
}

/// The built-in unit table and a sheet built from it, with both armies filled.
struct Sheet
{
    orvane::MemTable units;
    orvane::BattleSheet battle{&units};

    explicit Sheet(const std::function<std::pair<qint64, qint64>(qint64 ordinal)> &counts)
    {
        orvane::defineUnitFields(units);
        orvane::loadBuiltInUnits(units);
        battle.RebuildSheet();
        orvane::MemTable &sheet = battle.mdMain;
        for (int row = 0; row < sheet.rowCount(); ++row) {
            sheet.moveTo(row);
            const auto [a, d] = counts(sheet.asInteger(QStringLiteral("R_UNIT")));
            sheet.setInteger(QStringLiteral("AMOUNT_A"), a);
            sheet.setInteger(QStringLiteral("AMOUNT_D"), d);
            sheet.post();
        }
    }
};

} // namespace

int main(int argc, char *argv[])
{
    using namespace orvane;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    // A million units a side, every type on both sides; and one army of a single type against a mixed one.
    Sheet mixed([](qint64 o) { return std::pair<qint64, qint64>{60'000 + 5'000 * o, 160'000 - 8'000 * o}; });
    Sheet lopsided([](qint64 o) { return std::pair<qint64, qint64>{o == 2 ? 1'000'000 : 0, 111'111 + (o == 9)}; });
    const BattleInput mixedInput = mixed.battle.PeekInput();
    const BattleInput lopsidedInput = lopsided.battle.PeekInput();
    std::vector<int> allTypes;
    for (int o = 1; o <= unitTypeCount; ++o)
        allTypes.push_back(o);

    struct Table
    {
        const char *name;
        const BattleInput *input;
        PlanRequest request;
    };
    const Table tables[] = {
        {"wipe out the defence, add to the attack",
         &mixedInput,
         {Side::Attack, {Side::Defence, Goal::Bound::AtLeast, 100}, allTypes}},
        {"attack loses at most 10 %, add to the attack",
         &mixedInput,
         {Side::Attack, {Side::Attack, Goal::Bound::AtMost, 10}, allTypes}},
        {"attack loses at least 60 %, add to the defence",
         &mixedInput,
         {Side::Defence, {Side::Attack, Goal::Bound::AtLeast, 60}, allTypes}},
        {"one-type attack loses at most 20 %, add to the attack",
         &lopsidedInput,
         {Side::Attack, {Side::Attack, Goal::Bound::AtMost, 20}, allTypes}},
        {"one-type attack: defence loses at least 35 %, add to the attack",
         &lopsidedInput,
         {Side::Attack, {Side::Defence, Goal::Bound::AtLeast, 35}, allTypes}},
    };

#ifdef ORVANE_SOFT_EXTENDED
    const char *arithmetic = "software 64-bit significand";
#else
    const char *arithmetic = "x87 long double";
#endif
    std::printf("planbench: %s arithmetic, median of %d runs, armies of up to 1,000,000 units a side\n", arithmetic,
                runs);
    std::printf("%-100s %10s %10s %10s\n", "work", "µs", "min", "max");
    const auto report = [&](const QString &name, const Timing &t) {
        std::printf("%-100s %10.1f %10.1f %10.1f\n", name.toUtf8().constData(), t.median, t.low, t.high);
        std::fflush(stdout);
    };

    for (const Table &t : tables) {
        const std::vector<PlanAnswer> answers = solvePlan(*t.input, t.request);
        int found = 0;
        std::int64_t largest = 0;
        for (const PlanAnswer &a : answers) {
            found += a.state == PlanAnswer::State::Found;
            largest = std::max(largest, a.added);
        }
        report(QStringLiteral("answer table, 9 types: %1 (%2 found, largest %3)")
                   .arg(QString::fromUtf8(t.name))
                   .arg(found)
                   .arg(largest),
               time([&] { sink = double(solvePlan(*t.input, t.request).size()); }, runs));
    }

    const PlanRequest wipeOut = tables[0].request;
    const std::vector<PlanAnswer> answers = solvePlan(mixedInput, wipeOut);
    const PlanAnswer &cheapest = answers.front();
    const std::int64_t end = chartEnd(cheapest);
    report(QStringLiteral("chart curve, 200 points over 0..%1 added").arg(end),
           time([&] { sink = double(chartSeries(mixedInput, Side::Attack, cheapest.ordinal, end).size()); }, runs));

    report(QStringLiteral("value update: PeekInput and battleValue"), time(
                                                                          [&] {
                                                                              const BattleInput in =
                                                                                  mixed.battle.PeekInput();
                                                                              sink = battleValue(in).outcome.fA;
                                                                          },
                                                                          runs));
    report(QStringLiteral("  battleValue alone"), time([&] { sink = battleValue(mixedInput).outcome.fA; }, runs));
    return 0;
}
