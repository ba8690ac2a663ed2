#pragma once

#include "planner/value.h"

#include <QString>

#include <cstdint>

namespace orvane {

/// A goal on one side's losses: "losses of the <side> at most / at least N %".
///
/// "Losses N %" counts units, exactly as "Результат" writes them: L = the sum of LOST over the sheet rows of that
/// side, U = the sum of its counts. "At least N %" holds when 100 · L ≥ N · U, "at most N %" when 100 · L ≤ N · U,
/// compared as whole numbers, so no rounding decides a boundary: 20 % of 13 units is met by 3 losses at least and by
/// 2 at most. "Losses of the defence at least 100 %" is a wipe-out: every defending unit lost.
/// A battle that stops (a base total or a strength of 0) or is refused meets no goal, for "Результат" writes no
/// losses then; so U = 0 never reaches the comparison with counts that are not negative.
struct Goal
{
    enum class Bound
    {
        AtMost,
        AtLeast
    };
    Side measured = Side::Defence;
    Bound bound = Bound::AtLeast;
    int percent = 100; ///< N, 0 to 100

    /// The goal in words, such as "потери защиты не менее 100 %".
    QString text() const;
};

/// Whether losses L out of U units meet the goal (whole-number comparison, see Goal).
bool lossesMeet(const Goal &goal, std::int64_t lost, std::int64_t units);

/// Whether a worked-out battle meets the goal: false unless it is decided.
bool goalHolds(const Goal &goal, const BattleValue &value);

/// N typed by the user: a whole number from 0 to 100, spaces around it allowed; anything else is refused with an
/// Error whose message names the text.
int parsePercent(const QString &text);

/// Throws an Error when the goal's N lies outside 0 to 100.
void checkGoal(const Goal &goal);

} // namespace orvane
