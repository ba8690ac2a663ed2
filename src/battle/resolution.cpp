#include "battle/resolution.h"

#include "battle/extended.h"
#include "core/error.h"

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

std::int64_t namedBonusTerm(std::int64_t p, std::int64_t q, double base, std::int64_t bonus, const QString &unit,
                            const QString &against)
{
    try {
        return bonusTerm(p, q, base, bonus);
    } catch (const Error &) {
        throw Error(QStringLiteral("Бонус «%1» против «%2» не помещается в 64-битное целое; расчёт не выполнен")
                        .arg(unit, against));
    }
}

double addRounded(double total, std::int64_t term)
{
    return (X::fromDouble(total) + X::fromInt64(term)).toDouble();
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
    // Every step rounds to a 64-bit significand; p × q is exact, as both are 32-bit values.
    const X quotient = X::fromInt64(p * q) / X::fromDouble(base);
    const X scaled = quotient * X::fromInt64(bonus) / X::fromInt64(100);
    return scaled.truncToInt64();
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
    std::vector<std::int64_t> pa(n, 0);
    std::vector<std::int64_t> pd(n, 0);

    BattleOutcome out;
    for (const int ordinal : input.sheetOrder) {
        const std::size_t u = std::size_t(ordinal - 1);
        const BattleInput::Unit &unit = input.units[u];
        pa[u] = checkedPower(unit.att, unit.amountA, QStringLiteral("Сила атаки"), unit.name);
        pd[u] = checkedPower(unit.def, unit.amountD, QStringLiteral("Сила защиты"), unit.name);
        out.a0 = addRounded(out.a0, pa[u]);
        out.d0 = addRounded(out.d0, pd[u]);
    }
    if (out.a0 == 0 || out.d0 == 0) {
        out.stopped = true;
        return out;
    }

    out.sa = out.a0;
    out.sd = out.d0;
    for (const int ordinal : input.sheetOrder) {
        const std::size_t u = std::size_t(ordinal - 1);
        const BattleInput::Unit &unit = input.units[u];
        // Attack terms weigh by the other side's base total, never by the growing strength. A term with a bonus or a
        // power of 0 is exactly 0 (the base is not 0 here, so the quotient is finite) and adding it changes nothing:
        // it is skipped, which halves the work on the built-in table.
        for (std::size_t k = 0; k < n; ++k) {
            if (unit.bonus[k] != 0 && pa[u] != 0 && pd[k] != 0)
                out.sa = addRounded(
                    out.sa, namedBonusTerm(pa[u], pd[k], out.d0, unit.bonus[k], unit.name, input.units[k].name));
        }
        for (std::size_t k = 0; k < n; ++k) {
            if (unit.bonus[k] != 0 && pd[u] != 0 && pa[k] != 0)
                out.sd = addRounded(
                    out.sd, namedBonusTerm(pd[u], pa[k], out.a0, unit.bonus[k], unit.name, input.units[k].name));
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

std::int64_t unitsLost(std::int64_t amount, double f)
{
    return (X::fromInt64(amount) * X::fromDouble(f)).truncToInt64();
}

std::vector<RowResult> rowResults(const BattleInput &input, const BattleOutcome &outcome)
{
    std::vector<RowResult> results;
    results.reserve(input.sheetOrder.size());
    for (const int ordinal : input.sheetOrder) {
        const BattleInput::Unit &unit = input.units[std::size_t(ordinal - 1)];
        const std::int64_t lostA = unitsLost(unit.amountA, outcome.fA);
        const std::int64_t lostD = unitsLost(unit.amountD, outcome.fD);
        results.push_back({lostA, lostD, unit.amountA - lostA, unit.amountD - lostD});
    }
    return results;
}

} // namespace orvane
