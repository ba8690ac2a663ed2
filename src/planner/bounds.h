#pragma once

#include "planner/goal.h"
#include "planner/value.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace orvane {

/// Loss fractions (fA, fD) that the rules give for two strengths, both above 0: the values a bound takes at the
/// corners of a box of strengths, as the fractions move one way in each.
std::pair<double, double> fractions(std::int64_t sa, std::int64_t sd);

/// What the bounds prove about every point of a box.
enum class BoxVerdict
{
    None, ///< no point meets the goal
    All,  ///< every point meets it
    Open  ///< neither is proven
};

/// Counts added to the reinforced side, per unit slot (index = ordinal − 1): every vector x with lo ≤ x ≤ hi. A slot
/// that may not grow has lo = hi = 0.
struct AddedBox
{
    std::vector<std::int64_t> lo;
    std::vector<std::int64_t> hi;
};

/// The strengths and the measured side's loss fraction, bounded over a box.
struct BoxStrengths
{
    /// False when the reinforced side's base total is 0 at the box's low corner, so that a battle in the box may
    /// stop; then nothing below is set.
    bool bounded = false;
    std::int64_t ownMin = 0; ///< the reinforced side's strength
    std::int64_t ownMax = 0;
    std::int64_t otherMin = 0; ///< the other side's strength
    std::int64_t otherMax = 0;
    double fMin = 0; ///< the measured side's loss fraction
    double fMax = 0;
};

/// A battle with counts added to one side, bounded over boxes of added counts from a few corners of the box alone.
/// The single-type search asks it about intervals of one type (a box with one side longer than a point), the mix
/// search about boxes of several types. Why every bound is sound is the note at the top of bounds.cpp.
///
/// Preconditions, which both searches check first: every count is whole and not below 0, and every count in a box
/// stays within its row's limits (32-bit powers), so that the resolution decides every battle in it that does not
/// stop. Reads only its own copy of the input: one object may serve one thread.
class BattleBounds
{
public:
    BattleBounds(const BattleInput &input, Side reinforce, const Goal &goal);

    /// Unit slots of the input (types of the unit table).
    std::size_t slotCount() const { return m_units.size(); }
    /// The other side's base total, which added counts do not change; 0 means no battle at any count.
    std::int64_t otherBase() const { return m_otherBase; }
    /// The reinforced side's base total with `added` counts.
    std::int64_t ownBase(const std::vector<std::int64_t> &added) const;

    BoxStrengths strengths(const AddedBox &box) const;

    /// What the bounds prove about the box, from its strengths (which must be bounded).
    BoxVerdict verdict(const AddedBox &box, const BoxStrengths &s) const;

    /// The least strength of the reinforced side that a point of the box meeting the goal can have (at least
    /// s.ownMin), for goals that ask for strength: the other side losing at least N %, or the reinforced side losing
    /// at most N %. Other goals ask for none: s.ownMin.
    std::int64_t ownStrengthNeeded(const AddedBox &box, const BoxStrengths &s) const;

    /// Per unit slot, a rate c_u ≥ 0 such that the reinforced side's strength never exceeds
    /// (1 + 2⁻⁵⁰) · Σ c_u · count_u, whatever the counts.
    const std::vector<long double> &ownStrengthRates() const { return m_rates; }

private:
    struct Unit
    {
        bool onSheet = false;
        std::int64_t perUnit = 0;    ///< ATT or DEF on the reinforced side
        std::int64_t current = 0;    ///< the reinforced side's count now
        std::int64_t otherCount = 0; ///< the other side's count
        std::int64_t otherPower = 0;
        std::vector<std::int64_t> bonus;
        std::vector<std::size_t> byBonusDown; ///< slots by bonus, largest first
        std::vector<std::size_t> byBonusUp;
        std::int64_t bonusTerms = 0; ///< bonuses that are not 0
    };

    /// Measured = reinforced: the losses and the units each bounded from the box's ends.
    BoxVerdict ownBox(const AddedBox &box, const BoxStrengths &s) const;
    /// Measured = reinforced and one fraction φ over the whole box: exact bounds of each row's part of 100·L − N·U.
    BoxVerdict sameFraction(const AddedBox &box, double phi) const;
    /// Measured = reinforced: 100·L − N·U bounded by a function affine in the counts; proves None only.
    bool affineNever(const AddedBox &box, const BoxStrengths &s) const;
    BoxVerdict compare(std::int64_t lossMin, std::int64_t lossMax, std::int64_t unitsMin, std::int64_t unitsMax) const;

    std::vector<Unit> m_units;
    std::vector<int> m_order; ///< slots in the sheet's order
    Side m_own;
    Goal m_goal;
    std::int64_t m_otherBase = 0;
    std::int64_t m_otherUnits = 0;
    std::vector<long double> m_rates;
};

} // namespace orvane
