/*
 * Tests how a battle is shared: the short text code and the JSON file it is encoded to and decoded
 * from, loading a saved battle onto the calculator's sheet and capturing it back, reading battle
 * files from disk, and exporting the sheet as TSV, a text table, Markdown and JSON. Tables builds
 * the unit table and the sheet over it the way the program does. codeOf, emptyRows and
 * unitsWithName build raw code payloads that carry a correct checksum, so the checks that come
 * after the checksum can be reached. fileWith and unitsJson build file text. hostile_data pairs
 * each bad input with the exact message it must be refused with, and hostile decodes each one
 * through errorOf.
 */
#include "battle/battlesheet.h"
#include "catalogue/unittable.h"
#include "core/error.h"
#include "errorof.h"
#include "memtable/memtable.h"
#include "share/battlecode.h"
#include "share/battlefile.h"
#include "share/savedbattle.h"
#include "share/sheetexport.h"
#include "sharefixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace orvane;
using orvane::test::errorOf;

namespace {

/// The built-in unit table and a sheet over it, as the calculator has them.
struct Tables
{
    // Declared before battle on purpose: members are initialised in declaration order, and battle
    // takes the address of units.
    MemTable units;
    BattleSheet battle{&units};
    Tables()
    {
        // The fields must be defined before the built-in rows can be loaded into them.
        // RebuildSheet then lays the sheet out from the filled unit table.
        defineUnitFields(units);
        loadBuiltInUnits(units);
        battle.RebuildSheet();
    }
    /// Every value of both tables, stored order, for "nothing changed" checks.
    QList<QVariantList> dump() const
    {
        // Rows of both tables go into one list, units first and then the sheet, so a single
        // comparison covers both.
        QList<QVariantList> rows;
        for (const MemTable *t : {&units, &battle.mdMain}) {
            for (int r = 0; r < t->rowCount(); ++r) {
                QVariantList row;
                for (int f = 0; f < t->fieldCount(); ++f)
                    row << t->shownValue(r, f);
                rows << row;
            }
        }
        return rows;
    }
};

/// A code around a payload of our choosing with a correct checksum, to reach the checks behind the checksum.
QByteArray codeOf(const QByteArray &payload, int version = 1)
{
    // With the default version 1 the head is "orv1.". The checksum is computed over the head and
    // the payload together, so a code whose head has been altered fails the sum as well.
    const QByteArray head = "orv" + QByteArray::number(version) + ".";
    const std::uint32_t sum = crc32(head + payload);
    QByteArray data = payload;
    // The shifts run 24, 16, 8, 0, so the sum is appended most significant byte first. For a sum
    // of 0xCBF43926 the appended bytes are CB F4 39 26.
    for (int shift = 24; shift >= 0; shift -= 8)
        data.append(char(std::uint8_t(sum >> shift)));
    // Only the payload and its sum are encoded as base64. The URL-safe alphabet is used and the
    // trailing '=' is left off, so the code contains no '+', '/' or '='.
    return head + data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

/// The payload of empty armies on the built-in table: no flags, nine rows whose counts are 0.
QByteArray emptyRows()
{
    QByteArray rows;
    for (int i = 0; i < unitTypeCount; ++i)
        rows += QByteArray("\x03\x00\x00", 3);
    return rows;
}

/// A unit-table payload: unit 1 with only its name given, the other eight with nothing at all.
QByteArray unitsWithName(const QByteArray &utf8)
{
    QByteArray p("\x01", 1);
    p += '\x01';
    // The name's UTF-8 length takes a single byte. For example, 51 'Щ' are 102 bytes, which still
    // fits.
    p += char(utf8.size());
    p += utf8;
    for (int i = 1; i < unitTypeCount; ++i)
        p += '\x00';
    return p;
}

QByteArray fileWith(const QByteArray &members)
{
    // With no members the result is just the format marker and version 1. unknownFieldsAreIgnored
    // uses this bare file.
    return R"({"format": "orvane-battle", "version": 1)" + (members.isEmpty() ? QByteArray() : ", " + members) + "}";
}

// Writes count unit objects that all carry the same members. For the first unit, firstUnitMembers
// replaces the usual "UPK": 1 when it is given, so a test can drop UPK, mistype it or add to it.
// For example, unitsJson("\"UPKEEP\": 1") yields a first unit with no UPK at all.
QByteArray unitsJson(const QByteArray &firstUnitMembers, int count = unitTypeCount)
{
    QByteArray units = "\"units\": [";
    for (int i = 0; i < count; ++i) {
        units += i ? "," : "";
        units += R"({"NAME": "Юнит", "ATT": 1, "DEF": 1, "B1": 0, "B2": 0, "B3": 0, "B4": 0, "B5": 0, "B6": 0,)"
                 R"( "B7": 0, "B8": 0, "B9": 0, "COST": 1)";
        units += i == 0 && !firstUnitMembers.isEmpty() ? ", " + firstUnitMembers : QByteArray(", \"UPK\": 1");
        units += "}";
    }
    return units + "]";
}

} // namespace

// Each private slot is a test that QTest runs in declaration order. hostile_data supplies the rows
// that hostile runs once each.
class TestShare : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void crcIsTheStandardOne();
    void roundTrip();
    void builtInCodeIsShort();
    void versionOneStaysReadable();
    void loadedBattleEqualsCapturedOne();
    void loadFollowsTheSheetRules();
    void hostile_data();
    void hostile();
    void refusedLoadChangesNothing();
    void unknownFieldsAreIgnored();
    void fileOnDisk();
    void onlyRegularFilesAreRead();
    void exports();
};

void TestShare::crcIsTheStandardOne()
{
    // 0xCBF43926 is the published check value of the standard CRC-32 for "123456789". An empty
    // input must give 0.
    QCOMPARE(crc32("123456789"), 0xCBF43926u);
    QCOMPARE(crc32(""), 0u);
}

void TestShare::roundTrip()
{
    // The fixed seed makes a failing battle reproducible. Its index i appears in the message.
    QRandomGenerator rng(1717);
    for (int i = 0; i < 300; ++i) {
        const SavedBattle b = orvane::test::randomBattle(rng, false);
        const QString code = encodeBattleCode(b);
        // A code must fit on one line and carry the version-1 head.
        QVERIFY2(!code.contains(u'\n') && code.startsWith(u"orv1."), qPrintable(code));
        QVERIFY2(decodeBattleCode(code) == b, qPrintable(QStringLiteral("code %1 of battle %2").arg(code).arg(i)));
        const QByteArray file = encodeBattleFile(b);
        QVERIFY2(decodeBattleFile(file) == b, file.constData());
        // decodeBattle must accept either form, the file bytes or the code as UTF-8.
        QVERIFY(decodeBattle(file) == b && decodeBattle(code.toUtf8()) == b);
    }
    // Each name of the awkward list, and each planner question, at least once for certain.
    SavedBattle b = SavedBattle::builtIn();
    const QStringList names = orvane::test::awkwardNames();
    // Names repeat through the list by i modulo its size, so a list shorter than nine still fills
    // every unit.
    for (int i = 0; i < unitTypeCount; ++i)
        b.units[std::size_t(i)].name = names[i % names.size()];
    // This gives 2 × 2 × 2 × 3 = 24 planner questions, including the percent bounds 0 and 100. The
    // unit types {9, 1, 5} are deliberately out of order.
    for (const Side reinforce : {Side::Attack, Side::Defence}) {
        for (const Side measured : {Side::Attack, Side::Defence}) {
            for (const Goal::Bound bound : {Goal::Bound::AtMost, Goal::Bound::AtLeast}) {
                for (const int percent : {0, 37, 100}) {
                    b.question = PlanRequest{reinforce, Goal{measured, bound, percent}, {9, 1, 5}};
                    QVERIFY(decodeBattleCode(encodeBattleCode(b)) == b);
                    QVERIFY(decodeBattleFile(encodeBattleFile(b)) == b);
                }
            }
        }
    }
    // A code wrapped by a forum or a chat still reads.
    const QString code = encodeBattleCode(b);
    QString wrapped;
    // Breaking the code into pieces of 40 characters, each followed by CR, LF and a space, means
    // the decoder has to skip all three kinds of whitespace.
    for (qsizetype i = 0; i < code.size(); i += 40)
        wrapped += code.mid(i, 40) + QStringLiteral("\r\n ");
    QVERIFY(decodeBattleCode(wrapped) == b);
}

void TestShare::builtInCodeIsShort()
{
    SavedBattle b = SavedBattle::builtIn();
    b.rows[8].amountA = 1000;
    b.rows[0].amountD = 100;
    const QString code = encodeBattleCode(b);
    // A battle that uses the built-in units and only two counts must stay under 100 characters.
    QVERIFY2(code.size() < 100, qPrintable(code));
    SavedBattle changed = b;
    changed.units[0].numbers[0] = 2;
    // Changing one unit number must make the code longer, so units that are left equal to the
    // built-in ones cost it nothing.
    QVERIFY(encodeBattleCode(changed).size() > code.size());
}

void TestShare::versionOneStaysReadable()
{
    // Written by the first version of the format; every later version must read these as they read here.
    SavedBattle expected = SavedBattle::builtIn();
    expected.rows[8].amountA = 1000;
    expected.rows[0].amountD = 100;
    expected.rows[1].amountA = -3;
    // A typed-over sum is stored as a value, and sums[3] as an empty cell. Both kinds must survive
    // a round trip.
    expected.rows[1].sums[0] = SavedCell(77);
    expected.rows[1].sums[3] = SavedCell();
    expected.question = PlanRequest{Side::Defence, Goal{Side::Attack, Goal::Bound::AtMost, 30}, {2, 3}};
    // The encoder must still produce exactly this string, and the string and the test-data file
    // must decode to the same battle.
    QCOMPARE(encodeBattleCode(expected),
             QStringLiteral("orv1.AgMAyAGHBAUAmgEDAAADAAADAAADAAADAAADAAAD0A8AAQAAHgICA1upAss"));
    QVERIFY(decodeBattleCode(QStringLiteral("orv1.AgMAyAGHBAUAmgEDAAADAAADAAADAAADAAADAAAD0A8AAQAAHgICA1upAss")) ==
            expected);
    QFile file(QFINDTESTDATA("data/version1.orvane"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(decodeBattleFile(file.readAll()) == expected);
}

void TestShare::loadedBattleEqualsCapturedOne()
{
    QRandomGenerator rng(99);
    for (int i = 0; i < 60; ++i) {
        SavedBattle b = orvane::test::randomBattle(rng, true);
        // Each battle is loaded into fresh tables, so earlier iterations leave nothing behind.
        Tables first;
        loadBattle(b, first.battle);
        // What was typed is on the sheet: each count in its row, the sums worked out or as typed over.
        for (int row = 0; row < first.battle.mdMain.rowCount(); ++row) {
            first.battle.mdMain.moveTo(row);
            // Sheet rows are not stored in unit order, so the unit's ordinal is read from R_UNIT.
            // Row data is indexed by ordinal minus 1.
            const int ordinal = int(first.battle.mdMain.asInteger(QStringLiteral("R_UNIT")));
            const SavedRow &r = b.rows[std::size_t(ordinal - 1)];
            const auto cell = [&](const char *f) {
                const QVariant v = first.battle.mdMain.value(QString::fromLatin1(f));
                // An invalid value, meaning an empty cell, maps to an empty SavedCell, so cells
                // left empty compare equal.
                return v.isValid() ? SavedCell(v.toLongLong()) : SavedCell();
            };
            QCOMPARE(cell("AMOUNT_A"), r.amountA);
            QCOMPARE(cell("AMOUNT_D"), r.amountD);
            // numbers[11] is COST, and a missing cost counts as 0.
            const qint64 cost = b.units[std::size_t(ordinal - 1)].numbers[11].value_or(0);
            // If a sum was typed over, that value wins. Otherwise the sum is cost times count,
            // with a missing count taken as 0. For example, a cost of 5 and 3 attackers give 15.
            const SavedCell costA = r.sums[0] ? *r.sums[0] : SavedCell(cost * r.amountA.value_or(0));
            QCOMPARE(cell("SUM_COST_A"), costA);
        }
        // Copied from the one and pasted into another, the battle is the same in every value.
        const SavedBattle captured = captureBattle(first.battle);
        // Capturing must give back the unit table exactly as it was loaded.
        QVERIFY(captured.units == b.units);
        Tables second;
        second.battle.mdMain.moveTo(3);
        // An unposted edit is left open on row 3. The load must replace it and leave both tables
        // identical to those of the first load.
        second.battle.mdMain.setInteger(QStringLiteral("AMOUNT_A"), 5); // an open edit is overwritten
        loadBattle(decodeBattleCode(encodeBattleCode(captured)), second.battle);
        QCOMPARE(second.dump(), first.dump());
    }
}

void TestShare::loadFollowsTheSheetRules()
{
    Tables t;
    SavedBattle b = SavedBattle::builtIn();
    b.units[8].name = QStringLiteral("Рыцарь");
    b.units[8].numbers[11] = 100; // COST
    b.rows[8].amountA = 10;
    b.rows[7].amountD = 4;
    b.rows[7].sums[1] = SavedCell(7); // SUM_COST_D typed over
    loadBattle(b, t.battle);
    MemTable &sheet = t.battle.mdMain;
    sheet.first(); // the top row is the ninth unit type, as after a rebuild
    QCOMPARE(sheet.asText(QStringLiteral("UNIT")), QStringLiteral("Рыцарь"));
    // 100 × 10 = 1000.
    QCOMPARE(sheet.asInteger(QStringLiteral("SUM_COST_A")), 1000);
    QCOMPARE(sheet.asInteger(QStringLiteral("SUM_UPK_A")), 350);
    sheet.next();
    // The typed 7 stays, instead of 100 × 4 = 400.
    QCOMPARE(sheet.asInteger(QStringLiteral("SUM_COST_D")), 7);
    QCOMPARE(sheet.asInteger(QStringLiteral("SUM_UPK_D")), 100);
    t.battle.Calculate();
    sheet.first();
    // After Calculate, every one of the 10 attackers is either lost or still standing.
    QVERIFY(sheet.asInteger(QStringLiteral("LOST_A")) + sheet.asInteger(QStringLiteral("REST_A")) == 10);
}

void TestShare::hostile_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");

    SavedBattle b = SavedBattle::builtIn();
    b.units[2].name = QStringLiteral("Алебардист");
    b.rows[0].amountA = 12;
    const QByteArray valid = encodeBattleCode(b).toUtf8();
    const QString damaged = QStringLiteral("Код битвы повреждён: контрольная сумма не сходится (код обрезан, дополнен "
                                           "или изменён при передаче)");
    QByteArray flipped = valid;
    // Index 30 lies past the 5-character head. Swapping one base64 character between 'A' and 'B'
    // changes the data without breaking its form, so only the checksum catches it.
    flipped[30] = flipped[30] == 'A' ? 'B' : 'A';
    // The part after "orv1." is decoded, the lowest bit of its last byte is flipped, and the
    // result is re-encoded. The text stays well-formed, so only the sum check can refuse it.
    QByteArray wrongSum = QByteArray::fromBase64(valid.mid(5), QByteArray::Base64UrlEncoding);
    wrongSum[wrongSum.size() - 1] = char(wrongSum.back() ^ 1);

    // Codes.
    QTest::newRow("empty") << QByteArray(" \n") << QStringLiteral("Код битвы пуст");
    QTest::newRow("truncated") << valid.chopped(4) << damaged;
    // Whole groups of four characters minus three leave a base64 part whose length is 1 modulo 4,
    // which unpadded base64 never produces. For example, a 40-character part becomes 5 + 40 − 3 =
    // 42 characters, 37 of them base64.
    QTest::newRow("truncated to a length no code has")
        << valid.left(5 + ((valid.size() - 5) / 4) * 4 - 3)
        << QStringLiteral("Код битвы обрезан или дополнен: его длина не может быть длиной кода");
    QTest::newRow("padded") << valid + "AAAA" << damaged;
    // Positions count from 1, so the first '=' at index valid.size() is reported at valid.size() +
    // 1. Likewise, the '+' at index 7 of "orv1.ab+c" is reported at 8.
    QTest::newRow("padded with equals")
        << valid + "=="
        << QStringLiteral("Код битвы повреждён: недопустимый символ «=» в позиции %1").arg(valid.size() + 1);
    QTest::newRow("corrupted") << flipped << damaged;
    QTest::newRow("wrong checksum") << "orv1." + wrongSum.toBase64(QByteArray::Base64UrlEncoding |
                                                                   QByteArray::OmitTrailingEquals)
                                    << damaged;
    QTest::newRow("standard base64 alphabet")
        << QByteArray("orv1.ab+c") << QStringLiteral("Код битвы повреждён: недопустимый символ «+» в позиции 8");
    QTest::newRow("control character") << QByteArray("orv1.ab\x01"
                                                     "c")
                                       << QStringLiteral(
                                              "Код битвы повреждён: недопустимый символ «U+0001» в позиции 8");
    QTest::newRow("newer version") << QByteArray("orv2.AAAAAAAA")
                                   << QStringLiteral("Код битвы создан более новой версией Orvane (формат 2); эта "
                                                     "версия читает форматы до 1");
    const QString notACode =
        QStringLiteral("Это не код битвы Orvane: код начинается с «orv», номера версии и точки, например «orv1.»");
    QTest::newRow("unknown marker") << QByteArray("xyz1.AAAA") << notACode;
    QTest::newRow("marker without version") << QByteArray("orv.AAAA") << notACode;
    QTest::newRow("version with a leading zero") << QByteArray("orv01.AAAA") << notACode;
    // 9000 characters plus the 5-character head give the 9005 in the message, which is over 8192.
    QTest::newRow("oversized code") << "orv1." + QByteArray(9000, 'A')
                                    << QStringLiteral("Код битвы длиннее 8192 символов (9005)");
    QTest::newRow("unknown flags") << codeOf("\x80" + emptyRows())
                                   << QStringLiteral("Код битвы повреждён: неизвестные флаги 128 (байт 1)");
    // Cutting two bytes from the last row makes the data end inside the ninth unit type's row.
    QTest::newRow("payload cut short") << codeOf(QByteArray(1, '\0') + emptyRows().chopped(2))
                                       << QStringLiteral("Код битвы обрезан: данные кончаются, не дойдя до поля "
                                                         "«лист, тип юнита 9, AMOUNT_A»");
    // One flag byte and nine rows of three bytes make 28 bytes, so the extra byte is byte 29.
    QTest::newRow("data after the battle") << codeOf(QByteArray(1, '\0') + emptyRows() + "\x05")
                                           << QStringLiteral("Код битвы повреждён: лишние данные после конца битвы "
                                                             "(байт 29)");
    QByteArray bigCount(1, '\0');
    bigCount += "\x01\xff\xff\xff\xff\x7f";
    // mid(3) drops the first empty row, which these bytes replace.
    QTest::newRow("count beyond 32 bits") << codeOf(bigCount + emptyRows().mid(3))
                                          << QStringLiteral("Код битвы повреждён: число в поле «лист, тип юнита 1, "
                                                            "AMOUNT_A» длиннее 32 бит (байт 3)");
    QByteArray att(1, '\x01');
    att += "\x02\xf0\xa2\x04"; // unit 1: ATT only, 70000
    att += QByteArray(unitTypeCount - 1, '\0');
    QTest::newRow("unit value above 65535") << codeOf(att + emptyRows())
                                            << QStringLiteral("Код битвы: тип юнита 1, поле ATT: значение 70000 вне "
                                                              "диапазона от 0 до 65535");
    QTest::newRow("name of 51 characters")
        << codeOf(unitsWithName(QString(51, u'Щ').toUtf8()) + emptyRows())
        << QStringLiteral("Код битвы: тип юнита 1, поле NAME: название длиннее 50 символов (51)");
    QTest::newRow("control character in a name")
        << codeOf(unitsWithName("Ab\x07") + emptyRows())
        << QStringLiteral("Код битвы: тип юнита 1, поле NAME: название содержит управляющий символ U+0007 (символ 3)");
    QTest::newRow("name not in UTF-8") << codeOf(unitsWithName("\xff\xfe") + emptyRows())
                                       << QStringLiteral("Код битвы повреждён: тип юнита 1, поле NAME: название не в "
                                                         "кодировке UTF-8 (байт 4)");
    QTest::newRow("question percent above 100")
        << codeOf("\x02" + emptyRows() + QByteArray("\x00\x01\x01\x65\x01\x01", 6))
        << QStringLiteral("Код битвы: вопрос планировщика: процент 101 вне диапазона от 0 до 100");
    QTest::newRow("question type twice") << codeOf("\x02" + emptyRows() + QByteArray("\x00\x01\x01\x10\x02\x03\x03", 7))
                                         << QStringLiteral("Код битвы: вопрос планировщика: тип юнита 3 назван дважды");
    QTest::newRow("question unknown type")
        << codeOf("\x02" + emptyRows() + QByteArray("\x00\x01\x01\x10\x01\x0a", 6))
        << QStringLiteral("Код битвы: вопрос планировщика: нет типа юнита с номером 10");

    // Files.
    QTest::newRow("not JSON") << QByteArray("{\"format\": ")
                              << QStringLiteral("Файл битвы не является документом JSON: unterminated object (строка "
                                                "1, столбец 12)");
    QTest::newRow("array at the root") << QByteArray("[1, 2]")
                                       << QStringLiteral("Файл битвы: корень документа должен быть объектом");
    QTest::newRow("no format marker") << QByteArray(R"({"version": 1})")
                                      << QStringLiteral("Это не файл битвы Orvane: поле «format» должно быть "
                                                        "«orvane-battle»");
    QTest::newRow("file of a newer version")
        << QByteArray(R"({"format": "orvane-battle", "version": 3, "units": "whatever"})")
        << QStringLiteral("Файл битвы создан более новой версией Orvane (формат 3); эта версия читает форматы до 1");
    QTest::newRow("version as text") << QByteArray(R"({"format": "orvane-battle", "version": "1"})")
                                     << QStringLiteral("Файл битвы: «version»: ожидалось целое число, а записано "
                                                       "текст «1»");
    QTest::newRow("duplicate key at the root")
        << QByteArray("{\"format\": \"orvane-battle\",\n \"version\": 1, \"version\": 1}")
        << QStringLiteral("Файл битвы: ключ «version» повторяется в корне документа (строка 2, столбец 16)");
    QTest::newRow("duplicate key in a row")
        << fileWith(R"("sheet": [{"unit": 1}, {"unit": 2, "AMOUNT_A": 5, "AMOUNT_\u0041": 6}])")
        << QStringLiteral("Файл битвы: ключ «AMOUNT_A» повторяется в «sheet[1]» (строка 1, столбец 93)");
    // The message must show the key "%1" literally, so key text must not be taken for a
    // placeholder when the message is formatted.
    QTest::newRow("duplicate key that looks like a placeholder")
        << QByteArray(R"({"format": "orvane-battle", "version": 1, "%1": 0, "%1": 0})")
        << QStringLiteral("Файл битвы: ключ «%1» повторяется в корне документа (строка 1, столбец 52)");
    QTest::newRow("units not an array") << fileWith(R"("units": {})")
                                        << QStringLiteral("Файл битвы: «units»: ожидался массив, а записано объект");
    QTest::newRow("eight units") << fileWith(unitsJson({}, 8))
                                 << QStringLiteral("Файл битвы: «units»: типов юнитов должно быть 9, а записано 8");
    QTest::newRow("missing field") << fileWith(unitsJson("\"UPKEEP\": 1"))
                                   << QStringLiteral("Файл битвы: «units[0]»: нет поля «UPK»");
    QTest::newRow("number as text") << fileWith(unitsJson("\"UPK\": \"5\""))
                                    << QStringLiteral("Файл битвы: «units[0]», поле UPK: ожидалось целое число, а "
                                                      "записано текст «5»");
    QTest::newRow("fraction") << fileWith(unitsJson("\"UPK\": 1.5"))
                              << QStringLiteral("Файл битвы: «units[0]», поле UPK: 1.5 не целое число");
    QTest::newRow("huge number") << fileWith(unitsJson("\"UPK\": 1e300"))
                                 << QStringLiteral("Файл битвы: «units[0]», поле UPK: число 1.0000000000000001e+300 "
                                                   "вне допустимого диапазона");
    QTest::newRow("negative unit value") << fileWith(unitsJson("\"UPK\": -1"))
                                         << QStringLiteral("Файл битвы: тип юнита 1, поле UPK: значение -1 вне "
                                                           "диапазона от 0 до 65535");
    QTest::newRow("unit value 65536") << fileWith(unitsJson("\"UPK\": 65536"))
                                      << QStringLiteral("Файл битвы: тип юнита 1, поле UPK: значение 65536 вне "
                                                        "диапазона от 0 до 65535");
    QTest::newRow("name as number") << fileWith(
                                           unitsJson("\"UPK\": 1, \"NAME\": 5").replace("\"NAME\": \"Юнит\", ", ""))
                                    << QStringLiteral("Файл битвы: «units[0]», поле NAME: ожидался текст, а записано "
                                                      "число");
    QTest::newRow("file name of 51 characters")
        << fileWith(unitsJson("\"UPK\": 1").replace("\"Юнит\"", "\"" + QString(51, u'ё').toUtf8() + "\""))
        << QStringLiteral("Файл битвы: тип юнита 1, поле NAME: название длиннее 50 символов (51)");
    QTest::newRow("escaped control character")
        << fileWith(unitsJson("\"UPK\": 1").replace("\"Юнит\"", "\"Ю\\u001bнит\""))
        << QStringLiteral("Файл битвы: тип юнита 1, поле NAME: название содержит управляющий символ U+001B (символ 2)");
    QTest::newRow("count beyond 32 bits") << fileWith(R"("sheet": [{"unit": 4, "AMOUNT_D": 2147483648}])")
                                          << QStringLiteral("Файл битвы: лист, тип юнита 4, поле AMOUNT_D: значение "
                                                            "2147483648 вне диапазона от -2147483648 до 2147483647");
    QTest::newRow("typed sum beyond 32 bits") << fileWith(R"("sheet": [{"unit": 4, "SUM_UPK_A": -2147483649}])")
                                              << QStringLiteral("Файл битвы: лист, тип юнита 4, поле SUM_UPK_A: "
                                                                "значение -2147483649 вне диапазона от -2147483648 до "
                                                                "2147483647");
    QTest::newRow("unknown unit in the sheet") << fileWith(R"("sheet": [{"unit": 10}])")
                                               << QStringLiteral("Файл битвы: «sheet[0]», поле unit: нет типа юнита с "
                                                                 "номером 10");
    QTest::newRow("unit twice in the sheet") << fileWith(R"("sheet": [{"unit": 2}, {"unit": 2}])")
                                             << QStringLiteral("Файл битвы: «sheet[1]», поле unit: тип юнита 2 уже был "
                                                               "в листе");
    QTest::newRow("unknown side") << fileWith(R"("question": {"reinforce": "both", "measured": "attack",)"
                                              R"( "bound": "atMost", "percent": 5, "types": [1]})")
                                  << QStringLiteral("Файл битвы: «question», поле reinforce: ожидалось «attack» или "
                                                    "«defence», а записано текст «both»");
    QTest::newRow("question percent") << fileWith(R"("question": {"reinforce": "attack", "measured": "attack",)"
                                                  R"( "bound": "atMost", "percent": -1, "types": [1]})")
                                      << QStringLiteral("Файл битвы: «question», поле percent: -1 вне диапазона от 0 "
                                                        "до 100");
    // 70,000 padding bytes alone are more than 64 KiB, which is 65,536 bytes.
    QTest::newRow("oversized file") << fileWith("\"pad\": \"" + QByteArray(70000, 'x') + "\"")
                                    << QStringLiteral("Файл битвы больше 64 КиБ");
}

void TestShare::hostile()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    // errorOf returns empty text when nothing is thrown, so an input that is accepted fails
    // against its expected message. The actual text is printed on failure.
    const QString actual = errorOf([&] { decodeBattle(input); });
    QVERIFY2(actual == message, qPrintable(actual));
}

void TestShare::refusedLoadChangesNothing()
{
    Tables t;
    t.battle.mdMain.moveTo(2);
    t.battle.mdMain.setInteger(QStringLiteral("AMOUNT_A"), 3);
    // The edit is posted, so the "before" state includes a real user change that a refused load
    // must keep.
    t.battle.mdMain.post();
    const auto before = t.dump();
    // Every value passes on its own, but 40,000 of a unit that costs 65,535 leave the sheet's 32-bit sums: the
    // battle is refused by the sheet's own rule, and the unit table edited before it is not touched either.
    SavedBattle b = SavedBattle::builtIn();
    b.units[0].numbers[11] = 65535;
    b.units[5].name = QStringLiteral("Другой");
    // 40,000 × 65,535 = 2,621,400,000, which is more than the 32-bit maximum of 2,147,483,647 for
    // SUM_COST_D.
    b.rows[0].amountD = 40000;
    QVERIFY(errorOf([&] { loadBattle(b, t.battle); }).startsWith(QStringLiteral("Количество 40000 для «Ополченец»")));
    QCOMPARE(t.dump(), before);
    // The 40,000 count is still present, yet the name error is the one reported. This shows the
    // unit values are checked before the sheet's rule.
    b.units[1].name = QString(51, u'x');
    QCOMPARE(errorOf([&] { loadBattle(b, t.battle); }),
             QStringLiteral("Битва: тип юнита 2, поле NAME: название длиннее 50 символов (51)"));
    QCOMPARE(t.dump(), before);
}

void TestShare::unknownFieldsAreIgnored()
{
    const QByteArray file = fileWith(unitsJson("\"UPK\": 3, \"COLOUR\": [1, {\"x\": 1}]") +
                                     R"(, "sheet": [{"unit": 1, "AMOUNT_A": 7, "note": "x"}], "author": {"a": 1})");
    const SavedBattle b = decodeBattleFile(file);
    // numbers[12] is UPK. The unknown COLOUR member next to it does not stop it from being read.
    QCOMPARE(b.units[0].numbers[12], SavedCell(3));
    QCOMPARE(b.rows[0].amountA, SavedCell(7));
    // A unit missing from the sheet gets a count of 0, not an empty cell.
    QCOMPARE(b.rows[1].amountA, SavedCell(0));
    QVERIFY(!b.question);
    // A file without a unit table or a sheet is the built-in table with empty armies.
    QVERIFY(decodeBattleFile(fileWith({})) == SavedBattle::builtIn());
}

void TestShare::fileOnDisk()
{
    QTemporaryDir dir;
    QRandomGenerator rng(5);
    const SavedBattle b = orvane::test::randomBattle(rng, false);
    // The Cyrillic file name checks that non-ASCII paths are written and read.
    const QString path = dir.filePath(QStringLiteral("битва.orvane"));
    writeBattleFile(path, b);
    QVERIFY(decodeBattle(readBattleFile(path)) == b);
    // The file is readable JSON with the version field.
    const QJsonDocument doc = QJsonDocument::fromJson(readBattleFile(path));
    QCOMPARE(doc.object().value(QStringLiteral("version")).toInt(), 1);

    QFile big(dir.filePath(QStringLiteral("big.orvane")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // The size limit is enforced when the file is read, before any parsing. The message names the
    // path with native separators.
    big.write(QByteArray(maxBattleFileSize + 10, ' '));
    big.close();
    QCOMPARE(errorOf([&] { readBattleFile(big.fileName()); }),
             QStringLiteral("Файл битвы %1 больше 64 КиБ").arg(QDir::toNativeSeparators(big.fileName())));
}

void TestShare::onlyRegularFilesAreRead()
{
    QTemporaryDir dir;
    const QString notAFile = QStringLiteral("Не удалось прочитать файл битвы %1: это не обычный файл");
    QCOMPARE(errorOf([&] { readBattleFile(dir.path()); }), notAFile.arg(QDir::toNativeSeparators(dir.path())));
#ifdef Q_OS_UNIX
    const QString fifo = dir.filePath(QStringLiteral("pipe.orvane"));
    // mkfifo returns 0 on success. Mode 0600 makes the pipe readable by its owner.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QCOMPARE(errorOf([&] { readBattleFile(fifo); }), notAFile.arg(fifo)); // returns at once: nobody writes to it
#endif
    QVERIFY(errorOf([&] {
                // Only the start of the message is checked for a missing file.
                readBattleFile(dir.filePath(QStringLiteral("none.orvane")));
            }).startsWith(QStringLiteral("Не удалось прочитать файл битвы")));
}

void TestShare::exports()
{
    Tables t;
    SavedBattle b = SavedBattle::builtIn();
    // The '|' in the name checks escaping in the Markdown export, where it appears as \|.
    b.units[8].name = QStringLiteral("Кира|сир");
    b.rows[8].amountA = 12000;
    b.rows[0].amountD = 100;
    // The empty count for unit 2's defenders must stay empty in the exports, not become 0.
    b.rows[1].amountD = std::nullopt;
    loadBattle(b, t.battle);
    t.battle.Calculate();
    const MemTable &sheet = t.battle.mdMain;

    const QStringList tsv = sheetTsv(sheet).split(u'\n');
    // Splitting on '\n' leaves an empty last piece after the final line end, so there are 12
    // pieces in all.
    QCOMPARE(tsv.size(), 1 + 9 + 1 + 1); // captions, nine rows, totals, the final line end
    QCOMPARE(tsv[0].split(u'\t').size(), 11);
    // Column 4 is AMOUNT_D, as in the grid's column order.
    QCOMPARE(tsv[0].split(u'\t')[4], QStringLiteral("Защищается"));
    // The sheet's top row is the ninth unit type, so the renamed unit leads the first data line.
    QVERIFY2(tsv[1].startsWith(QStringLiteral("Кира|сир\t12000\t")), qPrintable(tsv[1]));
    QCOMPARE(tsv[8].split(u'\t')[4], QString()); // the empty count stays empty
    QVERIFY2(tsv[10].startsWith(QStringLiteral("Итого\t12000\t")), qPrintable(tsv[10]));

    const QStringList text = sheetTextTable(sheet).split(u'\n');
    // Every line but the last rule is as wide as the widest; digits are grouped with a no-break space.
    QVERIFY2(text[2].contains(QStringLiteral("12\u00a0000")), qPrintable(text[2]));
    const qsizetype ruleWidth = text[1].size();
    QCOMPARE(text[11].size(), ruleWidth);
    for (const QString &line : text)
        QVERIFY(line.size() <= ruleWidth);

    const QString md = sheetMarkdown(sheet);
    QVERIFY2(md.contains(QStringLiteral("| Кира\\|сир | 12\u00a0000 |")), qPrintable(md));
    QVERIFY(md.contains(QStringLiteral("| **Итого** |")));

    const QJsonObject json = sheetJson(sheet);
    QCOMPARE(json.value(QStringLiteral("rows")).toArray().size(), 9);
    // Only unit 9 has attackers, so the AMOUNT_A total equals its 12,000.
    QCOMPARE(json.value(QStringLiteral("totals")).toObject().value(QStringLiteral("AMOUNT_A")).toInteger(), 12000);
}

// This builds a main function on QCoreApplication, with no GUI. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestShare)
#include "tst_share.moc"
