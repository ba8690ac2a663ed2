#include "battle/resolution.h"

#include "battle/extended.h"
#include "core/error.h"

#include <array>
#include <cmath>
#include <limits>

namespace orvane {

namespace {

using X = Extended;

std::int64_t checkedPower(std::int64_t perUnit, std::int64_t count, const QString &what, const QString &unit)
{
    const std::int64_t power = perUnit * count; // a 16-bit value times a 32-bit count fits 64 bits
    if (power < std::numeric_limits<std::int32_t>::min() || power > std::numeric_limits<std::int32_t>::max()) {
        throw Error(QStringLiteral("%1 «%2» (%3 × %4) не помещается в 32-битное целое; расчёт не выполнен")
                        .arg(what, unit, QString::number(perUnit), QString::number(count)));
    }
    return power;
}

/// total + term as the resolution adds up its totals and strengths: exactly to a 64-bit significand, then to a double.
[[gnu::noinline]] double exactSum(double total, std::int64_t term)
{
    return (X::fromDouble(total) + X::fromInt64(term)).toDouble();
}

/// The same sum, in one double addition where that is sure to agree: strengths are whole numbers well inside 2⁵³,
/// whose extended sum is exact, so rounding it to a double is what one double addition does.
inline double sum(double total, std::int64_t term)
{
    constexpr std::int64_t exactLimit = std::int64_t(1) << 53;
    if (total >= -0x1p53 && total <= 0x1p53 && term >= -exactLimit && term <= exactLimit &&
        double(std::int64_t(total)) == total) [[likely]]
        return total + double(term);
    return exactSum(total, term);
}

/// 1 ÷ (base × 100) for quickTerm, worked out once for all the terms over one base; 0 (no quick path) for a base
/// outside what its proof covers.
double termScale(double base)
{
    return base >= 1 && base <= 0x1p52 ? 1.0 / (base * 100.0) : 0.0;
}

/// A bonus term worked out in doubles, when that is sure to give what the extended steps of exactTerm give: the
/// extended type's two divisions are most of a resolution's time, and most terms do not need them.
///
/// With r the exact ratio (p × q × bonus) ÷ (base × 100), exactTerm rounds three times by at most 2⁻⁶⁴ before it
/// truncates, so its value v lies within r·2⁻⁶² of r. Here p and q are below 2³¹ and convert exactly; p × q, the
/// bonus, their product, base × 100, its reciprocal and the last product round at most six times by 2⁻⁵³, so d lies
/// within r·2⁻⁵⁰ of r, and v within d·2⁻⁴⁹ of d. Widening d by d·2⁻⁴⁶ either side (each end rounding once more by
/// 2⁻⁵³) gives an open interval that holds v; when no whole number lies in it, both ends and v truncate alike.
/// Terms within that relative distance of a whole number, with a negative factor or too large go the long way.
inline bool quickTerm(std::int64_t p, std::int64_t q, std::int64_t bonus, double scale, std::int64_t &term)
{
    if (scale == 0 || p < 0 || q < 0 || bonus < 0)
        return false;
    const double d = double(p * q) * double(bonus) * scale;
    if (!(d < 0x1p62))
        return false;
    const double margin = d * 0x1p-46;
    const std::int64_t whole = std::int64_t(d - margin); // both ends are not negative: truncation floors
    if (whole != std::int64_t(d + margin))
        return false;
    term = whole;
    return true;
}

/// Every step rounds to a 64-bit significand; p × q is exact, as both are 32-bit values.
[[gnu::noinline]] std::int64_t exactTerm(std::int64_t p, std::int64_t q, double base, std::int64_t bonus)
{
    const X quotient = X::fromInt64(p * q) / X::fromDouble(base);
    const X scaled = quotient * X::fromInt64(bonus) / X::fromInt64(100);
    return scaled.truncToInt64();
}

inline std::int64_t namedBonusTerm(std::int64_t p, std::int64_t q, double base, double scale, std::int64_t bonus,
                                   const QString &unit, const QString &against)
{
    std::int64_t term = 0;
    if (quickTerm(p, q, bonus, scale, term))
        return term;
    try {
        return exactTerm(p, q, base, bonus);
    } catch (const Error &) {
        throw Error(QStringLiteral("Бонус «%1» против «%2» не помещается в 64-битное целое; расчёт не выполнен")
                        .arg(unit, against));
    }
}

/// ((k × big) × big ÷ small) ÷ small, left to right.
double lossFraction(double k, double big, double small)
{
    const X b = X::fromDouble(big);
    const X s = X::fromDouble(small);
    return (((X::fromDouble(k) * b) * b / s) / s).toDouble();
}

} // namespace

std::int64_t bonusTerm(std::int64_t p, std::int64_t q, double base, std::int64_t bonus)
{
    std::int64_t term = 0;
    if (quickTerm(p, q, bonus, termScale(base), term))
        return term;
    return exactTerm(p, q, base, bonus);
}

BattleOutcome computeOutcome(const BattleInput &input)
{
    const std::size_t n = input.units.size();
    for (const BattleInput::Unit &unit : input.units) {
        if (unit.bonus.size() != n)
            throw Error(
                QStringLiteral("Тип юнита «%1»: %2 бонусов вместо %3").arg(unit.name).arg(unit.bonus.size()).arg(n));
    }
    for (const int ordinal : input.sheetOrder) {
        if (ordinal < 1 || std::size_t(ordinal) > n)
            throw Error(QStringLiteral("Неизвестный тип юнита %1").arg(ordinal));
    }
    // The powers of a table of the usual size stay on the stack: a chain of waves resolves many times in a row.
    constexpr std::size_t stackSlots = 16;
    std::array<std::int64_t, stackSlots> paStack{};
    std::array<std::int64_t, stackSlots> pdStack{};
    std::vector<std::int64_t> paHeap;
    std::vector<std::int64_t> pdHeap;
    if (n > stackSlots) {
        paHeap.assign(n, 0);
        pdHeap.assign(n, 0);
    }
    std::int64_t *const pa = n > stackSlots ? paHeap.data() : paStack.data();
    std::int64_t *const pd = n > stackSlots ? pdHeap.data() : pdStack.data();

    BattleOutcome out;
    for (const int ordinal : input.sheetOrder) {
        const std::size_t u = std::size_t(ordinal - 1);
        const BattleInput::Unit &unit = input.units[u];
        pa[u] = checkedPower(unit.att, unit.amountA, QStringLiteral("Сила атаки"), unit.name);
        pd[u] = checkedPower(unit.def, unit.amountD, QStringLiteral("Сила защиты"), unit.name);
        out.a0 = sum(out.a0, pa[u]);
        out.d0 = sum(out.d0, pd[u]);
    }
    if (out.a0 == 0 || out.d0 == 0) {
        out.stopped = true;
        return out;
    }

    out.sa = out.a0;
    out.sd = out.d0;
    const double scaleD = termScale(out.d0);
    const double scaleA = termScale(out.a0);
    for (const int ordinal : input.sheetOrder) {
        const std::size_t u = std::size_t(ordinal - 1);
        const BattleInput::Unit &unit = input.units[u];
        // Attack terms weigh by the other side's base total, never by the growing strength. A term with a bonus or a
        // power of 0 is exactly 0 (the base is not 0 here, so the quotient is finite) and adding it changes nothing:
        // it is skipped, which halves the work on the built-in table.
        for (std::size_t k = 0; k < n; ++k) {
            if (unit.bonus[k] != 0 && pa[u] != 0 && pd[k] != 0)
                out.sa = sum(out.sa, namedBonusTerm(pa[u], pd[k], out.d0, scaleD, unit.bonus[k], unit.name,
                                                    input.units[k].name));
        }
        for (std::size_t k = 0; k < n; ++k) {
            if (unit.bonus[k] != 0 && pd[u] != 0 && pa[k] != 0)
                out.sd = sum(out.sd, namedBonusTerm(pd[u], pa[k], out.a0, scaleA, unit.bonus[k], unit.name,
                                                    input.units[k].name));
        }
    }
    if (out.sa == 0 || out.sd == 0) {
        out.stopped = true;
        return out;
    }

    decideLosses(out);
    return out;
}

void decideLosses(BattleOutcome &out)
{
    const X sa = X::fromDouble(out.sa);
    const X sd = X::fromDouble(out.sd);
    const X five = X::fromInt64(5);
    const double fifth = 0.2; // the double nearest 0.2, slightly above it
    if (sa * sa >= (sd * sd) * five) {
        out.rule = 'a';
        out.fD = 1;
        out.fA = lossFraction(1, out.sd, out.sa);
    } else if (sd * sd >= (sa * sa) * five) {
        out.rule = 'b';
        out.fA = 1;
        out.fD = lossFraction(1, out.sa, out.sd);
    } else if (out.sd > out.sa) {
        out.rule = 'c';
        out.fD = fifth;
        out.fA = lossFraction(fifth, out.sd, out.sa);
    } else {
        out.rule = 'd';
        out.fA = fifth;
        out.fD = lossFraction(fifth, out.sa, out.sd);
    }
}

double addRounded(double total, std::int64_t term)
{
    return sum(total, term);
}

std::int64_t unitsLost(std::int64_t amount, double f)
{
    // As in quickTerm: the extended product lies within 2⁻⁶⁴ of amount × f, and the double one within 2⁻⁵³, so when
    // no whole number lies within 2⁻⁴⁹ of the double product, both truncate alike. The fractions 0 and 1, and
    // products on or next to a whole number, take the extended type.
    if (amount >= 0 && amount < (std::int64_t(1) << 53) && f > 0 && f < 1) {
        const double d = double(amount) * f;
        const double margin = d * 0x1p-49;
        const std::int64_t whole = std::int64_t(d - margin);
        if (whole == std::int64_t(d + margin))
            return whole;
    }
    return (X::fromInt64(amount) * X::fromDouble(f)).truncToInt64();
}

RowResult rowResult(const BattleInput::Unit &unit, const BattleOutcome &outcome)
{
    const std::int64_t lostA = unitsLost(unit.amountA, outcome.fA);
    const std::int64_t lostD = unitsLost(unit.amountD, outcome.fD);
    return {lostA, lostD, unit.amountA - lostA, unit.amountD - lostD};
}

std::vector<RowResult> rowResults(const BattleInput &input, const BattleOutcome &outcome)
{
    std::vector<RowResult> results;
    results.reserve(input.sheetOrder.size());
    for (const int ordinal : input.sheetOrder)
        results.push_back(rowResult(input.units[std::size_t(ordinal - 1)], outcome));
    return results;
}

} // namespace orvane
