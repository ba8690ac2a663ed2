#pragma once

#include "battle/resolution.h"
#include "planner/goal.h"
#include "planner/solver.h"
#include "planner/value.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace orvane {

/// How a chain of battles goes on after the first.
enum class ChainKind
{
    FreshWaves, ///< the sheet's attack, a fresh copy each wave, against the defence's survivors of the wave before
    ToTheEnd    ///< both sides' survivors fight again, round after round
};

/// "Свежие волны" or "Бой до конца".
QString chainKindText(ChainKind kind);

constexpr int defaultWaveLimit = 100;
constexpr int maxWaveLimit = 10'000;

/// One side in one wave. Hire values use the unit table's COST, as the planner's value does.
struct WaveSide
{
    std::int64_t before = 0;        ///< units of the side when the wave begins
    std::int64_t lost = 0;          ///< units lost in the wave, as "Результат" writes them
    std::int64_t left = 0;          ///< before − lost
    std::int64_t hireLost = 0;      ///< hire value lost in the wave
    std::int64_t hireLostTotal = 0; ///< hire value lost from the first wave on
    std::int64_t lostTotal = 0;     ///< units lost from the first wave on
    /// Units that have fought from the first wave on: the starting army for a side that goes on, every wave's army
    /// added up for the fresh attack.
    std::int64_t engagedTotal = 0;

    /// lost ÷ before as a percentage; no value when the side had no units.
    std::optional<double> lossPercent() const;
    /// lostTotal ÷ engagedTotal as a percentage: what the planner's goal measures over a chain.
    std::optional<double> lossPercentTotal() const;
};

/// One wave (or round) of a chain, worked out by the resolution exactly as "Результат" would.
struct WaveRow
{
    int wave = 0; ///< 1 for the first
    WaveSide attack;
    WaveSide defence;
    char rule = 0; ///< the loss rule that decided the wave
    double sa = 0;
    double sd = 0;
    /// Each side's survivors by unit slot (index 0 is ordinal 1): what "Выжившие в лист" writes.
    std::vector<std::int64_t> leftA;
    std::vector<std::int64_t> leftD;
    bool goalMet = false; ///< the chain's goal holds after this wave

    const WaveSide &side(Side s) const { return s == Side::Attack ? attack : defence; }
};

/// Why a chain ended.
enum class ChainStop
{
    GoalMet, ///< the goal holds after the last wave
    Stopped, ///< the next wave does not take place: a side has no units or no strength, so the resolution stops
    /// The last wave changed nothing the next one would start from: every later wave would repeat it, and no
    /// repeat within the limit would meet the goal.
    NoLosses,
    Limit ///< the user's number of waves was reached
};

struct ChainRequest
{
    ChainKind kind = ChainKind::FreshWaves;
    /// The goal on a side's losses counted over the whole chain (see runChain); none: the chain runs on.
    std::optional<Goal> goal;
    int limit = defaultWaveLimit; ///< 1 to maxWaveLimit
};

struct WaveChain
{
    ChainKind kind = ChainKind::FreshWaves;
    std::vector<WaveRow> rows;
    ChainStop stop = ChainStop::Limit;
    QString stopText; ///< the reason in words

    /// The wave after which the goal holds first; none when it was never met.
    std::optional<int> goalWave() const;
};

/// Chains the resolution wave after wave from `input` (the sheet as "Результат" reads it).
///
/// A goal over a chain counts units as "Результат" writes them, summed over the waves: the measured side's units
/// lost from the first wave on against the units it has put into the fight (its starting army, or for the fresh
/// attack, every wave's army added up), compared as whole numbers just as one battle's goal is. It is tested after
/// every wave, and the chain ends at the first wave that meets it.
///
/// Refuses with an Error, computing nothing: a limit outside 1 to maxWaveLimit, a goal outside 0 to 100 %, a
/// negative count, a first battle that the resolution refuses (the resolution's own message), or hire values
/// beyond 64 bits. A first battle that stops gives a chain without rows, stopped.
WaveChain runChain(const BattleInput &input, const ChainRequest &request);

/// A cancel flag and a progress callback for searches that may take long. The callback runs on the searching
/// thread; a search that sees the flag set ends at once and answers what it had not proven as undecided.
struct SearchControl
{
    const std::atomic<bool> *cancel = nullptr;
    std::function<void(int done, int total)> progress;

    bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
};

/// The fewest fresh waves of the sheet's attack that meet the goal, within `limit` waves.
struct FewestWaves
{
    std::optional<int> waves; ///< none: not within the limit
    QString reason;           ///< why not, in words (the chain's stop)
};

FewestWaves fewestWaves(const BattleInput &input, const Goal &goal, int limit);

/// The same, read off `chain`: fresh waves of `input` worked out without a goal up to `limit`. The chain with the
/// goal has the same rows up to the first that meets it, and ends no earlier but for that; only where the chain
/// without it ended on a wave without losses that the attack's own share could still repeat into the goal is the
/// chain with the goal worked out.
FewestWaves fewestWaves(const WaveChain &chain, const BattleInput &input, const Goal &goal, int limit);

/// What the user asks: for each allowed type, the fewest units per wave that meet the goal within `waves` fresh
/// waves.
struct WavePlanRequest
{
    Goal goal;
    std::vector<int> ordinals; ///< unit types that may be added to each wave, by ordinal
    int waves = 10;            ///< 1 to maxWaveLimit
};

/// The answer for one unit type: `added` units of it join the sheet's attack in every wave.
struct WaveAnswer
{
    int ordinal = 0;
    QString name;
    PlanAnswer::State state = PlanAnswer::State::Unreachable;
    std::int64_t current = 0;  ///< the sheet's attacking count of the type
    std::int64_t added = 0;    ///< n, the units added to every wave (Found only)
    std::int64_t maxAdded = 0; ///< the most that may be added before a limit (count, power or sheet sum) refuses
    int waves = 0;             ///< the wave after which the goal holds with n added (Found only)
    std::int64_t hireCost = 0; ///< n × COST of the unit table, per wave
    QString reason;            ///< why Unreachable or Undecided, in words

    /// The type's count in each wave: current + n.
    std::int64_t count() const { return current + added; }
};

/// For each allowed type, the least n ≥ 0 such that fresh waves of the sheet's attack with current + n of that type
/// meet the goal within `request.waves` waves, while current + n − 1 do not. Found answers come first, by the hire
/// cost per wave (then ordinal); the others follow by ordinal. Refuses what solvePlan refuses, and a number of
/// waves outside 1 to maxWaveLimit.
std::vector<WaveAnswer> fewestPerWave(const BattleInput &input, const WavePlanRequest &request,
                                      const SearchControl &control = {});

} // namespace orvane
