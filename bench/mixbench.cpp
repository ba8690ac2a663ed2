// Times of the cheapest-mix search over random questions: battles of up to `armies` units a side on the built-in
// table and on random unit tables, a random side to reinforce, a goal that the battle as it is misses, a random
// objective, and k allowed types chosen at random with no limit but the sheet's. Each search runs once with a limit
// of `budget` boxes; reported are the share it certifies (optimum proven or unreachable), the median, 95th-percentile
// and worst solve times (processor time of the searching thread), and the gap (objective − bound) ÷ objective of
// the searches that stop at the limit.
// Usage: mixbench [questions per row] [generator start] [box budget] (defaults 60, 0x5eedcafe, 200000)

#include "battle/resolution.h"
#include "builtininput.h"
#include "catalogue/unittable.h"
#include "core/error.h"
#include "planner/goal.h"
#include "planner/mix.h"
#include "planner/value.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <numeric>
#include <random>
#include <vector>

namespace {

using namespace orvane;

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Question
{
    BattleInput input;
    MixRequest request;
};

Question randomQuestion(std::mt19937_64 &rng, bool builtInTable, int allowed, double armies)
{
    const auto uniform = [&](std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
    };
    Question q;
    BattleInput &in = q.input;
    const BattleInput builtIn = test::builtInUnits();
    for (int o = 1; o <= unitTypeCount; ++o) {
        BattleInput::Unit u;
        if (builtInTable) {
            u = builtIn.units[std::size_t(o - 1)];
        } else {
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
    // Each side: a size from 1 to `armies` (even on a log scale), shared at random among two thirds of the types.
    for (const Side side : {Side::Attack, Side::Defence}) {
        const double size = std::pow(armies, std::uniform_real_distribution<double>(0, 1)(rng));
        std::vector<std::int64_t> weights;
        for (int o = 0; o < unitTypeCount; ++o)
            weights.push_back(uniform(0, 2) == 0 ? 0 : uniform(1, 100));
        const std::int64_t total = std::accumulate(weights.begin(), weights.end(), std::int64_t(0));
        for (int o = 0; o < unitTypeCount; ++o) {
            BattleInput::Unit &u = in.units[std::size_t(o)];
            const std::int64_t count =
                total == 0 ? 0 : std::llround(size * double(weights[std::size_t(o)]) / double(total));
            (side == Side::Attack ? u.amountA : u.amountD) = count;
        }
    }
    MixRequest &r = q.request;
    r.reinforce = uniform(0, 1) == 0 ? Side::Attack : Side::Defence;
    r.goal.measured = uniform(0, 1) == 0 ? Side::Attack : Side::Defence;
    r.goal.bound = uniform(0, 1) == 0 ? Goal::Bound::AtMost : Goal::Bound::AtLeast;
    r.goal.percent = int(uniform(0, 100));
    // A goal that the battle as it is misses, where one can be, so that the answer adds units.
    const BattleValue now = battleValue(in);
    if (now.state == BattleValue::State::Decided) {
        const SideValue &side = now.side(r.goal.measured);
        const std::int64_t percent = side.units ? 100 * side.unitsLost / side.units : 0;
        if (r.goal.bound == Goal::Bound::AtLeast && percent < 99)
            r.goal.percent = int(uniform(percent + 1, 100));
        else if (r.goal.bound == Goal::Bound::AtMost && percent > 0)
            r.goal.percent = int(uniform(0, percent - 1));
    }
    r.objective = MixObjective(uniform(0, 3));
    r.turns = uniform(0, 10);
    std::vector<int> ordinals(unitTypeCount);
    std::iota(ordinals.begin(), ordinals.end(), 1);
    std::shuffle(ordinals.begin(), ordinals.end(), rng);
    for (int i = 0; i < allowed; ++i)
        r.types.push_back({ordinals[std::size_t(i)], {}});
    return q;
}

double percentile(const std::vector<double> &sorted, double p)
{
    return sorted.empty() ? 0.0 : sorted[std::size_t(std::ceil(p * double(sorted.size()))) - 1];
}

void row(bool builtInTable, int allowed, double armies, int questions, std::uint64_t start, std::int64_t budget)
{
    std::mt19937_64 rng(start);
    std::vector<double> ms;
    std::vector<double> gaps;
    int optimal = 0;
    int unreachable = 0;
    int stopped = 0;
    int noneFound = 0;
    int beatsSingle = 0;
    std::int64_t mostBoxes = 0;
    for (int i = 0; i < questions; ++i) {
        const Question q = randomQuestion(rng, builtInTable, allowed, armies);
        MixOptions options;
        options.boxBudget = budget;
        const double began = threadCpuMs();
        MixAnswer a;
        try {
            a = solveMix(q.input, q.request, options);
        } catch (const Error &) {
            continue; // a battle the resolution refuses
        }
        ms.push_back(threadCpuMs() - began);
        mostBoxes = std::max(mostBoxes, a.boxes);
        switch (a.state) {
        case MixAnswer::State::Optimal:
            ++optimal;
            beatsSingle += !a.bestSingleObjective || a.objective < *a.bestSingleObjective;
            break;
        case MixAnswer::State::Unreachable:
            ++unreachable;
            break;
        case MixAnswer::State::BestFound:
            ++stopped;
            gaps.push_back(a.gapPercent().value_or(100));
            break;
        case MixAnswer::State::NoneFound:
            ++noneFound;
            break;
        }
    }
    std::sort(ms.begin(), ms.end());
    std::sort(gaps.begin(), gaps.end());
    std::printf("%-14s %d types, armies to %7.0f: %3zu searches, certified %3d (optimum %d, unreachable %d, mix "
                "cheaper than one type %d), at the limit %d (+%d none found); ms median %8.2f, p95 %8.2f, worst "
                "%8.2f; gap at the limit median %5.1f %%, worst %5.1f %%; most boxes %lld\n",
                builtInTable ? "built-in table" : "random tables", allowed, armies, ms.size(), optimal + unreachable,
                optimal, unreachable, beatsSingle, stopped, noneFound, percentile(ms, 0.5), percentile(ms, 0.95),
                percentile(ms, 1), percentile(gaps, 0.5), percentile(gaps, 1), static_cast<long long>(mostBoxes));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    const int questions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const std::uint64_t start = argc > 2 ? std::strtoull(argv[2], nullptr, 0) : 0x5eedcafeULL;
    const std::int64_t budget = argc > 3 ? std::max<std::int64_t>(1, std::atoll(argv[3])) : 200000;
#ifdef ORVANE_SOFT_EXTENDED
    const char *arithmetic = "software 64-bit significand";
#else
    const char *arithmetic = "x87 long double";
#endif
    std::printf("mixbench: %s arithmetic, %d questions a row, mt19937_64 started at %#llx, limit %lld boxes\n",
                arithmetic, questions, static_cast<unsigned long long>(start), static_cast<long long>(budget));
    for (const bool builtIn : {true, false}) {
        row(builtIn, 3, 1e5, questions, start, budget);
        row(builtIn, 9, 1e5, questions, start, budget);
    }
    // How the time grows: with the number of types, and with the size of the armies.
    for (const int allowed : {2, 5, 7})
        row(true, allowed, 1e5, questions, start, budget);
    for (const double armies : {1e3, 1e4})
        row(true, 3, armies, questions, start, budget);
    return 0;
}
