/*
 * Checks that GridModel presents a UnitTable's MemTable as a four-column item model and that
 * GridProxy sorts and filters that model. Each test builds a fresh UnitTable, fills it (addThree
 * gives rows Bowman, Archer and Cavalry with attacks 20, 100 and 3), binds it with setTable, then
 * drives the table directly or through setData. Table edits must reach the model as signals, so
 * the model and every proxy show a row's open edit buffer before it is posted. Refusals are
 * checked through errorOf for thrown errors and ReportedErrors for messages the model reports
 * itself.
 */
#include "errorof.h"
#include "grid/gridmodel.h"
#include "grid/gridproxy.h"
#include "gridfixture.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QSignalSpy>
#include <QTest>

using namespace orvane;
using orvane::test::errorOf;
using namespace orvane::test;

namespace {

// Reads the Name column in the proxy's row order, so comparing it with a list checks both which
// rows pass a filter and how they are sorted.
QStringList proxyNames(const QAbstractItemModel &proxy)
{
    QStringList out;
    for (int r = 0; r < proxy.rowCount(); ++r)
        out << proxy.index(r, UnitTable::Name).data().toString();
    return out;
}

} // namespace

class TestGridModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shownValuesAndRoles();
    void editBufferShownBeforeCommit();
    void setDataRefusals_data();
    void setDataRefusals();
    void setDataCommitsTheRowLeft();
    void followsTableUnderModelTester();
    void sortsNumbersAsNumbers_data();
    void sortsNumbersAsNumbers();
    void sortFollowsCodeChanges();
    void filterUsesShownText();
};

void TestGridModel::shownValuesAndRoles()
{
    UnitTable u;
    u.addThree();
    u.t.append();
    // The fourth row gets a name only, leaving ATT, CNT and SUM missing, which the checks on row 3
    // rely on.
    u.t.setText(QStringLiteral("NAME"), QStringLiteral("Empty"));
    u.t.post();
    GridModel m;
    m.setTable(&u.t, UnitTable::columns());
    QCOMPARE(m.rowCount(), 4);
    QCOMPARE(m.columnCount(), 4);

    QCOMPARE(m.index(0, UnitTable::Name).data().toString(), u"Bowman"_qs);
    QCOMPARE(m.index(1, UnitTable::Attack).data().toString(), u"100"_qs);
    QCOMPARE(m.index(2, UnitTable::Sum).data(Qt::EditRole).toString(), u"30"_qs);
    // ValueRole gives the stored integer as qint64, while the display and edit roles give text.
    QCOMPARE(m.index(1, UnitTable::Attack).data(GridModel::ValueRole), QVariant(qint64(100)));
    // A missing value shows as empty text.
    QCOMPARE(m.index(3, UnitTable::Attack).data().toString(), QString());
    // A missing value has no ValueRole at all: an invalid QVariant, not 0.
    QVERIFY(!m.index(3, UnitTable::Attack).data(GridModel::ValueRole).isValid());

    const auto alignment = [&](int column) { return m.index(0, column).data(Qt::TextAlignmentRole).toInt(); };
    // Numeric columns align right and text columns left; only the horizontal bits are compared, so
    // vertical alignment is left free.
    QCOMPARE(alignment(UnitTable::Attack) & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
    QCOMPARE(alignment(UnitTable::Name) & Qt::AlignHorizontal_Mask, int(Qt::AlignLeft));
    QCOMPARE(m.headerData(UnitTable::Attack, Qt::Horizontal).toString(), u"Атакует"_qs);
    QCOMPARE(m.headerData(UnitTable::Attack, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QVERIFY(!m.headerData(0, Qt::Vertical).isValid()); // the row indicator shows no numbers

    // Count can be edited; Sum is computed and cannot.
    QVERIFY(m.flags(m.index(0, UnitTable::Count)) & Qt::ItemIsEditable);
    QVERIFY(!(m.flags(m.index(0, UnitTable::Sum)) & Qt::ItemIsEditable));

    // The styled column gets its colours; the default font is left to the view.
    QCOMPARE(m.index(0, UnitTable::Sum).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 200));
    QCOMPARE(m.index(0, UnitTable::Sum).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::darkBlue));
    QVERIFY(!m.index(0, UnitTable::Sum).data(Qt::FontRole).isValid());
    QVERIFY(!m.index(0, UnitTable::Name).data(Qt::BackgroundRole).isValid());

    // A closed table offers nothing to edit; a column naming no field is refused at once.
    u.t.close();
    // Closing the table leaves no rows, but the model keeps its columns.
    QCOMPARE(m.rowCount(), 0);
    // A bad column list throws before anything changes, so the four columns bound earlier stay.
    QCOMPARE(errorOf([&] {
                 m.setTable(&u.t, {{QStringLiteral("NOPE"), QStringLiteral("x")}});
             }),
             u"Field 'NOPE' not found"_qs);
    QCOMPARE(m.columnCount(), 4);
}

void TestGridModel::editBufferShownBeforeCommit()
{
    UnitTable u;
    u.addThree();
    GridModel m;
    m.setTable(&u.t, UnitTable::columns());
    // setInteger on a browsed row opens an edit, and the model must emit dataChanged for row 0 at
    // once, not only at post.
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    u.t.moveTo(0);
    u.t.setInteger(QStringLiteral("CNT"), 7);
    QVERIFY(!changed.isEmpty());
    QCOMPARE(changed.last().at(0).toModelIndex().row(), 0);
    // The handler's sum is shown while the row is still in edit.
    QCOMPARE(m.index(0, UnitTable::Count).data().toString(), u"7"_qs);
    // The CNT handler recomputes SUM as attack times count: 20 × 7 = 140; cancel brings back the
    // posted 3 and 60 = 20 × 3.
    QCOMPARE(m.index(0, UnitTable::Sum).data().toString(), u"140"_qs);
    u.t.cancel();
    QCOMPARE(m.index(0, UnitTable::Count).data().toString(), u"3"_qs);
    QCOMPARE(m.index(0, UnitTable::Sum).data().toString(), u"60"_qs);
}

void TestGridModel::setDataRefusals_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // ATT only takes 0 to 65535, so the first two rows fail the range check; CNT is a 32-bit
    // integer, so 2147483648 fails parsing instead.
    QTest::newRow("above 16 bits") << int(UnitTable::Attack) << u"65536"_qs
                                   << u"65536 is not a valid value for field 'ATT'. The allowed range is 0 to 65535"_qs;
    QTest::newRow("negative") << int(UnitTable::Attack) << u"-1"_qs
                              << u"-1 is not a valid value for field 'ATT'. The allowed range is 0 to 65535"_qs;
    QTest::newRow("letters") << int(UnitTable::Attack) << u"abc"_qs << u"'abc' is not a valid integer value"_qs;
    QTest::newRow("above 32 bits") << int(UnitTable::Count) << u"2147483648"_qs
                                   << u"'2147483648' is not a valid integer value"_qs;
    // The count fits, but the sum its handler computes does not: the whole assignment is refused.
    QTest::newRow("handler refuses") << int(UnitTable::Count) << u"2147483647"_qs
                                     << u"42949672940 is not a valid value for field 'SUM'. The allowed range is "
                                        "-2147483648 to 2147483647"_qs;
}

void TestGridModel::setDataRefusals()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    UnitTable u;
    u.addThree();
    GridModel m;
    m.setTable(&u.t, UnitTable::columns());
    ReportedErrors errors;
    // Every refusal makes setData return false, reports exactly one message and leaves the table
    // in Browse with row 0's stored 20, 3 and 60 untouched.
    QVERIFY(!m.setData(m.index(0, column), typed));
    QCOMPARE(errors.messages, QStringList{message});
    QCOMPARE(u.t.state(), TableState::Browse);
    QCOMPARE(u.stored(0, QStringLiteral("ATT")), 20);
    QCOMPARE(u.stored(0, QStringLiteral("CNT")), 3);
    QCOMPARE(u.stored(0, QStringLiteral("SUM")), 60);
    // The cell shows the stored value again, not the refused text.
    QCOMPARE(m.index(0, column).data().toString(), column == UnitTable::Attack ? u"20"_qs : u"3"_qs);
}

void TestGridModel::setDataCommitsTheRowLeft()
{
    UnitTable u;
    u.addThree();
    GridModel m;
    m.setTable(&u.t, UnitTable::columns());
    ReportedErrors errors;
    // A successful setData leaves the row in Edit rather than posting it; the shown sum 100 = 20 ×
    // 5 is the handler's buffered result.
    QVERIFY(m.setData(m.index(0, UnitTable::Count), u"5"_qs));
    QCOMPARE(u.t.currentRow(), 0);
    QCOMPARE(u.t.state(), TableState::Edit);
    QCOMPARE(m.index(0, UnitTable::Sum).data().toString(), u"100"_qs);
    QVERIFY(!m.setData(m.index(0, UnitTable::Sum), u"1"_qs)); // not an editable column

    // Editing row 2 moves the table there, which commits row 0's pending edit; the cancel that
    // follows drops only row 2's change, so its ATT keeps the stored 3.
    QVERIFY(m.setData(m.index(2, UnitTable::Attack), u"7"_qs));
    QCOMPARE(u.t.currentRow(), 2);
    QCOMPARE(u.t.state(), TableState::Edit);
    u.t.cancel();
    QCOMPARE(u.stored(0, QStringLiteral("CNT")), 5); // committed when the edit moved on
    QCOMPARE(u.stored(0, QStringLiteral("SUM")), 100);
    QCOMPARE(u.stored(2, QStringLiteral("ATT")), 3);
    QVERIFY(errors.messages.isEmpty());
}

void TestGridModel::followsTableUnderModelTester()
{
    UnitTable u;
    GridModel m;
    // The model and both proxies are bound to an empty table, so every row arrives through insert
    // signals that the three testers check.
    m.setTable(&u.t, UnitTable::columns());
    GridProxy sorted;
    sorted.setSourceModel(&m);
    // Descending by attack: after addThree this is Archer 100, Bowman 20, Cavalry 3.
    sorted.sort(UnitTable::Attack, Qt::DescendingOrder);
    GridProxy filtered;
    filtered.setSourceModel(&m);
    // The filter keeps rows whose shown attack text is 20, 3 or 7.
    filtered.setCondition(UnitTable::Attack, {u"20"_qs, u"3"_qs, u"7"_qs});
    QAbstractItemModelTester modelTester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester sortedTester(&sorted, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester filteredTester(&filtered, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Compares the model's row count and names with the table's own order after each change.
    const auto same = [&] {
        QCOMPARE(m.rowCount(), u.t.rowCount());
        for (int r = 0; r < m.rowCount(); ++r)
            QCOMPARE(m.index(r, UnitTable::Name).data().toString(), u.names().at(r));
    };

    u.addThree();
    same();
    QCOMPARE(proxyNames(sorted), (QStringList{u"Archer"_qs, u"Bowman"_qs, u"Cavalry"_qs}));
    // Inserting in the middle: the rows after it shift.
    u.t.moveTo(1);
    u.t.insert();
    u.t.setText(QStringLiteral("NAME"), u"Dragoon"_qs);
    u.t.setInteger(QStringLiteral("ATT"), 7);
    u.t.post();
    same();
    QCOMPARE(u.names(), (QStringList{u"Bowman"_qs, u"Dragoon"_qs, u"Archer"_qs, u"Cavalry"_qs}));
    // Archer's 100 fails the filter; Dragoon's 7 passes.
    QCOMPARE(proxyNames(filtered), (QStringList{u"Bowman"_qs, u"Dragoon"_qs, u"Cavalry"_qs}));
    // Edits move rows in and out of the filtered and sorted views.
    u.t.moveTo(2);
    // The unposted 20 already lets Archer through the filter; cancel takes it out again.
    u.t.setInteger(QStringLiteral("ATT"), 20);
    QCOMPARE(filtered.rowCount(), 4);
    u.t.cancel();
    QCOMPARE(filtered.rowCount(), 3);
    u.t.moveTo(3);
    u.t.setInteger(QStringLiteral("ATT"), 500);
    u.t.post();
    // Cavalry's posted 500 puts it first in descending order.
    QCOMPARE(proxyNames(sorted).first(), u"Cavalry"_qs);
    same();
    u.t.close();
    same();
    // Closing empties the model and the proxies with it.
    QCOMPARE(sorted.rowCount(), 0);
    u.t.open();
    u.add(u"Lancer"_qs, 3, 2);
    same();
    QCOMPARE(proxyNames(filtered), QStringList{u"Lancer"_qs});
    // Adding a field must not shift the model's columns: Attack still shows Lancer's ATT of 3.
    u.t.addField({QStringLiteral("EXTRA"), FieldType::Int32});
    same();
    QCOMPARE(m.index(0, UnitTable::Attack).data().toString(), u"3"_qs);
}

void TestGridModel::sortsNumbersAsNumbers_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expected");
    // Numeric order puts 100 after 20, where text order would reverse them; Unknown's missing
    // attack or sum comes first ascending and last descending.
    QTest::newRow("attack up") << int(UnitTable::Attack) << int(Qt::AscendingOrder)
                               << QStringList{u"Unknown"_qs, u"Cavalry"_qs, u"Bowman"_qs, u"Archer"_qs};
    QTest::newRow("attack down") << int(UnitTable::Attack) << int(Qt::DescendingOrder)
                                 << QStringList{u"Archer"_qs, u"Bowman"_qs, u"Cavalry"_qs, u"Unknown"_qs};
    QTest::newRow("sum up") << int(UnitTable::Sum) << int(Qt::AscendingOrder)
                            << QStringList{u"Unknown"_qs, u"Cavalry"_qs, u"Bowman"_qs, u"Archer"_qs};
    QTest::newRow("name up") << int(UnitTable::Name) << int(Qt::AscendingOrder)
                             << QStringList{u"Archer"_qs, u"Bowman"_qs, u"Cavalry"_qs, u"Unknown"_qs};
    // Column -1 leaves the source order.
    QTest::newRow("no sort") << -1 << int(Qt::AscendingOrder)
                             << QStringList{u"Bowman"_qs, u"Archer"_qs, u"Cavalry"_qs, u"Unknown"_qs};
}

void TestGridModel::sortsNumbersAsNumbers()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QStringList, expected);
    UnitTable u;
    u.addThree();
    u.t.append();
    u.t.setText(QStringLiteral("NAME"), u"Unknown"_qs); // no attack, no sum: a missing value sorts first
    u.t.post();
    GridModel m;
    m.setTable(&u.t, UnitTable::columns());
    GridProxy proxy;
    proxy.setSourceModel(&m);
    proxy.sort(column, Qt::SortOrder(order));
    QCOMPARE(proxyNames(proxy), expected);
    // Sorting in the proxy never reorders the table itself.
    QCOMPARE(u.names(), (QStringList{u"Bowman"_qs, u"Archer"_qs, u"Cavalry"_qs, u"Unknown"_qs}));
}

void TestGridModel::sortFollowsCodeChanges()
{
    UnitTable u;
    u.addThree();
    GridModel m;
    m.setTable(&u.t, UnitTable::columns());
    GridProxy proxy;
    proxy.setSourceModel(&m);
    proxy.sort(UnitTable::Attack, Qt::AscendingOrder);
    u.t.moveTo(2);
    // A posted change resorts the proxy: 500 moves Cavalry from first to last in ascending order.
    u.t.setInteger(QStringLiteral("ATT"), 500);
    u.t.post();
    QCOMPARE(proxyNames(proxy), (QStringList{u"Bowman"_qs, u"Archer"_qs, u"Cavalry"_qs}));
    u.add(u"Dragoon"_qs, 50, 1);
    // The new row is placed by its attack 50, between 20 and 100, while the table appends it at
    // the end.
    QCOMPARE(proxyNames(proxy), (QStringList{u"Bowman"_qs, u"Dragoon"_qs, u"Archer"_qs, u"Cavalry"_qs}));
    QCOMPARE(u.names(), (QStringList{u"Bowman"_qs, u"Archer"_qs, u"Cavalry"_qs, u"Dragoon"_qs}));
}

void TestGridModel::filterUsesShownText()
{
    UnitTable u;
    u.addThree();
    u.t.append();
    u.t.setText(QStringLiteral("NAME"), u"Unknown"_qs);
    u.t.post();
    GridModel m;
    m.setTable(&u.t, UnitTable::columns());
    GridProxy proxy;
    proxy.setSourceModel(&m);
    // Counts conditionsChanged: four setCondition calls and one clearConditions give the 5 checked
    // at the end.
    QSignalSpy conditions(&proxy, &GridProxy::conditionsChanged);

    proxy.setCondition(UnitTable::Attack, {u"20"_qs, u"3"_qs});
    QCOMPARE(proxyNames(proxy), (QStringList{u"Bowman"_qs, u"Cavalry"_qs}));
    // A row's edit buffer is what the filter sees.
    u.t.moveTo(1);
    u.t.setInteger(QStringLiteral("ATT"), 20);
    QCOMPARE(proxyNames(proxy), (QStringList{u"Bowman"_qs, u"Archer"_qs, u"Cavalry"_qs}));
    u.t.cancel();
    QCOMPARE(proxy.rowCount(), 2);
    // Conditions on two columns must both hold; the empty text stands for a missing value.
    proxy.setCondition(UnitTable::Attack, {u""_qs, u"3"_qs});
    proxy.setCondition(UnitTable::Name, {u"Unknown"_qs, u"Bowman"_qs});
    QCOMPARE(proxyNames(proxy), QStringList{u"Unknown"_qs});
    // Name is listed first although Attack's condition was set first.
    QCOMPARE(proxy.conditionColumns(), (QList<int>{UnitTable::Name, UnitTable::Attack}));
    // An empty list removes Name's condition, leaving Cavalry and Unknown.
    proxy.setCondition(UnitTable::Name, {});
    QCOMPARE(proxy.rowCount(), 2);
    proxy.clearConditions();
    QCOMPARE(proxy.rowCount(), 4);
    QCOMPARE(conditions.size(), 5);
}

QTEST_MAIN(TestGridModel)
#include "tst_gridmodel.moc"
