#pragma once

#include "core/error.h"
#include "grid/gridcolumn.h"
#include "memtable/memtable.h"

#include <QList>
#include <QStringList>

namespace orvane::test {

/// A small unit table: a name, an attack (0..65535) and a count whose change handler sets the row's sum
/// (count × attack) inside the same edit.
struct UnitTable
{
    MemTable t;

    UnitTable()
    {
        t.addField({QStringLiteral("NAME"), FieldType::Text, 20});
        t.addField({QStringLiteral("ATT"), FieldType::UInt16});
        t.addField({QStringLiteral("CNT"), FieldType::Int32});
        t.addField({QStringLiteral("SUM"), FieldType::Int32});
        t.setChangeHandler(QStringLiteral("CNT"), [this](const QString &) {
            t.setInteger(QStringLiteral("SUM"),
                         t.asInteger(QStringLiteral("CNT")) * t.asInteger(QStringLiteral("ATT")));
        });
        t.open();
    }

    void add(const QString &name, qint64 attack, qint64 count)
    {
        t.append();
        t.setText(QStringLiteral("NAME"), name);
        t.setInteger(QStringLiteral("ATT"), attack);
        t.setInteger(QStringLiteral("CNT"), count);
        t.post();
    }

    /// Three rows whose stored order differs from every sorted order.
    void addThree()
    {
        add(QStringLiteral("Bowman"), 20, 3);  // SUM 60
        add(QStringLiteral("Archer"), 100, 1); // SUM 100
        add(QStringLiteral("Cavalry"), 3, 10); // SUM 30
    }

    /// The stored order, walked the way the program's logic walks a table.
    QStringList names()
    {
        QStringList out;
        for (int r = 0; r < t.rowCount(); ++r)
            out << t.shownValue(r, t.fieldIndex(QStringLiteral("NAME"))).toString();
        return out;
    }

    qint64 stored(int row, const QString &field) { return t.shownValue(row, t.fieldIndex(field)).toLongLong(); }

    static QList<GridColumn> columns()
    {
        return {
            {QStringLiteral("NAME"), QStringLiteral("Название"), 110},
            {QStringLiteral("ATT"), QStringLiteral("Атакует")},
            {QStringLiteral("CNT"), QStringLiteral("Кол-во"), 70, true, {}, true},
            {QStringLiteral("SUM"), QStringLiteral("Сумма"), -1, false,
             CellStyle{QColor(255, 255, 200), QColor(Qt::darkBlue), QFont()}, true},
        };
    }
    enum Column
    {
        Name,
        Attack,
        Count,
        Sum
    };
};

/// Collects what guarded entry points report, instead of an error box.
struct ReportedErrors
{
    QStringList messages;
    ErrorReporter previous;
    ReportedErrors()
    {
        previous = setErrorReporter([this](const QString &m) { messages << m; });
    }
    ~ReportedErrors() { setErrorReporter(previous); }
    Q_DISABLE_COPY_MOVE(ReportedErrors)
};

} // namespace orvane::test
