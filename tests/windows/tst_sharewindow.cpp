#include "app/application.h"
#include "core/error.h"
#include "grid/grid.h"
#include "grid/gridview.h"
#include "program.h"
#include "share/battlecode.h"
#include "share/battlefile.h"
#include "share/savedbattle.h"
#include "windows/planner/chartpanel.h"
#include "windows/planner/questionpanel.h"
#include "windows/ufBattle.h"
#include "windows/ufMain.h"
#include "windows/ufPlanner.h"
#include "windows/ufShare.h"
#include "windows/ufUnit.h"

#include <QApplication>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QUrl>

using namespace orvane;
using enum orvane::test::BattleColumn;
using orvane::test::Program;
using orvane::test::shown;
using orvane::test::typeInto;

namespace {

/// Every value of the unit table and the sheet, stored order, as the windows hold them.
QList<QVariantList> dump(const Program &p)
{
    QList<QVariantList> rows;
    for (const MemTable *t : {&p.app->fUnit->mdMain, &p.app->fBattle->mdMain}) {
        for (int r = 0; r < t->rowCount(); ++r) {
            QVariantList row;
            for (int f = 0; f < t->fieldCount(); ++f)
                row << t->shownValue(r, f);
            rows << row;
        }
    }
    return rows;
}

/// The calculator, shown, with its share window open.
TfBattle *openShare(Program &p)
{
    p.app->fMain->miBattleClick();
    TfBattle *w = p.app->fBattle;
    QTest::mouseClick(w->btShare, Qt::LeftButton);
    return w;
}

/// Makes the main window active again after the share window took the focus, so that typing reaches the grid.
void backToCalculator(Program &p)
{
    p.app->fMain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p.app->fMain));
}

/// Drops a list of files onto a widget of the calculator (its client area unless told), as a file manager does.
bool dropFiles(TfBattle *w, const QList<QUrl> &urls, QWidget *target = nullptr)
{
    QMimeData mime;
    mime.setUrls(urls);
    if (!target)
        target = w->client();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

} // namespace

class TestShareWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copyChangePasteRestores();
    void refusedPasteChangesNothing_data();
    void refusedPasteChangesNothing();
    void ctrlVOnThePanel();
    void saveOpenAndDrop();
    void exports();
    void loadCarriesTheQuestionAndIsOneUndoStep();
    void cliPostEqualsTheWindows();
};

void TestShareWindow::copyChangePasteRestores()
{
    Program p;
    TfBattle *w = openShare(p);
    TfShare *d = w->share()->dialog();
    QVERIFY(d && d->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(p.app->fMain));
    // A renamed unit type, taken into the sheet by "Сброс" (a battle loads as after "Сброс"), then counts and a sum.
    p.app->fUnit->mdMain.moveTo(2);
    p.app->fUnit->mdMain.setText(QStringLiteral("NAME"), QStringLiteral("«Алебардист» [x]"));
    p.app->fUnit->mdMain.post();
    QTest::mouseClick(w->btReset, Qt::LeftButton);
    backToCalculator(p);
    typeInto(w->Grid, 0, AmountA, u"1000"_qs); // "Кирасир"
    typeInto(w->Grid, 8, AmountD, u"100"_qs);  // "Ополченец"
    typeInto(w->Grid, 3, SumCostA, u"-77"_qs); // a sum typed over
    const auto before = dump(p);

    QTest::mouseClick(d->btCopyCode, Qt::LeftButton);
    const QString code = QGuiApplication::clipboard()->text();
    QVERIFY2(code.startsWith(u"orv1.") && d->edCode->text() == code, qPrintable(code));

    // Change the battle: another name, another count, a reset.
    p.app->fUnit->mdMain.moveTo(4);
    p.app->fUnit->mdMain.setText(QStringLiteral("ATT"), QStringLiteral("9"));
    p.app->fUnit->mdMain.post();
    QTest::mouseClick(w->btReset, Qt::LeftButton);
    backToCalculator(p);
    typeInto(w->Grid, 1, AmountA, u"5"_qs);
    QVERIFY(dump(p) != before);

    d->edPaste->setText(code);
    QTest::mouseClick(d->btPasteCode, Qt::LeftButton);
    QCOMPARE(p.errors, QStringList());
    QCOMPARE(dump(p), before);
    // The grid shows it, and "Результат" works on it as on a battle typed in.
    QCOMPARE(shown(w->Grid, 0, AmountA), u"1000"_qs);
    QCOMPARE(shown(w->Grid, 3, SumCostA), u"-77"_qs);
    QTest::mouseClick(w->btCalc, Qt::LeftButton);
    QCOMPARE(shown(w->Grid, 8, LostD), u"100"_qs);
}

void TestShareWindow::refusedPasteChangesNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    SavedBattle b = SavedBattle::builtIn();
    b.rows[0].amountA = 3;
    const QString code = encodeBattleCode(b);
    QTest::newRow("damaged") << code.chopped(4)
                             << u"Код битвы повреждён: контрольная сумма не сходится (код обрезан, "
                                "дополнен или изменён при передаче)"_qs;
    QTest::newRow("newer")
        << u"orv7.AAAA"_qs
        << u"Код битвы создан более новой версией Orvane (формат 7); эта версия читает форматы до 1"_qs;
    QTest::newRow("not a code") << u"привет"_qs
                                << u"Это не код битвы Orvane: код начинается с «orv», номера версии и точки, например "
                                   "«orv1.»"_qs;
    SavedBattle overflow = SavedBattle::builtIn();
    overflow.units[8].numbers[11] = 65535;
    overflow.rows[8].amountA = 100000;
    QTest::newRow("refused by the sheet") << encodeBattleCode(overflow)
                                          << u"Количество 100000 для «Кирасир» слишком велико: найм (65535 × 100000) "
                                             "не помещается в 32-битное целое"_qs;
}

void TestShareWindow::refusedPasteChangesNothing()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    Program p;
    TfBattle *w = openShare(p);
    backToCalculator(p);
    typeInto(w->Grid, 2, AmountD, u"40"_qs);
    const auto before = dump(p);
    TfShare *d = w->share()->dialog();
    d->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d));
    d->edPaste->setFocus();
    d->edPaste->setText(text);
    QTest::keyClick(d->edPaste, Qt::Key_Return); // Enter in the field loads, once
    QCOMPARE(p.errors, QStringList{message});
    QCOMPARE(dump(p), before);
    QCOMPARE(shown(w->Grid, 2, AmountD), u"40"_qs);
}

void TestShareWindow::ctrlVOnThePanel()
{
    Program p;
    p.app->fMain->miBattleClick();
    TfBattle *w = p.app->fBattle;
    QVERIFY(QTest::qWaitForWindowExposed(p.app->fMain));
    SavedBattle b = SavedBattle::builtIn();
    b.rows[5].amountA = 12;
    QGuiApplication::clipboard()->setText(encodeBattleCode(b));
    w->btCalc->setFocus();
    QTest::keyClick(w->btCalc, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(p.errors, QStringList());
    QCOMPARE(shown(w->Grid, 3, AmountA), u"12"_qs); // "Мечник", ordinal 6, is the fourth row

    // In the post's text box Ctrl+V pastes text, as it always did.
    w->mmPost->setFocus();
    QTest::keyClick(w->mmPost, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w->mmPost->toPlainText(), encodeBattleCode(b));

    // Text that is no battle is refused and changes nothing.
    const auto before = dump(p);
    QGuiApplication::clipboard()->setText(u"просто текст"_qs);
    w->btText->setFocus();
    QTest::keyClick(w->btText, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(p.errors.size(), 1);
    QCOMPARE(dump(p), before);
}

void TestShareWindow::saveOpenAndDrop()
{
    Program p;
    TfBattle *w = openShare(p);
    backToCalculator(p);
    typeInto(w->Grid, 4, AmountA, u"77"_qs);
    const auto before = dump(p);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"битва.orvane"_qs);
    QVERIFY(w->share()->saveFile(path));
    QVERIFY(readBattleFile(path).contains("\"version\": 1"));

    QTest::mouseClick(w->btReset, Qt::LeftButton);
    QVERIFY(dump(p) != before);
    QVERIFY(w->share()->openFile(path));
    QCOMPARE(dump(p), before);

    // Onto the client area, the grid's rows (whose viewport takes drops of its own) and the post's text box alike.
    for (QWidget *target : {w->client(), w->GridTV->viewport(), static_cast<QWidget *>(w->mmPost)}) {
        QTest::mouseClick(w->btReset, Qt::LeftButton);
        QVERIFY(dump(p) != before);
        QVERIFY(dropFiles(w, {QUrl::fromLocalFile(path)}, target));
        QCOMPARE(dump(p), before);
    }
    QVERIFY(w->mmPost->toPlainText().isEmpty()); // the file opened; its name was not typed into the post
    QCOMPARE(p.errors, QStringList());

    // Only one battle file is taken; a directory named like one is refused in the error box.
    QTest::mouseClick(w->btReset, Qt::LeftButton);
    const auto reset = dump(p);
    QVERIFY(!dropFiles(w, {QUrl::fromLocalFile(dir.filePath(u"x.txt"_qs))}));
    QVERIFY(!dropFiles(w, {QUrl::fromLocalFile(path), QUrl::fromLocalFile(path)}));
    QVERIFY(QDir(dir.path()).mkdir(u"папка.orvane"_qs));
    QVERIFY(dropFiles(w, {QUrl::fromLocalFile(dir.filePath(u"папка.orvane"_qs))}));
    QCOMPARE(p.errors, QStringList{u"Не удалось прочитать файл битвы %1: это не обычный файл"_qs.arg(
                           QDir::toNativeSeparators(dir.filePath(u"папка.orvane"_qs)))});
    QCOMPARE(dump(p), reset);
}

void TestShareWindow::exports()
{
    Program p;
    TfBattle *w = openShare(p);
    backToCalculator(p);
    typeInto(w->Grid, 0, AmountA, u"1500"_qs);
    TfShare *d = w->share()->dialog();
    // The sheet's four exports and the planner's chart.
    QCOMPARE(d->cbExport->count(), 5);

    d->cbExport->setCurrentIndex(0);
    QTest::mouseClick(d->btExportCopy, Qt::LeftButton);
    const QStringList tsv = QGuiApplication::clipboard()->text().split(u'\n');
    QVERIFY(tsv[0].startsWith(u"Тип юнита\tАтакует\t"_qs));
    QVERIFY2(tsv[1].startsWith(u"Кирасир\t1500\t"_qs), qPrintable(tsv[1]));
    d->cbExport->setCurrentIndex(1);
    QTest::mouseClick(d->btExportCopy, Qt::LeftButton);
    QVERIFY(QGuiApplication::clipboard()->text().contains(u"1\u00a0500"_qs));
    d->cbExport->setCurrentIndex(2);
    QTest::mouseClick(d->btExportCopy, Qt::LeftButton);
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(u"| Тип юнита | Атакует |"_qs));
    d->cbExport->setCurrentIndex(3);
    QTest::mouseClick(d->btExportCopy, Qt::LeftButton);
    const QImage image = QGuiApplication::clipboard()->image();
    QCOMPARE(image.size(), w->Grid->size() * w->Grid->devicePixelRatio());

    QTemporaryDir dir;
    QVERIFY(w->share()->saveExport(ShareActions::Export::SheetImage, dir.filePath(u"лист.png"_qs)));
    QCOMPARE(QImage(dir.filePath(u"лист.png"_qs)).size(), image.size());
    QVERIFY(w->share()->saveExport(ShareActions::Export::Markdown, dir.filePath(u"лист.md"_qs)));
    QFile md(dir.filePath(u"лист.md"_qs));
    QVERIFY(md.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(md.readAll()), w->share()->exportText(ShareActions::Export::Markdown));

    // The chart is the planner's: none before its window is made, then the chart as it shows it.
    QVERIFY(w->share()->exportImage(ShareActions::Export::ChartImage).isNull());
    w->share()->copyExport(ShareActions::Export::ChartImage);
    QCOMPARE(p.errors.size(), 1);
    p.errors.clear();
    w->btPlannerClick();
    QTRY_VERIFY(w->planner()->isSettled());
    const QImage chart = w->share()->exportImage(ShareActions::Export::ChartImage);
    QVERIFY(!chart.isNull());
    QCOMPARE(chart.size(),
             w->planner()->chartPanel->chChart->size() * w->planner()->chartPanel->chChart->devicePixelRatio());
    QCOMPARE(p.errors, QStringList());
}

void TestShareWindow::loadCarriesTheQuestionAndIsOneUndoStep()
{
    Program p;
    TfBattle *w = openShare(p);
    backToCalculator(p);
    typeInto(w->Grid, 0, AmountA, u"70"_qs);
    typeInto(w->Grid, 7, AmountD, u"300"_qs);
    w->btPlannerClick();
    TfPlanner *planner = w->planner();
    PlanRequest asked;
    asked.reinforce = Side::Defence;
    asked.goal = {Side::Attack, Goal::Bound::AtLeast, 40};
    asked.ordinals = {2, 5};
    planner->question->setRequest(asked);
    const QString code = encodeBattleCode(w->share()->currentBattle());
    const std::optional<PlanRequest> carried = decodeBattleCode(code).question;
    QVERIFY(carried);
    QCOMPARE(carried->ordinals, asked.ordinals);
    QCOMPARE(carried->goal.percent, 40);

    // Another battle and another question, then the code: both come back.
    planner->question->setRequest(PlanRequest{Side::Attack, {}, {1, 2, 3}});
    QTest::mouseClick(w->btReset, Qt::LeftButton);
    const QList<QVariantList> beforeLoad = dump(p);
    QVERIFY(w->share()->loadCode(code));
    QCOMPARE(planner->question->request().reinforce, Side::Defence);
    QCOMPARE(planner->question->request().goal.percent, 40);
    QCOMPARE(planner->question->request().ordinals, asked.ordinals);
    QCOMPARE(shown(w->Grid, 7, AmountD), u"300"_qs);
    // One Ctrl+Z in the calculator takes the whole load back (the sheet; the unit table is the unit window's).
    w->battle.undo();
    QCOMPARE(dump(p), beforeLoad);
    QCOMPARE(p.errors, QStringList());
}

void TestShareWindow::cliPostEqualsTheWindows()
{
    // For random battles: the code loaded in the window, "Результат" and "Пост" pressed, the post in the text box
    // is what orvane-cli writes for the same code, byte for byte but for the final line end.
    Program p;
    p.app->fMain->miBattleClick();
    TfBattle *w = p.app->fBattle;
    QVERIFY(QTest::qWaitForWindowExposed(p.app->fMain));
    QRandomGenerator rng(31);
    for (int i = 0; i < 8; ++i) {
        SavedBattle b = SavedBattle::builtIn();
        for (SavedRow &r : b.rows) {
            r.amountA = qint64(rng.bounded(3000));
            r.amountD = qint64(rng.bounded(3000));
        }
        if (i % 2)
            b.units[std::size_t(rng.bounded(9))].name = u"[b]Новый[/b] «тип»"_qs;
        const QString code = encodeBattleCode(b);
        QVERIFY(w->share()->loadCode(code));
        QTest::mouseClick(w->btCalc, Qt::LeftButton);
        QTest::mouseClick(w->btText, Qt::LeftButton);
        QProcess cli;
        cli.start(QStringLiteral(ORVANE_CLI), {u"-c"_qs, code, u"-p"_qs, u"post"_qs});
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()), w->mmPost->toPlainText() + u'\n');
    }
    QCOMPARE(p.errors, QStringList());
}

QTEST_MAIN(TestShareWindow)
#include "tst_sharewindow.moc"
