/*
 * Runs the built orvane-cli program as a child process and compares its output with what the
 * library gives for the same battles. expectedOf turns a SavedBattle into sheet rows and a post,
 * and rowsOfJson turns the program's JSON into the same row shape. normalized makes integer types
 * comparable before two row lists are compared. The tests cover random batches, byte-exact single
 * output, recovery from bad batch lines, exit statuses with their messages, planner answers
 * against solvePlan, and conversions between files, stdin and codes.
 */
#include "battle/battlesheet.h"
#include "catalogue/unittable.h"
#include "core/error.h"
#include "memtable/memtable.h"
#include "planner/solver.h"
#include "share/battlecode.h"
#include "share/battlefile.h"
#include "share/savedbattle.h"
#include "sharefixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <tuple>

using namespace orvane;

namespace {

// status stays -1 when the program fails to start or does not exit normally; stdout stays raw
// bytes for byte-exact comparisons, and stderr is decoded as UTF-8.
struct Run
{
    int status = -1;
    QByteArray out;
    QString err;
};

// If the start fails, a default Run comes back: status -1 and empty output, which fails any later
// status check.
Run cli(const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(QStringLiteral(ORVANE_CLI), args);
    if (!p.waitForStarted())
        return {};
    p.write(input);
    // Closing stdin gives the program end of input; a program reading to the end would otherwise
    // wait out the 60-second limit.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            QString::fromUtf8(p.readAllStandardError())};
}

/// What the calculator window's "Результат" and "Пост" give for a battle, worked out by the same sheet logic the
/// window runs: the battle loaded, the resolution run, then the rows and the post read from the sheet.
struct Expected
{
    // Set only when loading or calculating throws Error; rows and post then stay empty.
    bool refused = false;
    QList<QVariantList> rows; ///< UNIT, AMOUNT_A, LOST_A, REST_A, AMOUNT_D, LOST_D, REST_D, four sums
    QString post;
};

// Builds a fresh unit table and sheet for every battle, so one battle's values cannot carry into
// the next.
Expected expectedOf(const SavedBattle &b)
{
    MemTable units;
    defineUnitFields(units);
    loadBuiltInUnits(units);
    BattleSheet battle(&units);
    battle.RebuildSheet();
    Expected e;
    try {
        loadBattle(b, battle);
        battle.Calculate();
    } catch (const Error &) {
        e.refused = true;
        return e;
    }
    // Must match the list in rowsOfJson position for position, since the two row lists are
    // compared whole.
    const char *fields[] = {"UNIT",   "AMOUNT_A",   "LOST_A",     "REST_A",    "AMOUNT_D", "LOST_D",
                            "REST_D", "SUM_COST_A", "SUM_COST_D", "SUM_UPK_A", "SUM_UPK_D"};
    for (int r = 0; r < battle.mdMain.rowCount(); ++r) {
        QVariantList row;
        for (const char *f : fields)
            row << battle.mdMain.shownValue(r, battle.mdMain.requireField(QString::fromLatin1(f)));
        e.rows << row;
    }
    // The sheet's post lines are joined with newlines into the single string the JSON post output
    // is compared with.
    e.post = battle.PostLines().join(u'\n');
    return e;
}

// Reads the "rows" array cell by cell. Null becomes an invalid QVariant, a string stays text, and
// anything else becomes qint64. A missing key is neither null nor string, so it reads as integer
// 0.
QList<QVariantList> rowsOfJson(const QJsonObject &o)
{
    const char *fields[] = {"UNIT",   "AMOUNT_A",   "LOST_A",     "REST_A",    "AMOUNT_D", "LOST_D",
                            "REST_D", "SUM_COST_A", "SUM_COST_D", "SUM_UPK_A", "SUM_UPK_D"};
    QList<QVariantList> rows;
    for (const QJsonValue &v : o.value(QStringLiteral("rows")).toArray()) {
        QVariantList row;
        for (const char *f : fields) {
            const QJsonValue cell = v.toObject().value(QString::fromLatin1(f));
            row << (cell.isNull()     ? QVariant()
                    : cell.isString() ? QVariant(cell.toString())
                                      : QVariant(cell.toInteger()));
        }
        rows << row;
    }
    return rows;
}

// Turns every valid value that is not a string into qint64, so an int from the sheet and a qint64
// from JSON compare equal: int 5 becomes qint64 5. Strings and invalid values are kept as they
// are.
QList<QVariantList> normalized(QList<QVariantList> rows)
{
    for (QVariantList &row : rows) {
        for (QVariant &v : row) {
            if (v.isValid() && v.typeId() != QMetaType::QString)
                v = QVariant(v.toLongLong());
        }
    }
    return rows;
}

} // namespace

class TestCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resultsAndPostEqualTheWindowLogic();
    void oneBattleByteForByte();
    void batchGoesOnPastABadLine();
    void exitStatuses_data();
    void exitStatuses();
    void plannerAnswers();
    void fileStdinAndConversions();
};

void TestCli::resultsAndPostEqualTheWindowLogic()
{
    // The fixed seed gives the same 120 battles on every run.
    QRandomGenerator rng(2024);
    QByteArray codes;
    std::vector<Expected> expected;
    // i even gives 60 battles on the built-in table, i % 4 == 1 gives 30 with the maximal first
    // number, and i % 4 == 3 gives 30 left as generated.
    for (int i = 0; i < 120; ++i) {
        SavedBattle b = orvane::test::randomBattle(rng, true);
        // Half on the built-in table; a quarter whose attack powers leave 32 bits, which "Результат" refuses.
        if (i % 2 == 0) {
            b.units = SavedBattle::builtIn().units;
            for (SavedRow &r : b.rows) {
                // bounded(2000) gives amounts from 0 to 1999.
                r.amountA = qint64(rng.bounded(2000));
                r.amountD = qint64(rng.bounded(2000));
            }
        } else if (i % 4 == 1) {
            for (SavedUnit &u : b.units) {
                u.numbers[0] = 65535;
                u.numbers[11] = u.numbers[12] = 0;
            }
            // 65535 × 1000000 = 65,535,000,000, well past 2^32 = 4,294,967,296.
            b.rows[4].amountA = 1000000;
        }
        // Each battle becomes one input line, so battle i is input line i + 1.
        codes += encodeBattleCode(b).toUtf8() + '\n';
        expected.push_back(expectedOf(b));
    }
    // The same input is run twice, once for the JSON results and once for the JSON posts.
    const Run results = cli({QStringLiteral("--batch"), QStringLiteral("--format"), QStringLiteral("json")}, codes);
    const Run posts = cli({QStringLiteral("--batch"), QStringLiteral("--print"), QStringLiteral("post"),
                           QStringLiteral("--format"), QStringLiteral("json")},
                          codes);
    const QList<QByteArray> resultLines = results.out.split('\n');
    const QList<QByteArray> postLines = posts.out.split('\n');
    // The output ends with a newline, so splitting 120 lines gives 121 parts. Every battle,
    // refused ones included, must therefore own exactly one output line.
    QCOMPARE(resultLines.size(), qsizetype(expected.size()) + 1);
    QCOMPARE(postLines.size(), qsizetype(expected.size()) + 1);
    int refused = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Expected &e = expected[i];
        if (e.refused) {
            ++refused;
            // A refused battle leaves an empty output line, which keeps every later line aligned
            // with its battle.
            QVERIFY2(resultLines[qsizetype(i)].isEmpty() && postLines[qsizetype(i)].isEmpty(),
                     resultLines[qsizetype(i)]);
            // Error messages count lines from 1, hence i + 1.
            QVERIFY2(results.err.contains(QStringLiteral("строка %1: ").arg(i + 1)), qPrintable(results.err));
            continue;
        }
        const QJsonObject o = QJsonDocument::fromJson(resultLines[qsizetype(i)]).object();
        QCOMPARE(normalized(rowsOfJson(o)), normalized(e.rows));
        // A post line is a bare JSON string, not an object; wrapping it in brackets lets
        // QJsonDocument parse it as an array.
        const QJsonArray post = QJsonDocument::fromJson("[" + postLines[qsizetype(i)] + "]").array();
        QCOMPARE(post.at(0).toString(), e.post);
    }
    QVERIFY(refused > 0 && refused < 60); // both paths were taken
    // One refused line is enough to make the whole batch exit with 1.
    QCOMPARE(results.status, 1);
}

void TestCli::oneBattleByteForByte()
{
    SavedBattle b = SavedBattle::builtIn();
    // The name carries bracket tags, so the byte comparison shows the program prints the name
    // exactly as the sheet's post does.
    b.units[7].name = QStringLiteral("[b]Гусар[/b]");
    b.rows[7].amountA = 100;
    b.rows[1].amountD = 100;
    // Leaves this defending amount empty instead of zero.
    b.rows[3].amountD = std::nullopt;
    const Expected e = expectedOf(b);
    const QString code = encodeBattleCode(b);
    const Run post = cli({QStringLiteral("-c"), code, QStringLiteral("-p"), QStringLiteral("post")});
    QCOMPARE(post.status, 0);
    // The post output is exactly the sheet's post plus one trailing newline.
    QCOMPARE(post.out, (e.post + u'\n').toUtf8());
    // The tab-separated results: captions, the nine rows as the sheet holds them, the totals.
    const Run tsv = cli({QStringLiteral("-c"), code});
    const QList<QByteArray> lines = tsv.out.split('\n');
    // Twelve parts: the caption line, nine rows, the totals line, and the empty part after the
    // final newline.
    QCOMPARE(lines.size(), 12);
    for (int r = 0; r < 9; ++r) {
        const QList<QByteArray> cells = lines[r + 1].split('\t');
        QCOMPARE(cells.size(), 11);
        for (int c = 0; c < 11; ++c)
            QCOMPARE(QString::fromUtf8(cells[c]), e.rows[r][c].toString());
    }
    // The totals line starts with 100 attackers, of which 28 are lost and 72 left: 100 − 28 = 72.
    QVERIFY(lines[10].startsWith("Итого\t100\t28\t72\t"));
}

void TestCli::batchGoesOnPastABadLine()
{
    SavedBattle b = SavedBattle::builtIn();
    b.rows[5].amountA = 100;
    b.rows[5].amountD = 100;
    const QByteArray code = encodeBattleCode(b).toUtf8();
    // Six lines: a good code, garbage, the code ended by CRLF, the battle as a compact JSON file
    // on one line, a line refused as too new, and the code with no final newline.
    const QByteArray input = code + "\nnot a code\n" + code + "\r\n" +
                             QJsonDocument::fromJson(encodeBattleFile(b)).toJson(QJsonDocument::Compact) +
                             "\norv2.AAAA\n" + code;
    const Run all = cli({QStringLiteral("-b")}, input);
    QCOMPARE(all.status, 1);
    const QList<QByteArray> lines = all.out.split('\n');
    // Six output lines plus the empty part after the last newline. The CRLF line, the JSON file
    // line and the unterminated last line all give the same result as the first line.
    QCOMPARE(lines.size(), 7);
    QVERIFY(!lines[0].isEmpty());
    QCOMPARE(lines[1], QByteArray());
    QCOMPARE(lines[2], lines[0]);
    QCOMPARE(lines[3], lines[0]);
    QCOMPARE(lines[4], QByteArray());
    QCOMPARE(lines[5], lines[0]);
    QVERIFY2(all.err.contains(QStringLiteral("orvane-cli: строка 2: Это не код битвы Orvane")), qPrintable(all.err));
    QVERIFY2(all.err.contains(QStringLiteral("orvane-cli: строка 5: Код битвы создан более новой версией Orvane")),
             qPrintable(all.err));
    // Exactly two messages, one for each refused line.
    QCOMPARE(all.err.count(u'\n'), 2);

    const Run stop = cli({QStringLiteral("-b"), QStringLiteral("--stop-on-error")}, input);
    QCOMPARE(stop.status, 1);
    QCOMPARE(stop.out.split('\n').size(), 3); // the good line, the empty one for the refused line, the end
    QCOMPARE(stop.err.count(u'\n'), 1);

    const Run good = cli({QStringLiteral("-b")}, code + "\n" + code + "\n");
    QCOMPARE(good.status, 0);
    QVERIFY(good.err.isEmpty());

    // A line longer than any battle is refused without being held whole; the next line is read as usual.
    const Run longLine = cli({QStringLiteral("-b")}, QByteArray(300000, 'A') + "\n" + code);
    QCOMPARE(longLine.out.split('\n').size(), 3);
    // The leading newline is the empty line for the refused long line; more than 10 bytes shows
    // that the following code still got its result.
    QVERIFY(longLine.out.startsWith("\n") && longLine.out.size() > 10);
    QVERIFY2(longLine.err.contains(QStringLiteral("строка 1: Строка длиннее 64 КиБ")), qPrintable(longLine.err));
}

void TestCli::exitStatuses_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const QString code = encodeBattleCode(SavedBattle::builtIn());
    // Status 0 is success, 2 a wrong command line, and 1 a refused battle or unreadable file.
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << QString();
    QTest::newRow("valid code") << QStringList{QStringLiteral("-c"), code} << 0 << QString();
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")} << 2
                                    << QStringLiteral("неизвестный параметр: bogus");
    QTest::newRow("option without its value")
        << QStringList{QStringLiteral("-c")} << 2 << QStringLiteral("нет значения после «-c»");
    QTest::newRow("unknown print") << QStringList{QStringLiteral("-p"), QStringLiteral("everything")} << 2
                                   << QStringLiteral("--print: ожидалось одно из");
    QTest::newRow("unknown format") << QStringList{QStringLiteral("-f"), QStringLiteral("xml")} << 2
                                    << QStringLiteral("--format: ожидалось одно из");
    QTest::newRow("stop without batch") << QStringList{QStringLiteral("--stop-on-error")} << 2
                                        << QStringLiteral("--stop-on-error имеет смысл только с --batch");
    QTest::newRow("code and file") << QStringList{QStringLiteral("-c"), code, QStringLiteral("x.orvane")} << 2
                                   << QStringLiteral("--code не сочетается");
    QTest::newRow("two files") << QStringList{QStringLiteral("a"), QStringLiteral("b")} << 2
                               << QStringLiteral("лишние аргументы: b");
    QTest::newRow("question without plan") << QStringList{QStringLiteral("--at-least"), QStringLiteral("5")} << 2
                                           << QStringLiteral("только с --print plan");
    QTest::newRow("percent above 100") << QStringList{QStringLiteral("-p"), QStringLiteral("plan"),
                                                      QStringLiteral("--at-least"), QStringLiteral("101")}
                                       << 2 << QStringLiteral("--at-least: ");
    QTest::newRow("unknown type") << QStringList{QStringLiteral("-p"), QStringLiteral("plan"),
                                                 QStringLiteral("--types"), QStringLiteral("1,10")}
                                  << 2 << QStringLiteral("--types: «10» не номер типа юнита от 1 до 9");
    QTest::newRow("post in a tsv batch") << QStringList{QStringLiteral("-b"), QStringLiteral("-p"),
                                                        QStringLiteral("post")}
                                         << 2 << QStringLiteral("только с --format json");
    // Replacing the last three characters of a valid code is reported as a checksum mismatch.
    QTest::newRow("refused code") << QStringList{QStringLiteral("-c"), code.chopped(3) + QStringLiteral("AAA")} << 1
                                  << QStringLiteral("orvane-cli: Код битвы повреждён: контрольная сумма не сходится");
    QTest::newRow("missing file") << QStringList{QStringLiteral("/nonexistent/battle.orvane")} << 1
                                  << QStringLiteral(
                                         "orvane-cli: Не удалось прочитать файл битвы /nonexistent/battle.orvane");
    QTest::newRow("directory") << QStringList{QStringLiteral("/")} << 1
                               << QStringLiteral("orvane-cli: Не удалось прочитать файл битвы /: это не обычный файл");
    QTest::newRow("directory in batch") << QStringList{QStringLiteral("-b"), QStringLiteral("/")} << 1
                                        << QStringLiteral("это не обычный файл");
}

void TestCli::exitStatuses()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    const Run r = cli(args);
    QCOMPARE(r.status, status);
    // On success nothing goes to stderr and something goes to stdout.
    if (status == 0) {
        QVERIFY(r.err.isEmpty());
        QVERIFY(!r.out.isEmpty());
    } else {
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // Every command-line error (status 2) also points the user to --help.
        if (status == 2)
            QVERIFY(r.err.contains(QStringLiteral("orvane-cli --help")));
    }
}

void TestCli::plannerAnswers()
{
    SavedBattle b = SavedBattle::builtIn();
    b.rows[8].amountA = 100;
    b.rows[1].amountD = 500;
    b.question = PlanRequest{Side::Defence, Goal{Side::Attack, Goal::Bound::AtLeast, 50}, {2, 3}};
    MemTable units;
    defineUnitFields(units);
    loadBuiltInUnits(units);
    BattleSheet battle(&units);
    // The sheet is loaded once from b. unasked differs from b only in its question, so PeekInput
    // serves as the planner input for all three cases.
    loadBattle(b, battle);

    const PlanRequest fromOptions{Side::Attack, Goal{Side::Defence, Goal::Bound::AtLeast, 100}, {8, 9}};
    SavedBattle unasked = b;
    unasked.question.reset();
    // The question expected when the battle carries none: attack reinforced, defence measured at
    // least 100, all nine types.
    const PlanRequest firstQuestion{
        Side::Attack, Goal{Side::Defence, Goal::Bound::AtLeast, 100}, {1, 2, 3, 4, 5, 6, 7, 8, 9}};
    // The question the battle carries, the planner's first question when it carries none, one given as options.
    const std::tuple<SavedBattle, QStringList, PlanRequest> cases[] = {
        {b, {}, *b.question},
        {unasked, {}, firstQuestion},
        {b,
         {QStringLiteral("--reinforce"), QStringLiteral("attack"), QStringLiteral("--measure"),
          QStringLiteral("defence"), QStringLiteral("--at-least"), QStringLiteral("100"), QStringLiteral("--types"),
          QStringLiteral("8,9")},
         fromOptions}};
    for (const auto &[battleOf, options, request] : cases) {
        const std::vector<PlanAnswer> answers = solvePlan(battle.PeekInput(), request);
        const Run r = cli(QStringList{QStringLiteral("-c"), encodeBattleCode(battleOf), QStringLiteral("-p"),
                                      QStringLiteral("plan"), QStringLiteral("-f"), QStringLiteral("json")} +
                          options);
        QVERIFY2(r.status == 0, qPrintable(r.err));
        const QJsonArray got = QJsonDocument::fromJson(r.out).object().value(QStringLiteral("answers")).toArray();
        // Answers are compared by position, so the program must keep solvePlan's order and count.
        QCOMPARE(got.size(), qsizetype(answers.size()));
        for (std::size_t i = 0; i < answers.size(); ++i) {
            const QJsonObject a = got.at(qsizetype(i)).toObject();
            QCOMPARE(a.value(QStringLiteral("unit")).toInt(), answers[i].ordinal);
            QCOMPARE(a.value(QStringLiteral("state")).toString(), answerStateText(answers[i].state));
            // added is compared only for answers in the Found state.
            if (answers[i].state == PlanAnswer::State::Found)
                QCOMPARE(a.value(QStringLiteral("added")).toInteger(), answers[i].added);
        }
    }
}

void TestCli::fileStdinAndConversions()
{
    QTemporaryDir dir;
    // A fixed seed gives the same random battle on every run.
    QRandomGenerator rng(77);
    const SavedBattle b = orvane::test::randomBattle(rng, true);
    // A Cyrillic file name checks that non-ASCII paths reach the program intact.
    const QString path = dir.filePath(QStringLiteral("битва.orvane"));
    writeBattleFile(path, b);
    const QString code = encodeBattleCode(b);
    const Run fromCode = cli({QStringLiteral("-c"), code});
    const Run fromFile = cli({path});
    // With no arguments the program reads a battle file from stdin; with "-" it reads a code line.
    const Run fromStdin = cli({}, encodeBattleFile(b));
    const Run fromDash = cli({QStringLiteral("-")}, code.toUtf8() + '\n');
    QCOMPARE(fromFile.out, fromCode.out);
    QCOMPARE(fromStdin.out, fromCode.out);
    QCOMPARE(fromDash.out, fromCode.out);
    // A file becomes a code and a code a file, the battle unchanged.
    const Run toCode = cli({QStringLiteral("-p"), QStringLiteral("code"), path});
    // The program's code output must decode back to a battle equal to b, and its file output
    // likewise.
    QVERIFY(decodeBattleCode(QString::fromUtf8(toCode.out)) == b);
    const Run toFile = cli({QStringLiteral("-p"), QStringLiteral("file"), QStringLiteral("-c"), code});
    QVERIFY(decodeBattleFile(toFile.out) == b);
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
