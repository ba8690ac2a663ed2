#pragma once

#include "battle/resolution.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace orvane {

/// One of the two armies.
enum class Side
{
    Attack,
    Defence
};

/// "атака" or "защита".
QString sideName(Side side);

/// What one side gives and keeps in a decided battle. Money sums use the unit table's COST and UPK, the values the
/// resolution's snapshot reads, not the sheet's copies; every sum is 64-bit and cannot overflow (a count is 32-bit,
/// a cost 16-bit, nine rows).
struct SideValue
{
    std::int64_t units = 0;         ///< sum of the side's counts
    std::int64_t unitsLost = 0;     ///< sum of LOST over the sheet rows
    std::int64_t hireLost = 0;      ///< sum of LOST × COST
    std::int64_t upkeepSaved = 0;   ///< sum of LOST × UPK
    std::int64_t hireSurvivors = 0; ///< sum of REST × COST
    double fraction = 0;            ///< the resolution's loss fraction of the side, 0..1
    /// The loss fraction as a percentage, 100 × fraction.
    double fractionPercent() const { return 100 * fraction; }
    /// Units lost over units of the side as a percentage; no value when the side has no units.
    std::optional<double> unitsLostPercent() const;
};

/// The value of a battle as "Результат" would decide it, written nowhere.
struct BattleValue
{
    enum class State
    {
        Decided, ///< losses worked out
        Stopped, ///< a base total or a strength is 0: "Результат" writes nothing
        Refused  ///< the resolution refuses the counts (a power or a bonus beyond its bits)
    };
    State state = State::Stopped;
    QString reason; ///< for Stopped and Refused: the reason in words; for Refused exactly the resolution's message
    BattleOutcome outcome;
    SideValue attack;
    SideValue defence;

    const SideValue &side(Side s) const { return s == Side::Attack ? attack : defence; }
    /// Hire value the defence lost ÷ hire value the attack lost; no value when the attack lost none.
    std::optional<double> exchangeRatio() const;
    /// SA² ÷ (5 · SD²): the defence is wiped out (rule a) from about 1 on; no value unless decided.
    std::optional<double> wipeOutRatio() const;
};

/// Works out the value of `input` with the resolution itself; never throws for a refused battle.
BattleValue battleValue(const BattleInput &input);

/// The loss rule in words, for 'a' to 'd'.
QString ruleText(char rule);

/// Why the resolution stops for this outcome (a base total or a strength of 0).
QString stopReason(const BattleOutcome &outcome);

} // namespace orvane
