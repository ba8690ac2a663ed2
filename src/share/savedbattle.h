#pragma once

#include "catalogue/unittable.h"
#include "planner/solver.h"

#include <QString>

#include <array>
#include <optional>

namespace orvane {

class BattleSheet;

/// A value of a memory-table cell as it is kept: no value is an empty cell.
using SavedCell = std::optional<qint64>;

/// The number fields of a unit-type row, in field order after NAME.
inline constexpr int savedUnitNumberCount = 2 + unitTypeCount + 2; // ATT, DEF, B1..B9, COST, UPK
/// "ATT", "DEF", "B1".."B9", "COST", "UPK".
QString savedUnitNumberField(int index);

/// One row of the unit-type table, every field.
struct SavedUnit
{
    std::optional<QString> name;
    std::array<SavedCell, savedUnitNumberCount> numbers;

    friend bool operator==(const SavedUnit &, const SavedUnit &) = default;
};

/// What the user entered into one sheet row. A sum without a value here is worked out from the count as typing
/// the count does; with one, it is what the user typed over it (an empty cell included).
struct SavedRow
{
    SavedCell amountA = qint64(0);
    SavedCell amountD = qint64(0);
    std::array<std::optional<SavedCell>, 4> sums; ///< SUM_COST_A, SUM_COST_D, SUM_UPK_A, SUM_UPK_D

    friend bool operator==(const SavedRow &, const SavedRow &) = default;
};

/// "SUM_COST_A", "SUM_COST_D", "SUM_UPK_A", "SUM_UPK_D".
QString savedSumField(int index);

/// A battle as the code and the file carry it: the unit table, the sheet's counts and typed sums by unit ordinal,
/// and the planner's question if one is set.
struct SavedBattle
{
    std::array<SavedUnit, unitTypeCount> units;
    std::array<SavedRow, unitTypeCount> rows; ///< index = ordinal − 1
    std::optional<PlanRequest> question;

    /// The built-in unit table with empty armies.
    static SavedBattle builtIn();
    /// Whether the unit table is exactly the built-in one.
    bool hasBuiltInUnits() const;
};

bool operator==(const PlanRequest &a, const PlanRequest &b);
bool operator==(const SavedBattle &a, const SavedBattle &b);

/// The battle as the tables show it now (an open edit as its buffer), without committing or moving anything.
/// A sum is kept as typed when it differs from what loading would work out for it.
SavedBattle captureBattle(const BattleSheet &battle);

/// Every check that a loaded value must pass, the same as typing it: a name of at most 50 characters without
/// control characters, a unit value from 0 to 65535, a count or sum within 32 bits, a question whose percent is
/// 0 to 100 and whose types are distinct ordinals. `where` names the source ("Код битвы"); throws Error.
void validateBattle(const SavedBattle &battle, const QString &where);

/// Whether loadBattle() first tries the load on a private copy of the tables.
enum class LoadTrial
{
    First, ///< a refused battle changes nothing: for tables a user sees
    None   ///< a refusal may leave the tables half-written: only for tables that the next load rewrites whole and
           ///< that nothing reads in between (a batch of battles)
};

/// Loads a battle into the unit table and the sheet of `battle`, as one step: the unit table's rows are edited
/// and committed, the sheet is rebuilt from it as "Сброс" does, then each count is set as typing it does (its
/// sums follow) and each typed sum is set over it. Everything is first tried on a private copy, so a battle that
/// any rule refuses throws Error and changes nothing. The results (losses and survivors) start at 0.
void loadBattle(const SavedBattle &saved, BattleSheet &battle, LoadTrial trial = LoadTrial::First);

} // namespace orvane
