#include "grid/grid.h"
#include "grid/gridfooter.h"
#include "grid/gridview.h"
#include "program.h"
#include "windows/planner/mixpanel.h"
#include "windows/ufBattle.h"
#include "windows/ufMain.h"
#include "windows/ufPlanner.h"
#include "windows/ufUnit.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTest>

using namespace orvane;
using orvane::test::Program;
using orvane::test::typeInto;

namespace {

TfSimple *windowOf(const Program &p, const QString &which)
{
    if (which == u"planner"_qs) {
        p.app->fBattle->btPlannerClick();
        return p.app->fBattle->planner();
    }
    return which == u"unit"_qs ? static_cast<TfSimple *>(p.app->fUnit) : p.app->fBattle;
}

orvane::Grid *gridOf(TfSimple *w)
{
    return w->findChild<orvane::Grid *>();
}

/// A control by what a test can name it by: "text:<caption>" for a push button, a part of the grid, or an
/// object name.
QWidget *find(TfSimple *w, const QString &selector)
{
    if (selector.startsWith(u"text:"_qs)) {
        for (QPushButton *b : w->findChildren<QPushButton *>()) {
            if (b->text() == selector.mid(5))
                return b;
        }
        return nullptr;
    }
    orvane::Grid *grid = gridOf(w);
    if (selector == u"header"_qs)
        return grid->view()->horizontalHeader();
    if (selector == u"indicator"_qs)
        return grid->view()->verticalHeader();
    if (selector == u"footer"_qs)
        return grid->footer();
    if (selector == u"mmPost"_qs)
        return static_cast<TfBattle *>(w)->mmPost;
    return w->findChild<QWidget *>(selector);
}

/// Every object a reader meets walking down from `root`, the cells of tables left out (Qt names those).
QList<QAccessibleInterface *> walk(QAccessibleInterface *root)
{
    QList<QAccessibleInterface *> out{root};
    if (root->role() == QAccessible::Table || root->role() == QAccessible::List)
        return out;
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface *child = root->child(i))
            out << walk(child);
    }
    return out;
}

} // namespace

class TestAccess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesAndRoles_data();
    void namesAndRoles();
    void everyControlNamed_data();
    void everyControlNamed();
    void footerTotalsAfterTyping();
    void plannerControlsSayWhatTheyAsk_data();
    void plannerControlsSayWhatTheyAsk();
    void noEnglishInThePlanner();
};

void TestAccess::namesAndRoles_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    const std::pair<const char16_t *, const char16_t *> navigator[] = {
        {u"btFirst", u"Первая запись"},           {u"btPriorPage", u"Предыдущая страница"},
        {u"btPrior", u"Предыдущая запись"},       {u"btNext", u"Следующая запись"},
        {u"btNextPage", u"Следующая страница"},   {u"btLast", u"Последняя запись"},
        {u"btPost", u"Сохранить изменения"},      {u"btCancel", u"Отменить изменения"},
        {u"btSaveBookmark", u"Запомнить запись"}, {u"btGotoBookmark", u"Перейти к запомненной записи"},
    };
    for (const QString &window : {u"unit"_qs, u"battle"_qs}) {
        const auto row = [&](const QString &selector, const QString &name, QAccessible::Role role) {
            QTest::addRow("%s %s", qPrintable(window), qPrintable(selector)) << window << selector << name << int(role);
        };
        row(u"GridTV"_qs, window == u"unit"_qs ? u"Типы юнитов"_qs : u"Лист битвы"_qs, QAccessible::Table);
        row(u"indicator"_qs, u"Указатель записи"_qs, QAccessible::Indicator);
        row(u"header"_qs, u"Фильтры столбцов"_qs, QAccessible::Grouping);
        row(u"filterClear"_qs, u"Очистить фильтр"_qs, QAccessible::PushButton);
        row(u"navigator"_qs, u"Навигатор записей"_qs, QAccessible::ToolBar);
        for (const auto &[object, name] : navigator)
            row(QString::fromUtf16(object), QString::fromUtf16(name), QAccessible::PushButton);
    }
    const auto battle = [](const QString &selector, const QString &name, QAccessible::Role role) {
        QTest::addRow("battle %s", qPrintable(selector)) << u"battle"_qs << selector << name << int(role);
    };
    battle(u"footer"_qs, u"Итоги"_qs, QAccessible::Footer);
    battle(u"mmPost"_qs, u"Текст поста"_qs, QAccessible::EditableText);
    for (const QString &caption :
         {u"Сброс"_qs, u"Результат"_qs, u"Поменять стороны"_qs, u"Пост"_qs, u"Планировщик"_qs, u"Поделиться"_qs})
        battle(u"text:"_qs + caption, caption, QAccessible::PushButton);
}

void TestAccess::namesAndRoles()
{
    QFETCH(QString, window);
    QFETCH(QString, selector);
    QFETCH(QString, name);
    QFETCH(int, role);
    Program p;
    // The window open, as a reader finds it; a minimised one makes its grid when a reader first asks.
    if (window == u"unit"_qs)
        p.app->fMain->miUnitClick();
    else if (window == u"battle"_qs)
        p.app->fMain->miBattleClick();
    QWidget *control = find(windowOf(p, window), selector);
    QVERIFY(control);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(int(iface->role()), role);
    // And a reader walking down from the window reaches it.
    QVERIFY(walk(QAccessible::queryAccessibleInterface(windowOf(p, window))).contains(iface));
}

void TestAccess::everyControlNamed_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("unit") << u"unit"_qs;
    QTest::newRow("battle") << u"battle"_qs;
    QTest::newRow("planner") << u"planner"_qs;
}

void TestAccess::everyControlNamed()
{
    QFETCH(QString, window);
    Program p;
    TfSimple *w = windowOf(p, window);
    if (w == p.app->fUnit)
        p.app->fMain->miUnitClick();
    else if (w == p.app->fBattle)
        p.app->fMain->miBattleClick();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    if (auto *planner = qobject_cast<TfPlanner *>(w)) {
        // With answers and a chart, so that every part of the window has something to say.
        typeInto(p.app->fBattle->Grid, 7, 4, u"100"_qs); // "Копейщик" defends
        planner->btSolveClick();
        QTRY_VERIFY(planner->isSettled());
        QVERIFY(!planner->answers().empty());
        // And "Состав армии" shown, with a mix found, its limits and its chart.
        planner->tabAnswers->setCurrentWidget(planner->mixPanel);
        planner->mixPanel->find();
        QTRY_VERIFY(!planner->mixPanel->isSearching() && !planner->mixPanel->isCurveRunning());
        QVERIFY(planner->mixPanel->answer());
    } else {
        // With a condition set, so that the filter panel and its button are shown too.
        gridOf(w)->setFilter(0, {gridOf(w)->distinctValues(0).first()});
    }
    // Containers and decorations may go without a name; whatever a user reads or works must have one.
    const QList<QAccessible::Role> unnamed{QAccessible::Client, QAccessible::Window, QAccessible::TitleBar,
                                           QAccessible::Grip, QAccessible::Separator};
    QStringList missing;
    for (QAccessibleInterface *iface : walk(QAccessible::queryAccessibleInterface(w))) {
        if (iface->state().invisible || unnamed.contains(iface->role()))
            continue;
        if (iface->text(QAccessible::Name).trimmed().isEmpty())
            missing << QStringLiteral("%1 (role %2)")
                           .arg(iface->object() ? iface->object()->objectName() : u"?"_qs)
                           .arg(int(iface->role()), 0, 16);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", "_qs)));
}

void TestAccess::footerTotalsAfterTyping()
{
    Program p;
    p.app->fMain->miBattleClick();
    TfBattle *w = p.app->fBattle;
    QVERIFY(QTest::qWaitForWindowExposed(w));
    typeInto(w->Grid, 0, 1, u"10"_qs); // "Кирасир": hire cost 80, upkeep 35; the row stays in edit
    QAccessibleInterface *footer = nullptr;
    for (QAccessibleInterface *iface : walk(QAccessible::queryAccessibleInterface(w))) {
        if (iface->role() == QAccessible::Footer)
            footer = iface;
    }
    QVERIFY(footer);
    QStringList totals;
    for (int i = 0; i < footer->childCount(); ++i)
        totals << footer->child(i)->text(QAccessible::Name);
    QCOMPARE(totals, (QStringList{u"Атакует, итого: 10"_qs, u"Потери ат., итого: 0"_qs, u"Остаток ат., итого: 0"_qs,
                                  u"Защищается, итого: 0"_qs, u"Потери защ., итого: 0"_qs, u"Остаток защ., итого: 0"_qs,
                                  u"Найм ат., итого: 800"_qs, u"Найм защ., итого: 0"_qs, u"Сод. ат., итого: 350"_qs,
                                  u"Сод. защ., итого: 0"_qs}));
    QCOMPARE(w->mdMain.state(), TableState::Edit);
    QVERIFY(p.errors.isEmpty());
}

void TestAccess::plannerControlsSayWhatTheyAsk_data()
{
    // A combo box's name is its current text: what it asks comes from its label, through the labelled-by relation.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("label");
    QTest::newRow("side") << u"cbReinforce"_qs << u"Усилить"_qs;
    QTest::newRow("goal") << u"cbMeasured"_qs << u"Цель:"_qs;
    QTest::newRow("bound") << u"cbBound"_qs << u"Граница цели"_qs;
    QTest::newRow("percent") << u"sbPercent"_qs << u"Процент цели"_qs;
    QTest::newRow("types") << u"lstTypes"_qs << u"Типы юнитов:"_qs;
    QTest::newRow("chart") << u"cbChart"_qs << u"График:"_qs;
    QTest::newRow("mix objective") << u"cbObjective"_qs << u"Что сберечь:"_qs;
    QTest::newRow("mix turns") << u"sbTurns"_qs << u"T, ходов:"_qs;
    QTest::newRow("mix limit") << u"leLimit2"_qs << u"Копейщик:"_qs;
}

void TestAccess::plannerControlsSayWhatTheyAsk()
{
    QFETCH(QString, control);
    QFETCH(QString, label);
    Program p;
    auto *planner = static_cast<TfPlanner *>(windowOf(p, u"planner"_qs));
    QWidget *widget = planner->findChild<QWidget *>(control);
    QVERIFY(widget);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    QStringList labels;
    for (const auto &[other, relation] : iface->relations(QAccessible::Label))
        labels << other->text(QAccessible::Name);
    // A list speaks through Qt's item-view interface, which tells no relations: its own name says what it asks.
    if (iface->role() == QAccessible::List) {
        QVERIFY(iface->text(QAccessible::Name).startsWith(label.chopped(1)));
        return;
    }
    QVERIFY2(labels.contains(label), qPrintable(labels.join(u", "_qs)));
    // The group box around them is no longer all a reader gets.
    QVERIFY(labels.first() != u"Подбор армии"_qs);
}

void TestAccess::noEnglishInThePlanner()
{
    Program p;
    auto *planner = static_cast<TfPlanner *>(windowOf(p, u"planner"_qs));
    QVERIFY(QTest::qWaitForWindowExposed(planner));
    typeInto(p.app->fBattle->Grid, 7, 4, u"100"_qs);
    QTRY_VERIFY(planner->isSettled());
    // Hidden objects too: a reader is told of the tab bar's scroll buttons even while they are not shown.
    const QRegularExpression word(u"[A-Za-z]{3,}"_qs);
    QStringList english;
    for (QAccessibleInterface *iface : walk(QAccessible::queryAccessibleInterface(planner))) {
        for (const QAccessible::Text text : {QAccessible::Name, QAccessible::Description}) {
            const QString said = iface->text(text);
            if (word.match(said).hasMatch())
                english << said;
        }
    }
    QVERIFY2(english.isEmpty(), qPrintable(english.join(u" | "_qs)));
}

QTEST_MAIN(TestAccess)
#include "tst_access.moc"
