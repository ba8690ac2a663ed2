/*
 * Stores battles as indented JSON documents, loads them back with messages that give the path to
 * each bad field, and moves them between disk and memory. writeBattleFile encodes with
 * encodeBattleFile and writes through QSaveFile. readBattleFile opens the file with openBattleFile
 * and returns at most maxBattleFileSize bytes for decoding. decodeBattleFile bounds the size and
 * parses with QJsonDocument, then runs a second scan for duplicate keys, then reads each section
 * into a copy of the built-in battle and validates the result. decodeBattle looks at the first
 * non-blank character and passes the text either to the JSON reader or to decodeBattleCode.
 */
#include "share/battlefile.h"

#include "core/error.h"
#include "share/battlecode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>

#include <cmath>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace orvane {

namespace {

// Prefix of file messages and the source name passed to validateBattle.
const QString fileSource = QStringLiteral("Файл битвы");
// The exact string the "format" field must hold, and the one encodeBattleFile writes.
const QString formatMarker = QStringLiteral("orvane-battle");

// Index 0 corresponds to Side::Attack and Goal::Bound::AtMost, index 1 to the other value. Both
// the encoder and the choice() results rely on this order.
constexpr const char16_t *sideNames[] = {u"attack", u"defence"};
constexpr const char16_t *boundNames[] = {u"atMost", u"atLeast"};

// Joins source, place and problem with colons, for example "<source>: «sheet[2]», поле unit:
// <problem>".
[[noreturn]] void fail(const QString &where, const QString &what)
{
    throw Error(QStringLiteral("%1: %2: %3").arg(fileSource, where, what));
}

/// Line and column (from 1) of a byte offset in UTF-8 text, counting characters, not bytes.
std::pair<int, int> lineAndColumn(QByteArrayView text, qsizetype offset)
{
    // Every byte that is not a UTF-8 continuation byte (10xxxxxx) moves the column by one. In "é:"
    // the two bytes of é advance it once, so ':' is at column 2. Offsets past the end stop at the
    // end of the text.
    int line = 1;
    int column = 1;
    for (qsizetype i = 0; i < offset && i < text.size(); ++i) {
        const auto b = std::uint8_t(text[i]);
        if (b == '\n') {
            ++line;
            column = 1;
        } else if ((b & 0xc0) != 0x80) {
            ++column;
        }
    }
    return {line, column};
}

/// QJsonDocument keeps the last of two equal keys without a word, so a second pass over text that already parsed
/// finds them: it only needs to tell strings, keys and nesting apart.
void refuseDuplicateKeys(QByteArrayView text)
{
    // One level per open object or array: the keys seen so far, the level's path for messages, the
    // element index for arrays, the last key for objects, and whether the next string in an object
    // is a key.
    struct Level
    {
        bool object;
        QSet<QString> keys;
        QString path;
        int index = 0;
        QString key;
        bool expectKey = false;
    };
    std::vector<Level> stack;
    // Builds the path of a child that is about to open. Inside object "question" under key "types"
    // it gives "question.types"; the third element of "units" gives "units[2]".
    const auto childPath = [&]() {
        if (stack.empty())
            return QString();
        const Level &l = stack.back();
        return l.object ? (l.path.isEmpty() ? l.key : l.path + u'.' + l.key)
                        : l.path + QStringLiteral("[%1]").arg(l.index);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            const qsizetype start = i;
            // Skips the character after each backslash, so an escaped quote does not end the
            // string.
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\')
                    ++i;
            }
            // Only strings in key position are checked. A string value leaves expectKey false and
            // is passed over.
            if (!stack.empty() && stack.back().object && stack.back().expectKey) {
                Level &l = stack.back();
                const QByteArray token = "[" + text.sliced(start, i - start + 1).toByteArray() + "]";
                const QString key = QJsonDocument::fromJson(token).array().at(0).toString();
                if (l.keys.contains(key)) {
                    const auto [line, column] = lineAndColumn(text, start);
                    // One arg() call: a key may itself hold "%1", which a second call would fill in.
                    throw Error(QStringLiteral("%1: ключ «%2» повторяется в %3 (строка %4, столбец %5)")
                                    .arg(fileSource, key,
                                         l.path.isEmpty() ? QStringLiteral("корне документа")
                                                          : QStringLiteral("«%1»").arg(l.path),
                                         QString::number(line), QString::number(column)));
                }
                l.keys.insert(key);
                l.key = key;
                l.expectKey = false;
            }
        } else if (c == '{' || c == '[') {
            const QString path = childPath();
            // A new object expects a key at once; arrays never do.
            stack.push_back({c == '{', {}, path, 0, {}, c == '{'});
        } else if (c == '}' || c == ']') {
            // The text has already parsed as a single document, so brackets are balanced and there
            // is always a level to pop.
            stack.pop_back();
        } else if (c == ',' && !stack.empty()) {
            if (stack.back().object)
                stack.back().expectKey = true;
            else
                ++stack.back().index;
        }
    }
}

// Describes a wrong value for messages; text is cut to its first 20 characters.
QString typeName(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("логическое значение");
    case QJsonValue::Double:
        return QStringLiteral("число");
    case QJsonValue::String:
        return QStringLiteral("текст «%1»").arg(v.toString().left(20));
    case QJsonValue::Array:
        return QStringLiteral("массив");
    case QJsonValue::Object:
        return QStringLiteral("объект");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("ничего");
}

/// A whole number; text, fractions and numbers beyond 64 bits are refused. Range checks come later.
qint64 wholeNumber(const QJsonValue &v, const QString &where)
{
    // Anything that is not a JSON number is refused here, including numbers written as text.
    if (!v.isDouble())
        fail(where, QStringLiteral("ожидалось целое число, а записано %1").arg(typeName(v)));
    // When Qt holds the number as a 64-bit integer, the variant is LongLong and the value returns
    // exactly. Otherwise there is only a double: 1.5 fails as not whole, and 1e20 fails as out of
    // range.
    const QVariant n = v.toVariant();
    if (n.typeId() == QMetaType::LongLong)
        return n.toLongLong();
    const double d = v.toDouble();
    if (std::trunc(d) != d)
        fail(where, QStringLiteral("%1 не целое число").arg(d, 0, 'g', 17));
    fail(where, QStringLiteral("число %1 вне допустимого диапазона").arg(d, 0, 'g', 17));
}

// JSON null becomes an empty cell; any other value must be a whole number.
SavedCell cell(const QJsonValue &v, const QString &where)
{
    return v.isNull() ? SavedCell() : SavedCell(wholeNumber(v, where));
}

QJsonObject object(const QJsonValue &v, const QString &where)
{
    if (!v.isObject())
        fail(where, QStringLiteral("ожидался объект, а записано %1").arg(typeName(v)));
    return v.toObject();
}

QJsonArray array(const QJsonValue &v, const QString &where)
{
    if (!v.isArray())
        fail(where, QStringLiteral("ожидался массив, а записано %1").arg(typeName(v)));
    return v.toArray();
}

// Tells a missing key apart from a key set to null, which the caller may accept.
QJsonValue required(const QJsonObject &o, const QString &key, const QString &where)
{
    const auto it = o.constFind(key);
    if (it == o.constEnd())
        fail(where, QStringLiteral("нет поля «%1»").arg(key));
    return *it;
}

// Returns the index of the matching name, so "defence" gives 1. Non-strings and unknown strings
// fail with a message that lists every allowed spelling.
template <std::size_t N> int choice(const QJsonValue &v, const char16_t *const (&names)[N], const QString &where)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (v.isString() && v.toString() == QStringView(names[i]))
            return int(i);
    }
    QStringList allowed;
    for (const char16_t *n : names)
        allowed << QStringLiteral("«%1»").arg(QString::fromUtf16(n));
    fail(where, QStringLiteral("ожидалось %1, а записано %2").arg(allowed.join(QStringLiteral(" или ")), typeName(v)));
}

// An empty cell is written as JSON null, the form cell() reads back as empty.
QJsonValue jsonCell(const SavedCell &c)
{
    return c ? QJsonValue(*c) : QJsonValue(QJsonValue::Null);
}

} // namespace

// Every unit and every row is written with all of its fields, so the file does not depend on the
// reader's built-in values. The battle is validated first, as in the code encoder.
QByteArray encodeBattleFile(const SavedBattle &battle)
{
    validateBattle(battle, fileSource);
    QJsonObject root;
    root.insert(QStringLiteral("format"), formatMarker);
    root.insert(QStringLiteral("version"), battleFileVersion);
    QJsonArray units;
    for (const SavedUnit &u : battle.units) {
        QJsonObject o;
        // A unit without its own name gets NAME: null; the key is always present because the
        // decoder requires it.
        o.insert(QStringLiteral("NAME"), u.name ? QJsonValue(*u.name) : QJsonValue(QJsonValue::Null));
        for (int i = 0; i < savedUnitNumberCount; ++i)
            o.insert(savedUnitNumberField(i), jsonCell(u.numbers[std::size_t(i)]));
        units.append(o);
    }
    root.insert(QStringLiteral("units"), units);
    QJsonArray sheet;
    for (int ordinal = 1; ordinal <= unitTypeCount; ++ordinal) {
        const SavedRow &r = battle.rows[std::size_t(ordinal - 1)];
        QJsonObject o;
        o.insert(QStringLiteral("unit"), ordinal);
        o.insert(QStringLiteral("AMOUNT_A"), jsonCell(r.amountA));
        o.insert(QStringLiteral("AMOUNT_D"), jsonCell(r.amountD));
        // A worked-out sum is left out entirely, a cleared sum is written as null and a typed sum
        // as its number. These are the three states the decoder tells apart.
        for (int i = 0; i < 4; ++i) {
            if (r.sums[std::size_t(i)])
                o.insert(savedSumField(i), jsonCell(*r.sums[std::size_t(i)]));
        }
        sheet.append(o);
    }
    root.insert(QStringLiteral("sheet"), sheet);
    if (battle.question) {
        const PlanRequest &q = *battle.question;
        QJsonObject o;
        o.insert(QStringLiteral("reinforce"), QString::fromUtf16(sideNames[q.reinforce == Side::Attack ? 0 : 1]));
        o.insert(QStringLiteral("measured"), QString::fromUtf16(sideNames[q.goal.measured == Side::Attack ? 0 : 1]));
        o.insert(QStringLiteral("bound"), QString::fromUtf16(boundNames[q.goal.bound == Goal::Bound::AtMost ? 0 : 1]));
        o.insert(QStringLiteral("percent"), q.goal.percent);
        QJsonArray types;
        for (const int t : q.ordinals)
            types.append(t);
        o.insert(QStringLiteral("types"), types);
        root.insert(QStringLiteral("question"), o);
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Checks run in a fixed order: size, JSON syntax, root type, duplicate keys, format marker,
// version, then the sections. Each later check can rely on the earlier ones having passed.
SavedBattle decodeBattleFile(QByteArrayView json)
{
    // The size check comes before parsing, which bounds the memory the parser can use.
    if (json.size() > maxBattleFileSize)
        throw Error(QStringLiteral("%1 больше %2 КиБ").arg(fileSource).arg(maxBattleFileSize / 1024));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError) {
        // The parser's byte offset is turned into a line and column that count characters.
        const auto [line, column] = lineAndColumn(json, error.offset);
        throw Error(QStringLiteral("%1 не является документом JSON: %2 (строка %3, столбец %4)")
                        .arg(fileSource, error.errorString())
                        .arg(line)
                        .arg(column));
    }
    if (!doc.isObject())
        throw Error(QStringLiteral("%1: корень документа должен быть объектом").arg(fileSource));
    // Runs only after parsing succeeded, so the scanner can rely on the JSON being well formed.
    refuseDuplicateKeys(json);
    const QJsonObject root = doc.object();

    const QJsonValue format = root.value(QStringLiteral("format"));
    // A missing "format" gives an undefined value, which fails this comparison just like a wrong
    // string.
    if (format != QJsonValue(formatMarker))
        throw Error(QStringLiteral("Это не файл битвы Orvane: поле «format» должно быть «%1»").arg(formatMarker));
    const qint64 version = wholeNumber(required(root, QStringLiteral("version"), QStringLiteral("«version»")),
                                       QStringLiteral("«version»"));
    if (version > battleFileVersion)
        throw Error(QStringLiteral("%1 создан более новой версией Orvane (формат %2); эта версия читает форматы до %3")
                        .arg(fileSource)
                        .arg(version)
                        .arg(battleFileVersion));
    // Versions are compared as whole numbers, so 0 and negative values land here.
    if (version < 1)
        fail(QStringLiteral("«version»"), QStringLiteral("нет формата %1").arg(version));

    // Sections left out of the file keep the built-in values: no "units" means the built-in unit
    // table, and missing rows or keys mean the built-in cells.
    SavedBattle b = SavedBattle::builtIn();
    if (root.contains(QStringLiteral("units"))) {
        const QJsonArray units = array(root.value(QStringLiteral("units")), QStringLiteral("«units»"));
        // The unit table is all or nothing: exactly one entry per unit type, in order.
        if (units.size() != unitTypeCount)
            fail(QStringLiteral("«units»"),
                 QStringLiteral("типов юнитов должно быть %1, а записано %2").arg(unitTypeCount).arg(units.size()));
        for (int k = 0; k < unitTypeCount; ++k) {
            const QString where = QStringLiteral("«units[%1]»").arg(k);
            const QJsonObject o = object(units.at(k), where);
            SavedUnit &u = b.units[std::size_t(k)];
            // NAME must be present, but it may be null, meaning the unit has no name of its own.
            const QJsonValue name = required(o, QStringLiteral("NAME"), where);
            if (!name.isNull() && !name.isString())
                fail(where + QStringLiteral(", поле NAME"),
                     QStringLiteral("ожидался текст, а записано %1").arg(typeName(name)));
            u.name = name.isNull() ? std::nullopt : std::optional<QString>(name.toString());
            for (int i = 0; i < savedUnitNumberCount; ++i) {
                const QString field = savedUnitNumberField(i);
                u.numbers[std::size_t(i)] = cell(required(o, field, where), where + QStringLiteral(", поле ") + field);
            }
        }
    }
    if (root.contains(QStringLiteral("sheet"))) {
        const QJsonArray sheet = array(root.value(QStringLiteral("sheet")), QStringLiteral("«sheet»"));
        // Rows may come in any order and may be left out, because "unit" identifies each one; seen
        // refuses a second row for the same type.
        std::array<bool, unitTypeCount> seen{};
        for (qsizetype k = 0; k < sheet.size(); ++k) {
            const QString where = QStringLiteral("«sheet[%1]»").arg(k);
            const QJsonObject o = object(sheet.at(k), where);
            const qint64 ordinal =
                wholeNumber(required(o, QStringLiteral("unit"), where), where + QStringLiteral(", поле unit"));
            if (ordinal < 1 || ordinal > unitTypeCount)
                fail(where + QStringLiteral(", поле unit"), QStringLiteral("нет типа юнита с номером %1").arg(ordinal));
            if (seen[std::size_t(ordinal - 1)])
                fail(where + QStringLiteral(", поле unit"),
                     QStringLiteral("тип юнита %1 уже был в листе").arg(ordinal));
            seen[std::size_t(ordinal - 1)] = true;
            SavedRow &r = b.rows[std::size_t(ordinal - 1)];
            // Missing keys keep the built-in value. A null key gives an empty cell; for a sum,
            // null means cleared and an absent key means worked out.
            if (o.contains(QStringLiteral("AMOUNT_A")))
                r.amountA = cell(o.value(QStringLiteral("AMOUNT_A")), where + QStringLiteral(", поле AMOUNT_A"));
            if (o.contains(QStringLiteral("AMOUNT_D")))
                r.amountD = cell(o.value(QStringLiteral("AMOUNT_D")), where + QStringLiteral(", поле AMOUNT_D"));
            for (int i = 0; i < 4; ++i) {
                if (o.contains(savedSumField(i)))
                    r.sums[std::size_t(i)] =
                        cell(o.value(savedSumField(i)), where + QStringLiteral(", поле ") + savedSumField(i));
            }
        }
    }
    // A "question" that is absent or null both leave the battle without a planner question.
    if (root.contains(QStringLiteral("question")) && !root.value(QStringLiteral("question")).isNull()) {
        const QString where = QStringLiteral("«question»");
        const QJsonObject o = object(root.value(QStringLiteral("question")), where);
        PlanRequest q;
        q.reinforce = choice(required(o, QStringLiteral("reinforce"), where), sideNames,
                             where + QStringLiteral(", поле reinforce")) == 0
                          ? Side::Attack
                          : Side::Defence;
        q.goal.measured = choice(required(o, QStringLiteral("measured"), where), sideNames,
                                 where + QStringLiteral(", поле measured")) == 0
                              ? Side::Attack
                              : Side::Defence;
        q.goal.bound =
            choice(required(o, QStringLiteral("bound"), where), boundNames, where + QStringLiteral(", поле bound")) == 0
                ? Goal::Bound::AtMost
                : Goal::Bound::AtLeast;
        const qint64 percent =
            wholeNumber(required(o, QStringLiteral("percent"), where), where + QStringLiteral(", поле percent"));
        // Range checks happen before the int cast, so out-of-range values appear in the message
        // unchanged.
        if (percent < 0 || percent > 100)
            fail(where + QStringLiteral(", поле percent"), QStringLiteral("%1 вне диапазона от 0 до 100").arg(percent));
        q.goal.percent = int(percent);
        const QJsonArray types =
            array(required(o, QStringLiteral("types"), where), where + QStringLiteral(", поле types"));
        // The length is checked before the elements are read, so an oversized array fails without
        // being walked.
        if (types.size() > unitTypeCount)
            fail(where + QStringLiteral(", поле types"), QStringLiteral("типов больше %1").arg(unitTypeCount));
        for (qsizetype i = 0; i < types.size(); ++i) {
            const QString at = where + QStringLiteral(", types[%1]").arg(i);
            const qint64 t = wholeNumber(types.at(i), at);
            if (t < 1 || t > unitTypeCount)
                fail(at, QStringLiteral("нет типа юнита с номером %1").arg(t));
            q.ordinals.push_back(int(t));
        }
        b.question = std::move(q);
    }
    // The last step is the same validateBattle call the encoder makes.
    validateBattle(b, fileSource);
    return b;
}

// Leading blanks are skipped. A '{' or '[' sends the text to the JSON reader, where a root array
// then fails the object check. Anything else, including empty or all-blank text, is treated as a
// code and gets the code's messages.
SavedBattle decodeBattle(QByteArrayView text)
{
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (c == '{' || c == '[')
            return decodeBattleFile(text);
        break;
    }
    // The same coarse bound decodeBattleCode applies, checked here before the bytes are converted
    // to UTF-16.
    if (text.size() > 8 * maxBattleCodeLength)
        throw Error(QStringLiteral("Код битвы длиннее %1 символов").arg(maxBattleCodeLength));
    return decodeBattleCode(QString::fromUtf8(text));
}

// On success, input is open read-only on a regular file; on failure an Error names the path in
// native form. On Unix the non-blocking open and the fstat of the descriptor itself mean the file
// that is judged is the file that is read. O_CLOEXEC keeps the descriptor out of child processes.
void openBattleFile(QFile &input, const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    const auto unreadable = [&](const QString &reason) {
        return Error(QStringLiteral("Не удалось прочитать файл битвы %1: %2").arg(shown, reason));
    };
    const QString notAFile = QStringLiteral("это не обычный файл");
#ifdef Q_OS_UNIX
    // Opened without blocking and judged by what was opened, so a pipe put in its place cannot hang the reader.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw unreadable(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat opened = {};
    // The descriptor is checked, not the path, so swapping the path after open has no effect. The
    // descriptor is closed here before throwing, because no QFile owns it yet.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        throw unreadable(notAFile);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Blocking mode is restored before input takes the descriptor. With AutoCloseHandle, input
    // closes it from now on; if opening fails, it is closed here instead.
    if (!input.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw unreadable(input.errorString());
    }
#else
    // Here the path is checked and then opened in a separate step.
    if (!QFileInfo(path).isFile())
        throw unreadable(notAFile);
    input.setFileName(path);
    if (!input.open(QIODevice::ReadOnly))
        throw unreadable(input.errorString());
#endif
}

// Returns the raw bytes; decoding is left to the caller.
QByteArray readBattleFile(const QString &path)
{
    QFile input;
    openBattleFile(input, path);
    const QString shown = QDir::toNativeSeparators(path);
    // A bounded read: a file that grows while it is read still cannot fill memory.
    const QByteArray data = input.read(maxBattleFileSize + 1);
    // A read error is reported even when some data arrived.
    if (input.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Не удалось прочитать файл битвы %1: %2").arg(shown, input.errorString()));
    // Reading one byte past the limit is what shows the file is too large: data of
    // maxBattleFileSize + 1 bytes means more was there.
    if (data.size() > maxBattleFileSize)
        throw Error(
            QStringLiteral("%1 %2 больше %3 КиБ").arg(fileSource, shown, QString::number(maxBattleFileSize / 1024)));
    return data;
}

// Encoding happens before the file is opened, so a battle that fails validation never touches the
// disk.
void writeBattleFile(const QString &path, const SavedBattle &battle)
{
    const QByteArray data = encodeBattleFile(battle);
    QSaveFile out(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // or short write leaves any earlier file as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        throw Error(QStringLiteral("Не удалось записать файл битвы %1: %2")
                        .arg(QDir::toNativeSeparators(path), out.errorString()));
}

} // namespace orvane
