// Times of the waves panel's work on the built-in unit table: a chain of 10,000 fresh waves (goal under 20 ms) and
// the fewest units per wave for all nine types within 100 waves (goal under 200 ms), each the median of several
// runs.
// Usage: wavebench [runs] [chain] (default 15 runs; "chain" times the chain alone)

#include "battle/resolution.h"
#include "builtininput.h"
#include "catalogue/unittable.h"
#include "planner/goal.h"
#include "planner/waves.h"
#include "timing.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

namespace {

using orvane::bench::sink;
using orvane::bench::Timing;

/// Milliseconds per call, each call timed alone: the wall clock's median, lowest and highest, and the median of
/// the process's processor time, which other work on a shared machine does not inflate.
struct Times
{
    Timing wall;
    double cpu;
};

Times time(const std::function<void()> &f, int runs)
{
    using Clock = std::chrono::steady_clock;
    f(); // warm the caches
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int r = 0; r < runs; ++r) {
        const auto began = Clock::now();
        const std::clock_t cpuBegan = std::clock();
        f();
        cpu.push_back(1000.0 * double(std::clock() - cpuBegan) / CLOCKS_PER_SEC);
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {{wall[wall.size() / 2], wall.front(), wall.back()}, cpu[cpu.size() / 2]};
}

/// The built-in unit table with the sheet in the order a rebuild gives and the counts `counts(ordinal)` gives.
orvane::BattleInput battle(const std::function<std::pair<std::int64_t, std::int64_t>(int ordinal)> &counts)
{
    using namespace orvane;
    BattleInput in = test::builtInUnits();
    for (int o = unitTypeCount; o >= 1; --o) {
        BattleInput::Unit &u = in.units[std::size_t(o - 1)];
        std::tie(u.amountA, u.amountD) = counts(o);
        in.sheetOrder.push_back(o);
    }
    return in;
}

} // namespace

int main(int argc, char *argv[])
{
    using namespace orvane;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
#ifdef ORVANE_SOFT_EXTENDED
    const char *arithmetic = "software 64-bit significand";
#else
    const char *arithmetic = "x87 long double";
#endif
    std::printf("wavebench: %s arithmetic, median of %d runs\n", arithmetic, runs);
    std::printf("%-110s %10s %10s %10s %10s\n", "work", "ms", "min", "max", "cpu ms");
    const auto report = [](const QString &name, const Times &t) {
        std::printf("%-110s %10.2f %10.2f %10.2f %10.2f\n", name.toUtf8().constData(), t.wall.median, t.wall.low,
                    t.wall.high, t.cpu);
        std::fflush(stdout);
    };

    // 10,000 of each type attack 20 million of each: the defence loses a few units of every type in every wave,
    // so the chain runs to its limit.
    const BattleInput grind = battle([](int) { return std::pair<std::int64_t, std::int64_t>{10'000, 20'000'000}; });
    const ChainRequest longChain{ChainKind::FreshWaves, std::nullopt, maxWaveLimit};
    const WaveChain chain = runChain(grind, longChain);
    if (chain.rows.size() != std::size_t(maxWaveLimit) || chain.stop != ChainStop::Limit) {
        std::fprintf(stderr, "the long chain ended after %zu waves: %s\n", chain.rows.size(),
                     chain.stopText.toUtf8().constData());
        return 1;
    }
    report(QStringLiteral("chain of %1 fresh waves, all nine types a side (defence lost %2 of %3)")
               .arg(chain.rows.size())
               .arg(chain.rows.back().defence.lostTotal)
               .arg(chain.rows.front().defence.before),
           time([&] { sink = double(runChain(grind, longChain).rows.size()); }, runs));

    // The share of the resolution itself: one wave's computeOutcome and rowResults, 10,000 times.
    report(QStringLiteral("  of which the resolution alone, 10,000 times (computeOutcome and rowResults)"),
           time(
               [&] {
                   for (int i = 0; i < maxWaveLimit; ++i) {
                       const BattleOutcome out = computeOutcome(grind);
                       sink = double(rowResults(grind, out).size());
                   }
               },
               runs));

    if (argc > 2 && QString::fromLocal8Bit(argv[2]) == u"chain")
        return 0;

    // A defence of about 100,000 against a small mixed attack: the units per wave that each type must add.
    const BattleInput held = battle([](int o) {
        return std::pair<std::int64_t, std::int64_t>{100 * o, 12'000 - 400 * o};
    });
    std::vector<int> allTypes;
    for (int o = 1; o <= unitTypeCount; ++o)
        allTypes.push_back(o);
    const Goal goals[] = {{Side::Defence, Goal::Bound::AtLeast, 100},
                          {Side::Defence, Goal::Bound::AtLeast, 50},
                          {Side::Attack, Goal::Bound::AtMost, 25}};
    for (const Goal &goal : goals) {
        const WavePlanRequest request{goal, allTypes, 100};
        const std::vector<WaveAnswer> answers = fewestPerWave(held, request);
        int found = 0;
        int undecided = 0;
        std::int64_t largest = 0;
        int mostWaves = 0;
        for (const WaveAnswer &a : answers) {
            found += a.state == PlanAnswer::State::Found;
            undecided += a.state == PlanAnswer::State::Undecided;
            if (a.state == PlanAnswer::State::Found) {
                largest = std::max(largest, a.added);
                mostWaves = std::max(mostWaves, a.waves);
            }
        }
        report(QStringLiteral("fewest per wave, 9 types, 100 waves: %1 (%2 found, %3 undecided, largest %4, up to %5 "
                              "waves)")
                   .arg(goal.text())
                   .arg(found)
                   .arg(undecided)
                   .arg(largest)
                   .arg(mostWaves),
               time([&] { sink = double(fewestPerWave(held, request).size()); }, runs));
    }
    return 0;
}
