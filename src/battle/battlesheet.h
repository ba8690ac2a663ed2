#pragma once

#include "battle/resolution.h"
#include "memtable/memtable.h"

#include <QStringList>

#include <utility>
#include <vector>

namespace orvane {

/// The battle calculator's data and operations, free of widgets: the sheet `mdMain` (one row per unit
/// type with both armies' counts, results and costs) and the private unit snapshot `mdUnit`, both
/// filled from the unit-type table, which the calculator only ever reads.
class BattleSheet final
{
    Q_DISABLE_COPY_MOVE(BattleSheet)

public:
    /// `unitTable` may be null or closed: the sheet then stays without rows.
    explicit BattleSheet(MemTable *unitTable);

    MemTable mdMain;
    MemTable mdUnit;

    /// Empties the sheet and fills it afresh from the unit table, in reverse of the table's order.
    void RebuildSheet();
    /// Empties the snapshot and copies every row of the unit table into it, RecId included.
    void RefreshSnapshot();
    /// Change handler of both counts: recomputes the row's four hire and upkeep sums.
    void FieldChange(const QString &fieldName);
    /// Swaps the attacking and defending counts of every row; results stay where they are.
    void ChangeSides();
    /// Works out losses and survivors of both sides and writes them into every row: ReadInput(),
    /// computeOutcome(), WriteResults(). A stopped or refused run changes no row.
    void Calculate();
    /// What a run reads: commits an open edit of the unit table, refreshes the snapshot, then walks the
    /// snapshot and the sheet (committing an open edit of the sheet).
    BattleInput ReadInput();
    /// The same values as ReadInput() would read, taken from what both tables show now, without committing,
    /// refreshing or moving anything.
    BattleInput PeekInput() const;
    /// Writes LOST_A, LOST_D, REST_A and REST_D of every row, in stored order, from the run's outcome.
    void WriteResults(const BattleInput &input, const BattleOutcome &outcome);
    /// The forum post of the sheet as it is stored, one entry per line.
    QStringList PostLines();

    MemTable *unitTable() const { return m_unitTable; }

private:
    /// Indices of the sheet's fields, which never change.
    struct SheetFields
    {
        int rUnit, unit, amountA, amountD, lostA, lostD, restA, restD, upk, cost, sumCostA, sumCostD, sumUpkA, sumUpkD;
    };

    /// Indices of the snapshot fields that the resolution reads; the snapshot keeps its fields once it has them.
    struct SnapshotFields
    {
        int name, att, def;
        int cost, upk;          ///< -1 where the table has no such field
        std::vector<int> bonus; ///< B1..Bn
    };
    const SnapshotFields &snapshotFields(int bonusCount);

    MemTable *m_unitTable;
    SheetFields m_sheet;
    std::vector<std::pair<int, int>> m_copied; ///< (unit table field, snapshot field) pairs that RefreshSnapshot copies
    int m_copiedFromFieldCount = -1;
    SnapshotFields m_snapshotFields{-1, -1, -1, -1, -1, {}};
};

} // namespace orvane
