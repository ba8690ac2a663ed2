#include "core/error.h"
#include "errorof.h"
#include "memtable/memtable.h"

#include <QSignalSpy>
#include <QTest>

using namespace orvane;
using orvane::test::errorOf;

namespace {

/// A table with one field of each kind, opened and empty.
struct Fixture
{
    MemTable t;
    Fixture()
    {
        t.addField({QStringLiteral("NAME"), FieldType::Text, 5});
        t.addField({QStringLiteral("N"), FieldType::Int32});
        t.addField({QStringLiteral("W"), FieldType::UInt16, 0, {}, 0, true, QVariant(qint64(0))});
        t.open();
    }
    void appendRow(const QString &name, qint64 n)
    {
        t.append();
        t.setText(QStringLiteral("NAME"), name);
        t.setInteger(QStringLiteral("N"), n);
        t.post();
    }
    QStringList names()
    {
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.asText(QStringLiteral("NAME"));
        return out;
    }
};

} // namespace

class TestMemTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void insertAndAppendPlaceRows();
    void recIdNumbering();
    void closeEmptiesAndRestartsNumbering();
    void missingValuesRead();
    void uint16Refusals_data();
    void uint16Refusals();
    void int32TextParsing_data();
    void int32TextParsing();
    void textCutToCharacters_data();
    void textCutToCharacters();
    void firstClosesEdit();
    void cancelDropsEdit();
    void changeHandlerRunsBeforeCommit();
    void failingHandlerUndoesAssignment();
    void snapshotAndRestore();
    void walkAndEof();
    void copyValuesFromAnotherTable();
    void signalsForViews();
};

void TestMemTable::insertAndAppendPlaceRows()
{
    Fixture f;
    // Inserting always at the current row, which is the new row after its commit: reverse order.
    for (const QString &name : {u"a"_qs, u"b"_qs, u"c"_qs}) {
        f.t.insert();
        f.t.setText(QStringLiteral("NAME"), name);
        f.t.post();
        QCOMPARE(f.t.currentRow(), 0);
    }
    QCOMPARE(f.names(), (QStringList{u"c"_qs, u"b"_qs, u"a"_qs}));
    f.t.moveTo(1);
    f.t.insert();
    f.t.setText(QStringLiteral("NAME"), u"x"_qs);
    f.t.post();
    QCOMPARE(f.t.currentRow(), 1);
    f.appendRow(u"z"_qs, 0);
    QCOMPARE(f.t.currentRow(), 4);
    QCOMPARE(f.names(), (QStringList{u"c"_qs, u"x"_qs, u"b"_qs, u"a"_qs, u"z"_qs}));
    // The default value reaches new rows.
    QCOMPARE(f.t.value(QStringLiteral("W")), QVariant(qint64(0)));
}

void TestMemTable::recIdNumbering()
{
    Fixture f;
    f.appendRow(u"a"_qs, 1);
    QCOMPARE(f.t.asInteger(QStringLiteral("RecId")), 1);
    // A copied row that brings a higher RecId keeps it; the numbering goes on from there.
    f.t.append();
    f.t.setInteger(QStringLiteral("RecId"), 7);
    f.t.post();
    QCOMPARE(f.t.asInteger(QStringLiteral("RecId")), 7);
    f.t.append();
    f.t.setInteger(QStringLiteral("RecId"), 3); // not above 7: renumbered
    f.t.post();
    QCOMPARE(f.t.asInteger(QStringLiteral("RecId")), 8);
    f.appendRow(u"d"_qs, 1);
    QCOMPARE(f.t.asInteger(QStringLiteral("RecId")), 9);
    // Editing a row never renumbers it.
    f.t.moveTo(0);
    f.t.setInteger(QStringLiteral("N"), 5);
    f.t.post();
    QCOMPARE(f.t.recIdAt(0), 1);
    QCOMPARE(f.t.rowOfRecId(8), 2);
}

void TestMemTable::closeEmptiesAndRestartsNumbering()
{
    Fixture f;
    f.appendRow(u"a"_qs, 1);
    f.appendRow(u"b"_qs, 2);
    f.t.moveTo(0);
    f.t.setInteger(QStringLiteral("N"), 9); // an edit in progress is discarded
    f.t.close();
    QVERIFY(!f.t.isOpen());
    QCOMPARE(f.t.rowCount(), 0);
    f.t.open();
    QCOMPARE(f.t.rowCount(), 0);
    QCOMPARE(f.t.state(), TableState::Browse);
    QCOMPARE(f.t.fieldCount(), 4); // fields survive
    f.appendRow(u"c"_qs, 3);
    QCOMPARE(f.t.asInteger(QStringLiteral("RecId")), 1);
    QVERIFY(!errorOf([&] {
                 MemTable closed;
                 closed.first();
             }).isEmpty());
}

void TestMemTable::missingValuesRead()
{
    Fixture f;
    f.t.append();
    f.t.post();
    QVERIFY(!f.t.value(QStringLiteral("N")).isValid());
    QCOMPARE(f.t.asInteger(QStringLiteral("N")), 0);
    QCOMPARE(f.t.asText(QStringLiteral("N")), QString());
    QCOMPARE(f.t.asText(QStringLiteral("NAME")), QString());
    // Clearing by empty text makes a value missing again.
    f.t.setInteger(QStringLiteral("N"), 4);
    f.t.setText(QStringLiteral("N"), QString());
    f.t.post();
    QVERIFY(!f.t.value(QStringLiteral("N")).isValid());
    // Field names are found without regard to case.
    QCOMPARE(f.t.fieldIndex(u"recid"_qs), 0);
    QCOMPARE(errorOf([&] { f.t.asInteger(u"NOPE"_qs); }), u"Field 'NOPE' not found"_qs);
}

void TestMemTable::uint16Refusals_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error"); // empty: accepted
    QTest::newRow("max") << u"65535"_qs << QString();
    QTest::newRow("zero") << u"0"_qs << QString();
    QTest::newRow("above") << u"65536"_qs
                           << u"65536 is not a valid value for field 'W'. The allowed range is 0 to 65535"_qs;
    QTest::newRow("negative") << u"-1"_qs
                              << u"-1 is not a valid value for field 'W'. The allowed range is 0 to 65535"_qs;
    QTest::newRow("int32 max") << u"2147483647"_qs
                               << u"2147483647 is not a valid value for field 'W'. The allowed range is 0 to 65535"_qs;
    QTest::newRow("int32 min") << u"-2147483648"_qs
                               << u"-2147483648 is not a valid value for field 'W'. The allowed range is 0 to 65535"_qs;
    QTest::newRow("beyond 32 bits") << u"2147483648"_qs << u"'2147483648' is not a valid integer value"_qs;
    QTest::newRow("letters") << u"abc"_qs << u"'abc' is not a valid integer value"_qs;
    QTest::newRow("fraction") << u"1.5"_qs << u"'1.5' is not a valid integer value"_qs;
    const QString maxThenNul = u"65535"_qs + QChar(0) + u"-1"_qs;
    QTest::newRow("NUL after the maximum") << maxThenNul << u"'%1' is not a valid integer value"_qs.arg(maxThenNul);
}

void TestMemTable::uint16Refusals()
{
    QFETCH(QString, typed);
    QFETCH(QString, error);
    Fixture f;
    f.appendRow(u"a"_qs, 1);
    f.t.setText(QStringLiteral("W"), u"77"_qs);
    f.t.post();
    QCOMPARE(errorOf([&] { f.t.setText(QStringLiteral("W"), typed); }), error);
    f.t.post();
    QCOMPARE(f.t.asText(QStringLiteral("W")), error.isEmpty() ? typed : u"77"_qs);
}

void TestMemTable::int32TextParsing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("stored");
    const QChar nul(0);
    QTest::newRow("negative") << u"-3"_qs << true << qint64(-3);
    QTest::newRow("plus sign") << u"+12"_qs << true << qint64(12);
    QTest::newRow("leading zeros") << u"007"_qs << true << qint64(7);
    QTest::newRow("min") << u"-2147483648"_qs << true << qint64(-2147483648LL);
    QTest::newRow("max") << u"2147483647"_qs << true << qint64(2147483647);
    QTest::newRow("spaces") << u" 12 "_qs << true << qint64(12);
    QTest::newRow("tab and line break around") << u"\t12\n"_qs << true << qint64(12);
    QTest::newRow("no-break space around") << u"\u00a012\u00a0"_qs << true << qint64(12);
    QTest::newRow("over") << u"2147483648"_qs << false << qint64(5);
    QTest::newRow("under") << u"-2147483649"_qs << false << qint64(5);
    QTest::newRow("beyond 64 bits") << u"9223372036854775808"_qs << false << qint64(5);
    QTest::newRow("text") << u"12a"_qs << false << qint64(5);
    QTest::newRow("blanks only") << u"   "_qs << false << qint64(5);
    QTest::newRow("sign only") << u"-"_qs << false << qint64(5);
    QTest::newRow("two signs") << u"+-1"_qs << false << qint64(5);
    QTest::newRow("blank inside") << u"1 2"_qs << false << qint64(5);
    QTest::newRow("blank after sign") << u"- 1"_qs << false << qint64(5);
    QTest::newRow("hexadecimal") << u"0x10"_qs << false << qint64(5);
    QTest::newRow("exponent") << u"1e3"_qs << false << qint64(5);
    QTest::newRow("group separator") << u"1,000"_qs << false << qint64(5);
    QTest::newRow("fullwidth digits") << u"\uff11\uff12"_qs << false << qint64(5);
    QTest::newRow("NUL inside") << (u"12"_qs + nul + u"345"_qs) << false << qint64(5);
    QTest::newRow("NUL after") << (u"12"_qs + nul) << false << qint64(5);
    QTest::newRow("NUL before") << (nul + u"12"_qs) << false << qint64(5);
    QTest::newRow("control character inside") << u"1\u00012"_qs << false << qint64(5);
    QTest::newRow("escape after") << u"12\u001b"_qs << false << qint64(5);
    QTest::newRow("delete after") << u"12\u007f"_qs << false << qint64(5);
    QTest::newRow("zero-width space after") << u"12\u200b"_qs << false << qint64(5);
}

void TestMemTable::int32TextParsing()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(qint64, stored);
    // Typed into a cell, or handed over as text by code: the same rule.
    for (const bool asVariant : {false, true}) {
        Fixture f;
        f.appendRow(u"a"_qs, 5);
        const QString error = errorOf([&] {
            if (asVariant)
                f.t.setValue(QStringLiteral("N"), QVariant(typed));
            else
                f.t.setText(QStringLiteral("N"), typed);
        });
        // Code gets the range refusal for a number beyond 32 bits; the cell reports any such text as no integer.
        if (asVariant)
            QCOMPARE(error.isEmpty(), accepted);
        else
            QCOMPARE(error, accepted ? QString() : u"'%1' is not a valid integer value"_qs.arg(typed));
        f.t.post();
        QCOMPARE(f.t.asInteger(QStringLiteral("N")), stored);
    }
    // Out-of-range numbers set by code are refused too, never wrapped.
    Fixture f;
    f.appendRow(u"a"_qs, 5);
    QVERIFY(!errorOf([&] { f.t.setInteger(QStringLiteral("N"), qint64(1) << 31); }).isEmpty());
}

void TestMemTable::textCutToCharacters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("fits") << u"abcde"_qs << u"abcde"_qs;
    QTest::newRow("cut") << u"abcdef"_qs << u"abcde"_qs;
    QTest::newRow("cyrillic") << u"Кирасир"_qs << u"Кирас"_qs;
    // Characters outside the basic plane count once and are never split.
    QTest::newRow("astral") << u"ab😀😀cd"_qs << u"ab😀😀c"_qs;
    QTest::newRow("astral at the end") << u"abcd😀😀"_qs << u"abcd😀"_qs;
}

void TestMemTable::textCutToCharacters()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Fixture f;
    f.appendRow(typed, 0);
    QCOMPARE(f.t.asText(QStringLiteral("NAME")), stored);
}

void TestMemTable::firstClosesEdit()
{
    Fixture f;
    f.appendRow(u"a"_qs, 1);
    f.appendRow(u"b"_qs, 2);
    // A changed value is committed.
    f.t.moveTo(1);
    f.t.setInteger(QStringLiteral("N"), 20);
    f.t.first();
    QCOMPARE(f.t.state(), TableState::Browse);
    f.t.moveTo(1);
    QCOMPARE(f.t.asInteger(QStringLiteral("N")), 20);
    // An edit that ends where it started changed nothing: it is dropped, and views are told the row is back.
    f.t.setInteger(QStringLiteral("N"), 21);
    QVERIFY(f.t.isModified());
    f.t.setInteger(QStringLiteral("N"), 20);
    QVERIFY(!f.t.isModified());
    QSignalSpy changed(&f.t, &MemTable::rowChanged);
    f.t.first();
    QCOMPARE(f.t.state(), TableState::Browse);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toInt(), 1);
    f.t.moveTo(1);
    QCOMPARE(f.t.asInteger(QStringLiteral("N")), 20);
    // A new row nobody filled in is dropped too.
    f.t.insert();
    f.t.first();
    QCOMPARE(f.t.rowCount(), 2);
    // Moving to another row closes the edit as well.
    f.t.setInteger(QStringLiteral("N"), 10);
    f.t.moveTo(1);
    f.t.moveTo(0);
    QCOMPARE(f.t.asInteger(QStringLiteral("N")), 10);
}

void TestMemTable::cancelDropsEdit()
{
    Fixture f;
    f.appendRow(u"a"_qs, 1);
    f.t.setInteger(QStringLiteral("N"), 50);
    QCOMPARE(f.t.asInteger(QStringLiteral("N")), 50); // the buffer is what the row shows
    QCOMPARE(f.t.shownValue(0, f.t.fieldIndex(u"N"_qs)), QVariant(qint64(50)));
    f.t.cancel();
    QCOMPARE(f.t.asInteger(QStringLiteral("N")), 1);
    f.t.insert();
    f.t.setText(QStringLiteral("NAME"), u"new"_qs);
    f.t.cancel();
    QCOMPARE(f.t.rowCount(), 1);
}

void TestMemTable::changeHandlerRunsBeforeCommit()
{
    Fixture f;
    QStringList calls;
    f.t.setChangeHandler(QStringLiteral("N"), [&](const QString &field) {
        calls << field;
        QVERIFY(f.t.isEditing());
        f.t.setInteger(QStringLiteral("W"), f.t.asInteger(QStringLiteral("N")) * 2);
    });
    f.appendRow(u"a"_qs, 4);
    QCOMPARE(f.t.asInteger(QStringLiteral("W")), 8);
    f.t.setText(QStringLiteral("N"), QString()); // clearing runs it too, reading 0
    QCOMPARE(f.t.asInteger(QStringLiteral("W")), 0);
    f.t.setInteger(QStringLiteral("W"), 3); // setting another field runs nothing
    QCOMPARE(calls, (QStringList{u"N"_qs, u"N"_qs}));
}

void TestMemTable::failingHandlerUndoesAssignment()
{
    Fixture f;
    f.appendRow(u"a"_qs, 4);
    f.t.setChangeHandler(QStringLiteral("N"), [&](const QString &) {
        f.t.setInteger(QStringLiteral("W"), 9);
        throw Error(u"refused"_qs);
    });
    QCOMPARE(errorOf([&] { f.t.setInteger(QStringLiteral("N"), 5); }), u"refused"_qs);
    QCOMPARE(f.t.asInteger(QStringLiteral("N")), 4);
    QCOMPARE(f.t.asInteger(QStringLiteral("W")), 0);
    QCOMPARE(f.t.state(), TableState::Browse); // the edit the assignment opened is gone
    // Inside an edit already open, the edit stays with what it held before.
    f.t.setText(QStringLiteral("NAME"), u"b"_qs);
    QVERIFY(!errorOf([&] { f.t.setInteger(QStringLiteral("N"), 5); }).isEmpty());
    QCOMPARE(f.t.state(), TableState::Edit);
    QCOMPARE(f.t.asText(QStringLiteral("NAME")), u"b"_qs);
    QCOMPARE(f.t.asInteger(QStringLiteral("N")), 4);
}

void TestMemTable::snapshotAndRestore()
{
    Fixture f;
    f.appendRow(u"a"_qs, 1);
    f.appendRow(u"b"_qs, 2);
    f.appendRow(u"c"_qs, 3);
    f.t.moveTo(1);
    f.t.setInteger(u"N"_qs, 20); // shown, not committed
    const MemTable::Snapshot snap = f.t.shownSnapshot();
    QCOMPARE(snap.rows.size(), std::size_t(3));
    QCOMPARE(snap.rows[1][2].toLongLong(), 20);
    QCOMPARE(snap.lastRecId, 3);
    f.t.cancel();

    // The same rows: each changed one is announced, the edit is dropped, the cursor stays.
    f.t.moveTo(2);
    f.t.setInteger(u"N"_qs, 30);
    QSignalSpy changed(&f.t, &MemTable::rowChanged);
    QSignalSpy reset(&f.t, &MemTable::tableReset);
    f.t.restore(snap);
    QCOMPARE(f.t.state(), TableState::Browse);
    QCOMPARE(f.t.currentRow(), 2);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(changed.size(), 2); // row 1 differs, row 2 had an edit open
    f.t.moveTo(1);
    QCOMPARE(f.t.asInteger(u"N"_qs), 20);

    // Other rows (here: after close and two new ones): a reset, and the RecId counter comes back too.
    f.t.close();
    f.t.open();
    f.appendRow(u"x"_qs, 9);
    reset.clear();
    f.t.restore(snap);
    QCOMPARE(reset.size(), 1);
    QCOMPARE(f.names(), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs}));
    f.appendRow(u"d"_qs, 4);
    QCOMPARE(f.t.recIdAt(3), 4);
    QCOMPARE(f.t.shownSnapshot().rows.size(), std::size_t(4));

    MemTable other;
    other.open();
    QVERIFY(errorOf([&] { other.restore(snap); }).contains(u"structure"_qs));
}

void TestMemTable::walkAndEof()
{
    Fixture f;
    f.t.first();
    QVERIFY(f.t.eof());
    f.appendRow(u"a"_qs, 1);
    f.appendRow(u"b"_qs, 2);
    f.appendRow(u"c"_qs, 3);
    f.t.first();
    int visited = 0;
    while (!f.t.eof()) {
        ++visited;
        f.t.next();
    }
    QCOMPARE(visited, 3);
    QCOMPARE(f.t.currentRow(), 2); // a walk ends on the last row
    f.t.moveBy(-10);
    QVERIFY(f.t.bof());
    QCOMPARE(f.t.currentRow(), 0);
}

void TestMemTable::copyValuesFromAnotherTable()
{
    Fixture source;
    source.appendRow(u"abcde"_qs, 7);
    source.t.append();
    source.t.post(); // a row of missing values
    MemTable copy;
    copy.addField({QStringLiteral("NAME"), FieldType::Text, 3});
    copy.addField({QStringLiteral("N"), FieldType::Int32});
    copy.addField({QStringLiteral("W"), FieldType::Int32}); // another type than the source's W
    copy.open();
    const std::vector<std::pair<int, int>> pairs{{0, 0}, {1, 1}, {2, 2}};
    for (source.t.first(); !source.t.eof(); source.t.next()) {
        copy.append();
        copy.copyValuesFrom(source.t, pairs);
        copy.post();
    }
    copy.first();
    QCOMPARE(copy.asInteger(u"RecId"_qs), 1);
    QCOMPARE(copy.asText(u"NAME"_qs), u"abc"_qs); // cut to this table's length
    QCOMPARE(copy.asInteger(u"N"_qs), 7);
    copy.next();
    QCOMPARE(copy.asInteger(u"RecId"_qs), 2);
    QVERIFY(!copy.value(u"N"_qs).isValid()); // a missing value stays missing
    // Fields of different types, or a field with a change handler, take no copied value.
    copy.append();
    QVERIFY(!errorOf([&] { copy.copyValuesFrom(source.t, {{3, 3}}); }).isEmpty());
    copy.setChangeHandler(u"N"_qs, [](const QString &) {});
    QVERIFY(!errorOf([&] { copy.copyValuesFrom(source.t, {{2, 2}}); }).isEmpty());
}

void TestMemTable::signalsForViews()
{
    Fixture f;
    int rowsWhenAnnounced = -1;
    QObject context;
    QObject::connect(&f.t, &MemTable::rowAboutToBeInserted, &context,
                     [&](int row) { rowsWhenAnnounced = row == 0 ? f.t.rowCount() : -2; });
    QSignalSpy inserted(&f.t, &MemTable::rowInserted);
    QSignalSpy changed(&f.t, &MemTable::rowChanged);
    QSignalSpy current(&f.t, &MemTable::currentRowChanged);
    QSignalSpy reset(&f.t, &MemTable::tableReset);
    f.appendRow(u"a"_qs, 1);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(rowsWhenAnnounced, 0); // announced before the row is stored
    QCOMPARE(current.last().at(0).toInt(), 0);
    f.t.setInteger(QStringLiteral("N"), 2);
    QCOMPARE(changed.size(), 1); // the buffer is shown before the commit
    f.t.post();
    QCOMPARE(changed.size(), 2);
    f.t.close();
    QCOMPARE(reset.size(), 1);
}

QTEST_GUILESS_MAIN(TestMemTable)
#include "tst_memtable.moc"
