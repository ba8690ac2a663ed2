/*
 * Holds the built-in unit types and the layout of the unit-type table. defineUnitFields adds the
 * fields in unitCaptions order (NAME, ATT, DEF, B1 to B9, COST, UPK). loadBuiltInUnits depends on
 * that order, because it reaches each bonus column as B1's index plus k. In the built-in rows,
 * bonus[k] is the percent against ordinal k + 1; for example, the second row gives 50 against
 * ordinal 8.
 */
#include "catalogue/unittable.h"

#include "memtable/memtable.h"

namespace orvane {

// clang-format off
const std::array<UnitType, unitTypeCount> builtInUnitTypes = {{
    {u"Ополченец",  1, 2, {0,   0,   0,   0,   0,   0,   0,   0,   0},  0,  5},
    {u"Копейщик",   2, 4, {0,   0,   0,   0,   0,   0,   0,   50,  30}, 10, 10},
    {u"Алебардиец", 3, 6, {0,   0,   0,   0,   0,   0,   0,   100, 60}, 20, 15},
    {u"Лучник",     2, 2, {100, 100, 50,  0,   100, 100, 50,  20,  0},  10, 10},
    {u"Арбалетчик", 1, 3, {100, 100, 100, 0,   0,   100, 100, 50,  70}, 20, 15},
    {u"Мечник",     3, 3, {50,  50,  50,  50,  50,  0,   0,   0,   0},  15, 10},
    {u"Латник",     4, 5, {50,  50,  50,  50,  50,  0,   0,   0,   0},  30, 15},
    {u"Гусар",      5, 4, {100, 0,   0,   100, 100, 100, 100, 0,   0},  50, 25},
    {u"Кирасир",    7, 5, {100, 0,   0,   100, 100, 100, 100, 0,   0},  80, 35},
}};
// clang-format on

namespace {

// Pairs a field name with the caption shown for it.
struct FieldCaption
{
    const char16_t *field;
    const char16_t *caption;
};

// The bonus captions abbreviate the built-in names and stay fixed when a unit type is renamed.
constexpr std::array<FieldCaption, 14> unitCaptions = {{
    {u"NAME", u"Название"},
    {u"ATT", u"Сила атаки"},
    {u"DEF", u"Сила защиты"},
    {u"B1", u"+% vs Оп."},
    {u"B2", u"+% vs Коп."},
    {u"B3", u"+% vs Ал."},
    {u"B4", u"+% vs Луч."},
    {u"B5", u"+% vs Ар."},
    {u"B6", u"+% vs Меч."},
    {u"B7", u"+% vs Лат."},
    {u"B8", u"+% vs Гус."},
    {u"B9", u"+% vs Кир."},
    {u"COST", u"Найм"},
    {u"UPK", u"Содержание"},
}};

} // namespace

// A linear search over the 14 entries; a name that is not in unitCaptions comes back unchanged.
QString unitFieldCaption(const QString &fieldName)
{
    for (const FieldCaption &c : unitCaptions) {
        if (fieldName == QStringView(c.field))
            return QString::fromUtf16(c.caption);
    }
    return fieldName;
}

void defineUnitFields(MemTable &table)
{
    for (const FieldCaption &c : unitCaptions) {
        FieldDef def;
        def.name = QString::fromUtf16(c.field);
        def.displayLabel = QString::fromUtf16(c.caption);
        // NAME is the only text field, at size 50. Every other field, bonuses, cost and upkeep
        // included, is UInt16.
        if (def.name == u"NAME") {
            def.type = FieldType::Text;
            def.size = 50;
        } else {
            def.type = FieldType::UInt16;
            // Only ATT and DEF get a default of 0; the other numeric fields get no default here.
            if (def.name == u"ATT" || def.name == u"DEF")
                def.defaultValue = QVariant(qint64(0));
        }
        table.addField(std::move(def));
    }
}

void loadBuiltInUnits(MemTable &table)
{
    table.open();
    const int name = table.requireField(QStringLiteral("NAME"));
    const int att = table.requireField(QStringLiteral("ATT"));
    const int def = table.requireField(QStringLiteral("DEF"));
    // B2 to B9 are reached as b1 + k below, which needs the nine bonus fields to have consecutive
    // indices, as defineUnitFields adds them one after another.
    const int b1 = table.requireField(QStringLiteral("B1"));
    const int cost = table.requireField(QStringLiteral("COST"));
    const int upk = table.requireField(QStringLiteral("UPK"));
    for (const UnitType &u : builtInUnitTypes) {
        // Each row is appended, filled and posted before the next one is appended.
        table.append();
        table.setValue(name, QString::fromUtf16(u.name));
        table.setValue(att, qint64(u.att));
        table.setValue(def, qint64(u.def));
        for (int k = 0; k < unitTypeCount; ++k)
            table.setValue(b1 + k, qint64(u.bonus[std::size_t(k)]));
        table.setValue(cost, qint64(u.cost));
        table.setValue(upk, qint64(u.upk));
        table.post();
    }
    // Leaves the cursor on the first built-in row.
    table.first();
}

} // namespace orvane
