#pragma once

#include "battle/resolution.h"
#include "catalogue/unittable.h"

namespace orvane::test {

/// The resolution's input for the nine built-in unit types, with no units and no sheet rows yet.
inline BattleInput builtInUnits()
{
    BattleInput in;
    for (const UnitType &t : builtInUnitTypes) {
        BattleInput::Unit u;
        u.name = QString::fromUtf16(t.name);
        u.att = t.att;
        u.def = t.def;
        u.bonus.assign(t.bonus.begin(), t.bonus.end());
        u.cost = u.sheetCost = t.cost;
        u.upk = u.sheetUpk = t.upk;
        in.units.push_back(u);
    }
    return in;
}

} // namespace orvane::test
