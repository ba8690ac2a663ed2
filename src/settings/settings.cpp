#include "settings/settings.h"

#include "core/error.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <cerrno>
#include <cstring>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shlobj.h>
#endif

namespace orvane {

namespace {

/// How much of the offending line an error message quotes.
constexpr int quotedCharacters = 40;

/// Length of the line break at i, or 0: XML counts "\r\n", "\r" and "\n" each as one break.
qsizetype lineBreakAt(QStringView text, qsizetype i)
{
    if (text[i] == u'\n')
        return 1;
    if (text[i] == u'\r')
        return i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
    return 0;
}

/// Moves i past one character, or past one line break, which adds one to line.
void stepOver(QStringView text, qsizetype &i, qint64 &line)
{
    const qsizetype length = lineBreakAt(text, i);
    line += length ? 1 : 0;
    i += length ? length : 1;
}

/// The 1-based number of the line that holds position pos.
qint64 lineOf(QStringView text, qsizetype pos)
{
    qint64 line = 1;
    for (qsizetype i = 0; i < pos && i < text.size();)
        stepOver(text, i, line);
    return line;
}

/// The first characters of a line, fit for a message box: control and other invisible characters become U+FFFD.
QString quotedLine(QStringView text, qint64 line)
{
    qsizetype i = 0;
    for (qint64 current = 1; current < line && i < text.size();)
        stepOver(text, i, current);
    QString quoted;
    for (int count = 0; count < quotedCharacters && i < text.size() && !lineBreakAt(text, i); ++count) {
        char32_t c = text[i].unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        if (c == u'\t')
            c = u' ';
        else if (!QChar::isPrint(c))
            c = QChar::ReplacementCharacter;
        quoted.append(QChar::fromUcs4(c));
        i += length;
    }
    return quoted;
}

/// Every error about the file's content is worded here: "<reason> (line <n>): <start of that line>".
[[noreturn]] void throwAt(QString reason, QStringView text, qint64 line)
{
    // Parser reasons end in a full stop, and the error box adds one after the quoted line.
    if (reason.endsWith(u'.'))
        reason.chop(1);
    QString message = QStringLiteral("%1 (line %2)").arg(reason, QString::number(line));
    if (const QString quoted = quotedLine(text, line); !quoted.isEmpty())
        message += QStringLiteral(": ") + quoted;
    throw Error(message);
}

struct DecodedFile
{
    QString text;
    QString problem;         ///< why the bytes are not text in their encoding; empty when they are
    qsizetype problemAt = 0; ///< where in text the problem shows
};

/// The encoding that the XML declaration names; without a byte-order mark the declaration is in ASCII.
QByteArray declaredEncoding(const QByteArray &data)
{
    static const QRegularExpression declaration(
        QStringLiteral(R"(^<\?xml\s[^?>]*?\bencoding\s*=\s*(["'])([A-Za-z][A-Za-z0-9._-]*)\1)"));
    const QRegularExpressionMatch match = declaration.match(QString::fromLatin1(data.left(1024)));
    return match.hasMatch() ? match.captured(2).toLatin1() : QByteArray();
}

/// Decodes the file as XML reads it: a byte-order mark (or the UTF-16/32 pattern of a leading '<'), else the declared
/// encoding, else UTF-8. The parser is then given this text, so the markup checks see exactly what it parses: an
/// encoding such as UTF-7 can spell '<' without the byte '<'.
DecodedFile decodeFile(const QByteArray &data)
{
    DecodedFile decoded;
    QStringDecoder decoder;
    QString encodingName;
    bool declared = false;
    if (const auto detected = QStringConverter::encodingForData(data, u'<')) {
        decoder = QStringDecoder(*detected);
        encodingName = QString::fromLatin1(QStringConverter::nameForEncoding(*detected));
    } else if (const QByteArray name = declaredEncoding(data); !name.isEmpty()) {
        decoder = QStringDecoder(name.constData());
        encodingName = QString::fromLatin1(name);
        declared = true;
    } else {
        decoder = QStringDecoder(QStringConverter::Utf8);
        encodingName = QStringLiteral("UTF-8");
    }
    if (!decoder.isValid()) {
        decoded.text = QString::fromUtf8(data);
        decoded.problem = QStringLiteral("Encoding %1 is unsupported").arg(encodingName);
        return decoded;
    }
    decoded.text = decoder.decode(data);
    if (declared && !decoded.text.startsWith(QLatin1String("<?xml"))) {
        // The encoding cannot even read the declaration that names it (UTF-16 named in a file of single bytes).
        decoded.text = QString::fromUtf8(data);
        decoded.problem = QStringLiteral("The settings file is not in its declared encoding %1").arg(encodingName);
    } else if (decoder.hasError()) {
        decoded.problem = QStringLiteral("The settings file is not valid %1").arg(encodingName);
        decoded.problemAt = decoded.text.indexOf(QChar::ReplacementCharacter);
        if (decoded.problemAt < 0)
            decoded.problemAt = decoded.text.size();
    }
    return decoded;
}

struct Violation
{
    qsizetype at = 0;
    QString reason;
};

/// Finds the markup that the parser itself handles badly, before the parser sees it: a DTD internal subset (entity
/// expansion, parameter entities expanded while the DTD is read, default attributes copied into every element, the
/// parser accepts a DOCTYPE even inside the root element) and elements with too many attributes (the parser compares
/// each name with every earlier one). Everything else is left for the parser to judge.
std::optional<Violation> findUnsafeMarkup(QStringView text)
{
    const qsizetype size = text.size();
    const auto skipPast = [&](qsizetype from, QStringView end) {
        const qsizetype found = text.indexOf(end, from);
        return found < 0 ? size : found + end.size();
    };
    for (qsizetype i = text.indexOf(u'<'); i >= 0; i = i < size ? text.indexOf(u'<', i) : -1) {
        const QStringView rest = text.sliced(i);
        if (rest.startsWith(u"<!--")) {
            i = skipPast(i + 4, u"-->");
        } else if (rest.startsWith(u"<![CDATA[")) {
            i = skipPast(i + 9, u"]]>");
        } else if (rest.startsWith(u"<?")) {
            i = skipPast(i + 2, u"?>");
        } else {
            // A tag or declaration runs to the first '>' outside quotes. In a DOCTYPE any '[' counts, quoted or not,
            // so that no reading of its quotes can hide an internal subset.
            const bool doctype = rest.startsWith(u"<!DOCTYPE");
            int attributes = 0;
            char16_t quote = 0;
            qsizetype j = i + 1;
            for (; j < size; ++j) {
                const char16_t c = text[j].unicode();
                if (doctype && c == u'[')
                    return Violation{
                        i, QStringLiteral("Entity and other declarations in <!DOCTYPE [...]> are not accepted")};
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == u'"' || c == u'\'') {
                    quote = c;
                } else if (c == u'>') {
                    break;
                } else if (c == u'=' && ++attributes > maxSettingsAttributes) {
                    return Violation{
                        i, QStringLiteral("An element has more than %1 attributes").arg(maxSettingsAttributes)};
                }
            }
            i = j + 1;
        }
    }
    return std::nullopt;
}

/// The streaming pass: reports what the parser finds wrong, or the violation, whichever comes first in the text, and
/// refuses deep nesting before the document model is built.
void checkWithParser(QStringView text, const std::optional<Violation> &violation)
{
    // The parser reads only up to a violation: what lies past it is what the parser must not be given.
    QXmlStreamReader reader(text.first(violation ? violation->at : text.size()).toString());
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > maxSettingsDepth)
            throwAt(QStringLiteral("Elements are nested more than %1 levels deep").arg(maxSettingsDepth), text,
                    reader.lineNumber());
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    if (violation && reader.error() != QXmlStreamReader::NotWellFormedError)
        throwAt(violation->reason, text, lineOf(text, violation->at));
    if (reader.hasError())
        throwAt(reader.errorString(), text, reader.lineNumber());
}

} // namespace

QString appDataFolder()
{
#ifdef Q_OS_WIN
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)))
        return {};
    return QDir::fromNativeSeparators(QString::fromWCharArray(path));
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#endif
}

QString settingsFolderPath(const QString &appData, const QString &title)
{
    QString folder = QDir::fromNativeSeparators(appData);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + title;
}

QString settingsFilePath(const QString &folder, const QString &title)
{
    return folder + u'/' + title + QStringLiteral(".xml");
}

void ensureSettingsFolder(const QString &folder)
{
    // One level only: a missing parent means the platform folder is gone, which is not ours to recreate.
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder);
}

void loadSettingsDocument(QDomDocument &doc, const QString &file)
{
    doc = QDomDocument();
    const auto absent = [&] { doc.appendChild(doc.createElement(QStringLiteral("ROOT"))); };
    QFile input(file);
    const auto unreadable = [&] {
        return Error(QStringLiteral("Cannot read the settings file %1: %2")
                         .arg(QDir::toNativeSeparators(file), input.errorString()));
    };
    // Only a regular file counts: a directory, a pipe or a device of that name is as good as none.
#ifdef Q_OS_UNIX
    // Opened first and without blocking, then judged by what was opened: a name checked and then opened could be
    // swapped for a pipe in between, whose opening waits for a writer that never comes.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (!QFileInfo(file).isFile())
            return absent();
        throw Error(QStringLiteral("Cannot read the settings file %1: %2")
                        .arg(QDir::toNativeSeparators(file), QString::fromLocal8Bit(std::strerror(errno))));
    }
    struct stat opened = {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return absent();
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!input.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw unreadable();
    }
    const qint64 size = opened.st_size;
#else
    const QFileInfo info(file);
    if (!info.isFile())
        return absent();
    if (!input.open(QIODevice::ReadOnly))
        throw unreadable();
    const qint64 size = info.size();
#endif
    // A bounded read: a file that grows after the size check still cannot fill memory.
    const bool tooLarge = size > maxSettingsFileSize;
    const QByteArray data = input.read(tooLarge ? maxSettingsFileSize : maxSettingsFileSize + 1);
    if (input.error() != QFileDevice::NoError)
        throw unreadable();
    input.close();

    if (tooLarge || data.size() > maxSettingsFileSize) {
        // Reported at the line where the bound falls, from the part below it.
        const QString text = decodeFile(data.left(maxSettingsFileSize)).text;
        throwAt(QStringLiteral("The settings file is larger than %1 KiB").arg(maxSettingsFileSize / 1024), text,
                lineOf(text, text.size()));
    }
    if (data.isEmpty())
        throw Error(QStringLiteral("The settings file %1 is empty").arg(QDir::toNativeSeparators(file)));

    const DecodedFile decoded = decodeFile(data);
    if (!decoded.problem.isEmpty())
        throwAt(decoded.problem, decoded.text, lineOf(decoded.text, decoded.problemAt));
    checkWithParser(decoded.text, findUnsafeMarkup(decoded.text));

    QDomDocument parsed;
    QString reason;
    int line = 0;
    if (!parsed.setContent(decoded.text, false, &reason, &line))
        throwAt(reason, decoded.text, line);
    doc = parsed;
}

} // namespace orvane
