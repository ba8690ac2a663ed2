#pragma once

#include "planner/goal.h"
#include "planner/value.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace orvane {

/// What the user asks of the solver.
struct PlanRequest
{
    Side reinforce = Side::Attack; ///< the side that receives the added units
    Goal goal;
    std::vector<int> ordinals; ///< unit types that may be added, by ordinal
};

/// The answer for one unit type.
struct PlanAnswer
{
    enum class State
    {
        Found,       ///< `added` is the least count that meets the goal
        Unreachable, ///< no count within the limits meets the goal; `reason` says why
        Undecided    ///< the search gave up before it could prove an answer; `reason` says so
    };
    int ordinal = 0;
    QString name;
    State state = State::Unreachable;
    std::int64_t current = 0;  ///< the side's count of this type now
    std::int64_t added = 0;    ///< n, the units to add (Found only)
    std::int64_t maxAdded = 0; ///< the most that may be added before a limit (count, power or sheet sum) refuses
    std::int64_t hireCost = 0; ///< n × COST of the unit table
    std::int64_t upkeep = 0;   ///< n × UPK of the unit table
    BattleValue value;         ///< the battle with current + n entered (Found only)
    QString reason;            ///< why Unreachable or Undecided, in words

    /// The count to enter into the sheet: current + n.
    std::int64_t count() const { return current + added; }
};

/// "найдено", "недостижимо" or "не определено".
QString answerStateText(PlanAnswer::State state);

/// For each allowed type, the least n ≥ 0 such that entering current + n of that type on the reinforced side makes
/// "Результат" meet the goal, and for which current + n − 1 does not. Found answers come first, by the hire cost of
/// what is added (then upkeep, then ordinal); the others follow by ordinal. Refuses with an Error, changing nothing:
/// a goal outside 0 to 100 %, no type chosen, an unknown type, a negative count, a battle that the resolution itself
/// refuses (the resolution's own message).
std::vector<PlanAnswer> solvePlan(const BattleInput &input, const PlanRequest &request);

/// One point of a chart curve: the battle with `added` units of the chosen type.
struct ChartPoint
{
    std::int64_t added = 0;
    BattleValue::State state = BattleValue::State::Stopped;
    double lossPercentA = 0; ///< units lost over units, as a percentage (0 unless decided)
    double lossPercentD = 0;
    std::int64_t hireLostA = 0;
    std::int64_t hireLostD = 0;
};

/// Both sides' losses at about `points` whole added counts spread evenly over 0..`lastAdded` (every count when there
/// are fewer), kept within the type's limits. Refuses the same bad input as solvePlan.
std::vector<ChartPoint> chartSeries(const BattleInput &input, Side reinforce, int ordinal, std::int64_t lastAdded,
                                    int points = 200);

/// The end of a chart for an answer: about twice the answer (at least 20), within the type's limit.
std::int64_t chartEnd(const PlanAnswer &answer);

} // namespace orvane
