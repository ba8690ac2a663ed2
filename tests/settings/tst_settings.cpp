/*
 * Tests how the settings layer builds its folder and file paths, creates the settings folder, and
 * loads the settings XML into a QDomDocument, from plain files to hostile and malformed ones. init
 * gives each test, and each data row, a fresh temporary directory. Loads start from a stale
 * document, so a load that leaves it alone shows. Failures are caught as messages through errorOf
 * and compared whole: the reason, the native path, the line number and the start of that line. On
 * Linux, open and open64 are replaced for the whole process, so that one armed path becomes a pipe
 * at the moment it is opened.
 */
#include "core/error.h"
#include "errorof.h"
#include "settings/settings.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>

#ifdef Q_OS_LINUX
#include <cstdarg>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

/// The next opening of this path finds a pipe in place of the file, as if it had been swapped after any check of
/// its type. Every opening in the process passes here, the toolkit's included.
static QByteArray swapForPipeOnOpen;

// Goes straight to the openat system call instead of the C library's open, because calling open
// here would re-enter these overrides and recurse.
static int openWithSwap(const char *path, int flags, mode_t mode)
{
    const auto realOpen = [](const char *p, int f, mode_t m) { return int(::syscall(SYS_openat, AT_FDCWD, p, f, m)); };
    // An empty array means nothing is armed. Every other path, and every open after the swap, is
    // passed through unchanged.
    if (swapForPipeOnOpen.isEmpty() || swapForPipeOnOpen != path)
        return realOpen(path, flags, mode);
    // Disarmed before the swap, so the swap happens at most once per arming. fileSwappedForPipe
    // reads the empty array as proof that the swap took place.
    swapForPipeOnOpen.clear();
    ::unlink(path);
    ::mkfifo(path, 0600);
    // A writer holds the pipe while it is opened, so that a blocking open returns instead of hanging the test; the
    // reader then finds it empty.
    const int writer = realOpen(path, O_RDWR | O_NONBLOCK | O_CLOEXEC, 0);
    // Opened with the caller's own flags. Because a writer is already attached, a blocking
    // read-only open of the fifo returns at once. Once that writer is closed, reads see end of
    // file.
    const int fd = realOpen(path, flags, mode);
    ::close(writer);
    return fd;
}

// open is variadic, and a mode argument is passed only with O_CREAT or O_TMPFILE. Reading it
// otherwise would be undefined. It arrives promoted to int, so it is fetched as int and narrowed
// to mode_t.
extern "C" int open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(args, int)) : 0;
    va_end(args);
    return openWithSwap(path, flags, mode);
}

// The same interception for open64, which large-file code paths call in place of open. Both must
// be caught for every opening to pass through openWithSwap.
extern "C" int open64(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(args, int)) : 0;
    va_end(args);
    return openWithSwap(path, flags, mode);
}
#endif

using namespace orvane;
using orvane::test::errorOf;

namespace {

// True only if the file opened and every byte was written. Empty bytes give an empty file and
// true, which the "empty" row relies on. QFile's write-only mode truncates any earlier content.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Returns an empty array both when the file cannot be opened and when it is empty. The tests
// compare it only against content they wrote themselves.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// A document that must be replaced, so that a load which leaves it alone shows.
QDomDocument staleDocument()
{
    QDomDocument doc;
    doc.setContent(QByteArrayLiteral("<STALE>old</STALE>"));
    return doc;
}

QByteArray repeated(const QByteArray &part, int times)
{
    return part.repeated(times);
}

// Builds a single empty element with count distinct attributes. For example, 3 gives <a a0=""
// a1="" a2=""/>. The distinct names keep a duplicate-attribute error from masking the count check.
QByteArray withAttributes(int count)
{
    QByteArray tag = "<a";
    for (int i = 0; i < count; ++i)
        tag += " a" + QByteArray::number(i) + "=\"\"";
    return tag + "/>";
}

} // namespace

// Each test with a _data partner runs once per row. Because QTest calls init before every row, no
// row sees files left by another.
class TestSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void appDataFollowsConfigHome();
    void paths_data();
    void paths();

    void folderCreatedOneLevelOnly();
    void folderBlockedByFile();
    void existingFolderUntouched();

    void noFileGivesRoot_data();
    void noFileGivesRoot();
    void wellFormedFileLoadedAndUnchanged();
    void unreadableFile();
    void fileSwappedForPipe();
    void hostileFiles_data();
    void hostileFiles();

private:
    // Joins a name onto the current test's temporary directory.
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Replaced in init. The QTemporaryDir it held is destroyed then, and by default that removes
    // its directory.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Outside Windows, the folder must be exactly XDG_CONFIG_HOME, with nothing appended.
void TestSettings::appDataFollowsConfigHome()
{
#ifdef Q_OS_WIN
    QVERIFY(QFileInfo(appDataFolder()).isAbsolute());
#else
    // The generic location, not one with organisation and program names added.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_dir->path().toLocal8Bit());
    const QString folder = appDataFolder();
    // The variable is restored before QCOMPARE, because a failing QCOMPARE returns from the
    // function and would leave the test environment changed.
    qputenv("XDG_CONFIG_HOME", saved);
    QCOMPARE(folder, m_dir->path());
#endif
}

// The rows show the joining rules. A trailing separator is not doubled. The root "/" gives
// "/Orvane", not "//Orvane". On Windows, backslashes come back as forward slashes, and "C:\" gives
// "C:/Orvane". The file name is the program name plus ".xml".
void TestSettings::paths_data()
{
    QTest::addColumn<QString>("appData");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");

    QTest::newRow("plain") << u"/home/u/.config"_qs << u"/home/u/.config/Orvane"_qs
                           << u"/home/u/.config/Orvane/Orvane.xml"_qs;
    QTest::newRow("ends in a separator") << u"/home/u/.config/"_qs << u"/home/u/.config/Orvane"_qs
                                         << u"/home/u/.config/Orvane/Orvane.xml"_qs;
    QTest::newRow("file system root") << u"/"_qs << u"/Orvane"_qs << u"/Orvane/Orvane.xml"_qs;
#ifdef Q_OS_WIN
    QTest::newRow("native separators") << u"C:\\Users\\u\\AppData\\Roaming"_qs
                                       << u"C:/Users/u/AppData/Roaming/Orvane"_qs
                                       << u"C:/Users/u/AppData/Roaming/Orvane/Orvane.xml"_qs;
    QTest::newRow("drive root") << u"C:\\"_qs << u"C:/Orvane"_qs << u"C:/Orvane/Orvane.xml"_qs;
#endif
}

void TestSettings::paths()
{
    QFETCH(QString, appData);
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QCOMPARE(settingsFolderPath(appData, u"Orvane"_qs), folder);
    QCOMPARE(settingsFilePath(folder, u"Orvane"_qs), file);
}

// Only the last path component may be created. With a missing parent, the call must return without
// throwing and without creating that parent.
void TestSettings::folderCreatedOneLevelOnly()
{
    const QString folder = path(u"Orvane"_qs);
    ensureSettingsFolder(folder);
    QVERIFY(QFileInfo(folder).isDir());

    const QString missingParent = path(u"gone"_qs);
    ensureSettingsFolder(missingParent + u"/Orvane"_qs);
    QVERIFY(!QFileInfo::exists(missingParent));
}

// A regular file where the folder should be is left as it is, content included, and no error
// escapes.
void TestSettings::folderBlockedByFile()
{
    const QString folder = path(u"Orvane"_qs);
    QVERIFY(writeFile(folder, "a file, not a folder"));
    ensureSettingsFolder(folder);
    QVERIFY(QFileInfo(folder).isFile());
    QCOMPARE(readFile(folder), QByteArray("a file, not a folder"));
}

void TestSettings::existingFolderUntouched()
{
    const QString folder = path(u"Orvane"_qs);
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(writeFile(folder + u"/other.txt"_qs, "kept"));
    // Hidden and system entries are listed too, so a stray lock or temporary file left by either
    // call would show.
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);

    ensureSettingsFolder(folder);
    QDomDocument doc;
    // Loading from a folder that has no settings file must not create one.
    loadSettingsDocument(doc, settingsFilePath(folder, u"Orvane"_qs));

    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
    QCOMPARE(readFile(folder + u"/other.txt"_qs), QByteArray("kept"));
}

void TestSettings::noFileGivesRoot_data()
{
    QTest::addColumn<bool>("directoryInTheWay");
    QTest::newRow("no file") << false;
    QTest::newRow("a directory of that name") << true;
}

// Both rows expect the stale content to be dropped and replaced by one empty ROOT element, with
// nothing created on disk.
void TestSettings::noFileGivesRoot()
{
    QFETCH(bool, directoryInTheWay);
    const QString file = path(u"Orvane.xml"_qs);
    if (directoryInTheWay)
        QVERIFY(QDir().mkdir(file));

    QDomDocument doc = staleDocument();
    loadSettingsDocument(doc, file);

    // A count of one means no XML declaration or other node was added beside the root element.
    QCOMPARE(doc.childNodes().size(), 1);
    QCOMPARE(doc.documentElement().tagName(), u"ROOT"_qs);
    QVERIFY(!doc.documentElement().hasChildNodes());
    QVERIFY(!doc.documentElement().hasAttributes());
    QCOMPARE(QFileInfo(file).isDir(), directoryInTheWay);
    QCOMPARE(QFileInfo::exists(file), directoryInTheWay);
}

// Covers CRLF line ends, a comment, Cyrillic text and CDATA. The file must load in full while its
// bytes and modification time stay exactly as written.
void TestSettings::wellFormedFileLoadedAndUnchanged()
{
    const QString file = path(u"Orvane.xml"_qs);
    const QByteArray content = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                               "<!-- written by hand -->\r\n"
                               "<ROOT version=\"2\">\r\n"
                               "  <Window name=\"Главное окно\" left=\"10\"/>\r\n"
                               "  <Note><![CDATA[a < b & c]]></Note>\r\n"
                               "</ROOT>\r\n"_qs.toUtf8();
    QVERIFY(writeFile(file, content));
    // An old time, so that even a rewrite within the same second shows.
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    {
        // The handle is closed at the end of this block, before the time is read back.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // The time is read back from the file system rather than taken from old, because the file
    // system may keep times more coarsely.
    const QDateTime modified = QFileInfo(file).lastModified();

    QDomDocument doc = staleDocument();
    loadSettingsDocument(doc, file);

    const QDomElement root = doc.documentElement();
    QCOMPARE(root.tagName(), u"ROOT"_qs);
    QCOMPARE(root.attribute(u"version"_qs), u"2"_qs);
    QCOMPARE(root.firstChildElement(u"Window"_qs).attribute(u"name"_qs), u"Главное окно"_qs);
    // CDATA content comes back as literal text, with "<" and "&" unescaped.
    QCOMPARE(root.firstChildElement(u"Note"_qs).text(), u"a < b & c"_qs);
    QCOMPARE(readFile(file), content);
    QCOMPARE(QFileInfo(file).lastModified(), modified);
}

void TestSettings::unreadableFile()
{
    const QString file = path(u"Orvane.xml"_qs);
    QVERIFY(writeFile(file, "<ROOT/>"));
    // Leaves only the owner's write permission. The skip below covers users, such as root, whose
    // reads ignore permissions.
    QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
    if (QFile f(file); f.open(QIODevice::ReadOnly))
        QSKIP("this user reads files whatever their permissions say");

    QDomDocument doc = staleDocument();
    const QString message = errorOf([&] { loadSettingsDocument(doc, file); });
    // Only the start of the message is fixed. What follows the colon is the system's reason, which
    // varies.
    QVERIFY2(message.startsWith(u"Cannot read the settings file "_qs + QDir::toNativeSeparators(file) + u": "_qs),
             qPrintable(message));
    // On a read failure the stale document is cleared to a null document rather than kept.
    QVERIFY(doc.isNull());
}

void TestSettings::fileSwappedForPipe()
{
#ifdef Q_OS_LINUX
    const QString file = path(u"Orvane.xml"_qs);
    QVERIFY(writeFile(file, "<ROOT><a/></ROOT>"));
    // encodeName gives the same local 8-bit bytes that Qt passes to open, so the comparison in
    // openWithSwap can match.
    swapForPipeOnOpen = QFile::encodeName(file);
    QDomDocument doc = staleDocument();
    const QString message = errorOf([&] { loadSettingsDocument(doc, file); });
    QVERIFY(swapForPipeOnOpen.isEmpty()); // the swap took place
    // What was opened decides: a pipe is no settings file, as if none were there.
    QCOMPARE(message, QString());
    // toString(-1) writes with no indentation and no line breaks, so the whole document is the one
    // tag.
    QCOMPARE(doc.toString(-1), u"<ROOT/>"_qs);
#else
    QSKIP("the swap is made by replacing the C library's open");
#endif
}

// hostileFiles builds each expected message as the reason, then " (line N)" when line is not 0,
// then ": " and the line's start when lineStart is not empty. The line starts shown are cut to 40
// characters. For example, the quadratic row's 25-character DOCTYPE prefix plus 15 A's makes 40.
void TestSettings::hostileFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("sparseSize"); ///< when not 0, the file is stretched to this size with a hole
    QTest::addColumn<QString>("reason");    ///< empty: the file loads
    QTest::addColumn<int>("line");          ///< 0: the message has no line
    QTest::addColumn<QString>("lineStart");
    QTest::addColumn<QString>("rootText"); ///< the root element's text when the file loads

    // One shared reason covers every row with entity declarations, wherever the DOCTYPE appears
    // and however it is encoded.
    const QString subset = u"Entity and other declarations in <!DOCTYPE [...]> are not accepted"_qs;
    const QString tooLarge = u"The settings file is larger than 256 KiB"_qs;

    // Only this reason takes the file's native path through %1. It has no line.
    QTest::newRow("empty") << QByteArray() << qint64(0) << u"The settings file %1 is empty"_qs << 0 << QString()
                           << QString();
    // The excerpt stops at the line break after PNG, and the undecodable first byte shows as
    // U+FFFD.
    QTest::newRow("binary garbage") << QByteArrayLiteral("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0\x08\x06") << qint64(0)
                                    << u"The settings file is not valid UTF-8"_qs << 1 << u"\uFFFDPNG"_qs << QString();
    QTest::newRow("invalid UTF-8 further down")
        << QByteArray("<ROOT>\n<a>ok</a>\n<b>\xff</b>\n</ROOT>\n") << qint64(0)
        << u"The settings file is not valid UTF-8"_qs << 3 << u"<b>\uFFFD</b>"_qs << QString();
    QTest::newRow("mismatched tags") << QByteArray("<?xml version=\"1.0\"?>\n<ROOT>\n  <a>\n  </b>\n</ROOT>\n")
                                     << qint64(0) << u"Opening and ending tag mismatch"_qs << 4 << u"  </b>"_qs
                                     << QString();
    // The parser's own finding comes first when it lies before the refused declaration.
    QTest::newRow("mismatched tags before a DOCTYPE")
        << QByteArray("<ROOT>\n<a></b>\n<!DOCTYPE lolz [<!ENTITY lol \"lol\">]>\n</ROOT>\n") << qint64(0)
        << u"Opening and ending tag mismatch"_qs << 2 << u"<a></b>"_qs << QString();
    // The document ends after the final newline, on an empty third line. An empty lineStart adds
    // no ": ".
    QTest::newRow("unclosed root") << QByteArray("<ROOT>\n<a/>\n") << qint64(0) << u"Premature end of document"_qs << 3
                                   << QString() << QString();

    QTest::newRow("billion laughs") << QByteArray("<?xml version=\"1.0\"?>\n"
                                                  "<!DOCTYPE lolz [\n"
                                                  " <!ENTITY lol \"lol\">\n"
                                                  " <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
                                                  " <!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">\n"
                                                  " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
                                                  " <!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">\n"
                                                  " <!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">\n"
                                                  " <!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">\n"
                                                  " <!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">\n"
                                                  " <!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">\n"
                                                  " <!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">\n"
                                                  "]>\n"
                                                  "<lolz>&lol9;</lolz>\n")
                                    << qint64(0) << subset << 2 << u"<!DOCTYPE lolz ["_qs << QString();
    // One 4,000-character entity used 50,000 times: each use is within the parser's own expansion limit.
    QTest::newRow("quadratic blow-up") << "<!DOCTYPE r [<!ENTITY a \"" + QByteArray(4000, 'A') + "\">]>\n<r>" +
                                              repeated("&a;", 50000) + "</r>\n"
                                       << qint64(0) << subset << 1 << u"<!DOCTYPE r [<!ENTITY a \"AAAAAAAAAAAAAAA"_qs
                                       << QString();
    // %SECRET% is replaced at run time with a file URL of secret.txt, so following the reference
    // would pull "SECRET" into the document.
    QTest::newRow("external entity") << QByteArray("<?xml version=\"1.0\"?>\n"
                                                   "<!DOCTYPE ROOT [\n"
                                                   "  <!ENTITY x SYSTEM \"%SECRET%\">\n"
                                                   "]>\n"
                                                   "<ROOT>a&x;b</ROOT>\n")
                                     << qint64(0) << subset << 2 << u"<!DOCTYPE ROOT ["_qs << QString();
    QTest::newRow("external parameter entity") << QByteArray("<!DOCTYPE ROOT [\n"
                                                             "  <!ENTITY % p SYSTEM \"%SECRET%\"> %p;\n"
                                                             "]>\n"
                                                             "<ROOT>ab</ROOT>\n")
                                               << qint64(0) << subset << 1 << u"<!DOCTYPE ROOT ["_qs << QString();
    // The parser would read this, and expand its parameter entity, although a DOCTYPE has no place there.
    QTest::newRow("DOCTYPE inside the root")
        << QByteArray("<ROOT>\n"
                      "  <!DOCTYPE r [ <!ENTITY % a \"<!-- x -->\"> %a;%a; ]>\n"
                      "</ROOT>\n")
        << qint64(0) << subset << 2 << u"  <!DOCTYPE r [ <!ENTITY % a \"<!-- x -->"_qs << QString();
    // "+ADw-" is '<' in UTF-7: no '<' byte shows the declaration, yet the parser would read one.
    QTest::newRow("DOCTYPE spelled in UTF-7")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n"
                      "+ADw-!DOCTYPE r +AFs-+ADw-!ENTITY a \"x\"+AD4-+AF0-+AD4-\n"
                      "<r>&a;</r>\n")
        << qint64(0) << subset << 2 << u"<!DOCTYPE r [<!ENTITY a \"x\">]>"_qs << QString();
    // A DTD named only by reference loads without error. The undefined &x; is dropped, leaving
    // "ab", and the referenced file is never read.
    QTest::newRow("external DTD is not fetched") << QByteArray("<!DOCTYPE ROOT SYSTEM \"%SECRET%\">\n"
                                                               "<ROOT>a&x;b</ROOT>\n")
                                                 << qint64(0) << QString() << 0 << QString() << u"ab"_qs;

    QTest::newRow("attributes at the bound") << "<ROOT>" + withAttributes(maxSettingsAttributes) + "</ROOT>"
                                             << qint64(0) << QString() << 0 << QString() << QString();
    QTest::newRow("attributes past the bound")
        << "<ROOT>\n" + withAttributes(maxSettingsAttributes + 1) + "\n</ROOT>\n"
        << qint64(0) << u"An element has more than 256 attributes"_qs << 2
        << QString::fromLatin1(withAttributes(maxSettingsAttributes + 1).left(40)) << QString();
    // All the tags sit on one line. The root's text is "x" because text() gathers descendant text.
    QTest::newRow("nesting at the bound")
        << repeated("<a>", maxSettingsDepth) + "x" + repeated("</a>", maxSettingsDepth) << qint64(0) << QString() << 0
        << QString() << u"x"_qs;
    // Each tag has its own line, so the error lands on line maxSettingsDepth + 1, the first
    // element past the bound.
    QTest::newRow("nesting 10,000 deep") << repeated("<a>\n", 10000) + repeated("</a>", 10000) << qint64(0)
                                         << u"Elements are nested more than 256 levels deep"_qs << maxSettingsDepth + 1
                                         << u"<a>"_qs << QString();
    QTest::newRow("nesting a million deep")
        << repeated("<a>", 1000000) + repeated("</a>", 1000000) << qint64(0) << tooLarge << 1
        << QString::fromLatin1(repeated("<a>", 14).left(40)) << QString();

    const QByteArray head = "<ROOT>";
    const QByteArray tail = "</ROOT>";
    // 6 + 4 + (maxSettingsFileSize − 20) + 3 + 7 bytes equals maxSettingsFileSize exactly. The
    // extra 7 are the "<!--" and "-->" markers, so the file sits exactly at the bound and must
    // load.
    QTest::newRow("size at the bound") << head + "<!--" +
                                              QByteArray(maxSettingsFileSize - head.size() - tail.size() - 7, ' ') +
                                              "-->" + tail
                                       << qint64(0) << QString() << 0 << QString() << QString();
    QTest::newRow("300 MB") << QByteArray("<?xml version=\"1.0\"?>\n<ROOT>\n") << qint64(300) * 1024 * 1024 << tooLarge
                            << 3 << QString(40, QChar::ReplacementCharacter) << QString();

    // A declared single-byte encoding must be honoured when the root text is decoded.
    QTest::newRow("windows-1251") << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                                                "<ROOT>\xcf\xf0\xe8\xe2\xe5\xf2</ROOT>\n")
                                  << qint64(0) << QString() << 0 << QString() << u"Привет"_qs;
    // No declaration is present, so the byte-order mark alone has to select UTF-16.
    QTest::newRow("UTF-16 with byte-order mark")
        << QByteArrayLiteral(
               "\xff\xfe<\0R\0O\0O\0T\0>\0\x1f\x04\x40\x04\x38\x04\x32\x04\x35\x04\x42\x04<\0/\0R\0O\0O\0T\0>\0")
        << qint64(0) << QString() << 0 << QString() << u"Привет"_qs;
    QTest::newRow("unsupported encoding") << QByteArray("<?xml version=\"1.0\" encoding=\"x-bogus\"?>\n<ROOT/>\n")
                                          << qint64(0) << u"Encoding x-bogus is unsupported"_qs << 1
                                          << u"<?xml version=\"1.0\" encoding=\"x-bogus\"?>"_qs << QString();
    // A declaration the bytes cannot satisfy is refused, rather than reading on in some other
    // encoding.
    QTest::newRow("UTF-16 named in a file of single bytes")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<ROOT/>\n") << qint64(0)
        << u"The settings file is not in its declared encoding UTF-16"_qs << 1
        << u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>"_qs << QString();
}

// Each row is written into Orvane.xml and loaded over a stale document. The outcome is checked
// along with the file's integrity and that secret.txt never leaks.
void TestSettings::hostileFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, sparseSize);
    QFETCH(QString, reason);
    QFETCH(int, line);
    QFETCH(QString, lineStart);
    QFETCH(QString, rootText);

    // Content that a file reference would bring in, if one were ever followed.
    const QString secret = path(u"secret.txt"_qs);
    QVERIFY(writeFile(secret, "SECRET"));
    // toEncoded gives the percent-encoded file: URL that the row's entity or DTD reference points
    // at.
    content.replace("%SECRET%", QUrl::fromLocalFile(secret).toEncoded());

    const QString file = path(u"Orvane.xml"_qs);
    QVERIFY(writeFile(file, content));
    // Resizing past the end leaves a hole, so the file is large on disk without the test writing
    // its bytes.
    if (sparseSize)
        QVERIFY(QFile::resize(file, sparseSize));

    QDomDocument doc = staleDocument();
    const QString message = errorOf([&] { loadSettingsDocument(doc, file); });

    if (reason.isEmpty()) {
        QCOMPARE(message, QString());
        QCOMPARE(doc.documentElement().text(), rootText);
    } else {
        QString expected = reason.contains(u"%1"_qs) ? reason.arg(QDir::toNativeSeparators(file)) : reason;
        if (line)
            expected += u" (line %1)"_qs.arg(line);
        if (!lineStart.isEmpty())
            expected += u": "_qs + lineStart;
        QCOMPARE(message, expected);
        // On any failure the stale document must be gone, not kept or half-filled.
        QVERIFY(doc.isNull());
        QVERIFY(!doc.hasChildNodes());
    }
    // Checked only for rows whose content carried the secret's path, so loading must not have read
    // that file into the document or the message.
    if (content.contains(secret.toUtf8()))
        QVERIFY(!doc.toString().contains(u"SECRET"_qs) && !message.contains(u"SECRET"_qs));
    // Loading must leave the file as written. Sparse files are compared by size, to avoid reading
    // back 300 MiB.
    if (sparseSize)
        QCOMPARE(QFileInfo(file).size(), sparseSize);
    else
        QCOMPARE(readFile(file), content);
}

// Runs under a QCoreApplication, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
