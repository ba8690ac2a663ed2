#pragma once

#include "planner/solver.h"

#include <QString>

#include <vector>

namespace orvane {

/// One line for the whole answer table when every row would say the same.
struct CommonAnswer
{
    QString line;              ///< empty when the rows differ and are only listed
    bool replacesRows = false; ///< the rows would all say the line: they are left out
};

/// No army on the side that is not reinforced, or the goal already met by the armies as they are: one line in
/// place of the rows. No type able to reach the goal: one line above the rows, whose reasons may differ.
CommonAnswer commonAnswer(const BattleInput &input, const PlanRequest &request, const std::vector<PlanAnswer> &answers);

/// Why a type gives no answer, in a player's words, with grouped digits and counts of units added. The
/// solver's own reason stays for the tooltip.
QString playerReason(const BattleInput &input, const PlanRequest &request, const PlanAnswer &answer);

/// The battle with `added` more units of type `ordinal` on side `side`; every other count as in `input`.
ChartPoint pointAt(const BattleInput &input, Side side, int ordinal, std::int64_t added);

/// The added counts a chart shows from 0 to `end`: round steps (1, 2 or 5 times a power of ten, about
/// `points` of them), with `answer − 1` and `answer` always among them when `answer` is 0 or more.
std::vector<std::int64_t> chartCounts(std::int64_t end, std::int64_t answer, int points = 100);

/// A round step (1, 2 or 5 times a power of ten) that cuts `span` into about `parts` pieces.
double niceStep(double span, int parts);

} // namespace orvane
