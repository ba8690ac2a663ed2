/*
 * Tests the program's shell: the main window, its one menu and the two child windows in its
 * workspace; how those children start minimised, restore, close and come forward; where settings
 * are looked for and how a bad settings file is reported; and how error messages are worded and
 * shown in a message box. Each test builds its own Program, whose app member holds the windows and
 * whose errors list collects every reported message. settingsFolderAndDocument prepares the home
 * folder through a callback given to Program. The error-box test installs the box and clears the
 * reporter again once the box has been read.
 */
#include "app/application.h"
#include "core/error.h"
#include "grid/grid.h"
#include "grid/gridview.h"
#include "program.h"
#include "windows/errorbox.h"
#include "windows/ufBattle.h"
#include "windows/ufMain.h"
#include "windows/ufUnit.h"
#include "windows/umCommon.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace orvane;
using orvane::test::Program;

// Qt Test runs each private slot as a test case, and a slot ending in _data supplies the rows for
// the test of the same name.
class TestShell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startUp();
    void gridsMadeWhenFirstSeen();
    void closeMinimises();
    void menuBringsForward_data();
    void menuBringsForward();
    void ownRestoreCentres();
    void settingsFolderAndDocument_data();
    void settingsFolderAndDocument();
    void errorBoxText_data();
    void errorBoxText();
    void errorBoxShowsTheMessage_data();
    void errorBoxShowsTheMessage();
};

void TestShell::gridsMadeWhenFirstSeen()
{
    Program s;
    // Both children are minimised: their grids' views are not made yet, but the sheet is built.
    QVERIFY(!s.app->fUnit->GridTV);
    QVERIFY(!s.app->fBattle->GridTV);
    QCOMPARE(s.app->fBattle->mdMain.rowCount(), 9);
    // A footer of 0 shows that the sheet's totals were worked out even though no view of the grid
    // exists yet.
    QCOMPARE(s.app->fBattle->Grid->footerText(1), u"0"_qs);

    // Restored, the calculator shows its view on the table's current row, with the focus in it.
    s.app->fMain->miBattleClick();
    QVERIFY(s.app->fBattle->GridTV);
    QVERIFY(s.app->fBattle->GridTV->isVisible());
    QCOMPARE(s.app->fBattle->Grid->currentViewRow(), 0);
    // The focus arrives through the event loop, so QTRY_COMPARE polls until it matches or times
    // out.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(s.app->fBattle->GridTV));
    QVERIFY(!s.app->fUnit->GridTV);
    QVERIFY(s.errors.isEmpty());
}

void TestShell::startUp()
{
    Program s;
    TfMain *main = s.app->fMain;
    QCOMPARE(main->windowTitle(), u"TEST"_qs);
    QVERIFY(!QApplication::windowIcon().isNull()); // our own, not the toolkit's logo
    QCOMPARE(main->workspace()->size(), main->designedWorkspaceSize());
    // The menu bar holds a single top-level menu, whose items are checked next.
    QCOMPARE(main->menuBar()->actions().size(), 1);
    QCOMPARE(main->miProgram->title(), u"Вся фигня"_qs);
    QStringList items;
    for (QAction *a : main->miProgram->actions()) {
        items << a->text();
        QVERIFY(a->icon().isNull());
        QVERIFY(a->shortcut().isEmpty());
    }
    QCOMPARE(items, (QStringList{u"Типы юнитов"_qs, u"Калькулятор битв"_qs}));
    QCOMPARE(main->aExit->text(), u"Выход"_qs);
    QVERIFY(main->aExit->associatedObjects().size() <= 1); // the action list only: bound to nothing

    const auto children = main->workspace()->subWindowList();
    QCOMPARE(children.size(), 2);
    QCOMPARE(s.app->fUnit->windowTitle(), u"Типы юнитов"_qs);
    QCOMPARE(s.app->fBattle->windowTitle(), u"Калькулятор битв"_qs);
    QVERIFY(s.app->fUnit->isMinimized());
    QVERIFY(s.app->fBattle->isMinimized());
    // The calculator's show handler ran once, at start-up, and built the sheet from the unit table.
    QCOMPARE(s.app->fBattle->showCount(), 1);
    QCOMPARE(s.app->fBattle->mdMain.rowCount(), 9);
    QCOMPARE(s.app->fUnit->mdMain.rowCount(), 9);
    QVERIFY(s.errors.isEmpty());
}

void TestShell::closeMinimises()
{
    Program s;
    TfBattle *battle = s.app->fBattle;
    s.app->fMain->miBattleClick();
    battle->battle.mdMain.moveTo(0);
    battle->battle.mdMain.setInteger(u"AMOUNT_A"_qs, 10);
    battle->battle.mdMain.post();
    QVERIFY(!battle->isMinimized());
    // Closing a child minimises it but keeps it shown, so its sheet and typed counts survive.
    battle->close();
    QVERIFY(battle->isMinimized());
    QVERIFY(!battle->isHidden());
    s.app->fMain->miBattleClick();
    QVERIFY(!battle->isMinimized());
    // Ctrl+F4, the workspace's close shortcut, must minimise in the same way as close().
    QTest::keyClick(battle, Qt::Key_F4, Qt::ControlModifier);
    QVERIFY(battle->isMinimized());
    s.app->fMain->miBattleClick();
    // Nothing was rebuilt: the count typed before is still there, and the show handler did not run again.
    battle->battle.mdMain.moveTo(0);
    QCOMPARE(battle->battle.mdMain.asInteger(u"AMOUNT_A"_qs), 10);
    QCOMPARE(battle->showCount(), 1);
}

// Each row is the calculator's state just before its menu item is clicked again.
void TestShell::menuBringsForward_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("minimised") << u"minimised"_qs;
    QTest::newRow("maximised") << u"maximised"_qs;
    QTest::newRow("normal elsewhere") << u"normal"_qs;
}

void TestShell::menuBringsForward()
{
    QFETCH(QString, state);
    Program s;
    TfMain *main = s.app->fMain;
    TfBattle *battle = s.app->fBattle;
    main->miUnitClick();
    main->miBattleClick();
    // Once first shown, the client area has its designed size of 934 by 362.
    QCOMPARE(battle->client()->size(), QSize(934, 362));
    QSize normalSize = battle->size();
    if (state == u"maximised") {
        battle->showMaximized();
    } else if (state == u"normal") {
        // For the normal case the window is moved and resized first, and that size becomes the one
        // the menu must keep.
        battle->setGeometry(40, 30, 700, 300);
        normalSize = battle->size();
        main->miUnitClick(); // the unit window is in front now
    } else {
        battle->showMinimized();
    }
    main->miBattleClick();
    QVERIFY(!battle->isMinimized() && !battle->isMaximized());
    // Whatever the starting state, the menu puts the window back in normal state at the
    // workspace's top-left corner, with its normal size.
    QCOMPARE(battle->pos(), QPoint(0, 0));
    QCOMPARE(battle->size(), normalSize);
    QCOMPARE(main->workspace()->activeSubWindow(), battle);
    // Bringing the window forward never reruns its show handler.
    QCOMPARE(battle->showCount(), 1);
    // The user can type at once: into the grid first, later wherever the focus was left in the window.
    QTRY_VERIFY(battle->client()->isAncestorOf(QApplication::focusWidget()));
    if (state == u"minimised")
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(battle->GridTV));
}

void TestShell::ownRestoreCentres()
{
    Program s;
    TfUnit *unit = s.app->fUnit;
    unit->showNormal();
    QCOMPARE(unit->client()->size(), QSize(934, 212));
    const QSize area = s.app->fMain->designedWorkspaceSize();
    // The window is centred in the designed workspace and clamped at 0. For example, a 1000-wide
    // area and a 950-wide window give x = 25, and a window wider than the area gives x = 0.
    QCOMPARE(unit->pos(),
             QPoint(qMax(0, (area.width() - unit->width()) / 2), qMax(0, (area.height() - unit->height()) / 2)));
}

void TestShell::settingsFolderAndDocument_data()
{
    QTest::addColumn<QString>("setup");
    // reported says whether exactly one error is expected. Only the empty and the malformed file
    // are reported.
    QTest::addColumn<bool>("reported");
    QTest::newRow("first run") << u"none"_qs << false;
    QTest::newRow("well-formed file") << u"good"_qs << false;
    QTest::newRow("empty file") << u"empty"_qs << true;
    QTest::newRow("malformed file") << u"bad"_qs << true;
    QTest::newRow("directory named like the file") << u"dir"_qs << false;
    QTest::newRow("file in the way of the folder") << u"blocker"_qs << false;
}

void TestShell::settingsFolderAndDocument()
{
    QFETCH(QString, setup);
    QFETCH(bool, reported);
    const QByteArray good = "<?xml version=\"1.0\"?>\n<ROOT><a x=\"1\"/></ROOT>\n";
    const QByteArray bad = "<ROOT>\n  <unclosed attr='1'>\n</ROOT>\n";
    // The callback receives the temporary home path and lays out the Orvane folder as the row's
    // setup asks.
    Program s([&](const QString &home) {
        const QString folder = home + u"/Orvane"_qs;
        auto write = [&](const QString &path, const QByteArray &bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        if (setup == u"blocker") {
            // A plain file stands where the folder would go, and nothing else is created.
            write(folder, "not a folder");
            return;
        }
        // Every setup except the first run creates the folder. The blocker has already returned
        // above.
        if (setup != u"none")
            QVERIFY(QDir(home).mkdir(u"Orvane"_qs));
        if (setup == u"good")
            write(folder + u"/Orvane.xml"_qs, good);
        else if (setup == u"empty")
            write(folder + u"/Orvane.xml"_qs, {});
        else if (setup == u"bad")
            write(folder + u"/Orvane.xml"_qs, bad);
        else if (setup == u"dir")
            QVERIFY(QDir(folder).mkdir(u"Orvane.xml"_qs));
    });
    const QString folder = s.home.path() + u"/Orvane"_qs;
    QCOMPARE(s.app->mCommon->SettingsFolder, folder);
    QCOMPARE(s.app->mCommon->SettingsFile, folder + u"/Orvane.xml"_qs);
    QCOMPARE(s.errors.size(), reported ? 1 : 0);
    const QDomDocument &doc = s.app->mCommon->SettingsDoc;
    if (setup == u"none" || setup == u"dir" || setup == u"blocker") {
        // When no settings file was read, the document is a fresh one whose only child is a ROOT
        // element.
        QCOMPARE(doc.documentElement().tagName(), u"ROOT"_qs);
        QCOMPARE(doc.childNodes().size(), 1);
    } else if (reported) {
        // An empty or malformed file leaves the document without a root element.
        QVERIFY(doc.documentElement().isNull());
    }
    if (setup == u"bad")
        QVERIFY2(s.errors.first().contains(u"(line 3): </ROOT>"_qs), qPrintable(s.errors.first()));
    // The program still starts whole, and writes nothing.
    QCOMPARE(s.app->fBattle->mdMain.rowCount(), 9);
    // Destroying the application runs its shutdown before the file checks below, so anything it
    // wrote would show up there.
    s.app.reset();
    if (setup == u"blocker") {
        // The blocking file is left a file. A good settings file stays byte for byte and alone in
        // its folder. On a first run the folder exists but is empty.
        QVERIFY(QFileInfo(folder).isFile());
    } else if (setup == u"good") {
        QFile f(folder + u"/Orvane.xml"_qs);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), good);
        QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{u"Orvane.xml"_qs});
    } else if (setup == u"none") {
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(QDir(folder).isEmpty());
    }
}

void TestShell::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // These rows show that a full stop is added after a final letter or digit, Latin or Cyrillic.
    // None is added after a final full stop, quote or closing bracket, and an empty message stays
    // empty.
    QTest::newRow("letter") << u"Field 'X' not found"_qs << u"Field 'X' not found."_qs;
    QTest::newRow("digit") << u"The allowed range is 0 to 65535"_qs << u"The allowed range is 0 to 65535."_qs;
    QTest::newRow("full stop") << u"Done."_qs << u"Done."_qs;
    QTest::newRow("quote sorts before") << u"'abc' is not a valid integer value'"_qs
                                        << u"'abc' is not a valid integer value'"_qs;
    QTest::newRow("bracket sorts before") << u"(line 3)"_qs << u"(line 3)"_qs;
    QTest::newRow("cyrillic") << u"Ошибка"_qs << u"Ошибка."_qs;
    QTest::newRow("empty") << QString() << QString();
}

void TestShell::errorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // The wording is checked directly, without showing a box.
    QCOMPARE(orvane::errorBoxText(message), shown);
}

void TestShell::errorBoxShowsTheMessage_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // Each expected text is the message plus a full stop, with any tags left as literal
    // characters.
    QTest::newRow("range refusal")
        << u"65536 is not a valid value for field 'ATT'. The allowed range is 0 to 65535"_qs
        << u"65536 is not a valid value for field 'ATT'. The allowed range is 0 to 65535."_qs;
    // Text that looks like markup is shown as it is, never formatted.
    QTest::newRow("settings line with tags") << u"Opening and ending tag mismatch (line 2): <b>bold</c>"_qs
                                             << u"Opening and ending tag mismatch (line 2): <b>bold</c>."_qs;
    QTest::newRow("line starting with blanks") << u"Opening and ending tag mismatch (line 1):   <a>text</b>"_qs
                                               << u"Opening and ending tag mismatch (line 1):   <a>text</b>."_qs;
    QTest::newRow("cell text") << u"'<b>x' is not a valid integer value"_qs
                               << u"'<b>x' is not a valid integer value."_qs;
}

void TestShell::errorBoxShowsTheMessage()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // From here on, a reported error opens a modal message box.
    installErrorBox();
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QAbstractButton *> buttons;
    // A zero-delay timer fires once the box's own event loop is running. It reads the box and then
    // clicks OK, so that the modal call returns and the test does not block.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        icon = box->icon();
        buttons = box->buttons();
        // What the label presents, as assistive technology reads it: the text after any formatting.
        for (QLabel *label : box->findChildren<QLabel *>()) {
            // The label whose text equals the box's text is the one that carries the message.
            if (label->text() == box->text())
                text = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
        }
        QVERIFY(box->button(QMessageBox::Ok));
        box->button(QMessageBox::Ok)->click();
    });
    // guarded catches the thrown Error, reports it, and returns false.
    QVERIFY(!guarded([&] { throw Error(message); }));
    // The reporter is cleared so that later errors no longer open a box.
    setErrorReporter({});
    QCOMPARE(title, u"Orvane"_qs);
    QCOMPARE(text, shown);
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons.size(), 1);
}

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
