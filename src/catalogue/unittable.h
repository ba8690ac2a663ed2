#pragma once

#include <QString>

#include <array>

namespace orvane {

class MemTable;

/// The number of unit types, which is also the number of bonus columns `B1` to `B9`.
inline constexpr int unitTypeCount = 9;

/// One built-in unit type, in the order that gives it its ordinal (its `RecId`).
struct UnitType
{
    const char16_t *name;
    int att;
    int def;
    std::array<int, unitTypeCount> bonus; ///< percent bonus against ordinal 1..9
    int cost;
    int upk;
};

/// The unit types as the program ships them, ordinal 1 first.
extern const std::array<UnitType, unitTypeCount> builtInUnitTypes;

/// Gives an empty, closed table the unit-type fields: NAME, ATT, DEF, B1..B9, COST, UPK.
void defineUnitFields(MemTable &table);

/// Opens the table and loads the built-in rows, which receive `RecId` 1 to 9.
void loadBuiltInUnits(MemTable &table);

/// Column caption of a unit-type field, such as "Сила атаки" for ATT.
QString unitFieldCaption(const QString &fieldName);

} // namespace orvane
