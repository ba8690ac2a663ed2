/*
 * Checks the forum markup that PostLines builds from the battle sheet: an opening line, a header
 * row, one row per unit and a closing line. Expected rows come from rowLine, which takes six texts
 * in the same field order that setRow types into a unit's row through the fixture.
 */
#include "battlefixture.h"

#include <QTest>

using namespace orvane;

namespace {

const QString header = u"[tr][td id=oknt_bt align=center]Тип юнита[/td][td id=oknt_bt align=center]Атаковало[/td]"
                       "[td id=oknt_bt align=center]Защищалось[/td][td id=oknt_bt align=center]Потери ат.[/td]"
                       "[td id=oknt_bt align=center]Потери защ.[/td][td id=oknt_bt align=center]Остаток ат.[/td]"
                       "[td id=oknt_bt align=center]Остаток защ.[/td][/tr]"_qs;

// Six value cells follow the unit name, alternating orange and green from v[0].
QString rowLine(const QString &unit, const QStringList &v)
{
    const QString o = u"[td id=oknt_bt align=center][COLOR=orange]"_qs;
    const QString g = u"[td id=oknt_bt align=center][COLOR=green]"_qs;
    const QString c = u"[/COLOR][/td]"_qs;
    return u"[tr][td id=oknt_bt align=center]"_qs + unit + u"[/td]"_qs + o + v[0] + c + g + v[1] + c + o + v[2] + c +
           g + v[3] + c + o + v[4] + c + g + v[5] + c + u"[/tr]"_qs;
}

void setRow(BattleFixture &f, int ordinal, const QStringList &texts)
{
    f.goToUnit(ordinal);
    // Texts go into these fields in this order, so texts[i] appears as v[i] in rowLine.
    const QStringList fields{u"AMOUNT_A"_qs, u"AMOUNT_D"_qs, u"LOST_A"_qs, u"LOST_D"_qs, u"REST_A"_qs, u"REST_D"_qs};
    for (int i = 0; i < fields.size(); ++i)
        f.sheet.setText(fields[i], texts[i]);
}

} // namespace

class TestForumPost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freshSheet();
    void workedExampleAndOddValues();
};

void TestForumPost::freshSheet()
{
    BattleFixture f;
    const QStringList lines = f.battle.PostLines();
    // Opening, header, nine unit rows and closing; rows run from ordinal 9 at index 2 down to
    // ordinal 1 at index 10.
    QCOMPARE(lines.size(), 12);
    QCOMPARE(lines.first(), u"[more][table id=oknt align=center]"_qs);
    QCOMPARE(lines[1], header);
    QCOMPARE(lines[2], rowLine(u"Кирасир"_qs, QStringList(6, u"0"_qs)));
    QCOMPARE(lines[10], rowLine(u"Ополченец"_qs, QStringList(6, u"0"_qs)));
    QCOMPARE(lines.last(), u"[/table][/more]"_qs);
    QCOMPARE(f.battle.PostLines(), lines); // the sheet is only read
}

void TestForumPost::workedExampleAndOddValues()
{
    BattleFixture f;
    // Negative and empty texts must come out verbatim, not turned into numbers.
    setRow(f, 8, {u"-3"_qs, QString(), u"-1"_qs, u"0"_qs, u"-2"_qs, QString()});
    f.goToUnit(7);
    // Markup and angle-bracket characters in a unit name pass through unescaped.
    f.sheet.setValue(u"UNIT"_qs, u"[b]Латник[/b] & <x>"_qs);
    setRow(f, 6, {u"20"_qs, u"0"_qs, u"7"_qs, u"0"_qs, u"13"_qs, u"0"_qs}); // left in edit: committed first
    const QStringList lines = f.battle.PostLines();
    QCOMPARE(f.sheet.state(), TableState::Browse);
    QCOMPARE(lines[5],
             u"[tr][td id=oknt_bt align=center]Мечник[/td][td id=oknt_bt align=center][COLOR=orange]20[/COLOR][/td]"
             "[td id=oknt_bt align=center][COLOR=green]0[/COLOR][/td][td id=oknt_bt align=center][COLOR=orange]7"
             "[/COLOR][/td][td id=oknt_bt align=center][COLOR=green]0[/COLOR][/td][td id=oknt_bt align=center]"
             "[COLOR=orange]13[/COLOR][/td][td id=oknt_bt align=center][COLOR=green]0[/COLOR][/td][/tr]"_qs);
    QCOMPARE(lines[3], rowLine(u"Гусар"_qs, {u"-3"_qs, QString(), u"-1"_qs, u"0"_qs, u"-2"_qs, QString()}));
    QCOMPARE(lines[4], rowLine(u"[b]Латник[/b] & <x>"_qs, QStringList(6, u"0"_qs)));
    // No line may carry leading or trailing whitespace.
    for (const QString &line : lines)
        QCOMPARE(line.trimmed(), line);
}

QTEST_GUILESS_MAIN(TestForumPost)
#include "tst_forumpost.moc"
