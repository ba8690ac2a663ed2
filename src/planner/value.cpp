/*
 * Works out what a battle is worth using the resolution itself. battleValue runs computeOutcome
 * and turns a refusal into a Refused value carrying the resolution's message. It sums each side's
 * counts over the sheet rows, and for a stopped outcome it takes the reason from stopReason. Only
 * a decided outcome gets loss fractions and per-row losses priced by the unit table's COST and
 * UPK. The small helpers word sides, rules and stop reasons, and give percentages and ratios only
 * when the battle is decided and the divisor is not zero.
 */
#include "planner/value.h"

#include "core/error.h"

namespace orvane {

QString sideName(Side side)
{
    return side == Side::Attack ? QStringLiteral("атака") : QStringLiteral("защита");
}

std::optional<double> SideValue::unitsLostPercent() const
{
    // A side with no units has no percentage rather than a division by zero.
    if (units == 0)
        return std::nullopt;
    return 100.0 * double(unitsLost) / double(units);
}

std::optional<double> BattleValue::exchangeRatio() const
{
    // No ratio unless the battle is decided and the attack lost some hire value, so the divisor is
    // never zero.
    if (state != State::Decided || attack.hireLost == 0)
        return std::nullopt;
    return double(defence.hireLost) / double(attack.hireLost);
}

std::optional<double> BattleValue::wipeOutRatio() const
{
    if (state != State::Decided)
        return std::nullopt;
    // The squares are taken in long double, outside the outcome's own type; for example SA = 3, SD
    // = 1 gives 9 ÷ 5 = 1.8, past the wipe-out point of about 1.
    const long double sa = outcome.sa;
    const long double sd = outcome.sd;
    return double(sa * sa / (5 * sd * sd));
}

QString ruleText(char rule)
{
    switch (rule) {
    case 'a':
        return QStringLiteral("атака сильнее защиты в √5 раз и более: защита уничтожена");
    case 'b':
        return QStringLiteral("защита сильнее атаки в √5 раз и более: атака уничтожена");
    case 'c':
        return QStringLiteral("защита сильнее: она теряет пятую часть");
    case 'd':
        return QStringLiteral("атака не слабее защиты: она теряет пятую часть");
    default:
        return QStringLiteral("правило не применялось");
    }
}

QString stopReason(const BattleOutcome &outcome)
{
    // Base totals are checked before strengths, and the last case is assumed to be the defence's
    // strength.
    if (outcome.a0 == 0)
        return QStringLiteral("Сила атаки равна 0: битвы нет, результат не рассчитывается");
    if (outcome.d0 == 0)
        return QStringLiteral("Сила защиты равна 0: битвы нет, результат не рассчитывается");
    if (outcome.sa == 0)
        return QStringLiteral("Сила атаки с бонусами равна 0: результат не рассчитывается");
    return QStringLiteral("Сила защиты с бонусами равна 0: результат не рассчитывается");
}

BattleValue battleValue(const BattleInput &input)
{
    BattleValue value;
    try {
        value.outcome = computeOutcome(input);
    } catch (const Error &e) {
        value.state = BattleValue::State::Refused;
        value.reason = e.message();
        return value;
    }
    // Counts are summed before the stop check, so Stopped values carry both sides' unit counts
    // too.
    for (const int ordinal : input.sheetOrder) {
        const BattleInput::Unit &unit = input.units[std::size_t(ordinal - 1)];
        value.attack.units += unit.amountA;
        value.defence.units += unit.amountD;
    }
    if (value.outcome.stopped) {
        value.state = BattleValue::State::Stopped;
        value.reason = stopReason(value.outcome);
        return value;
    }
    value.state = BattleValue::State::Decided;
    value.attack.fraction = value.outcome.fA;
    value.defence.fraction = value.outcome.fD;
    // Row i belongs to sheetOrder[i]; the loop below pairs them by that index.
    const std::vector<RowResult> rows = rowResults(input, value.outcome);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const BattleInput::Unit &unit = input.units[std::size_t(input.sheetOrder[i] - 1)];
        const RowResult &r = rows[i];
        value.attack.unitsLost += r.lostA;
        value.attack.hireLost += r.lostA * unit.cost;
        value.attack.upkeepSaved += r.lostA * unit.upk;
        value.attack.hireSurvivors += r.restA * unit.cost;
        value.defence.unitsLost += r.lostD;
        value.defence.hireLost += r.lostD * unit.cost;
        value.defence.upkeepSaved += r.lostD * unit.upk;
        value.defence.hireSurvivors += r.restD * unit.cost;
    }
    return value;
}

} // namespace orvane
