/*
 * Decides whether a side's unit losses meet a goal, compares them in whole numbers, and both reads
 * and range-checks the percentage N.
 */
#include "planner/goal.h"

#include "core/error.h"

namespace orvane {

QString Goal::text() const
{
    return QStringLiteral("потери %1 %2 %3 %")
        .arg(measured == Side::Attack ? QStringLiteral("атаки") : QStringLiteral("защиты"),
             bound == Bound::AtMost ? QStringLiteral("не более") : QStringLiteral("не менее"))
        .arg(percent);
}

bool lossesMeet(const Goal &goal, std::int64_t lost, std::int64_t units)
{
    // Both sides stay far inside 64 bits: L and U are sums of nine 32-bit values, N at most 100.
    const std::int64_t left = 100 * lost;
    const std::int64_t right = std::int64_t(goal.percent) * units;
    // With 13 units and N = 20 the right side is 260: 3 losses give 300 and meet "at least", 2
    // give 200 and meet "at most".
    return goal.bound == Goal::Bound::AtLeast ? left >= right : left <= right;
}

bool goalHolds(const Goal &goal, const BattleValue &value)
{
    // A battle that stops or is refused has no losses to compare, so it meets neither bound.
    if (value.state != BattleValue::State::Decided)
        return false;
    const SideValue &side = value.side(goal.measured);
    return lossesMeet(goal, side.unitsLost, side.units);
}

int parsePercent(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok, 10);
    // Text that is empty or not a base-10 integer leaves ok false.
    if (!ok || n < 0 || n > 100)
        throw Error(QStringLiteral("«%1» не является целым числом от 0 до 100: цель в процентах не задана").arg(text));
    return n;
}

void checkGoal(const Goal &goal)
{
    if (goal.percent < 0 || goal.percent > 100)
        throw Error(QStringLiteral("Цель %1 % вне допустимых значений от 0 до 100").arg(goal.percent));
}

} // namespace orvane
