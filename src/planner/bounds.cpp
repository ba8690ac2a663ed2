#include "planner/bounds.h"

#include "battle/extended.h"

#include <algorithm>
#include <cmath>
#include <numeric>

// Why the bounds hold over a whole box of added counts.
//
// All counts are whole numbers not below 0 and every unit value (power, bonus) is a 16-bit whole number not below 0,
// so every power, base total, bonus term and strength is a whole number not below 0, and each strength stays under
// 2^48: the resolution's additions in doubles are then exact, and a strength is the plain sum of its terms, in any
// order.
//
// Write x for the added counts (lo ≤ x ≤ hi), m_u = current_u + x_u for the reinforced ("own") side's counts, P_u =
// perUnit_u · m_u for its powers and A = Σ P_u for its base total; the other side's powers Q_u and base total B do
// not depend on x.
//  - Own strength = A + Σ_{u,k} term(P_u, Q_k, B, bonus_uk). A term, trunc(((p × q) ÷ base) × bonus ÷ 100) with each
//    step correctly rounded, never decreases in p or q and never increases in base (for values not below 0). So the
//    own strength never decreases in any x_u: it is least at lo and largest at hi.
//  - Other strength = B + Σ_{u,k} term(Q_u, P_k, A, bonus_uk): each term weighs own type k's share P_k ÷ A. That
//    share never decreases in x_k and never increases in any other x_j. So over the box the term is least at
//    (x_k = lo_k, every other x_j = hi_j), where P_k = P_k(lo) and A = A(hi) − P_k(hi) + P_k(lo), and largest at
//    (x_k = hi_k, every other x_j = lo_j). A slot that does not grow (lo = hi) gives its least term at hi and its
//    largest at lo, as the same formula says. Summing the least and the largest terms bounds the strength.
//    For one growing type t this is the single-type search's split: terms weighing t's share grow ("inc"), the
//    others shrink ("dec"). On a box where several counts grow, each term at its own extreme corner overstates the
//    row's sum, since the shares P_k ÷ A add up to 1 at every point. So each row u of the other side is also bounded
//    as a whole: Σ_k term_uk lies between Σ_k (Q_u·bonus_uk·s_k ÷ 100 − 1) (over its terms with a bonus) and
//    Σ_k Q_u·bonus_uk·s_k ÷ 100 · (1 + 2⁻⁶²) (three roundings of 2⁻⁶⁴ and a truncation), for shares s_k within
//    [least, largest share of the box] summing to 1; the least and largest of the linear Σ_k bonus_uk·s_k over
//    that set come from filling the shares from their least values, the largest (or smallest) bonuses first. The
//    tighter of the two bounds serves; long double and the factors 1 ± 2⁻⁵⁰ cover the roundings made here.
//  - The loss fraction of the defence never decreases in SA and never increases in SD (the attack's the other way
//    round): inside each rule the formula is a chain of rounded monotone operations; a rule's test is a monotone
//    comparison, so as SA grows the rule only moves b → c → d → a, and the values are ordered across rules
//    (b ≤ 0.2 = c ≤ d ≤ 1 = a, the roundings of b and d staying on their side of the double 0.2). So the measured
//    side's fraction f over the box lies between its values at the corners (own least, other largest) and (own
//    largest, other least): [fMin, fMax].
//  - Each row's loss trunc(round(c × f)) never decreases in c nor in f (a correctly rounded product of numbers not
//    below 0 is monotone in each factor, and so is trunc).
//
// The goal is 100·L ≥ N·U (at least) or 100·L ≤ N·U (at most), with L the measured side's losses and U its units,
// whole numbers. A box is dropped (None) when a bound proves that no point of it meets the goal, and taken whole
// (All: its low corner is then the cheapest point, as every objective grows with the counts) when a bound proves
// that every point does:
//  - Measured side = the other side: its counts do not move, so L(fMin) ≤ L ≤ L(fMax) and U is fixed.
//  - Measured side = the reinforced side (its counts move too):
//    - The box bound: Lmin = Σ trunc(m_u(lo)·fMin) ≤ L ≤ Σ trunc(m_u(hi)·fMax) = Lmax and U(lo) ≤ U ≤ U(hi). If
//      100·Lmin > N·U(hi), then 100·L ≥ 100·Lmin > N·U(hi) ≥ N·U at every point: "at most" holds nowhere; if
//      100·Lmax < N·U(lo), "at least" holds nowhere; 100·Lmax ≤ N·U(lo) and 100·Lmin ≥ N·U(hi) prove them
//      everywhere. These are the resolution's own losses at the bounding counts and fractions, compared as whole
//      numbers: nothing is approximated.
//    - One fraction φ over the box (fMin = fMax; rules c and d give 0.2, a and b give 1): 100·L − N·U is the sum of
//      D_u(m_u) = 100·trunc(m_u·φ) − N·m_u over the rows. With q = 100 / gcd(N, 100) and a = N·q / 100 (whole),
//      φ ≥ N/100 gives trunc(round(y)) ≥ trunc(round(x)) + a whenever y ≥ x + a (the rounding to 64 bits is
//      monotone, the spacing of the format only grows, and a tie at x + a goes the same way as at x), so
//      D_u(m + q) ≥ D_u(m): every m of [a_u, b_u] has one of the first q counts below it in steps of q and one of
//      the last q above it, so D_u is least among the first q counts and largest among the last q. The sums of
//      those bound 100·L − N·U exactly. For φ < N/100, trunc(m·φ) ≤ m·φ·(1 + 2⁻⁶⁴) and a double φ = M·2⁻ᵉ below
//      N/100 lies at least 2⁻ᵉ/100 > 2⁻⁶⁰·φ below it, so 100·L < N·U wherever there are units (and there are,
//      where the reinforced side's base total is above 0): "at least" holds nowhere, "at most" everywhere.
//    - The affine bound: trunc(m·f) ∈ (m·f − 1, m·f·(1 + 2⁻⁶⁴)], so for the rows that grow 100·L − N·U is bounded
//      by a function affine in each count, largest and smallest at an end of each count's range, chosen row by row
//      by the sign of its slope; the rows that do not grow count exactly. The box bound takes each count at
//      opposite ends for L and for U, which on a wide box costs it N·(m(hi) − m(lo)); the affine bound does not,
//      but gives away the unit of the truncation, which the box bound keeps (so "at most 0 %" needs the box).
//      The factors 1 ± 2⁻⁴⁰ and the margin of 1 cover the 2⁻⁶⁴ of the format and the roundings made here.
//
// The strength a goal needs. "The other side loses at least N %" and "the reinforced side loses at most N %" ask
// for strength: the other side's fraction never decreases in the own strength and never increases in the other
// strength, the own fraction the other way round. For σ an own strength, take the fraction at (σ, otherMin):
//  - other side measured: every point x of the box with own strength S(x) ≤ σ has f(x) ≤ f(σ, otherMin), so its
//    losses are at most L(f(σ, otherMin)) over its fixed counts; when 100 times that is below N·U, x misses;
//  - own side measured: every such x has f(x) ≥ f(σ, otherMin) = φ, so L(x) ≥ Σ trunc(m_u(lo)·φ) and
//    U(x) ≤ U(hi); when 100 times that bound exceeds N·U(hi), x misses. Also L(x) > Σ (m_u(x)·φ − 1) ≥
//    φ·U(x) − rows, so 100·L(x) − N·U(x) > (100·φ − N)·U(x) − 100·rows ≥ (100·φ − N)·U(lo) − 100·rows when
//    100·φ > N: when that is not below 0, x misses too.
// The test is monotone in σ (the losses move one way with the fraction), so the least σ in [ownMin, ownMax] that
// it does not rule out is found by bisection: every point meeting the goal has at least that strength.
// The own strength is A + Σ term(P_u, Q_k, B, bonus_uk); each term, a chain of three roundings to 64 bits and a
// truncation, is at most P_u·Q_k·bonus_uk ÷ (100·B) · (1 + 2⁻⁶²). So the strength is at most
// (1 + 2⁻⁶²) · Σ_u count_u · c_u with c_u = perUnit_u · (1 + Σ_k Q_k·bonus_uk ÷ (100·B)): linear in the counts.
// Computed in long double (a few roundings of 2⁻⁶⁴ each), (1 + 2⁻⁵⁰) covers both.

namespace orvane {

namespace {

using X = Extended;

} // namespace

std::pair<double, double> fractions(std::int64_t sa, std::int64_t sd)
{
    BattleOutcome out;
    out.sa = double(sa);
    out.sd = double(sd);
    decideLosses(out);
    return {out.fA, out.fD};
}

BattleBounds::BattleBounds(const BattleInput &input, Side reinforce, const Goal &goal)
    : m_order(input.sheetOrder), m_own(reinforce), m_goal(goal)
{
    const bool attack = reinforce == Side::Attack;
    m_units.resize(input.units.size());
    for (const int o : input.sheetOrder) {
        const BattleInput::Unit &in = input.units[std::size_t(o - 1)];
        Unit &u = m_units[std::size_t(o - 1)];
        u.onSheet = true;
        u.perUnit = attack ? in.att : in.def;
        u.current = attack ? in.amountA : in.amountD;
        u.otherCount = attack ? in.amountD : in.amountA;
        u.otherPower = (attack ? in.def : in.att) * u.otherCount;
        u.bonus = in.bonus;
        for (std::size_t k = 0; k < in.bonus.size(); ++k) {
            u.byBonusDown.push_back(k);
            u.bonusTerms += in.bonus[k] != 0;
        }
        std::stable_sort(u.byBonusDown.begin(), u.byBonusDown.end(),
                         [&](std::size_t a, std::size_t b) { return in.bonus[a] > in.bonus[b]; });
        u.byBonusUp.assign(u.byBonusDown.rbegin(), u.byBonusDown.rend());
        m_otherBase += u.otherPower;
        m_otherUnits += u.otherCount;
    }
    m_rates.assign(m_units.size(), 0);
    for (const int o : m_order) {
        const Unit &u = m_units[std::size_t(o - 1)];
        long double share = 0;
        if (m_otherBase > 0) {
            for (std::size_t k = 0; k < m_units.size(); ++k)
                share += static_cast<long double>(m_units[k].otherPower) * static_cast<long double>(u.bonus[k]);
            share /= 100.0L * static_cast<long double>(m_otherBase);
        }
        m_rates[std::size_t(o - 1)] = static_cast<long double>(u.perUnit) * (1 + share);
    }
}

std::int64_t BattleBounds::ownBase(const std::vector<std::int64_t> &added) const
{
    std::int64_t base = 0;
    for (const int o : m_order) {
        const Unit &u = m_units[std::size_t(o - 1)];
        base += u.perUnit * (u.current + added[std::size_t(o - 1)]);
    }
    return base;
}

BoxStrengths BattleBounds::strengths(const AddedBox &box) const
{
    BoxStrengths s;
    const std::size_t n = m_units.size();
    std::vector<std::int64_t> pLo(n, 0);
    std::vector<std::int64_t> pHi(n, 0);
    std::int64_t aLo = 0;
    std::int64_t aHi = 0;
    for (const int o : m_order) {
        const std::size_t u = std::size_t(o - 1);
        pLo[u] = m_units[u].perUnit * (m_units[u].current + box.lo[u]);
        pHi[u] = m_units[u].perUnit * (m_units[u].current + box.hi[u]);
        aLo += pLo[u];
        aHi += pHi[u];
    }
    if (aLo == 0 || m_otherBase == 0)
        return s;
    s.bounded = true;
    s.ownMin = aLo;
    s.ownMax = aHi;
    s.otherMin = m_otherBase;
    s.otherMax = m_otherBase;
    const double otherBase = double(m_otherBase);
    for (const int o : m_order) {
        const std::size_t u = std::size_t(o - 1);
        const Unit &unit = m_units[u];
        for (std::size_t k = 0; k < n; ++k) {
            const std::int64_t b = unit.bonus[k];
            if (b == 0)
                continue;
            s.ownMin += bonusTerm(pLo[u], m_units[k].otherPower, otherBase, b);
            s.ownMax += bonusTerm(pHi[u], m_units[k].otherPower, otherBase, b);
            s.otherMin += bonusTerm(unit.otherPower, pLo[k], double(aHi - pHi[k] + pLo[k]), b);
            s.otherMax += bonusTerm(unit.otherPower, pHi[k], double(aLo - pLo[k] + pHi[k]), b);
        }
    }
    // The shares of the own types sum to 1: bound each of the other side's rows over all its terms at once.
    std::vector<long double> shareMin(n, 0);
    std::vector<long double> shareMax(n, 0);
    for (const int o : m_order) {
        const std::size_t k = std::size_t(o - 1);
        if (pHi[k] == 0)
            continue;
        shareMin[k] = static_cast<long double>(pLo[k]) / static_cast<long double>(aHi - pHi[k] + pLo[k]);
        shareMax[k] = static_cast<long double>(pHi[k]) / static_cast<long double>(aLo - pLo[k] + pHi[k]);
    }
    long double otherLeast = 0;
    long double otherMost = 0;
    for (const int o : m_order) {
        const Unit &unit = m_units[std::size_t(o - 1)];
        if (unit.otherPower == 0)
            continue;
        const auto weigh = [&](bool most) {
            // The linear programme max (or min) Σ_k bonus_k·s_k over shareMin ≤ s ≤ shareMax, Σ s = 1: every share at
            // its least, then what is left to the largest (or smallest) bonuses first.
            long double value = 0;
            long double left = 1;
            for (std::size_t k = 0; k < n; ++k) {
                value += static_cast<long double>(unit.bonus[k]) * shareMin[k];
                left -= shareMin[k];
            }
            for (const std::size_t k : most ? unit.byBonusDown : unit.byBonusUp) {
                if (left <= 0)
                    break;
                const long double add = std::min(shareMax[k] - shareMin[k], left);
                value += static_cast<long double>(unit.bonus[k]) * add;
                left -= add;
            }
            return static_cast<long double>(unit.otherPower) * value / 100;
        };
        otherLeast += weigh(false) - static_cast<long double>(unit.bonusTerms);
        otherMost += weigh(true);
    }
    s.otherMin = std::max(s.otherMin, m_otherBase + static_cast<std::int64_t>(std::floor(otherLeast * (1 - 0x1p-50L))));
    s.otherMax = std::min(s.otherMax, m_otherBase + static_cast<std::int64_t>(std::ceil(otherMost * (1 + 0x1p-50L))));
    const bool attack = m_own == Side::Attack;
    const auto weak = attack ? fractions(s.ownMin, s.otherMax) : fractions(s.otherMax, s.ownMin);
    const auto strong = attack ? fractions(s.ownMax, s.otherMin) : fractions(s.otherMin, s.ownMax);
    const bool measuredA = m_goal.measured == Side::Attack;
    const double fWeak = measuredA ? weak.first : weak.second;
    const double fStrong = measuredA ? strong.first : strong.second;
    s.fMin = std::min(fWeak, fStrong);
    s.fMax = std::max(fWeak, fStrong);
    return s;
}

BoxVerdict BattleBounds::compare(std::int64_t lossMin, std::int64_t lossMax, std::int64_t unitsMin,
                                 std::int64_t unitsMax) const
{
    // Nine 32-bit counts and N ≤ 100: every product stays far inside 64 bits.
    const std::int64_t n100 = m_goal.percent;
    if (m_goal.bound == Goal::Bound::AtLeast) {
        if (100 * lossMax < n100 * unitsMin)
            return BoxVerdict::None;
        if (100 * lossMin >= n100 * unitsMax)
            return BoxVerdict::All;
    } else {
        if (100 * lossMin > n100 * unitsMax)
            return BoxVerdict::None;
        if (100 * lossMax <= n100 * unitsMin)
            return BoxVerdict::All;
    }
    return BoxVerdict::Open;
}

BoxVerdict BattleBounds::verdict(const AddedBox &box, const BoxStrengths &s) const
{
    if (m_goal.measured != m_own) {
        std::int64_t lossMin = 0;
        std::int64_t lossMax = 0;
        for (const int o : m_order) {
            const Unit &u = m_units[std::size_t(o - 1)];
            lossMin += unitsLost(u.otherCount, s.fMin);
            lossMax += unitsLost(u.otherCount, s.fMax);
        }
        return compare(lossMin, lossMax, m_otherUnits, m_otherUnits);
    }
    const BoxVerdict v = ownBox(box, s);
    if (v != BoxVerdict::Open)
        return v;
    if (s.fMin == s.fMax)
        return sameFraction(box, s.fMin);
    return affineNever(box, s) ? BoxVerdict::None : BoxVerdict::Open;
}

std::int64_t BattleBounds::ownStrengthNeeded(const AddedBox &box, const BoxStrengths &s) const
{
    const bool ownMeasured = m_goal.measured == m_own;
    const bool atLeast = m_goal.bound == Goal::Bound::AtLeast;
    if (ownMeasured == atLeast)
        return s.ownMin;
    const std::int64_t n100 = m_goal.percent;
    std::int64_t unitsLo = 0;
    std::int64_t unitsHi = 0;
    for (const int o : m_order) {
        unitsLo += m_units[std::size_t(o - 1)].current + box.lo[std::size_t(o - 1)];
        unitsHi += m_units[std::size_t(o - 1)].current + box.hi[std::size_t(o - 1)];
    }
    const long double rows = static_cast<long double>(m_order.size());
    // Whether every point of the box with own strength at most σ misses the goal.
    const auto ruledOut = [&](std::int64_t sigma) {
        const auto f = m_own == Side::Attack ? fractions(sigma, s.otherMin) : fractions(s.otherMin, sigma);
        const bool measuredA = m_goal.measured == Side::Attack;
        const double phi = measuredA ? f.first : f.second;
        std::int64_t lost = 0;
        for (const int o : m_order) {
            const Unit &u = m_units[std::size_t(o - 1)];
            lost += unitsLost(ownMeasured ? u.current + box.lo[std::size_t(o - 1)] : u.otherCount, phi);
        }
        if (!ownMeasured)
            return 100 * lost < n100 * m_otherUnits;
        if (100 * lost > n100 * unitsHi)
            return true;
        // Or by the fraction alone: (100·φ − N)·U(lo) ≥ 100·rows (with a margin for the roundings here).
        const long double slope = 100.0L * static_cast<long double>(phi) * (1 - 0x1p-40L) - n100;
        return slope > 0 && slope * static_cast<long double>(unitsLo) >= 100 * rows + 1;
    };
    if (!ruledOut(s.ownMin))
        return s.ownMin;
    if (ruledOut(s.ownMax))
        return s.ownMax + 1;
    std::int64_t out = s.ownMin; // ruled out
    std::int64_t in = s.ownMax;  // not
    while (in - out > 1) {
        const std::int64_t mid = out + (in - out) / 2;
        (ruledOut(mid) ? out : in) = mid;
    }
    return in;
}

BoxVerdict BattleBounds::ownBox(const AddedBox &box, const BoxStrengths &s) const
{
    std::int64_t lossMin = 0;
    std::int64_t lossMax = 0;
    std::int64_t unitsMin = 0;
    std::int64_t unitsMax = 0;
    for (const int o : m_order) {
        const std::size_t u = std::size_t(o - 1);
        const std::int64_t lo = m_units[u].current + box.lo[u];
        const std::int64_t hi = m_units[u].current + box.hi[u];
        lossMin += unitsLost(lo, s.fMin);
        lossMax += unitsLost(hi, s.fMax);
        unitsMin += lo;
        unitsMax += hi;
    }
    return compare(lossMin, lossMax, unitsMin, unitsMax);
}

BoxVerdict BattleBounds::sameFraction(const AddedBox &box, double phi) const
{
    const std::int64_t n100 = m_goal.percent;
    const bool atLeast = m_goal.bound == Goal::Bound::AtLeast;
    // φ × 100 needs at most 60 bits: the comparison is exact.
    if (!(X::fromDouble(phi) * X::fromInt64(100) >= X::fromInt64(n100)))
        return atLeast ? BoxVerdict::None : BoxVerdict::All;
    const std::int64_t q = 100 / std::gcd<std::int64_t>(n100, 100);
    const auto d = [&](std::int64_t m) { return 100 * unitsLost(m, phi) - n100 * m; };
    std::int64_t dMin = 0;
    std::int64_t dMax = 0;
    for (const int o : m_order) {
        const std::size_t u = std::size_t(o - 1);
        const std::int64_t a = m_units[u].current + box.lo[u];
        const std::int64_t b = m_units[u].current + box.hi[u];
        std::int64_t least = d(a);
        for (std::int64_t m = a + 1; m <= std::min(a + q - 1, b); ++m)
            least = std::min(least, d(m));
        std::int64_t most = d(b);
        for (std::int64_t m = b - 1; m >= std::max(b - q + 1, a); --m)
            most = std::max(most, d(m));
        dMin += least;
        dMax += most;
    }
    if (atLeast)
        return dMax < 0 ? BoxVerdict::None : dMin >= 0 ? BoxVerdict::All : BoxVerdict::Open;
    return dMin > 0 ? BoxVerdict::None : dMax <= 0 ? BoxVerdict::All : BoxVerdict::Open;
}

bool BattleBounds::affineNever(const AddedBox &box, const BoxStrengths &s) const
{
    const bool atLeast = m_goal.bound == Goal::Bound::AtLeast;
    const double f = atLeast ? s.fMax : s.fMin;
    const long double n100 = static_cast<long double>(m_goal.percent);
    // The rows that do not grow count exactly; each that grows adds its affine bound at its worst end.
    long double value = 0;
    std::int64_t exact = 0;
    for (const int o : m_order) {
        const std::size_t u = std::size_t(o - 1);
        const std::int64_t lo = m_units[u].current + box.lo[u];
        const std::int64_t hi = m_units[u].current + box.hi[u];
        if (lo == hi) {
            exact += 100 * unitsLost(lo, f) - m_goal.percent * lo;
            continue;
        }
        const long double slope = atLeast ? 100.0L * static_cast<long double>(f) * (1 + 0x1p-40L) - n100
                                          : 100.0L * static_cast<long double>(f) * (1 - 0x1p-40L) - n100;
        const long double atLo = static_cast<long double>(lo) * slope;
        const long double atHi = static_cast<long double>(hi) * slope;
        value += atLeast ? std::max(atLo, atHi) : std::min(atLo, atHi) - 100;
    }
    value += static_cast<long double>(exact);
    return atLeast ? value < -1 : value > 1;
}

} // namespace orvane
