#pragma once

#include "battle/battlesheet.h"
#include "catalogue/unittable.h"
#include "core/error.h"
#include "errorof.h"
#include "memtable/memtable.h"

#include <QList>

/// The built-in unit table and a sheet built from it.
struct BattleFixture
{
    orvane::MemTable units;
    orvane::BattleSheet battle{&units};
    orvane::MemTable &sheet = battle.mdMain;

    BattleFixture()
    {
        orvane::defineUnitFields(units);
        orvane::loadBuiltInUnits(units);
        battle.RebuildSheet();
    }

    /// Moves the sheet to the row of a unit ordinal.
    void goToUnit(int ordinal)
    {
        for (int row = 0; row < sheet.rowCount(); ++row) {
            sheet.moveTo(row);
            if (sheet.asInteger(QStringLiteral("R_UNIT")) == ordinal)
                return;
        }
        throw orvane::Error(QStringLiteral("no row for unit %1").arg(ordinal));
    }

    void setCounts(int ordinal, qint64 attacking, qint64 defending)
    {
        goToUnit(ordinal);
        sheet.setInteger(QStringLiteral("AMOUNT_A"), attacking);
        sheet.setInteger(QStringLiteral("AMOUNT_D"), defending);
        sheet.post();
    }

    qint64 field(int ordinal, const QString &name)
    {
        goToUnit(ordinal);
        return sheet.asInteger(name);
    }

    /// Every value of every row, in stored order, for "nothing changed" checks.
    QList<QVariantList> dump()
    {
        QList<QVariantList> rows;
        for (int r = 0; r < sheet.rowCount(); ++r) {
            QVariantList row;
            for (int f = 0; f < sheet.fieldCount(); ++f)
                row << sheet.shownValue(r, f);
            rows << row;
        }
        return rows;
    }
};

using orvane::test::errorOf;
