/*
 * Turns the planner's results into text for the player and into points for a chart. commonAnswer
 * reads the battle input and every per-type answer to choose one line for the answer table.
 * playerReason explains why a single type has no answer. pointAt re-runs the battle with extra
 * units of one type, and chartCounts picks which added counts to plot, spaced by niceStep. Unit
 * ordinals are 1-based indexes into input.units.
 */
#include "planner/answertext.h"

#include "core/error.h"
#include "core/numbers.h"
#include "planner/goal.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

// Only units listed in sheetOrder are counted, so a unit missing from the sheet adds nothing to
// either side.
std::int64_t sideUnits(const BattleInput &input, Side side)
{
    std::int64_t units = 0;
    for (const int ordinal : input.sheetOrder) {
        const BattleInput::Unit &u = input.units[std::size_t(ordinal - 1)];
        units += side == Side::Attack ? u.amountA : u.amountD;
    }
    return units;
}

} // namespace

CommonAnswer commonAnswer(const BattleInput &input, const PlanRequest &request, const std::vector<PlanAnswer> &answers)
{
    const Side other = request.reinforce == Side::Attack ? Side::Defence : Side::Attack;
    // The checks run in order and the first match wins. Both sides empty gets its own message
    // before the check on the side that is not reinforced.
    if (sideUnits(input, Side::Attack) == 0 && sideUnits(input, Side::Defence) == 0)
        return {QStringLiteral("Нет войск ни в атаке, ни в обороне — введите их в калькуляторе"), true};
    if (sideUnits(input, other) == 0)
        return {other == Side::Defence ? QStringLiteral("В обороне нет войск — введите их в калькуляторе")
                                       : QStringLiteral("В атаке нет войск — введите их в калькуляторе"),
                true};
    if (goalHolds(request.goal, battleValue(input)))
        return {QStringLiteral("Цель уже достигнута текущими армиями: добавлять ничего не нужно"), true};
    const bool noneFound = std::none_of(answers.begin(), answers.end(),
                                        [](const PlanAnswer &a) { return a.state == PlanAnswer::State::Found; });
    // This line appears only when there is at least one answer and every answer is Unreachable; a
    // single Undecided or Found answer suppresses it. replacesRows is false, so the rows are still
    // listed below it.
    if (noneFound && !answers.empty() && std::all_of(answers.begin(), answers.end(), [](const PlanAnswer &a) {
            return a.state == PlanAnswer::State::Unreachable;
        }))
        return {QStringLiteral("Ни один из отмеченных типов не достигает цели «%1»: ни при каком количестве, которое "
                               "калькулятор может посчитать")
                    .arg(request.goal.text()),
                false};
    // An empty line means the rows differ and are listed on their own.
    return {};
}

QString playerReason(const BattleInput &input, const PlanRequest &request, const PlanAnswer &answer)
{
    switch (answer.state) {
    case PlanAnswer::State::Found:
        return {};
    case PlanAnswer::State::Undecided:
        return QStringLiteral("Поиск не успел доказать ответ: попробуйте другой тип или цель");
    case PlanAnswer::State::Unreachable:
        break;
    }
    // The ordinal is range-checked before indexing. A power of zero on the reinforced side is the
    // clearest cause of failure, so it is reported first.
    if (answer.ordinal >= 1 && std::size_t(answer.ordinal) <= input.units.size()) {
        const BattleInput::Unit &u = input.units[std::size_t(answer.ordinal - 1)];
        if ((request.reinforce == Side::Attack ? u.att : u.def) == 0)
            return QStringLiteral("У «%1» %2 0: сколько ни добавь, силы не прибавится")
                .arg(u.name, request.reinforce == Side::Attack ? QStringLiteral("атака") : QStringLiteral("защита"));
    }
    if (answer.maxAdded <= 0)
        return QStringLiteral("Больше «%1» калькулятор не посчитает: добавить нельзя ни одного").arg(answer.name);
    return QStringLiteral("Даже +%1 не хватит; больше калькулятор не посчитает").arg(groupedNumber(answer.maxAdded));
}

ChartPoint pointAt(const BattleInput &input, Side side, int ordinal, std::int64_t added)
{
    // Works on a copy, so the caller's input keeps its counts.
    BattleInput changed = input;
    BattleInput::Unit &u = changed.units.at(std::size_t(ordinal - 1));
    (side == Side::Attack ? u.amountA : u.amountD) += added;
    const BattleValue value = battleValue(changed);
    ChartPoint p;
    p.added = added;
    p.state = value.state;
    // When the battle is not Decided, the loss fields keep their default values.
    if (value.state == BattleValue::State::Decided) {
        p.lossPercentA = value.attack.unitsLostPercent().value_or(0);
        p.lossPercentD = value.defence.unitsLostPercent().value_or(0);
        p.hireLostA = value.attack.hireLost;
        p.hireLostD = value.defence.hireLost;
    }
    return p;
}

double niceStep(double span, int parts)
{
    // A zero, negative or NaN span, or fewer than one part, gives a step of 1.
    if (!(span > 0) || parts < 1)
        return 1;
    const double raw = span / parts;
    // For example, with span 730 and 100 parts, raw is 7.3 and power is 1. Since 1, 2 and 5 all
    // fall short of 7.3, the step becomes 10. A raw of 1.7 would give 2.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0}) {
        // The small tolerance keeps a raw value of exactly m·power from being missed through
        // rounding.
        if (m * power >= raw * (1 - 1e-12))
            return m * power;
    }
    return 10 * power;
}

std::vector<std::int64_t> chartCounts(std::int64_t end, std::int64_t answer, int points)
{
    std::vector<std::int64_t> counts;
    end = std::max<std::int64_t>(end, 0);
    // The step is held to at least 1; a round step below 1 would truncate to 0, and the loop below
    // would never advance.
    const auto step = std::max<std::int64_t>(1, std::int64_t(niceStep(double(end), points)));
    for (std::int64_t n = 0; n <= end; n += step)
        counts.push_back(n);
    // If end is not a multiple of the step, end is added as the last point. For example, with end
    // 253 and step 5, the counts run 0, 5, …, 250 and then 253.
    if (counts.back() != end)
        counts.push_back(end);
    // Only values inside [0, end] are added. The sort and unique below remove any that are already
    // among the steps.
    for (const std::int64_t n : {answer - 1, answer}) {
        if (n >= 0 && n <= end)
            counts.push_back(n);
    }
    std::sort(counts.begin(), counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    return counts;
}

} // namespace orvane
