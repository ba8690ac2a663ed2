#pragma once

#include "planner/bounds.h"
#include "planner/goal.h"
#include "planner/value.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace orvane {

/// What the cheapest mix minimises.
enum class MixObjective
{
    HireCost,      ///< Σ added × COST
    Upkeep,        ///< Σ added × UPK
    HireAndUpkeep, ///< Σ added × (COST + T × UPK), T = MixRequest::turns
    UnitsAdded     ///< Σ added
};

/// One unit type that the mix may add.
struct MixType
{
    int ordinal = 0;
    /// "есть не более": the most units of it that may be added; none: only the sheet's limits.
    std::optional<std::int64_t> limit;
};

/// The question: the single-type planner's side and goal, the types that may be added and the objective.
struct MixRequest
{
    Side reinforce = Side::Attack;
    Goal goal;
    std::vector<MixType> types;
    MixObjective objective = MixObjective::HireCost;
    std::int64_t turns = 0; ///< T for HireAndUpkeep, 0 to 1,000
};

/// How far a running search has got; see MixOptions::progress.
struct MixProgress
{
    std::int64_t boxes = 0;           ///< boxes examined so far
    std::optional<std::int64_t> best; ///< the objective of the best mix found so far
    std::int64_t lowerBound = 0;      ///< proven: no mix with a smaller objective meets the goal
    /// The best mix so far (added per request type), or null; valid only during the call.
    const std::vector<std::int64_t> *mix = nullptr;
};

/// One leaf of the search, recorded when MixOptions::recordProof is set: together the leaves cover every mix within
/// the limits, and each says why none of its mixes beats the answer.
struct MixProofStep
{
    enum class Why
    {
        GoalBound,   ///< the bounds prove that no mix in the box meets the goal
        Stops,       ///< every mix in the box leaves the reinforced side without power: the battle stops
        Objective,   ///< the box's cheapest mix costs no less than the answer (objective, then units added)
        CostBound,   ///< every mix in the box cheaper than the answer misses the goal: it lacks the strength needed
        AllMeet,     ///< the bounds prove that every mix in the box meets the goal: its low corner is its best
        CornerMeets, ///< the box's low corner, its cheapest mix, meets the goal (tried by the resolution)
        Tried        ///< every mix in the box was tried by the resolution
    };
    AddedBox box; ///< added counts per unit slot (index = ordinal − 1)
    Why why = Why::GoalBound;
};

/// Controls for a search that runs away from the user-interface thread.
struct MixOptions
{
    /// When not null, read before each box: once it is true the search stops and returns what it has, marked
    /// `stopped` (best found and a lower bound, or none found and a lower bound). Set it from any thread.
    const std::atomic_bool *cancel = nullptr;
    /// When set, called on the searching thread each time the best mix improves and every `progressEvery` boxes. It
    /// must not touch widgets (post to the user-interface thread instead) and should return quickly.
    std::function<void(const MixProgress &)> progress;
    std::int64_t progressEvery = 1024;
    /// The search's limit: boxes examined before it stops with what it has.
    std::int64_t boxBudget = 1'000'000;
    /// Keep the leaves of the search in MixAnswer::proof, for a test to replay.
    bool recordProof = false;
};

/// The answer, always with its certificate.
struct MixAnswer
{
    enum class State
    {
        Optimal, ///< "оптимум доказан": no mix within the limits with a smaller objective meets the goal
        BestFound,  ///< "лучший найденный": the search stopped; `lowerBound` is proven, the gap is known
        NoneFound,  ///< the search stopped before it found a mix; `lowerBound` is proven
        Unreachable ///< "недостижимо": no mix within the limits meets the goal; `reason` says why
    };
    State state = State::Unreachable;
    bool stopped = false; ///< the cancel flag stopped the search (else it finished or reached its limit)
    /// Optimal: also proven to add the fewest units among the mixes of its objective (so whenever the search
    /// finished; a search stopped with only such mixes left waiting proves the objective alone).
    bool fewestUnits = false;
    std::vector<int> ordinals;          ///< the request's types, in its order
    std::vector<std::int64_t> added;    ///< units to add of each (Optimal and BestFound)
    std::vector<std::int64_t> current;  ///< the reinforced side's count of each now
    std::vector<std::int64_t> maxAdded; ///< the most of each the search tried: the limit given or the sheet's
    std::int64_t objective = 0;         ///< of `added`
    std::int64_t hireCost = 0;          ///< Σ added × COST
    std::int64_t upkeep = 0;            ///< Σ added × UPK
    std::int64_t unitsAdded = 0;
    std::int64_t lowerBound = 0; ///< proven: every mix within the limits with a smaller objective misses the goal
    BattleValue value;           ///< the battle with the mix entered (Optimal and BestFound)
    QString reason;              ///< why Unreachable, or why the search stopped
    std::int64_t boxes = 0;      ///< boxes examined
    /// The best single-type answer within the limits (the least count of one type, as the planner's answer table
    /// gives it), by the same objective; none when no single type reaches the goal within its limit.
    std::optional<std::int64_t> bestSingleObjective;
    int bestSingleOrdinal = 0;
    /// With MixOptions::recordProof: the leaves, covering every mix within the limits when the search finished
    /// (a stopped search leaves the boxes still waiting out).
    std::vector<MixProofStep> proof;

    /// (objective − lowerBound) ÷ objective in %, 0 when proven; no value without a mix or at objective 0.
    std::optional<double> gapPercent() const;
};

/// "оптимум доказан", "лучший найденный", "не найден" or "недостижимо".
QString mixStateText(MixAnswer::State state);

/// The objective's price of one added unit of a type.
std::int64_t mixWeight(const BattleInput::Unit &unit, MixObjective objective, std::int64_t turns);

/// The cheapest mix of the request's types: added counts within the limits such that entering current + added on the
/// reinforced side makes "Результат" meet the goal, least in the objective and then in units added (see
/// MixAnswer::fewestUnits). Branch and bound
/// over boxes of counts with the bounds of BattleBounds; the returned mix is checked by the resolution itself. Refuses
/// with an Error, changing nothing: a goal outside 0 to 100 %, no type, an unknown or repeated type, a negative count
/// or limit, T outside 0 to 1,000, a battle the resolution refuses.
///
/// Threads: reads only its arguments and keeps no state between calls, so it may run on a worker thread (several at
/// once) on its own copy of the input; with the x87 arithmetic the worker's precision control must be at 64 bits,
/// as every thread's is on Linux.
MixAnswer solveMix(const BattleInput &input, const MixRequest &request, const MixOptions &options = {});

/// One point of the cost–losses trade-off: the answer for the goal at `percent`.
struct MixCurvePoint
{
    int percent = 0;
    MixAnswer answer; ///< Optimal points are proven; BestFound and NoneFound ones are not, and say so
};

/// The trade-off between the objective and the goal: the cheapest mix for each goal level from the one the battle
/// as it is already meets (its measured side's units lost ÷ units, rounded toward the goal) to the request's own,
/// at most `points` levels spread evenly (every level when there are fewer), in order. Each point is solveMix at
/// that level with the same options, except that the limit of boxes is shared out among the points; the cancel flag
/// stops the curve where it is (the points so far are returned, the last one marked stopped). A raised "at least"
/// or a lowered "at most" only shrinks the mixes that meet it, so the proven optimum never falls along the curve.
/// Refuses what solveMix refuses.
std::vector<MixCurvePoint> mixCurve(const BattleInput &input, const MixRequest &request, int points = 20,
                                    const MixOptions &options = {});

} // namespace orvane
