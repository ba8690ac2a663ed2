// Nanoseconds per call of the calculator's user actions on the built-in unit table, each the median of several
// rounds of many calls: the resolution on a full sheet (every row attacking and defending), its parts, the forum
// post, a rebuild, a swap of the sides and one count set with its sums.
// Usage: callbench [rounds] (default 9)

#include "battle/battlesheet.h"
#include "battle/resolution.h"
#include "catalogue/unittable.h"
#include "memtable/memtable.h"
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
using orvane::bench::timePerCall;
using orvane::bench::Timing;

/// The built-in unit table and a sheet built from it.
struct Sheet
{
    orvane::MemTable units;
    orvane::BattleSheet battle{&units};

    Sheet()
    {
        orvane::defineUnitFields(units);
        orvane::loadBuiltInUnits(units);
        battle.RebuildSheet();
    }

    /// Every row attacking and defending: all eighteen counts set, each different.
    void fill()
    {
        orvane::MemTable &sheet = battle.mdMain;
        for (int row = 0; row < sheet.rowCount(); ++row) {
            sheet.moveTo(row);
            const qint64 ordinal = sheet.asInteger(QStringLiteral("R_UNIT"));
            sheet.setInteger(QStringLiteral("AMOUNT_A"), 100 * ordinal + 37);
            sheet.setInteger(QStringLiteral("AMOUNT_D"), 90 * ordinal + 11);
            sheet.post();
        }
    }
};

} // namespace

int main(int argc, char *argv[])
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;

    Sheet full;
    full.fill();
    full.battle.Calculate();
    // A resolution that wrote nothing would time a shortcut, not the work.
    if (full.battle.mdMain.asInteger(QStringLiteral("LOST_A")) == 0 &&
        full.battle.mdMain.asInteger(QStringLiteral("LOST_D")) == 0) {
        std::fprintf(stderr, "callbench: the full sheet resolved to no losses\n");
        return 1;
    }
    const orvane::BattleInput input = full.battle.ReadInput();

    Sheet swapped;
    swapped.fill();
    Sheet rebuilt;
    Sheet counted;
    int nextCount = 0;

    struct Case
    {
        const char *name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"resolution, full sheet (Calculate)", [&] { full.battle.Calculate(); }},
        {"  its arithmetic alone (computeOutcome)", [&] { sink = orvane::computeOutcome(input).fA; }},
        {"  its unit snapshot alone (RefreshSnapshot)", [&] { full.battle.RefreshSnapshot(); }},
        {"forum post, full sheet (PostLines)", [&] { sink = double(full.battle.PostLines().size()); }},
        {"rebuild (RebuildSheet)", [&] { rebuilt.battle.RebuildSheet(); }},
        {"swap, full sheet (ChangeSides)", [&] { swapped.battle.ChangeSides(); }},
        {"one count set with its sums",
         [&] {
             orvane::MemTable &sheet = counted.battle.mdMain;
             sheet.moveTo(nextCount % sheet.rowCount());
             sheet.setInteger(QStringLiteral("AMOUNT_A"), 1000 + nextCount % 7);
             sheet.post();
             ++nextCount;
         }},
    };

#ifdef ORVANE_SOFT_EXTENDED
    const char *arithmetic = "software 64-bit significand";
#else
    const char *arithmetic = "x87 long double";
#endif
    std::printf("callbench: %s arithmetic, median of %d rounds of about 50 ms each\n", arithmetic, rounds);
    std::printf("%-46s %12s %12s %12s\n", "action", "ns/call", "min", "max");
    for (const Case &c : cases) {
        const Timing t = timePerCall(c.call, rounds);
        std::printf("%-46s %12.0f %12.0f %12.0f\n", c.name, t.median, t.low, t.high);
        std::fflush(stdout);
    }
    return 0;
}
