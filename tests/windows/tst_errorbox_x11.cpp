#include "grid/grid.h"
#include "grid/gridmodel.h"
#include "grid/gridview.h"
#include "program.h"
#include "windows/errorbox.h"
#include "windows/planner/answerspanel.h"
#include "windows/ufBattle.h"
#include "windows/ufPlanner.h"
#include "windows/ufUnit.h"
#include <QScopeGuard>

#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace orvane;
using enum orvane::test::BattleColumn;
using orvane::test::Program;
using orvane::test::shown;
using orvane::test::typeInto;

namespace {

/// Once the error box is up, runs `whileOpen` (as a screen reader's action or any other code would, past the
/// box's modality), lets the event loop turn, then closes the box with Enter as a user does.
void whenTheBoxOpens(const std::function<void()> &whileOpen, QString *boxText)
{
    auto *poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, whileOpen, boxText] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        *boxText = box->text();
        if (whileOpen)
            whileOpen();
        // As a user meets it: the window manager has given the box the keyboard before it is answered.
        QVERIFY(QTest::qWaitForWindowActive(box));
        // Through the window system, as a key of the keyboard arrives.
        QTest::keyClick(box->windowHandle(), Qt::Key_Return);
    });
    poll->start();
}

} // namespace

/// What happens around the error box, on a real X server with a window manager and the real box.
class TestErrorBoxX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buttonPressedBehindTheBox_data();
    void buttonPressedBehindTheBox();
};

void TestErrorBoxX11::buttonPressedBehindTheBox_data()
{
    QTest::addColumn<QString>("button");
    for (const char *name : {"Результат", "Сброс", "Поменять стороны", "Пост", "Применить", "unit-table edit"})
        QTest::newRow(name) << QString::fromUtf8(name);
}

void TestErrorBoxX11::buttonPressedBehindTheBox()
{
    QFETCH(QString, button);
    Program p;
    installErrorBox(); // the real box; the program's end puts the test's reporter back
    p.app->fMain->miBattleClick();
    TfBattle *w = p.app->fBattle;
    QVERIFY(QTest::qWaitForWindowExposed(w));
    typeInto(w->Grid, 7, AmountD, u"100"_qs); // "Копейщик" defends
    typeInto(w->Grid, 5, AmountA, u"300"_qs); // "Лучник" attacks
    TfPlanner *planner = nullptr;
    if (button == u"Применить"_qs) {
        typeInto(w->Grid, 2, AmountD, u"400"_qs); // "Латник" joins the defence: the attack falls short of a wipe-out
        w->btPlannerClick();
        planner = w->planner();
        QVERIFY(QTest::qWaitFor([planner] { return planner->isSettled(); }, 10000));
        QVERIFY(planner->chosenAnswer());
        QVERIFY(planner->answersPanel->btApply->isEnabled());
        w->Grid->view()->setFocus();
    }

    QList<QPointer<QLineEdit>> editors;
    bool editorsLived = false;
    QString boxText;
    bool applyOpen = false; ///< whether "Применить" could act while the box was up
    const std::function<void()> press = [&] {
        for (QLineEdit *editor : w->GridTV->viewport()->findChildren<QLineEdit *>())
            editors << editor;
        QVERIFY(!editors.isEmpty());
        // Whatever the action does to the cell editor, the commit that raised the box still holds it.
        const auto check = qScopeGuard([&] {
            QTest::qWait(100);
            editorsLived = std::all_of(editors.begin(), editors.end(), [](const auto &e) { return !e.isNull(); });
        });
        if (planner) {
            applyOpen = planner->answersPanel->btApply->isEnabled();
            planner->answersPanel->btApply->click();
            return;
        }
        if (button == u"unit-table edit"_qs) {
            GridModel *units = p.app->fUnit->Grid->model();
            units->setData(units->index(1, 1), u"7"_qs, Qt::EditRole);
            return;
        }
        for (QPushButton *b : {w->btCalc, w->btReset, w->btChangeSides, w->btText}) {
            if (b->text() == button)
                b->click();
        }
    };
    whenTheBoxOpens(press, &boxText);
    // Enter in the editor commits it through a queued call: the box opens inside that commit.
    typeInto(w->Grid, 0, AmountD, u"2000000000"_qs);
    QTRY_VERIFY(!boxText.isEmpty());
    QVERIFY(editorsLived);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(boxText.contains(u"Кирасир"_qs));

    // The program goes on, and the sheet is sound: nine rows, the refused count left as it was, and a run works.
    QCOMPARE(w->mdMain.rowCount(), 9);
    QCOMPARE(shown(w->Grid, 0, AmountD), u"0"_qs);
    // An answer goes in only where the planner offered it: a count still typed in a cell makes its answers stale.
    if (planner)
        QCOMPARE(w->Grid->footerText(AmountA).toLongLong() > 300, applyOpen);
    w->btCalc->click();
    QCOMPARE(p.errors, QStringList());
    if (button == u"Сброс"_qs) {
        QCOMPARE(w->Grid->footerText(AmountA), u"0"_qs);
    } else {
        const int archers = button == u"Поменять стороны"_qs ? AmountD : AmountA;
        QCOMPARE(shown(w->Grid, 5, archers), u"300"_qs);
        QVERIFY(w->Grid->footerText(LostA) != u"0"_qs || button == u"Поменять стороны"_qs);
    }
    w->btText->click();
    QCOMPARE(w->mmPost->toPlainText().count(QLatin1Char('\n')), 11);
}

QTEST_MAIN(TestErrorBoxX11)
#include "tst_errorbox_x11.moc"
