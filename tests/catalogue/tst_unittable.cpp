/*
 * Checks the unit catalogue that defineUnitFields and loadBuiltInUnits build on a MemTable. It
 * compares each of the nine built-in rows against the data table, checks the field layout with its
 * types, sizes, defaults and captions, and checks that an edited row keeps its RecId and is cut to
 * its field size. Each test builds its own table, so nothing is shared between tests.
 */
#include "catalogue/unittable.h"
#include "memtable/memtable.h"

#include <QTest>

using namespace orvane;

class TestUnitTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builtInRows_data();
    void builtInRows();
    void layout();
    void editsKeepOrdinals();
};

void TestUnitTable::builtInRows_data()
{
    QTest::addColumn<int>("ordinal");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("numbers"); // ATT, DEF, B1..B9, COST, UPK
    // Each row tag equals its ordinal, and each list holds thirteen numbers in the column order
    // named above, matched by position to the field list in builtInRows.
    QTest::newRow("1") << 1 << u"Ополченец"_qs << QList<int>{1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5};
    QTest::newRow("2") << 2 << u"Копейщик"_qs << QList<int>{2, 4, 0, 0, 0, 0, 0, 0, 0, 50, 30, 10, 10};
    QTest::newRow("3") << 3 << u"Алебардиец"_qs << QList<int>{3, 6, 0, 0, 0, 0, 0, 0, 0, 100, 60, 20, 15};
    QTest::newRow("4") << 4 << u"Лучник"_qs << QList<int>{2, 2, 100, 100, 50, 0, 100, 100, 50, 20, 0, 10, 10};
    QTest::newRow("5") << 5 << u"Арбалетчик"_qs << QList<int>{1, 3, 100, 100, 100, 0, 0, 100, 100, 50, 70, 20, 15};
    QTest::newRow("6") << 6 << u"Мечник"_qs << QList<int>{3, 3, 50, 50, 50, 50, 50, 0, 0, 0, 0, 15, 10};
    QTest::newRow("7") << 7 << u"Латник"_qs << QList<int>{4, 5, 50, 50, 50, 50, 50, 0, 0, 0, 0, 30, 15};
    QTest::newRow("8") << 8 << u"Гусар"_qs << QList<int>{5, 4, 100, 0, 0, 100, 100, 100, 100, 0, 0, 50, 25};
    QTest::newRow("9") << 9 << u"Кирасир"_qs << QList<int>{7, 5, 100, 0, 0, 100, 100, 100, 100, 0, 0, 80, 35};
}

void TestUnitTable::builtInRows()
{
    QFETCH(int, ordinal);
    QFETCH(QString, name);
    QFETCH(QList<int>, numbers);
    MemTable t;
    defineUnitFields(t);
    loadBuiltInUnits(t);
    // Loading gives nine rows whatever row the data set picks, so a short or padded load fails
    // every case.
    QCOMPARE(t.rowCount(), 9);
    // Rows are counted from 0 and RecId from 1, so ordinal 1 is row 0 and ordinal 9 is row 8.
    t.moveTo(ordinal - 1);
    QCOMPARE(t.asInteger(u"RecId"_qs), ordinal);
    QCOMPARE(t.asText(u"NAME"_qs), name);
    const QStringList fields{u"ATT"_qs, u"DEF"_qs, u"B1"_qs, u"B2"_qs, u"B3"_qs,   u"B4"_qs, u"B5"_qs,
                             u"B6"_qs,  u"B7"_qs,  u"B8"_qs, u"B9"_qs, u"COST"_qs, u"UPK"_qs};
    for (int i = 0; i < fields.size(); ++i) {
        // Every built-in value is present, the hire cost 0 of the first type included.
        QVERIFY2(t.value(fields[i]).isValid(), qPrintable(fields[i]));
        QCOMPARE(t.asInteger(fields[i]), numbers[i]);
    }
}

void TestUnitTable::layout()
{
    MemTable t;
    defineUnitFields(t);
    // Fifteen fields: NAME at index 1, then thirteen UInt16 fields at indexes 2 to 14 ending in
    // UPK; index 0 is not checked here.
    QCOMPARE(t.fieldCount(), 15);
    QCOMPARE(t.field(1).name, u"NAME"_qs);
    QCOMPARE(t.field(1).type, FieldType::Text);
    QCOMPARE(t.field(1).size, 50);
    QCOMPARE(t.field(14).name, u"UPK"_qs);
    for (int i = 2; i < 15; ++i)
        QCOMPARE(t.field(i).type, FieldType::UInt16);
    // ATT carries a default of 0 as a qint64, while COST carries none at all.
    QCOMPARE(t.field(t.fieldIndex(u"ATT"_qs)).defaultValue, QVariant(qint64(0)));
    QCOMPARE(t.field(t.fieldIndex(u"B9"_qs)).displayLabel, u"+% vs Кир."_qs);
    QVERIFY(!t.field(t.fieldIndex(u"COST"_qs)).defaultValue.isValid());
}

void TestUnitTable::editsKeepOrdinals()
{
    MemTable t;
    defineUnitFields(t);
    loadBuiltInUnits(t);
    t.moveTo(8);
    // Row 8 is the ninth type: a 51-character name goes into a 50-character field, and 65535, the
    // top of UInt16, is given as text.
    t.setText(u"NAME"_qs, QString(51, QLatin1Char('x')));
    t.setText(u"ATT"_qs, u"65535"_qs);
    t.moveTo(0); // leaving the row commits it
    t.moveTo(8);
    // The long name comes back cut to the field size, 50 characters, and is not refused.
    QCOMPARE(t.asText(u"NAME"_qs).size(), 50);
    QCOMPARE(t.asInteger(u"ATT"_qs), 65535);
    QCOMPARE(unitFieldCaption(u"B9"_qs), u"+% vs Кир."_qs); // renaming leaves the captions alone
    QList<qint64> ids;
    for (t.first(); !t.eof(); t.next())
        ids << t.asInteger(u"RecId"_qs);
    // After the commit, a walk from first to eof still gives RecId 1 to 9 in order, so the edit
    // neither renumbers nor moves the row.
    QCOMPARE(ids, (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

QTEST_GUILESS_MAIN(TestUnitTable)
#include "tst_unittable.moc"
