#pragma once

#include "planner/goal.h"
#include "planner/value.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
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
    std::int64_t current = 0;     ///< the side's count of this type now
    std::int64_t added = 0;       ///< n, the units to add (Found only)
    std::int64_t maxAdded = 0;    ///< the most that may be added before a limit (count, power or sheet sum) refuses
    std::int64_t hireCost = 0;    ///< n × COST of the unit table
    std::int64_t upkeep = 0;      ///< n × UPK of the unit table
    BattleValue value;            ///< the battle with current + n entered (Found only)
    QString reason;               ///< why Unreachable or Undecided, in words
    std::int64_t resolutions = 0; ///< resolutions (whole or up to the strengths) the search ran, at most planStepBudget

    /// The count to enter into the sheet: current + n.
    std::int64_t count() const { return current + added; }
};

/// The most resolutions one type's search runs before it answers Undecided rather than hold the user up longer.
constexpr std::int64_t planStepBudget = 400000;

/// How far a running solve has got; see SolveOptions::progress.
struct PlanProgress
{
    int typesDone = 0;                  ///< types answered so far
    int typesTotal = 0;                 ///< distinct types asked for
    int ordinal = 0;                    ///< the type being searched, or just answered when `answer` is set
    std::int64_t resolutions = 0;       ///< resolutions run so far for that type, at most planStepBudget
    const PlanAnswer *answer = nullptr; ///< the answer just completed, or null; valid only during the call
};

/// Controls for a solve that runs away from the user-interface thread.
struct SolveOptions
{
    /// When not null, read before every resolution (and before each type): once it is true, the solve stops and
    /// throws PlanCancelled. Set it from any thread.
    const std::atomic_bool *cancel = nullptr;
    /// When set, called on the solving thread after each type's answer (with `answer` set) and every
    /// `progressEvery` resolutions of a long search (without). It runs in the middle of the solve: it must not touch
    /// widgets (post to the user-interface thread instead) and should return quickly. An exception it throws leaves
    /// solvePlan.
    std::function<void(const PlanProgress &)> progress;
    /// Resolutions between two reports within one type's search (at least 1).
    std::int64_t progressEvery = 4096;
};

/// Thrown by solvePlan when its cancel flag is set: no answers are returned, not even those already complete. It is
/// not an Error, for a cancelled solve has nothing to report; whoever sets the flag catches it (before a `guarded`
/// entry point would report it as an error).
class PlanCancelled : public std::exception
{
public:
    const char *what() const noexcept override;
};

/// "найдено", "недостижимо" or "не определено".
QString answerStateText(PlanAnswer::State state);

/// For each allowed type, the least n ≥ 0 such that entering current + n of that type on the reinforced side makes
/// "Результат" meet the goal, and for which current + n − 1 does not. Found answers come first, by the hire cost of
/// what is added (then upkeep, then ordinal); the others follow by ordinal. Refuses with an Error, changing nothing:
/// a goal outside 0 to 100 %, no type chosen, an unknown type, a negative count, a battle that the resolution itself
/// refuses (the resolution's own message).
std::vector<PlanAnswer> solvePlan(const BattleInput &input, const PlanRequest &request);

/// solvePlan with a cancel flag and a progress callback; without them the same as the two-argument form, and the
/// same answers whenever it is not cancelled. Throws PlanCancelled once the flag is seen set.
///
/// Threads: solvePlan reads only its arguments, copies the input for each type's search and keeps no state between
/// calls (no statics), so it may run on a worker thread, several at once, each on its own copy of the input and
/// request (a BattleInput copy may cross threads: its names are implicitly shared QStrings). With the x87 arithmetic
/// the worker's precision control must be at 64 bits, as every thread's is on Linux (tst_planner checks a worker's
/// answers against the calling thread's).
std::vector<PlanAnswer> solvePlan(const BattleInput &input, const PlanRequest &request, const SolveOptions &options);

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
