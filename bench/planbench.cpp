// Times of the planner's work on the built-in unit table with armies of up to a million units a side: the answer
// table for all nine types (goal under 50 ms), a 200-point chart curve (under 20 ms) and the value panel's update
// (under 0.1 ms), each the median of several runs. Then random questions: battles of up to a million units a side,
// on the built-in table and on random unit tables, each a nine-type solve timed once; reported are the share of
// answers left undecided and the median, 99th-percentile and worst solve times.
// Usage: planbench [runs] [random questions per table kind] [generator start] (defaults 15, 10000, 0x5eedcafe)

#include "battle/battlesheet.h"
#include "battle/resolution.h"
#include "builtininput.h"
#include "catalogue/unittable.h"
#include "core/error.h"
#include "memtable/memtable.h"
#include "planner/goal.h"
#include "planner/solver.h"
#include "planner/value.h"
#include "timing.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>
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

/// Processor time of the calling thread in milliseconds.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

/// One random question: a battle on the built-in or a random unit table, a random side to reinforce and goal, all
/// nine types allowed.
struct RandomQuestion
{
    orvane::BattleInput input;
    orvane::PlanRequest request;
};

RandomQuestion randomQuestion(std::mt19937_64 &rng, bool builtInTable)
{
    using namespace orvane;
    const auto uniform = [&](std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
    };
    RandomQuestion q;
    BattleInput &in = q.input;
    const BattleInput builtIn = test::builtInUnits();
    for (int o = 1; o <= unitTypeCount; ++o) {
        BattleInput::Unit u;
        if (builtInTable) {
            u = builtIn.units[std::size_t(o - 1)];
        } else {
            // Powers 1 to 20 (a tenth without), a third of the bonuses 10 to 200 %, a tenth of the prices 0.
            u.name = QStringLiteral("Тип %1").arg(o);
            u.att = uniform(0, 9) == 0 ? 0 : uniform(1, 20);
            u.def = uniform(0, 9) == 0 ? 0 : uniform(1, 20);
            for (int k = 0; k < unitTypeCount; ++k)
                u.bonus.push_back(uniform(0, 2) == 0 ? 10 * uniform(1, 20) : 0);
            u.cost = uniform(0, 9) == 0 ? 0 : uniform(1, 100);
            u.upk = uniform(0, 9) == 0 ? 0 : uniform(1, 50);
        }
        u.sheetCost = u.cost;
        u.sheetUpk = u.upk;
        in.units.push_back(u);
        in.sheetOrder.push_back(o);
    }
    std::shuffle(in.sheetOrder.begin(), in.sheetOrder.end(), rng);
    // Each side: a size from 1 to 1,000,000 (even on a log scale), shared at random among two thirds of the types.
    for (const Side side : {Side::Attack, Side::Defence}) {
        const double size = std::pow(10.0, std::uniform_real_distribution<double>(0, 6)(rng));
        std::vector<std::int64_t> weights;
        std::int64_t total = 0;
        for (int o = 0; o < unitTypeCount; ++o) {
            weights.push_back(uniform(0, 2) == 0 ? 0 : uniform(1, 100));
            total += weights.back();
        }
        for (int o = 0; o < unitTypeCount; ++o) {
            BattleInput::Unit &u = in.units[std::size_t(o)];
            const std::int64_t count =
                total == 0 ? 0 : std::llround(size * double(weights[std::size_t(o)]) / double(total));
            (side == Side::Attack ? u.amountA : u.amountD) = count;
        }
    }
    PlanRequest &r = q.request;
    r.reinforce = uniform(0, 1) == 0 ? Side::Attack : Side::Defence;
    r.goal.measured = uniform(0, 1) == 0 ? Side::Attack : Side::Defence;
    r.goal.bound = uniform(0, 1) == 0 ? Goal::Bound::AtMost : Goal::Bound::AtLeast;
    const int percents[] = {0, 100, int(5 * uniform(0, 20)), int(uniform(0, 100))};
    r.goal.percent = percents[uniform(0, 3)];
    for (int o = 1; o <= unitTypeCount; ++o)
        r.ordinals.push_back(o);
    return q;
}

/// The answers and times of many random nine-type solves.
void randomQuestions(bool builtInTable, int count, std::uint64_t start)
{
    using namespace orvane;
    using Clock = std::chrono::steady_clock;
    std::mt19937_64 rng(start);
    std::vector<double> ms;  // wall-clock time of each solve
    std::vector<double> cpu; // processor time, which other work on a shared machine does not inflate
    int answers = 0;
    int found = 0;
    int unreachable = 0;
    int undecided = 0;
    int refused = 0;
    std::int64_t mostResolutions = 0;
    double worst = -1;
    QString slowest;
    for (int i = 0; i < count; ++i) {
        const RandomQuestion q = randomQuestion(rng, builtInTable);
        std::vector<PlanAnswer> result;
        const auto began = Clock::now();
        const double cpuBegan = threadCpuMs();
        try {
            result = solvePlan(q.input, q.request);
        } catch (const Error &) {
            ++refused; // a battle the resolution refuses, refused before any search
            continue;
        }
        const std::chrono::duration<double, std::milli> spent = Clock::now() - began;
        cpu.push_back(threadCpuMs() - cpuBegan);
        if (spent.count() > worst) {
            worst = spent.count();
            slowest = QStringLiteral("question %1: add to the %2, %3")
                          .arg(i)
                          .arg(q.request.reinforce == Side::Attack ? u"attack" : u"defence")
                          .arg(q.request.goal.text());
        }
        ms.push_back(spent.count());
        for (const PlanAnswer &a : result) {
            ++answers;
            found += a.state == PlanAnswer::State::Found;
            unreachable += a.state == PlanAnswer::State::Unreachable;
            undecided += a.state == PlanAnswer::State::Undecided;
            mostResolutions = std::max(mostResolutions, a.resolutions);
        }
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    const auto percentile = [](const std::vector<double> &sorted, double p) {
        return sorted.empty() ? 0.0 : sorted[std::size_t(std::ceil(p * double(sorted.size()))) - 1];
    };
    std::printf("random questions, %s, generator mt19937_64 started at %#llx: %zu nine-type solves (%d refused)\n",
                builtInTable ? "built-in table" : "random unit tables", static_cast<unsigned long long>(start),
                ms.size(), refused);
    std::printf("  answers %d: found %d, unreachable %d, undecided %d (share %.6f %%)\n", answers, found, unreachable,
                undecided, answers ? 100.0 * undecided / answers : 0.0);
    std::printf("  solve time, ms: median %.3f, 99th percentile %.3f, worst %.3f (%s)\n", percentile(ms, 0.5),
                percentile(ms, 0.99), percentile(ms, 1), slowest.toUtf8().constData());
    std::printf("  the same in this thread's processor time, ms: median %.3f, 99th percentile %.3f, worst %.3f\n",
                percentile(cpu, 0.5), percentile(cpu, 0.99), percentile(cpu, 1));
    std::printf("  most resolutions one type's search ran: %lld (budget %lld)\n",
                static_cast<long long>(mostResolutions), static_cast<long long>(planStepBudget));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    using namespace orvane;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int questions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;
    const std::uint64_t start = argc > 3 ? std::strtoull(argv[3], nullptr, 0) : 0x5eedcafeULL;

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

    randomQuestions(true, questions, start);
    randomQuestions(false, questions, start);
    return 0;
}
