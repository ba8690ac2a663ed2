#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace orvane {

/// Everything one resolution reads, in slots by unit ordinal (index 0 is ordinal 1).
struct BattleInput
{
    struct Unit
    {
        QString name;
        std::int64_t att = 0;
        std::int64_t def = 0;
        std::vector<std::int64_t> bonus; ///< percent against ordinal 1..N
        std::int64_t amountA = 0;
        std::int64_t amountD = 0;
        std::int64_t cost = 0;      ///< hire cost of one unit in the unit table; the resolution ignores it
        std::int64_t upk = 0;       ///< upkeep of one unit in the unit table; the resolution ignores it
        std::int64_t sheetCost = 0; ///< the sheet row's copy of the hire cost, which its sums use
        std::int64_t sheetUpk = 0;  ///< the sheet row's copy of the upkeep, which its sums use
        bool operator==(const Unit &) const = default;
    };
    std::vector<Unit> units;
    /// Ordinals of the sheet rows in the sheet's stored order; the bonus terms are added in this order.
    std::vector<int> sheetOrder;
    /// Every value the same: what was worked out for one input still holds for the other.
    bool operator==(const BattleInput &) const = default;
};

/// The named quantities of one resolution, each a double as assigned.
struct BattleOutcome
{
    bool stopped = false; ///< a base total or a strength was 0: nothing is written
    double a0 = 0;
    double d0 = 0;
    double sa = 0;
    double sd = 0;
    double fA = 0;
    double fD = 0;
    char rule = 0; ///< 'a' to 'd', the loss rule that applied
};

/// Strengths and loss fractions. A power outside 32 bits or a bonus term outside 64 bits is refused
/// with an error before anything is decided.
BattleOutcome computeOutcome(const BattleInput &input);

/// One bonus term, trunc(((p × q) ÷ base) × bonus ÷ 100) rounded as the resolution rounds it; throws Error when
/// it leaves 64 bits.
std::int64_t bonusTerm(std::int64_t p, std::int64_t q, double base, std::int64_t bonus);

/// Chooses the loss rule and sets `rule`, `fA` and `fD` from the strengths `sa` and `sd`, both non-zero.
void decideLosses(BattleOutcome &outcome);

/// total + term rounded as the resolution adds up its totals and strengths: exactly to a 64-bit significand, then to
/// the double it keeps.
double addRounded(double total, std::int64_t term);

/// Units lost out of `amount` at loss fraction `f`, truncated toward zero.
std::int64_t unitsLost(std::int64_t amount, double f);

/// One sheet row's results, in the sheet's stored order.
struct RowResult
{
    std::int64_t lostA = 0;
    std::int64_t lostD = 0;
    std::int64_t restA = 0;
    std::int64_t restD = 0;
};

/// One unit row's losses and survivors under a decided outcome.
RowResult rowResult(const BattleInput::Unit &unit, const BattleOutcome &outcome);

/// Losses and survivors of every sheet row (in `input.sheetOrder`) under a decided outcome.
std::vector<RowResult> rowResults(const BattleInput &input, const BattleOutcome &outcome);

} // namespace orvane
