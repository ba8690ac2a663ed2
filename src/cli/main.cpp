// orvane-cli: reads a battle (a code or a battle file) and prints what the calculator's "Результат" and "Пост"
// give, or the planner's answers; in batch mode one battle a line. See docs/orvane-cli.1.

#include "battle/battlesheet.h"
#include "battle/resolution.h"
#include "catalogue/unittable.h"
#include "core/error.h"
#include "memtable/memtable.h"
#include "planner/solver.h"
#include "share/battlecode.h"
#include "share/battlefile.h"
#include "share/savedbattle.h"
#include "share/sheetexport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

#include <cstdio>
#include <optional>

using namespace orvane;

namespace {

// These match the exit codes the help text lists: 0 when everything is read and worked out, 1 when
// a battle (or any batch line) is refused, 2 for a bad command line.
constexpr int exitRefused = 1;
constexpr int exitUsage = 2;

// The order must match the `whats` list in parseOptions, which turns a list position into a What.
enum class What
{
    Results,
    Post,
    Plan,
    Code,
    File
};

// The order must match the `formats` list in parseOptions, which turns a list position into a
// Format.
enum class Format
{
    Tsv,
    Json,
    Text
};

// parseOptions refuses `code` together with a path or with batch, and sets `question` only when
// some planner option was given.
struct Options
{
    What what = What::Results;
    Format format = Format::Tsv;
    bool batch = false;
    bool stopOnError = false;
    std::optional<QString> code;
    QString path;                        ///< empty or "-": standard input
    std::optional<PlanRequest> question; ///< given as options
};

// Kept apart from Error so that main can tell a command-line mistake (exit 2) from a refused
// battle (exit 1).
struct UsageError
{
    QString message;
};

/// The planner's first question: reinforce the attack until the defence is wiped out, with any unit type.
PlanRequest defaultQuestion()
{
    // Lists every ordinal from 1 to unitTypeCount; the other fields keep PlanRequest's own
    // defaults.
    PlanRequest q;
    for (int k = 1; k <= unitTypeCount; ++k)
        q.ordinals.push_back(k);
    return q;
}

void writeOut(const QString &text)
{
    // Writes raw UTF-8 bytes with no line end; the callers append the one they need.
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, std::size_t(utf8.size()), stdout);
}

void writeErr(const QString &text)
{
    // Each message is prefixed with the program name and ends in a line feed.
    const QByteArray utf8 = (QStringLiteral("orvane-cli: ") + text + u'\n').toUtf8();
    std::fwrite(utf8.constData(), 1, std::size_t(utf8.size()), stderr);
}

Side parseSide(const QString &text, const QString &option)
{
    // The match is exact and case-sensitive, so "Attack" is refused.
    if (text == u"attack")
        return Side::Attack;
    if (text == u"defence")
        return Side::Defence;
    throw UsageError{QStringLiteral("--%1: ожидалось attack или defence, а не «%2»").arg(option, text)};
}

int parsePercentOption(const QString &text, const QString &option)
{
    try {
        // A bad percentage from parsePercent becomes a UsageError, so it exits with 2 rather than
        // 1.
        return parsePercent(text);
    } catch (const Error &e) {
        throw UsageError{QStringLiteral("--%1: %2").arg(option, e.message())};
    }
}

/// The parser's own messages come in English; the three it gives for a bad command line, in Russian.
QString russianParserError(const QString &text)
{
    // Compiled once, on the first call. For example, "Unknown option 'x'." becomes "неизвестный
    // параметр: x". A text that matches no pattern is passed through in English.
    static const std::pair<QRegularExpression, QString> known[] = {
        {QRegularExpression(QStringLiteral("^Unknown options?: (.*)\\.$")), QStringLiteral("неизвестный параметр: %1")},
        {QRegularExpression(QStringLiteral("^Unknown option '(.*)'\\.$")), QStringLiteral("неизвестный параметр: %1")},
        {QRegularExpression(QStringLiteral("^Missing value after '(.*)'\\.$")),
         QStringLiteral("нет значения после «%1»")},
        {QRegularExpression(QStringLiteral("^Unexpected value after '(.*)'\\.$")),
         QStringLiteral("лишнее значение после «%1»")},
    };
    for (const auto &[pattern, russian] : known) {
        const QRegularExpressionMatch m = pattern.match(text);
        if (m.hasMatch())
            return russian.arg(m.captured(1));
    }
    return text;
}

/// The help with the parser's English headings in Russian.
QString russianHelp(QString text)
{
    // The ^ anchors this to the start of the text, replacing whatever program path Qt printed with
    // the fixed name.
    text.replace(QRegularExpression(QStringLiteral("^Usage: [^ ]*")), QStringLiteral("Запуск: orvane-cli"));
    text.replace(QStringLiteral(" [options] "), QStringLiteral(" [параметры] "));
    text.replace(QStringLiteral("\nOptions:\n"), QStringLiteral("\nПараметры:\n"));
    text.replace(QStringLiteral("\nArguments:\n"), QStringLiteral("\nАргументы:\n"));
    return text + QStringLiteral("\nКоды выхода: 0 — всё прочитано и посчитано; 1 — битва (или хотя бы одна строка "
                                 "пакета) отклонена, причина в стандартном потоке ошибок; 2 — ошибка в командной "
                                 "строке.\nПодробнее: man orvane-cli\n");
}

Options parseOptions(QCommandLineParser &parser, const QStringList &arguments)
{
    parser.setApplicationDescription(
        QStringLiteral("Считает битву Orvane без окна: читает код битвы или файл битвы (.orvane) и печатает результат "
                       "«Результат», пост «Пост» или ответы планировщика."));
    // With this mode, a single-dash word such as "-code" is read as the long option "code".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Эта справка."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Версия программы."));
    const QCommandLineOption code({QStringLiteral("c"), QStringLiteral("code")},
                                  QStringLiteral("Битва из кода (orv1.…) вместо файла."), QStringLiteral("код"));
    const QCommandLineOption print({QStringLiteral("p"), QStringLiteral("print")},
                                   QStringLiteral("Что печатать: results (по умолчанию), post, plan, code, file."),
                                   QStringLiteral("что"), QStringLiteral("results"));
    const QCommandLineOption format({QStringLiteral("f"), QStringLiteral("format")},
                                    QStringLiteral("Вид результата и ответов: tsv (по умолчанию), json, text."),
                                    QStringLiteral("вид"), QStringLiteral("tsv"));
    const QCommandLineOption batch({QStringLiteral("b"), QStringLiteral("batch")},
                                   QStringLiteral("Много битв: по одной (код или объект JSON) в строке, по одному "
                                                  "результату в строке."));
    const QCommandLineOption stop(QStringLiteral("stop-on-error"),
                                  QStringLiteral("В пакетном режиме остановиться на первой отклонённой строке."));
    const QCommandLineOption reinforce(QStringLiteral("reinforce"),
                                       QStringLiteral("Планировщик: кого усиливать, attack или defence."),
                                       QStringLiteral("сторона"));
    const QCommandLineOption measure(QStringLiteral("measure"),
                                     QStringLiteral("Планировщик: чьи потери в цели, attack или defence."),
                                     QStringLiteral("сторона"));
    const QCommandLineOption atLeast(QStringLiteral("at-least"),
                                     QStringLiteral("Планировщик: потери не менее N % (0..100)."), QStringLiteral("N"));
    const QCommandLineOption atMost(QStringLiteral("at-most"),
                                    QStringLiteral("Планировщик: потери не более N % (0..100)."), QStringLiteral("N"));
    const QCommandLineOption types(QStringLiteral("types"),
                                   QStringLiteral("Планировщик: номера типов юнитов, которые можно добавить, через "
                                                  "запятую (по умолчанию все)."),
                                   QStringLiteral("список"));
    parser.addOptions({help, version, code, print, format, batch, stop, reinforce, measure, atLeast, atMost, types});
    parser.addPositionalArgument(QStringLiteral("файл"),
                                 QStringLiteral("Файл битвы или, с --batch, файл строк; «-» или ничего — "
                                                "стандартный ввод."),
                                 QStringLiteral("[файл]"));

    // parse() rather than process() makes a bad command line come back here as a UsageError
    // instead of Qt printing it and exiting; help and version are handled in main for the same
    // reason.
    if (!parser.parse(arguments))
        throw UsageError{russianParserError(parser.errorText())};
    Options o;
    // With help or version set, the other options are not checked; main prints and returns before
    // using `o`.
    if (parser.isSet(help) || parser.isSet(version))
        return o;

    const QString what = parser.value(print);
    const QStringList whats = {QStringLiteral("results"), QStringLiteral("post"), QStringLiteral("plan"),
                               QStringLiteral("code"), QStringLiteral("file")};
    if (!whats.contains(what))
        throw UsageError{QStringLiteral("--print: ожидалось одно из %1, а не «%2»").arg(whats.join(u", "), what)};
    // The list position becomes the enum value, e.g. "plan" at position 2 gives What::Plan.
    o.what = What(whats.indexOf(what));
    const QString fmt = parser.value(format);
    const QStringList formats = {QStringLiteral("tsv"), QStringLiteral("json"), QStringLiteral("text")};
    if (!formats.contains(fmt))
        throw UsageError{QStringLiteral("--format: ожидалось одно из %1, а не «%2»").arg(formats.join(u", "), fmt)};
    o.format = Format(formats.indexOf(fmt));
    o.batch = parser.isSet(batch);
    o.stopOnError = parser.isSet(stop);
    // Stop-on-error is refused without batch mode.
    if (o.stopOnError && !o.batch)
        throw UsageError{QStringLiteral("--stop-on-error имеет смысл только с --batch")};
    if (parser.isSet(code))
        o.code = parser.value(code);
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        throw UsageError{QStringLiteral("лишние аргументы: %1").arg(positional.mid(1).join(u' '))};
    if (!positional.isEmpty())
        o.path = positional.front();
    // A code supplies the single battle, so it cannot be combined with a file or with batch input.
    if (o.code && (!o.path.isEmpty() || o.batch))
        throw UsageError{QStringLiteral("--code не сочетается ни с файлом, ни с --batch")};
    // A post spans several lines, and in batch mode run() prints it as one JSON string per line,
    // so only the JSON format keeps one output line per input line.
    if (o.batch && o.what == What::Post && o.format != Format::Json)
        throw UsageError{QStringLiteral("в пакетном режиме пост печатается только с --format json")};

    // `asked` is true when any planner option is present.
    const bool asked = parser.isSet(reinforce) || parser.isSet(measure) || parser.isSet(atLeast) ||
                       parser.isSet(atMost) || parser.isSet(types);
    if (asked && o.what != What::Plan)
        throw UsageError{QStringLiteral("вопрос планировщику задаётся только с --print plan")};
    if (parser.isSet(atLeast) && parser.isSet(atMost))
        throw UsageError{QStringLiteral("--at-least и --at-most не сочетаются")};
    if (asked) {
        // This starts from defaultQuestion for its other fields; the ordinals are rebuilt below,
        // either from --types or from the default list.
        PlanRequest q = defaultQuestion();
        q.ordinals.clear();
        if (parser.isSet(reinforce))
            q.reinforce = parseSide(parser.value(reinforce), QStringLiteral("reinforce"));
        if (parser.isSet(measure))
            q.goal.measured = parseSide(parser.value(measure), QStringLiteral("measure"));
        // --at-most sets both the bound and the percent, while --at-least sets only the percent
        // and leaves the bound as PlanRequest sets it.
        if (parser.isSet(atMost)) {
            q.goal.bound = Goal::Bound::AtMost;
            q.goal.percent = parsePercentOption(parser.value(atMost), QStringLiteral("at-most"));
        } else if (parser.isSet(atLeast)) {
            q.goal.percent = parsePercentOption(parser.value(atLeast), QStringLiteral("at-least"));
        }
        if (parser.isSet(types)) {
            for (const QString &t : parser.value(types).split(u',')) {
                bool ok = false;
                // Trimming accepts "1, 2". An empty piece, as after a trailing comma in "1,",
                // fails toInt and is refused.
                const int ordinal = t.trimmed().toInt(&ok);
                if (!ok || ordinal < 1 || ordinal > unitTypeCount)
                    throw UsageError{QStringLiteral("--types: «%1» не номер типа юнита от 1 до %2")
                                         .arg(t, QString::number(unitTypeCount))};
                // A type named twice, as in "3,3", is refused.
                if (std::find(q.ordinals.begin(), q.ordinals.end(), ordinal) != q.ordinals.end())
                    throw UsageError{QStringLiteral("--types: тип %1 назван дважды").arg(ordinal)};
                q.ordinals.push_back(ordinal);
            }
        } else {
            q.ordinals = defaultQuestion().ordinals;
        }
        o.question = q;
    }
    return o;
}

/// The calculator's tables, made once and loaded afresh for every battle.
class Calculator
{
public:
    // The tables are built once per Calculator; runBatch keeps one Calculator for all of its
    // lines, and run() reloads the battle each time.
    Calculator()
    {
        defineUnitFields(m_units);
        loadBuiltInUnits(m_units);
        m_battle.RebuildSheet();
    }

    /// What the calculator window's buttons give for one battle; `oneLine` for batch output.
    QString run(const SavedBattle &saved, const Options &o, bool oneLine)
    {
        // These tables are rewritten whole by every load and read by nothing else, so no trial copy is needed.
        loadBattle(saved, m_battle, LoadTrial::None);
        switch (o.what) {
        case What::Results:
            return results(o.format, oneLine);
        case What::Post: {
            // As pressing "Результат" and then "Пост": the box holds the lines joined by line feeds.
            m_battle.Calculate();
            const QString post = m_battle.PostLines().join(u'\n');
            // The post is serialised as a one-element JSON array and its brackets are sliced off,
            // leaving a quoted JSON string on one line. For example, lines "a" and "b" give "a\nb"
            // with an escaped line feed.
            return oneLine ? QString::fromUtf8(QJsonDocument(QJsonArray{post}).toJson(QJsonDocument::Compact))
                                 .sliced(1)
                                 .chopped(1)
                           : post;
        }
        case What::Plan:
            // The question comes from the command line if given, then from the saved battle, then
            // defaultQuestion.
            return plan(o.question ? *o.question : saved.question.value_or(defaultQuestion()), o.format, oneLine);
        case What::Code:
            return encodeBattleCode(saved);
        case What::File: {
            const QByteArray file = encodeBattleFile(saved);
            // In one-line mode the file's JSON is re-emitted compactly; otherwise its final
            // character is dropped, because the callers add a line feed of their own.
            return QString::fromUtf8(oneLine ? QJsonDocument::fromJson(file).toJson(QJsonDocument::Compact)
                                             : file.chopped(1));
        }
        }
        // Reached only for a What value outside the enumerators; the result is then empty.
        return {};
    }

private:
    QString results(Format format, bool oneLine)
    {
        m_battle.Calculate();
        switch (format) {
        case Format::Tsv:
            // The last character of the multi-line TSV is dropped, because the callers append
            // their own line feed.
            return oneLine ? sheetTsvLine(m_battle.mdMain) : sheetTsv(m_battle.mdMain).chopped(1);
        case Format::Text:
            return sheetTextTable(m_battle.mdMain).chopped(1);
        case Format::Json: {
            QJsonObject o = sheetJson(m_battle.mdMain);
            // The outcome is worked out again from the sheet's input so the JSON can report the
            // strengths and fractions. When it stopped, only "decided": false is written.
            const BattleOutcome outcome = computeOutcome(m_battle.PeekInput());
            QJsonObject out{{QStringLiteral("decided"), !outcome.stopped}};
            if (!outcome.stopped) {
                out.insert(QStringLiteral("SA"), outcome.sa);
                out.insert(QStringLiteral("SD"), outcome.sd);
                out.insert(QStringLiteral("fA"), outcome.fA);
                out.insert(QStringLiteral("fD"), outcome.fD);
                // The rule character 'a' to 'd' becomes a one-letter string.
                out.insert(QStringLiteral("rule"), QString(QChar::fromLatin1(outcome.rule)));
            }
            o.insert(QStringLiteral("outcome"), out);
            // trimmed() drops the line feed that Indented output ends with, so the callers' own
            // line end is the only one.
            return QString::fromUtf8(
                       QJsonDocument(o).toJson(oneLine ? QJsonDocument::Compact : QJsonDocument::Indented))
                .trimmed();
        }
        }
        return {};
    }

    QString plan(const PlanRequest &q, Format format, bool oneLine)
    {
        const std::vector<PlanAnswer> answers = solvePlan(m_battle.PeekInput(), q);
        const QStringList captions = {QStringLiteral("Тип юнита"), QStringLiteral("Ответ"),
                                      QStringLiteral("Добавить"),  QStringLiteral("Станет"),
                                      QStringLiteral("Найм"),      QStringLiteral("Содержание"),
                                      QStringLiteral("Причина")};
        if (format == Format::Json) {
            QJsonArray list;
            for (const PlanAnswer &a : answers) {
                QJsonObject o{{QStringLiteral("unit"), a.ordinal},
                              {QStringLiteral("name"), a.name},
                              {QStringLiteral("state"), answerStateText(a.state)}};
                if (a.state == PlanAnswer::State::Found) {
                    o.insert(QStringLiteral("added"), qint64(a.added));
                    o.insert(QStringLiteral("count"), qint64(a.count()));
                    o.insert(QStringLiteral("hireCost"), qint64(a.hireCost));
                    o.insert(QStringLiteral("upkeep"), qint64(a.upkeep));
                } else {
                    o.insert(QStringLiteral("reason"), a.reason);
                }
                list.append(o);
            }
            const QJsonObject out{{QStringLiteral("goal"), q.goal.text()},
                                  {QStringLiteral("reinforce"), sideName(q.reinforce)},
                                  {QStringLiteral("answers"), list}};
            return QString::fromUtf8(
                       QJsonDocument(out).toJson(oneLine ? QJsonDocument::Compact : QJsonDocument::Indented))
                .trimmed();
        }
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        std::vector<QStringList> rows;
        for (const PlanAnswer &a : answers) {
            const bool found = a.state == PlanAnswer::State::Found;
            // A cell is empty for an answer that was not found. Text output groups digits in the
            // Russian locale, while TSV keeps plain digits.
            const auto number = [&](qint64 n) {
                return !found ? QString() : format == Format::Text ? russian.toString(n) : QString::number(n);
            };
            rows.push_back({a.name, answerStateText(a.state), number(a.added), number(a.count()), number(a.hireCost),
                            number(a.upkeep), found ? QString() : a.reason});
        }
        // In one-line mode there is no header, and every answer's seven cells go onto one
        // tab-separated line, so n answers give 7n fields.
        if (oneLine) {
            QStringList cells;
            for (const QStringList &r : rows)
                cells << r;
            return cells.join(u'\t');
        }
        if (format == Format::Tsv) {
            QStringList lines{captions.join(u'\t')};
            for (const QStringList &r : rows)
                lines << r.join(u'\t');
            return lines.join(u'\n');
        }
        // Each column is as wide as the longer of its caption and its widest cell.
        std::vector<qsizetype> widths;
        for (const QString &c : captions)
            widths.push_back(c.size());
        for (const QStringList &r : rows) {
            for (qsizetype i = 0; i < r.size(); ++i)
                widths[std::size_t(i)] = std::max(widths[std::size_t(i)], r[i].size());
        }
        QStringList lines;
        const auto line = [&](const QStringList &cells, bool header) {
            QStringList parts;
            for (qsizetype i = 0; i < cells.size(); ++i) {
                // In data rows, columns 2 to 5 (Добавить, Станет, Найм, Содержание) are
                // right-aligned; the header row stays left-aligned.
                const bool right = !header && i >= 2 && i <= 5;
                parts << (right ? cells[i].rightJustified(widths[std::size_t(i)])
                                : cells[i].leftJustified(widths[std::size_t(i)]));
            }
            QString s = parts.join(QStringLiteral("  "));
            // The padding of the last column is stripped, so no line ends in spaces.
            while (s.endsWith(u' '))
                s.chop(1);
            lines << s;
        };
        line(captions, true);
        for (const QStringList &r : rows)
            line(r, false);
        // The Text form opens with a line that states the goal and the side being reinforced.
        return QStringLiteral("Цель: %1, усиливается %2\n").arg(q.goal.text(), sideName(q.reinforce)) +
               lines.join(u'\n');
    }

    // m_units is declared before m_battle, so it is constructed first and its address is ready
    // when m_battle's initialiser takes it.
    MemTable m_units;
    BattleSheet m_battle{&m_units};
};

/// Reads all of standard input, at most `limit` + 1 bytes.
QByteArray readStdin(qsizetype limit)
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        throw Error(QStringLiteral("Не удалось прочитать стандартный ввод: %1").arg(in.errorString()));
    // Reading one byte past `limit` lets the caller tell an input that is too long (size > limit)
    // from one that is exactly at the limit.
    return in.read(limit + 1);
}

int runSingle(const Options &o)
{
    QByteArray text;
    if (o.code)
        text = o.code->toUtf8();
    else if (o.path.isEmpty() || o.path == u"-")
        text = readStdin(maxBattleFileSize);
    else
        text = readBattleFile(o.path);
    // The same size check covers a code, standard input and a file.
    if (text.size() > maxBattleFileSize)
        throw Error(QStringLiteral("Битва больше %1 КиБ").arg(maxBattleFileSize / 1024));
    // The tables are built only after the input has been read and has passed the size check.
    Calculator calculator;
    writeOut(calculator.run(decodeBattle(text), o, false) + u'\n');
    return 0;
}

int runBatch(const Options &o)
{
    QFile in;
    if (o.path.isEmpty() || o.path == u"-") {
        if (!in.open(stdin, QIODevice::ReadOnly))
            throw Error(QStringLiteral("Не удалось прочитать стандартный ввод: %1").arg(in.errorString()));
    } else {
        openBattleFile(in, o.path);
    }
    Calculator calculator;
    int status = 0;
    qint64 number = 0;
    // A line is read in bounded pieces, so one endless line cannot fill memory.
    const qint64 limit = maxBattleFileSize + 2;
    while (!in.atEnd()) {
        QByteArray line = in.readLine(limit);
        if (line.isEmpty())
            break; // the end of a pipe shows only when a read finds nothing; an empty line still holds its line end
        ++number;
        bool tooLong = false;
        // The rest of an overlong line is read and dropped piece by piece, so the next iteration
        // starts at the next input line. Any extra piece marks the line as too long.
        for (QByteArray piece = line; !piece.endsWith('\n');) {
            piece = in.readLine(limit);
            if (piece.isEmpty())
                break;
            tooLong = true;
        }
        // Both LF and CR are stripped, so files with CRLF line ends decode the same way.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        try {
            if (tooLong)
                throw Error(QStringLiteral("Строка длиннее %1 КиБ").arg(maxBattleFileSize / 1024));
            // A blank input line gives a blank output line, which keeps the output aligned with
            // the input.
            if (line.trimmed().isEmpty()) {
                writeOut(QStringLiteral("\n"));
                continue;
            }
            writeOut(calculator.run(decodeBattle(line), o, true) + u'\n');
        } catch (const Error &e) {
            // The output keeps one line per input line: a refused battle leaves an empty one.
            writeOut(QStringLiteral("\n"));
            // `number` counts input lines from 1, blank and overlong ones included.
            writeErr(QStringLiteral("строка %1: %2").arg(number).arg(e.message()));
            // The status stays 1 even when later lines succeed.
            status = exitRefused;
            if (o.stopOnError)
                break;
        }
    }
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    // The QCoreApplication must exist before arguments() and the application name are used.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvane-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));
    QCommandLineParser parser;
    Options o;
    try {
        // parseOptions reports problems only as UsageError, and each one exits with 2.
        o = parseOptions(parser, QCoreApplication::arguments());
    } catch (const UsageError &e) {
        writeErr(e.message);
        writeErr(QStringLiteral("справка: orvane-cli --help"));
        return exitUsage;
    }
    // Help and version are handled here, after parsing, because parseOptions returns early without
    // checking the other options.
    if (parser.isSet(QStringLiteral("help"))) {
        writeOut(russianHelp(parser.helpText()));
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        writeOut(QStringLiteral("orvane-cli %1\n").arg(QCoreApplication::applicationVersion()));
        return 0;
    }
    try {
        // In batch mode, each line's Error is handled inside runBatch, so only a failure to open
        // the input reaches this handler; in single mode any Error does.
        return o.batch ? runBatch(o) : runSingle(o);
    } catch (const Error &e) {
        writeErr(e.message());
        return exitRefused;
    }
}
