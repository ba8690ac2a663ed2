#pragma once

#include "battle/resolution.h"
#include "memtable/memtable.h"

#include <QStringList>

#include <cstddef>
#include <deque>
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

    // Undo. Every change to the sheet is a step: a reset, a swap, a run, a row the user committed, and whatever
    // runs inside recordStep(). A step holds the whole sheet as shown before and after it, so taking it back puts
    // back every value in its stored order, whatever the step did.

    /// The steps kept; older ones are forgotten.
    static constexpr std::size_t undoLimit = 500;
    /// Runs `action` (which may throw) as one step, or as part of the step already running. What the sheet shows
    /// before it and differs from the last step (a typed count not yet committed) becomes a step of its own first.
    template <typename F> void recordStep(F &&action)
    {
        StepScope scope(*this);
        std::forward<F>(action)();
    }
    bool canUndo() const;
    bool canRedo() const;
    /// Takes back the last step; a row edit still open counts as the last step. Does nothing when there is none.
    void undo();
    /// Does again the step that undo() took back last, unless the sheet has been changed since.
    void redo();
    /// Forgets every step: the sheet as shown now is where undo stops.
    void clearUndo();

private:
    struct Step
    {
        MemTable::Snapshot before;
        MemTable::Snapshot after;
    };
    class StepScope
    {
    public:
        explicit StepScope(BattleSheet &sheet);
        ~StepScope();
        Q_DISABLE_COPY_MOVE(StepScope)

    private:
        BattleSheet &m_sheet;
    };
    /// Makes what the sheet shows now a step, when it differs from where the last step left it.
    void recordShown();
    void pushStep(MemTable::Snapshot before, MemTable::Snapshot after);
    void restoreSheet(const MemTable::Snapshot &snapshot);

    std::deque<Step> m_undo;
    std::vector<Step> m_redo;
    MemTable::Snapshot m_base; ///< the sheet as the last step (or clearUndo) left it
    int m_stepDepth = 0;       ///< steps running inside one another; only the outermost one records
    bool m_restoring = false;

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
