/*
 * Exercises BattleSheet through BattleFixture, which loads the built-in unit table and builds the
 * sheet from it. Each slot starts from a fresh fixture, moves to a unit's row, types or posts
 * values, and compares single fields or whole-sheet dumps. The slots cover rebuilding and the
 * unit-table snapshot, how count edits recompute the four sums, refusal of counts whose sums
 * overflow, swapping sides and undo and redo. In the undo and redo slots, the dumps taken after
 * each action must match the states that undo and redo return to.
 */
#include "battlefixture.h"

#include <QTest>

using namespace orvane;

class TestBattleSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rebuildOrderAndZeros();
    void snapshotCopiesUnitTable();
    void fieldChangeSums_data();
    void fieldChangeSums();
    void typedSumStaysUntilCountSet();
    void overflowingCountRefused();
    void swapTwiceRestores();
    void resetDiscardsEditAndAppliesNewCosts();
    void missingUnitTableLeavesSheetEmpty();
    void undoAndRedo_data();
    void undoAndRedo();
    void undoKeepsManySteps();
    void newChangeDropsRedo();
};

void TestBattleSheet::rebuildOrderAndZeros()
{
    BattleFixture f;
    for (int pass = 0; pass < 3; ++pass) { // rebuilding again changes neither the rows nor the snapshot's fields
        QCOMPARE(f.sheet.rowCount(), 9);
        QCOMPARE(f.sheet.currentRow(), 0);
        QCOMPARE(f.battle.mdUnit.fieldCount(), 15);
        QStringList names;
        for (int row = 0; row < 9; ++row) {
            f.sheet.moveTo(row);
            names << f.sheet.asText(u"UNIT"_qs);
            // Rows run in reverse ordinal order: row 0 holds unit 9 and row 8 holds unit 1, and
            // RecId equals the ordinal.
            QCOMPARE(f.sheet.asInteger(u"R_UNIT"_qs), 9 - row);
            QCOMPARE(f.sheet.asInteger(u"RecId"_qs), 9 - row);
            // Each count, loss, rest and sum field starts as a stored 0, not an empty value, so
            // isValid is checked along with the number.
            for (const auto name : {u"AMOUNT_A", u"AMOUNT_D", u"LOST_A", u"LOST_D", u"REST_A", u"REST_D", u"SUM_COST_A",
                                    u"SUM_COST_D", u"SUM_UPK_A", u"SUM_UPK_D"}) {
                const QVariant v = f.sheet.value(QString::fromUtf16(name));
                QVERIFY2(v.isValid() && v.toLongLong() == 0, qPrintable(QString::fromUtf16(name)));
            }
        }
        QCOMPARE(names, (QStringList{u"Кирасир"_qs, u"Гусар"_qs, u"Латник"_qs, u"Мечник"_qs, u"Арбалетчик"_qs,
                                     u"Лучник"_qs, u"Алебардиец"_qs, u"Копейщик"_qs, u"Ополченец"_qs}));
        f.sheet.moveTo(0);
        // Unit 9 has a cost of 80 and an upkeep of 35. Unit 1 costs 0, so its cost sums stay 0
        // whatever its counts are.
        QCOMPARE(f.field(9, u"COST"_qs), 80);
        QCOMPARE(f.field(9, u"UPK"_qs), 35);
        QCOMPARE(f.field(1, u"COST"_qs), 0);
        // Rebuilding at the end of each pass makes the next pass check a rebuilt sheet against the
        // same expectations.
        f.battle.RebuildSheet();
    }
}

void TestBattleSheet::snapshotCopiesUnitTable()
{
    BattleFixture f;
    // An edit left open in the unit table is committed by the copy.
    f.units.moveTo(3);
    f.units.setText(u"ATT"_qs, u"42"_qs);
    // A null NAME checks that an empty value is copied as empty, not as text.
    f.units.setText(u"NAME"_qs, QString());
    f.battle.RefreshSnapshot();
    QCOMPARE(f.units.state(), TableState::Browse);
    QCOMPARE(f.units.currentRow(), 8); // the walk leaves the unit table on its last row
    MemTable &s = f.battle.mdUnit;
    QCOMPARE(s.rowCount(), 9);
    // The snapshot also keeps the field definitions: NAME's size and B3's display label come over
    // from the unit table.
    QCOMPARE(s.field(s.fieldIndex(u"NAME"_qs)).size, 50);
    QCOMPARE(s.field(s.fieldIndex(u"B3"_qs)).displayLabel, u"+% vs Ал."_qs);
    for (int row = 0; row < 9; ++row) {
        s.moveTo(row);
        // Unlike the sheet, the snapshot keeps unit-table order and numbers RecId 1 to 9 from the
        // first row.
        QCOMPARE(s.asInteger(u"RecId"_qs), row + 1);
    }
    s.moveTo(3);
    QCOMPARE(s.asInteger(u"ATT"_qs), 42);
    QVERIFY(!s.value(u"NAME"_qs).isValid()); // an empty value stays empty
}

void TestBattleSheet::fieldChangeSums_data()
{
    QTest::addColumn<int>("ordinal");
    QTest::addColumn<QString>("countField");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<qint64>>("sums"); // SUM_COST_A, SUM_UPK_A, SUM_COST_D, SUM_UPK_D
    // Unit 9 at cost 80 and upkeep 35: 10 × 80 = 800 and 10 × 35 = 350 on the attacking side.
    QTest::newRow("Кирасир attacks") << 9 << u"AMOUNT_A"_qs << u"10"_qs << QList<qint64>{800, 350, 0, 0};
    // Negative counts are accepted: unit 8 gives −3 × 50 = −150 and −3 × 25 = −75.
    QTest::newRow("Гусар negative") << 8 << u"AMOUNT_A"_qs << u"-3"_qs << QList<qint64>{-150, -75, 0, 0};
    // Unit 2: 7 × 10 = 70 for both defending sums.
    QTest::newRow("Копейщик defends") << 2 << u"AMOUNT_D"_qs << u"7"_qs << QList<qint64>{0, 0, 70, 70};
    QTest::newRow("cleared") << 9 << u"AMOUNT_A"_qs << QString() << QList<qint64>{0, 0, 0, 0};
    // 26843545 × 80 = 2147483600, just under 2^31 − 1 = 2147483647. One more gives 26843546 × 80 =
    // 2147483680, which is past that limit and is refused in overflowingCountRefused.
    QTest::newRow("largest that fits") << 9 << u"AMOUNT_A"_qs << u"26843545"_qs
                                       << QList<qint64>{2147483600, 939524075, 0, 0};
}

void TestBattleSheet::fieldChangeSums()
{
    QFETCH(int, ordinal);
    QFETCH(QString, countField);
    QFETCH(QString, typed);
    QFETCH(QList<qint64>, sums);
    BattleFixture f;
    f.goToUnit(ordinal);
    f.sheet.setText(countField, typed);
    // The sums are there before the commit, in the row's edit buffer.
    QVERIFY(f.sheet.isEditing());
    QCOMPARE(f.sheet.asInteger(u"SUM_COST_A"_qs), sums[0]);
    QCOMPARE(f.sheet.asInteger(u"SUM_UPK_A"_qs), sums[1]);
    QCOMPARE(f.sheet.asInteger(u"SUM_COST_D"_qs), sums[2]);
    QCOMPARE(f.sheet.asInteger(u"SUM_UPK_D"_qs), sums[3]);
    // Empty text leaves the count empty rather than 0, while its sums read 0.
    QCOMPARE(f.sheet.value(countField).isValid(), !typed.isEmpty());
    f.sheet.cancel(); // cancelling drops the count and its sums together
    QCOMPARE(f.sheet.asInteger(u"SUM_COST_A"_qs) + f.sheet.asInteger(u"SUM_COST_D"_qs), 0);
}

void TestBattleSheet::typedSumStaysUntilCountSet()
{
    BattleFixture f;
    f.setCounts(9, 10, 0);
    f.goToUnit(9);
    // A sum typed by hand replaces the computed 800 and survives posting.
    f.sheet.setText(u"SUM_COST_A"_qs, u"5"_qs);
    f.sheet.post();
    f.goToUnit(9);
    QCOMPARE(f.sheet.asInteger(u"SUM_COST_A"_qs), 5);
    f.sheet.setText(u"AMOUNT_D"_qs, u"1"_qs); // any count recomputes all four
    // 10 × 80 = 800 again for the attacking side and 1 × 80 = 80 for the defending side.
    QCOMPARE(f.sheet.asInteger(u"SUM_COST_A"_qs), 800);
    QCOMPARE(f.sheet.asInteger(u"SUM_COST_D"_qs), 80);
}

void TestBattleSheet::overflowingCountRefused()
{
    BattleFixture f;
    f.setCounts(9, 3, 4);
    const auto before = f.dump();
    f.goToUnit(9);
    // 26843546 × 80 = 2147483680 exceeds 2^31 − 1. The message must name both the typed count and
    // the unit.
    const QString error = errorOf([&] { f.sheet.setText(u"AMOUNT_A"_qs, u"26843546"_qs); });
    QVERIFY(error.contains(u"26843546"_qs));
    QVERIFY(error.contains(u"Кирасир"_qs));
    // The refused count leaves the earlier 3 in place.
    QCOMPARE(f.sheet.asInteger(u"AMOUNT_A"_qs), 3);
    // Once browse mode is back, every row matches the dump taken before the refused edit.
    f.sheet.checkBrowseMode();
    QCOMPARE(f.dump(), before);
    // −26843547 × 80 = −2147483760 is below −2^31, so this count is refused the same way.
    QVERIFY(!errorOf([&] { f.sheet.setText(u"AMOUNT_D"_qs, u"-26843547"_qs); }).isEmpty());
    QCOMPARE(f.sheet.asInteger(u"AMOUNT_D"_qs), 4);
}

void TestBattleSheet::swapTwiceRestores()
{
    BattleFixture f;
    f.setCounts(9, 10, 0);
    f.setCounts(2, 5, 7);
    f.goToUnit(1);
    f.sheet.setText(u"AMOUNT_A"_qs, QString()); // an empty count arrives on the other side as 0
    f.sheet.setText(u"AMOUNT_D"_qs, u"4"_qs);
    f.sheet.post();
    f.goToUnit(6);
    f.sheet.setInteger(u"LOST_A"_qs, 3);
    f.sheet.setText(u"AMOUNT_A"_qs, u"11"_qs); // an open edit is committed, then swapped
    f.battle.ChangeSides();
    // The swap leaves the sheet on its last row, which holds unit 1.
    QCOMPARE(f.sheet.currentRow(), 8);
    QCOMPARE(f.field(9, u"AMOUNT_A"_qs), 0);
    QCOMPARE(f.field(9, u"AMOUNT_D"_qs), 10);
    // Unit 9's 10 attackers now defend: 10 × 80 = 800 in the defending cost sum, and the attacking
    // upkeep drops to 0.
    QCOMPARE(f.field(9, u"SUM_COST_D"_qs), 800);
    QCOMPARE(f.field(9, u"SUM_UPK_A"_qs), 0);
    QCOMPARE(f.field(6, u"AMOUNT_D"_qs), 11);
    QCOMPARE(f.field(6, u"LOST_A"_qs), 3); // results stay where they are
    QCOMPARE(f.field(1, u"AMOUNT_D"_qs), 0);
    f.goToUnit(1);
    QVERIFY(f.sheet.value(u"AMOUNT_D"_qs).isValid());
    // A second swap must restore every count and sum, e.g. unit 2's 7 defenders give 7 × 10 = 70
    // upkeep again.
    f.battle.ChangeSides();
    QCOMPARE(f.field(2, u"AMOUNT_A"_qs), 5);
    QCOMPARE(f.field(2, u"AMOUNT_D"_qs), 7);
    QCOMPARE(f.field(2, u"SUM_UPK_D"_qs), 70);
    QCOMPARE(f.field(6, u"AMOUNT_A"_qs), 11);
    QCOMPARE(f.field(6, u"LOST_A"_qs), 3);
    QCOMPARE(f.field(1, u"AMOUNT_D"_qs), 4);
    QVERIFY(f.sheet.value(u"AMOUNT_A"_qs).isValid()); // the empty count came back as 0
    QCOMPARE(f.field(1, u"AMOUNT_A"_qs), 0);
}

void TestBattleSheet::resetDiscardsEditAndAppliesNewCosts()
{
    BattleFixture f;
    f.setCounts(9, 10, 0);
    // New names and costs in the unit table reach the sheet only at the next rebuild.
    f.units.moveTo(8);
    f.units.setText(u"COST"_qs, u"100"_qs);
    f.units.setText(u"NAME"_qs, u"Рыцарь"_qs);
    f.units.post();
    f.setCounts(9, 2, 0);
    // 2 × 80 = 160: the cost of 100 posted to the unit table is not used yet, because the sheet
    // took its costs at the last rebuild.
    QCOMPARE(f.field(9, u"SUM_COST_A"_qs), 160);
    f.goToUnit(9);
    f.sheet.setText(u"AMOUNT_A"_qs, u"77"_qs); // lost by the rebuild
    // The rebuild drops the open 77 and reloads names and costs from the unit table.
    f.battle.RebuildSheet();
    QCOMPARE(f.sheet.rowCount(), 9);
    QCOMPARE(f.field(9, u"AMOUNT_A"_qs), 0);
    f.goToUnit(9);
    QCOMPARE(f.sheet.asText(u"UNIT"_qs), u"Рыцарь"_qs);
    f.sheet.setText(u"AMOUNT_A"_qs, u"2"_qs);
    // With the new cost: 2 × 100 = 200.
    QCOMPARE(f.sheet.asInteger(u"SUM_COST_A"_qs), 200);
}

void TestBattleSheet::missingUnitTableLeavesSheetEmpty()
{
    // With no unit table at all, rebuild, swap and calculate run on an empty sheet.
    BattleSheet none(nullptr);
    none.RebuildSheet();
    QCOMPARE(none.mdMain.rowCount(), 0);
    none.ChangeSides();
    none.Calculate(); // finds no rows, changes nothing
    QCOMPARE(none.mdMain.rowCount(), 0);
    // A table whose fields are defined but that is not open also leaves the sheet empty.
    MemTable closed;
    defineUnitFields(closed);
    BattleSheet notOpen(&closed);
    notOpen.RebuildSheet();
    QCOMPARE(notOpen.mdMain.rowCount(), 0);
    QCOMPARE(notOpen.mdUnit.fieldCount(), 1);
}

namespace {

// Each Action is one kind of change that perform makes to the fixture's sheet and that undo may
// count as a step.
enum class Action
{
    Reset,
    Swap,
    Run,
    CountTyped,
    SumTypedOver,
    CountLeftInEdit,
    RefusedCount,
};

// Applies one action. RefusedCount checks that its edit fails, so it leaves no change behind.
void perform(BattleFixture &f, Action action)
{
    switch (action) {
    case Action::Reset:
        f.battle.RebuildSheet();
        break;
    case Action::Swap:
        f.battle.ChangeSides();
        break;
    case Action::Run:
        f.battle.Calculate();
        break;
    case Action::CountTyped:
        f.goToUnit(2);
        f.sheet.setText(u"AMOUNT_A"_qs, u"250"_qs);
        f.sheet.post();
        break;
    case Action::SumTypedOver:
        f.goToUnit(9);
        f.sheet.setText(u"SUM_COST_D"_qs, u"12345"_qs);
        f.sheet.post();
        break;
    case Action::CountLeftInEdit:
        f.goToUnit(5);
        // No post follows, so the edit stays open.
        f.sheet.setText(u"AMOUNT_D"_qs, u"70"_qs);
        break;
    case Action::RefusedCount:
        f.goToUnit(9);
        // 2000000000 × 80 overflows, so the edit is refused.
        QVERIFY(!errorOf([&] { f.sheet.setText(u"AMOUNT_D"_qs, u"2000000000"_qs); }).isEmpty());
        break;
    }
}

} // namespace

void TestBattleSheet::undoAndRedo_data()
{
    QTest::addColumn<QList<Action>>("actions");
    QTest::addColumn<int>("steps"); ///< how many steps the actions make
    QTest::newRow("reset") << QList{Action::Reset} << 1;
    QTest::newRow("swap") << QList{Action::Swap} << 1;
    QTest::newRow("count typed, run") << QList{Action::CountTyped, Action::Run} << 2;
    // A run right after the setup's own Calculate changes no value, so it records no step.
    QTest::newRow("run that changes nothing") << QList{Action::Run} << 0;
    QTest::newRow("count typed") << QList{Action::CountTyped} << 1;
    QTest::newRow("sum typed over") << QList{Action::SumTypedOver} << 1;
    // An edit still open counts as one step, and undoing it must also leave the sheet in browse
    // mode.
    QTest::newRow("count left in edit") << QList{Action::CountLeftInEdit} << 1;
    QTest::newRow("refused count") << QList{Action::RefusedCount} << 0;
    QTest::newRow("edit then reset") << QList{Action::CountLeftInEdit, Action::Reset} << 2;
    QTest::newRow("several in a row") << QList{Action::CountTyped,      Action::Swap, Action::SumTypedOver, Action::Run,
                                               Action::CountLeftInEdit, Action::Swap, Action::Reset}
                                      << 7;
}

void TestBattleSheet::undoAndRedo()
{
    QFETCH(QList<Action>, actions);
    QFETCH(int, steps);
    BattleFixture f;
    // The start state holds counts on two units, calculated results and a hand-typed sum, so undo
    // must restore more than zeros.
    f.setCounts(7, 100, 40);
    f.setCounts(4, 30, 90);
    f.battle.Calculate();
    f.goToUnit(3);
    f.sheet.setText(u"SUM_UPK_A"_qs, u"77"_qs);
    f.sheet.post();
    // Clearing the history makes this the earliest state undo can reach.
    f.battle.clearUndo();
    QVERIFY(!f.battle.canUndo());

    QList<QList<QVariantList>> states{f.dump()};
    for (const Action action : actions) {
        perform(f, action);
        // A dump is taken after each action until steps + 1 states are held. When every action
        // makes one step, there is one state per action.
        if (states.size() <= steps)
            states << f.dump();
    }
    QCOMPARE(states.size(), steps + 1);
    // Each undo goes back one state, every value of every row in stored order (RecId included), down to the start.
    for (int i = steps; i > 0; --i) {
        QVERIFY(f.battle.canUndo());
        f.battle.undo();
        QCOMPARE(f.sheet.state(), TableState::Browse);
        QCOMPARE(f.dump(), states[i - 1]);
    }
    QVERIFY(!f.battle.canUndo());
    f.battle.undo(); // nothing left: nothing changes
    QCOMPARE(f.dump(), states[0]);
    for (int i = 1; i <= steps; ++i) {
        QVERIFY(f.battle.canRedo());
        f.battle.redo();
        QCOMPARE(f.dump(), states[i]);
    }
    QVERIFY(!f.battle.canRedo());
    // The sheet undo brought back still works as a sheet: its sums follow a count again.
    f.goToUnit(7);
    f.sheet.setText(u"AMOUNT_A"_qs, u"3"_qs);
    // Unit 7's sums follow its count again: 3 × its COST.
    QCOMPARE(f.sheet.asInteger(u"SUM_COST_A"_qs), 3 * f.sheet.asInteger(u"COST"_qs));
}

void TestBattleSheet::undoKeepsManySteps()
{
    BattleFixture f;
    f.battle.clearUndo();
    const QList<QVariantList> start = f.dump();
    // i % 9 + 1 cycles the ordinals 2 to 9, then 1. Each setCounts posts one change, so all 150
    // steps must be kept for 150 undos to reach the start.
    for (int i = 1; i <= 150; ++i)
        f.setCounts(1 + i % 9, i, 2 * i);
    for (int i = 0; i < 150; ++i)
        f.battle.undo();
    QCOMPARE(f.dump(), start);
}

void TestBattleSheet::newChangeDropsRedo()
{
    BattleFixture f;
    f.battle.clearUndo();
    f.setCounts(7, 10, 20);
    f.battle.ChangeSides();
    f.battle.undo();
    QVERIFY(f.battle.canRedo());
    // A new change after an undo drops the redo of the swap, so the redo that follows does nothing
    // and AMOUNT_A stays 11.
    f.setCounts(7, 11, 20);
    QVERIFY(!f.battle.canRedo());
    f.battle.redo();
    QCOMPARE(f.field(7, u"AMOUNT_A"_qs), 11);
    f.battle.undo();
    // Undo now steps back over the new change to 10, not over the swap.
    QCOMPARE(f.field(7, u"AMOUNT_A"_qs), 10);
}

// Runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TestBattleSheet)
#include "tst_battlesheet.moc"
