/*
 * Keeps a battle sheet `mdMain` (one row per unit type with both sides' counts, losses, survivors
 * and costs) and a private copy `mdUnit` of the unit-type table, and runs the calculator's
 * operations on them. RebuildSheet and ReadInput first refresh the snapshot from the unit table,
 * then read it by field indices resolved once and cached. A change to either count makes
 * FieldChange recompute that row's sums. Undo works on whole-sheet snapshots: `m_base` holds the
 * sheet as the last step left it, and a StepScope records a step when the outermost one opens and
 * again when it closes. Nested scopes record nothing, and `m_restoring` keeps the sheet's own
 * restores out of the record.
 */
#include "battle/battlesheet.h"

#include "battle/forumpost.h"
#include "core/error.h"

#include <QScopedValueRollback>

#include <limits>

namespace orvane {

namespace {

// Adds a 32-bit integer column named by a UTF-16 literal.
void addIntField(MemTable &t, const char16_t *name)
{
    t.addField({QString::fromUtf16(name), FieldType::Int32});
}

/// Product of two 32-bit values that must itself fit 32 bits; the sums are stored in 32-bit fields.
qint64 checkedProduct(qint64 perUnit, qint64 count, const QString &what, const QString &unit)
{
    const qint64 product = perUnit * count; // both operands are 32-bit, so this cannot overflow 64 bits
    // The product is refused when it falls outside the qint32 range. For example, a cost of 1000
    // and a count of 3,000,000 give 3,000,000,000, which exceeds 2,147,483,647 and throws.
    if (product < std::numeric_limits<qint32>::min() || product > std::numeric_limits<qint32>::max()) {
        throw Error(QStringLiteral("Количество %1 для «%2» слишком велико: %3 (%4 × %1) не помещается "
                                   "в 32-битное целое")
                        .arg(QString::number(count), unit, what, QString::number(perUnit)));
    }
    return product;
}

} // namespace

BattleSheet::BattleSheet(MemTable *unitTable) : m_unitTable(unitTable)
{
    addIntField(mdMain, u"R_UNIT");
    mdMain.addField({QStringLiteral("UNIT"), FieldType::Text, 50});
    for (const char16_t *name : {u"AMOUNT_A", u"AMOUNT_D", u"LOST_A", u"LOST_D", u"REST_A", u"REST_D", u"UPK", u"COST",
                                 u"SUM_COST_A", u"SUM_COST_D", u"SUM_UPK_A", u"SUM_UPK_D"})
        addIntField(mdMain, name);
    const auto index = [this](const char16_t *name) { return mdMain.requireField(QString::fromUtf16(name)); };
    // Aggregate initialization is positional, so this list must follow the member order of
    // SheetFields exactly.
    m_sheet = {index(u"R_UNIT"),     index(u"UNIT"),       index(u"AMOUNT_A"),  index(u"AMOUNT_D"), index(u"LOST_A"),
               index(u"LOST_D"),     index(u"REST_A"),     index(u"REST_D"),    index(u"UPK"),      index(u"COST"),
               index(u"SUM_COST_A"), index(u"SUM_COST_D"), index(u"SUM_UPK_A"), index(u"SUM_UPK_D")};
    // Both counts share one handler; FieldChange ignores which field changed.
    const auto handler = [this](const QString &fieldName) { FieldChange(fieldName); };
    mdMain.setChangeHandler(QStringLiteral("AMOUNT_A"), handler);
    mdMain.setChangeHandler(QStringLiteral("AMOUNT_D"), handler);
    mdMain.open();
    mdUnit.open();
    // The first recorded step is compared against the sheet as it stands after opening.
    m_base = mdMain.shownSnapshot();
    // A row the user commits (leaving it, Ctrl+Enter, the navigator) is a step; commits made by an operation of
    // this class belong to that operation's step.
    QObject::connect(&mdMain, &MemTable::stateChanged, &mdMain, [this](TableState state) {
        // Only a return to Browse counts. It is skipped inside an operation (depth above zero) and
        // while restoreSheet puts a snapshot back.
        if (state == TableState::Browse && m_stepDepth == 0 && !m_restoring)
            recordShown();
    });
}

BattleSheet::StepScope::StepScope(BattleSheet &sheet) : m_sheet(sheet)
{
    // Only the outermost scope records on entry. A user's uncommitted edit thus becomes its own
    // step before the operation changes anything.
    if (m_sheet.m_stepDepth++ == 0)
        m_sheet.recordShown();
}

// The destructor also runs when the operation throws, so any commit made before the throw is still
// recorded.
BattleSheet::StepScope::~StepScope()
{
    // A refused operation changes nothing of its own, but it may have committed the user's open edit first.
    if (--m_sheet.m_stepDepth == 0)
        m_sheet.recordShown();
}

void BattleSheet::recordShown()
{
    MemTable::Snapshot shown = mdMain.shownSnapshot();
    // Nothing changed, so no step is pushed and the redo list survives.
    if (shown == m_base)
        return;
    // `before` takes the old base and `m_base` becomes the shown sheet; the step spans the two.
    MemTable::Snapshot before = std::exchange(m_base, std::move(shown));
    pushStep(std::move(before), m_base);
}

void BattleSheet::pushStep(MemTable::Snapshot before, MemTable::Snapshot after)
{
    m_undo.push_back({std::move(before), std::move(after)});
    // The deque drops its oldest step once there are more than undoLimit.
    if (m_undo.size() > undoLimit)
        m_undo.pop_front();
    // Any new step makes the redone history unreachable.
    m_redo.clear();
}

bool BattleSheet::canUndo() const
{
    // A shown sheet that differs from the base is also undoable, because undo() records it as a
    // step first.
    return !m_undo.empty() || mdMain.shownSnapshot() != m_base;
}

bool BattleSheet::canRedo() const
{
    // Redo is allowed only when nothing has changed since the last undo or redo left the sheet at
    // `m_base`.
    return !m_redo.empty() && mdMain.shownSnapshot() == m_base;
}

void BattleSheet::undo()
{
    // Records an open or uncommitted change first, so that change is what gets taken back.
    recordShown();
    if (m_undo.empty())
        return;
    Step step = std::move(m_undo.back());
    m_undo.pop_back();
    // The step moves to the redo list after the sheet shows its `before` state.
    restoreSheet(step.before);
    m_redo.push_back(std::move(step));
}

void BattleSheet::redo()
{
    if (!canRedo())
        return;
    Step step = std::move(m_redo.back());
    m_redo.pop_back();
    restoreSheet(step.after);
    m_undo.push_back(std::move(step));
}

void BattleSheet::clearUndo()
{
    m_undo.clear();
    m_redo.clear();
    m_base = mdMain.shownSnapshot();
}

void BattleSheet::restoreSheet(const MemTable::Snapshot &snapshot)
{
    // While the restore runs, the stateChanged handler does not record it as a user step. The
    // rollback resets the flag even if restore throws.
    const QScopedValueRollback restoring(m_restoring, true);
    mdMain.restore(snapshot);
    // Setting the base to the restored snapshot makes the shown sheet equal the base, which
    // canRedo requires.
    m_base = snapshot;
}

void BattleSheet::RefreshSnapshot()
{
    // Closing and reopening empties the snapshot's rows.
    mdUnit.close();
    mdUnit.open();
    MemTable *unit = m_unitTable;
    // A null or closed table, or one with at most one field, leaves the snapshot without rows.
    if (!unit || !unit->isOpen() || unit->fieldCount() <= 1)
        return;

    // Columns are defined only while the snapshot has a single field; later refreshes reuse the
    // columns already added.
    if (mdUnit.fieldCount() == 1) {
        for (int i = 0; i < unit->fieldCount(); ++i) {
            const FieldDef &f = unit->field(i);
            if (f.name.compare(u"RecId", Qt::CaseInsensitive) == 0)
                continue;
            FieldDef copy;
            copy.name = f.name;
            copy.type = f.type;
            copy.displayLabel = f.displayLabel;
            copy.displayWidth = f.displayWidth;
            copy.visible = f.visible;
            // Only text fields carry a size.
            if (f.type == FieldType::Text)
                copy.size = f.size;
            mdUnit.addField(std::move(copy));
        }
    }

    // Pairs of (unit table field, snapshot field) that share a name and a type; neither side's fields change.
    if (m_copiedFromFieldCount != unit->fieldCount()) {
        m_copied.clear();
        for (int i = 0; i < unit->fieldCount(); ++i) {
            const int j = mdUnit.fieldIndex(unit->field(i).name);
            // A field is copied only when the snapshot has a field with the same name and the same
            // type.
            if (j >= 0 && mdUnit.field(j).type == unit->field(i).type)
                m_copied.emplace_back(i, j);
        }
        m_copiedFromFieldCount = unit->fieldCount();
    }

    // This loop moves the unit table's own cursor.
    for (unit->first(); !unit->eof(); unit->next()) {
        mdUnit.append();
        mdUnit.copyValuesFrom(*unit, m_copied);
        mdUnit.post();
    }
}

void BattleSheet::RebuildSheet()
{
    // The whole rebuild, including the emptying, is one undo step.
    const StepScope step(*this);
    mdMain.close();
    mdMain.open();
    RefreshSnapshot();
    // No unit data is available, so the sheet stays empty.
    if (mdUnit.fieldCount() <= 1)
        return;

    const int snapName = mdUnit.requireField(QStringLiteral("NAME"));
    const int snapCost = mdUnit.requireField(QStringLiteral("COST"));
    const int snapUpk = mdUnit.requireField(QStringLiteral("UPK"));
    for (mdUnit.first(); !mdUnit.eof(); mdUnit.next()) {
        // Each new row goes in at the current row, which the previous one became: the sheet ends reversed.
        mdMain.insert();
        // R_UNIT stores the snapshot's record id, which ReadInput later needs to lie between 1 and
        // the number of types.
        mdMain.setInteger(QStringLiteral("R_UNIT"), mdUnit.asInteger(MemTable::recIdField));
        // UPK and COST come before the counts so that FieldChange sees them.
        mdMain.setInteger(QStringLiteral("UPK"), mdUnit.asInteger(snapUpk));
        mdMain.setInteger(QStringLiteral("COST"), mdUnit.asInteger(snapCost));
        mdMain.setValue(QStringLiteral("UNIT"), mdUnit.asText(snapName));
        // All six counts start at zero.
        for (const char16_t *name : {u"AMOUNT_A", u"LOST_A", u"REST_A", u"AMOUNT_D", u"LOST_D", u"REST_D"})
            mdMain.setInteger(QString::fromUtf16(name), 0);
        mdMain.post();
    }
}

// Recomputes all four sums. For example, UPK 3, COST 50 and AMOUNT_A 10 give SUM_UPK_A 30 and
// SUM_COST_A 500.
void BattleSheet::FieldChange(const QString &)
{
    const QString unit = mdMain.asText(m_sheet.unit);
    const qint64 upk = mdMain.asInteger(m_sheet.upk);
    const qint64 cost = mdMain.asInteger(m_sheet.cost);
    const qint64 amountA = mdMain.asInteger(m_sheet.amountA);
    const qint64 amountD = mdMain.asInteger(m_sheet.amountD);
    // Every product is checked before any sum is set, so a refused count leaves the row as it was.
    const qint64 upkA = checkedProduct(upk, amountA, QStringLiteral("содержание"), unit);
    const qint64 costA = checkedProduct(cost, amountA, QStringLiteral("найм"), unit);
    const qint64 upkD = checkedProduct(upk, amountD, QStringLiteral("содержание"), unit);
    const qint64 costD = checkedProduct(cost, amountD, QStringLiteral("найм"), unit);
    mdMain.setValue(m_sheet.sumUpkA, upkA);
    mdMain.setValue(m_sheet.sumCostA, costA);
    mdMain.setValue(m_sheet.sumUpkD, upkD);
    mdMain.setValue(m_sheet.sumCostD, costD);
}

const BattleSheet::SnapshotFields &BattleSheet::snapshotFields(int bonusCount)
{
    // The indices are resolved again when they have never been resolved or the number of bonus
    // columns differs. COST and UPK are optional (fieldIndex yields -1 for a missing one); NAME,
    // ATT, DEF and B1..Bn are required.
    if (m_snapshotFields.name < 0 || int(m_snapshotFields.bonus.size()) != bonusCount) {
        m_snapshotFields.name = mdUnit.requireField(QStringLiteral("NAME"));
        m_snapshotFields.att = mdUnit.requireField(QStringLiteral("ATT"));
        m_snapshotFields.def = mdUnit.requireField(QStringLiteral("DEF"));
        m_snapshotFields.cost = mdUnit.fieldIndex(QStringLiteral("COST"));
        m_snapshotFields.upk = mdUnit.fieldIndex(QStringLiteral("UPK"));
        m_snapshotFields.bonus.clear();
        for (int k = 1; k <= bonusCount; ++k)
            m_snapshotFields.bonus.push_back(mdUnit.requireField(QStringLiteral("B%1").arg(k)));
    }
    return m_snapshotFields;
}

void BattleSheet::ChangeSides()
{
    const StepScope step(*this);
    const int amountA = m_sheet.amountA;
    const int amountD = m_sheet.amountD;
    for (mdMain.first(); !mdMain.eof(); mdMain.next()) {
        // A is read before edit() and D after it, in a single pass per row.
        const qint64 a = mdMain.asInteger(amountA);
        mdMain.edit();
        const qint64 d = mdMain.asInteger(amountD);
        mdMain.setValue(amountA, d);
        mdMain.setValue(amountD, a);
        mdMain.post();
    }
}

void BattleSheet::Calculate()
{
    // ReadInput and WriteResults open nested scopes, so the whole run is one step. A stopped run
    // writes nothing.
    const StepScope step(*this);
    const BattleInput input = ReadInput();
    const BattleOutcome outcome = computeOutcome(input);
    if (!outcome.stopped)
        WriteResults(input, outcome);
}

BattleInput BattleSheet::ReadInput()
{
    const StepScope step(*this);
    // An open edit of the unit table is committed first, so the refresh copies it.
    if (m_unitTable && m_unitTable->isEditing())
        m_unitTable->post();
    RefreshSnapshot();

    MemTable &snap = mdUnit;
    // There is one unit entry per type, and each entry holds one bonus per type.
    const int n = snap.rowCount();
    BattleInput input;
    input.units.resize(std::size_t(n));
    for (BattleInput::Unit &unit : input.units)
        unit.bonus.assign(std::size_t(n), 0);
    if (n > 0) {
        const SnapshotFields &fields = snapshotFields(n);
        for (snap.first(); !snap.eof(); snap.next()) {
            // The record id is a 1-based ordinal. With 5 types, an id of 6 or 0 throws.
            const qint64 ordinal = snap.asInteger(MemTable::recIdField);
            if (ordinal < 1 || ordinal > n)
                throw Error(QStringLiteral("Тип юнита с номером %1 вне списка из %2 типов").arg(ordinal).arg(n));
            BattleInput::Unit &unit = input.units[std::size_t(ordinal - 1)];
            unit.name = snap.asText(fields.name);
            unit.att = snap.asInteger(fields.att);
            unit.def = snap.asInteger(fields.def);
            for (std::size_t k = 0; k < fields.bonus.size(); ++k)
                unit.bonus[k] = snap.asInteger(fields.bonus[k]);
            // A missing cost or upkeep column reads as 0.
            unit.cost = fields.cost >= 0 ? snap.asInteger(fields.cost) : 0;
            unit.upk = fields.upk >= 0 ? snap.asInteger(fields.upk) : 0;
        }
    }

    // Walking the sheet moves its cursor, as opposed to PeekInput.
    for (mdMain.first(); !mdMain.eof(); mdMain.next()) {
        const qint64 ordinal = mdMain.asInteger(m_sheet.rUnit);
        if (ordinal < 1 || ordinal > n)
            throw Error(QStringLiteral("Строка «%1» ссылается на неизвестный тип юнита %2")
                            .arg(mdMain.asText(m_sheet.unit))
                            .arg(ordinal));
        BattleInput::Unit &unit = input.units[std::size_t(ordinal - 1)];
        unit.amountA = mdMain.asInteger(m_sheet.amountA);
        unit.amountD = mdMain.asInteger(m_sheet.amountD);
        // The sheet's own COST and UPK are kept apart from the unit table's values.
        unit.sheetCost = mdMain.asInteger(m_sheet.cost);
        unit.sheetUpk = mdMain.asInteger(m_sheet.upk);
        // `sheetOrder` lists the rows' ordinals in stored order.
        input.sheetOrder.push_back(int(ordinal));
    }
    return input;
}

BattleInput BattleSheet::PeekInput() const
{
    // An open edit shows its buffer; committing it (as a run does) would store exactly what it shows, and
    // dropping an unchanged one leaves what it shows too. So the shown values are the values a run would read.
    const auto number = [](const MemTable &t, int row, int field) -> qint64 {
        if (field < 0)
            return 0;
        const QVariant v = t.shownValue(row, field);
        return v.isValid() && t.field(field).type != FieldType::Text ? v.toLongLong() : 0;
    };
    BattleInput input;
    const MemTable *unit = m_unitTable;
    // Zero types when the table is null, closed or has at most one field, matching
    // RefreshSnapshot's early return.
    const int n = unit && unit->isOpen() && unit->fieldCount() > 1 ? unit->rowCount() : 0;
    input.units.resize(std::size_t(n));
    if (n > 0) {
        const int name = unit->fieldIndex(QStringLiteral("NAME"));
        const int att = unit->fieldIndex(QStringLiteral("ATT"));
        const int def = unit->fieldIndex(QStringLiteral("DEF"));
        const int cost = unit->fieldIndex(QStringLiteral("COST"));
        const int upk = unit->fieldIndex(QStringLiteral("UPK"));
        std::vector<int> bonus;
        // Unlike ReadInput, this checks B1..Bn before NAME, ATT and DEF, so a table missing both
        // kinds reports the bonus column.
        for (int k = 1; k <= n; ++k) {
            bonus.push_back(unit->fieldIndex(QStringLiteral("B%1").arg(k)));
            if (bonus.back() < 0)
                throw Error(QStringLiteral("Field 'B%1' not found").arg(k));
        }
        for (const auto &[index, field] : {std::pair{name, u"NAME"}, std::pair{att, u"ATT"}, std::pair{def, u"DEF"}}) {
            if (index < 0)
                throw Error(QStringLiteral("Field '%1' not found").arg(QString::fromUtf16(field)));
        }
        for (int row = 0; row < n; ++row) {
            // Record ids are read by row position, so the table's cursor does not move.
            const qint64 ordinal = unit->recIdAt(row);
            if (ordinal < 1 || ordinal > n)
                throw Error(QStringLiteral("Тип юнита с номером %1 вне списка из %2 типов").arg(ordinal).arg(n));
            BattleInput::Unit &u = input.units[std::size_t(ordinal - 1)];
            u.name = unit->shownValue(row, name).toString();
            u.att = number(*unit, row, att);
            u.def = number(*unit, row, def);
            u.cost = number(*unit, row, cost);
            u.upk = number(*unit, row, upk);
            u.bonus.resize(std::size_t(n));
            for (int k = 0; k < n; ++k)
                u.bonus[std::size_t(k)] = number(*unit, row, bonus[std::size_t(k)]);
        }
    }
    // Rows are indexed directly rather than through first()/next(), which keeps this method const.
    for (int row = 0; row < mdMain.rowCount(); ++row) {
        const qint64 ordinal = number(mdMain, row, m_sheet.rUnit);
        if (ordinal < 1 || ordinal > n)
            throw Error(QStringLiteral("Строка «%1» ссылается на неизвестный тип юнита %2")
                            .arg(mdMain.shownValue(row, m_sheet.unit).toString())
                            .arg(ordinal));
        BattleInput::Unit &u = input.units[std::size_t(ordinal - 1)];
        u.amountA = number(mdMain, row, m_sheet.amountA);
        u.amountD = number(mdMain, row, m_sheet.amountD);
        u.sheetCost = number(mdMain, row, m_sheet.cost);
        u.sheetUpk = number(mdMain, row, m_sheet.upk);
        input.sheetOrder.push_back(int(ordinal));
    }
    return input;
}

void BattleSheet::WriteResults(const BattleInput &input, const BattleOutcome &outcome)
{
    const StepScope step(*this);
    // Every result is worked out before the first one is written, so no refusal leaves a half-written sheet.
    const std::vector<RowResult> results = rowResults(input, outcome);
    std::size_t i = 0;
    // Row i of stored order gets results[i]; the loop stops at whichever runs out first, rows or
    // results.
    for (mdMain.first(); !mdMain.eof() && i < results.size(); mdMain.next(), ++i) {
        mdMain.edit();
        mdMain.setValue(m_sheet.lostA, qint64(results[i].lostA));
        mdMain.setValue(m_sheet.lostD, qint64(results[i].lostD));
        mdMain.setValue(m_sheet.restA, qint64(results[i].restA));
        mdMain.setValue(m_sheet.restD, qint64(results[i].restD));
        mdMain.post();
    }
}

QStringList BattleSheet::PostLines()
{
    // Reads the sheet as stored, so an open edit is not included unless it was committed.
    return forumPostLines(mdMain);
}

} // namespace orvane
