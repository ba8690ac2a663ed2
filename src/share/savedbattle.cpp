/*
 * Moves a battle between the live tables and SavedBattle, the plain value that battle files and
 * codes carry. captureBattle reads the unit table and the sheet as they are shown, and keeps a
 * sheet sum only where it differs from cost or upkeep times the count. loadBattle runs
 * validateBattle, may replay applyTo on a private copy of the tables, and then applies the battle
 * to the real ones. applyTo must post the unit rows before it rebuilds the sheet, and it must set
 * counts before typed sums. savedUnitNumberField and savedSumField give the field names that both
 * directions index by.
 */
#include "share/savedbattle.h"

#include "battle/battlesheet.h"
#include "core/error.h"
#include "memtable/memtable.h"

#include <limits>

namespace orvane {

namespace {

// Same order as SavedRow::sums, so an index into that array is also an index here.
constexpr const char16_t *sumFields[] = {u"SUM_COST_A", u"SUM_COST_D", u"SUM_UPK_A", u"SUM_UPK_D"};

// An invalid variant (an empty cell) becomes no value; anything else is read as a 64-bit integer.
SavedCell cellOf(const QVariant &v)
{
    return v.isValid() ? SavedCell(v.toLongLong()) : std::nullopt;
}

// The reverse of cellOf: no value gives an invalid variant, which empties the cell.
QVariant variantOf(const SavedCell &c)
{
    return c ? QVariant(*c) : QVariant();
}

/// Writes a battle into a unit table and a sheet built over it, through the tables' own edit paths.
void applyTo(const SavedBattle &saved, MemTable &units, BattleSheet &battle)
{
    // Field indexes are looked up once; requireField throws if the table lacks any of them.
    const int name = units.requireField(QStringLiteral("NAME"));
    std::array<int, savedUnitNumberCount> numbers{};
    for (int i = 0; i < savedUnitNumberCount; ++i)
        numbers[std::size_t(i)] = units.requireField(savedUnitNumberField(i));
    // Each ordinal from 1 to unitTypeCount must exist as a record id. A missing one throws after
    // the earlier rows were already posted, and that partial write is why loadBattle can trial the
    // load on a copy first.
    for (int ordinal = 1; ordinal <= unitTypeCount; ++ordinal) {
        const int row = units.rowOfRecId(ordinal);
        if (row < 0)
            throw Error(QStringLiteral("В таблице типов юнитов нет типа с номером %1").arg(ordinal));
        const SavedUnit &u = saved.units[std::size_t(ordinal - 1)];
        units.moveTo(row);
        units.edit();
        units.setValue(name, u.name ? QVariant(*u.name) : QVariant());
        for (int i = 0; i < savedUnitNumberCount; ++i)
            units.setValue(numbers[std::size_t(i)], variantOf(u.numbers[std::size_t(i)]));
        units.post();
    }

    // The sheet is rebuilt only after every unit row is posted, so its rows carry the new names,
    // costs and upkeep.
    battle.RebuildSheet();
    MemTable &sheet = battle.mdMain;
    const int rUnit = sheet.requireField(QStringLiteral("R_UNIT"));
    const int amountA = sheet.requireField(QStringLiteral("AMOUNT_A"));
    const int amountD = sheet.requireField(QStringLiteral("AMOUNT_D"));
    for (int row = 0; row < sheet.rowCount(); ++row) {
        sheet.moveTo(row);
        // Rows whose R_UNIT falls outside 1..unitTypeCount have no SavedRow and are left
        // untouched.
        const qint64 ordinal = sheet.asInteger(rUnit);
        if (ordinal < 1 || ordinal > unitTypeCount)
            continue;
        const SavedRow &r = saved.rows[std::size_t(ordinal - 1)];
        sheet.edit();
        // Counts go first, so their worked sums are in place before any typed sum overwrites them.
        // Setting the counts after the sums would wipe the typed values.
        sheet.setValue(amountA, variantOf(r.amountA));
        sheet.setValue(amountD, variantOf(r.amountD));
        for (int i = 0; i < 4; ++i) {
            // Only sums with a stored value are written. A stored empty cell clears the sum; a sum
            // with no stored value keeps the value the count worked out.
            if (r.sums[std::size_t(i)])
                sheet.setValue(savedSumField(i), variantOf(*r.sums[std::size_t(i)]));
        }
        sheet.post();
    }
    // Returns the cursor to the first row after the loop has moved it through every row; skipped
    // when the sheet is empty.
    if (sheet.rowCount() > 0)
        sheet.first();
}

void checkInt32(const SavedCell &c, const QString &where, const QString &field)
{
    // An empty cell passes. Otherwise the value must fit qint32, e.g. 2147483648 is refused.
    if (c && (*c < std::numeric_limits<qint32>::min() || *c > std::numeric_limits<qint32>::max()))
        throw Error(QStringLiteral("%1: %2: значение %3 вне диапазона от -2147483648 до 2147483647")
                        .arg(where, field, QString::number(*c)));
}

} // namespace

// Expects an index in 0..savedUnitNumberCount-1.
QString savedUnitNumberField(int index)
{
    if (index == 0)
        return QStringLiteral("ATT");
    if (index == 1)
        return QStringLiteral("DEF");
    // Bonus fields start at index 2, so index 2 gives "B1" and index 4 gives "B3".
    if (index >= 2 && index < 2 + unitTypeCount)
        return QStringLiteral("B%1").arg(index - 1);
    return index == 2 + unitTypeCount ? QStringLiteral("COST") : QStringLiteral("UPK");
}

QString savedSumField(int index)
{
    return QString::fromUtf16(sumFields[index]);
}

SavedBattle SavedBattle::builtIn()
{
    // Only the units are filled. The rows keep their defaults (counts 0, no typed sums) and the
    // question stays empty.
    SavedBattle b;
    for (int k = 0; k < unitTypeCount; ++k) {
        const UnitType &t = builtInUnitTypes[std::size_t(k)];
        SavedUnit &u = b.units[std::size_t(k)];
        u.name = QString::fromUtf16(t.name);
        u.numbers[0] = t.att;
        u.numbers[1] = t.def;
        for (int j = 0; j < unitTypeCount; ++j)
            u.numbers[std::size_t(2 + j)] = t.bonus[std::size_t(j)];
        u.numbers[2 + unitTypeCount] = t.cost;
        u.numbers[3 + unitTypeCount] = t.upk;
    }
    return b;
}

bool SavedBattle::hasBuiltInUnits() const
{
    // Compares the unit table alone; rows and question play no part.
    return units == builtIn().units;
}

bool operator==(const PlanRequest &a, const PlanRequest &b)
{
    return a.reinforce == b.reinforce && a.goal.measured == b.goal.measured && a.goal.bound == b.goal.bound &&
           a.goal.percent == b.goal.percent && a.ordinals == b.ordinals;
}

bool operator==(const SavedBattle &a, const SavedBattle &b)
{
    return a.units == b.units && a.rows == b.rows && a.question == b.question;
}

SavedBattle captureBattle(const BattleSheet &battle)
{
    // Starting from builtIn means an ordinal with no row on the sheet keeps count 0 and no typed
    // sums.
    SavedBattle saved = SavedBattle::builtIn();
    const MemTable *units = battle.unitTable();
    if (!units || !units->isOpen())
        throw Error(QStringLiteral("Таблица типов юнитов не открыта"));
    const int name = units->requireField(QStringLiteral("NAME"));
    for (int ordinal = 1; ordinal <= unitTypeCount; ++ordinal) {
        const int row = units->rowOfRecId(ordinal);
        if (row < 0)
            throw Error(QStringLiteral("В таблице типов юнитов нет типа с номером %1").arg(ordinal));
        SavedUnit &u = saved.units[std::size_t(ordinal - 1)];
        // shownValue gives an open edit's buffer, so uncommitted typing is captured without
        // posting it.
        const QVariant n = units->shownValue(row, name);
        u.name = n.isValid() ? std::optional<QString>(n.toString()) : std::nullopt;
        for (int i = 0; i < savedUnitNumberCount; ++i)
            u.numbers[std::size_t(i)] = cellOf(units->shownValue(row, units->requireField(savedUnitNumberField(i))));
    }

    const MemTable &sheet = battle.mdMain;
    const int rUnit = sheet.requireField(QStringLiteral("R_UNIT"));
    const int amountA = sheet.requireField(QStringLiteral("AMOUNT_A"));
    const int amountD = sheet.requireField(QStringLiteral("AMOUNT_D"));
    int sums[4];
    for (int i = 0; i < 4; ++i)
        sums[i] = sheet.requireField(savedSumField(i));
    for (int row = 0; row < sheet.rowCount(); ++row) {
        const qint64 ordinal = sheet.shownValue(row, rUnit).toLongLong();
        if (ordinal < 1 || ordinal > unitTypeCount)
            continue;
        SavedRow &r = saved.rows[std::size_t(ordinal - 1)];
        r.amountA = cellOf(sheet.shownValue(row, amountA));
        r.amountD = cellOf(sheet.shownValue(row, amountD));
        // Loading rebuilds the sheet from the unit table, so a sum is worked out from the table's cost and upkeep.
        const SavedUnit &u = saved.units[std::size_t(ordinal - 1)];
        // An empty cost, upkeep or count counts as 0. Example: cost 50 and 10 attackers give a
        // worked SUM_COST_A of 500. A shown 500 is not stored, while a typed 450 is kept.
        const qint64 cost = u.numbers[2 + unitTypeCount].value_or(0);
        const qint64 upk = u.numbers[3 + unitTypeCount].value_or(0);
        const qint64 a = r.amountA.value_or(0);
        const qint64 d = r.amountD.value_or(0);
        const qint64 worked[4] = {cost * a, cost * d, upk * a, upk * d};
        for (int i = 0; i < 4; ++i) {
            const SavedCell shown = cellOf(sheet.shownValue(row, sums[i]));
            // An emptied sum cell is kept as a typed empty cell, since no value never equals a
            // worked number, even 0.
            if (shown != SavedCell(worked[i]))
                r.sums[std::size_t(i)] = shown;
        }
    }
    return saved;
}

void validateBattle(const SavedBattle &battle, const QString &where)
{
    for (int ordinal = 1; ordinal <= unitTypeCount; ++ordinal) {
        const SavedUnit &u = battle.units[std::size_t(ordinal - 1)];
        const QString unit = QStringLiteral("%1: тип юнита %2, поле %3").arg(where).arg(ordinal);
        if (u.name) {
            const QString &text = *u.name;
            int chars = 0;
            // chars counts code points, not QChars: a valid surrogate pair advances i twice but
            // chars once.
            for (qsizetype i = 0; i < text.size(); ++i, ++chars) {
                char32_t c = text.at(i).unicode();
                if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                    c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
                    ++i;
                } else if (text.at(i).isSurrogate()) {
                    throw Error(QStringLiteral("%1: название содержит половину суррогатной пары (символ %2)")
                                    .arg(unit.arg(QStringLiteral("NAME")))
                                    .arg(chars + 1));
                }
                // The message gives the code point as at least four upper-case hex digits and its
                // 1-based position in code points.
                if (QChar::category(c) == QChar::Other_Control)
                    throw Error(QStringLiteral("%1: название содержит управляющий символ U+%2 (символ %3)")
                                    .arg(unit.arg(QStringLiteral("NAME")),
                                         QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper())
                                    .arg(chars + 1));
            }
            // Length is checked after the scan and in code points, so 50 characters outside the
            // BMP (100 QChars) still pass.
            if (chars > 50)
                throw Error(QStringLiteral("%1: название длиннее 50 символов (%2)")
                                .arg(unit.arg(QStringLiteral("NAME")))
                                .arg(chars));
        }
        for (int i = 0; i < savedUnitNumberCount; ++i) {
            const SavedCell &c = u.numbers[std::size_t(i)];
            // Every unit number, bonuses included, must be 0 to 65535 when present; empty passes.
            if (c && (*c < 0 || *c > 65535))
                throw Error(QStringLiteral("%1: значение %2 вне диапазона от 0 до 65535")
                                .arg(unit.arg(savedUnitNumberField(i)), QString::number(*c)));
        }
    }
    for (int ordinal = 1; ordinal <= unitTypeCount; ++ordinal) {
        const SavedRow &r = battle.rows[std::size_t(ordinal - 1)];
        const QString row = QStringLiteral("лист, тип юнита %1").arg(ordinal);
        checkInt32(r.amountA, where, row + QStringLiteral(", поле AMOUNT_A"));
        checkInt32(r.amountD, where, row + QStringLiteral(", поле AMOUNT_D"));
        for (int i = 0; i < 4; ++i) {
            if (r.sums[std::size_t(i)])
                checkInt32(*r.sums[std::size_t(i)], where, row + QStringLiteral(", поле ") + savedSumField(i));
        }
    }
    if (battle.question) {
        const PlanRequest &q = *battle.question;
        if (q.goal.percent < 0 || q.goal.percent > 100)
            throw Error(QStringLiteral("%1: вопрос планировщика: процент %2 вне диапазона от 0 до 100")
                            .arg(where)
                            .arg(q.goal.percent));
        // Indexed by the ordinal itself, so slot 0 is never used. A second use of the same ordinal
        // is refused.
        std::array<bool, unitTypeCount + 1> seen{};
        for (const int ordinal : q.ordinals) {
            if (ordinal < 1 || ordinal > unitTypeCount)
                throw Error(
                    QStringLiteral("%1: вопрос планировщика: нет типа юнита с номером %2").arg(where).arg(ordinal));
            if (seen[std::size_t(ordinal)])
                throw Error(
                    QStringLiteral("%1: вопрос планировщика: тип юнита %2 назван дважды").arg(where).arg(ordinal));
            seen[std::size_t(ordinal)] = true;
        }
    }
}

void loadBattle(const SavedBattle &saved, BattleSheet &battle, LoadTrial trial)
{
    MemTable *units = battle.unitTable();
    if (!units || !units->isOpen())
        throw Error(QStringLiteral("Таблица типов юнитов не открыта"));
    // Validation runs before any table is touched, so range errors never leave a partial write.
    validateBattle(saved, QStringLiteral("Битва"));
    // The copy starts from the built-in units and applyTo edits it exactly as it will edit the
    // real tables. A refusal from the tables therefore throws here, before the real ones change.
    if (trial == LoadTrial::First) {
        // The same steps on a private copy first: whatever the tables refuse is refused before anything changes.
        // The copy needs only the unit table's rows; applyTo() builds its sheet.
        MemTable trialUnits;
        defineUnitFields(trialUnits);
        loadBuiltInUnits(trialUnits);
        BattleSheet trialSheet(&trialUnits);
        applyTo(saved, trialUnits, trialSheet);
    }
    // Runs only after validation and, with LoadTrial::First, a trial that did not throw.
    applyTo(saved, *units, battle);
}

} // namespace orvane
