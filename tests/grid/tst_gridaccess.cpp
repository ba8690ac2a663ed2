/*
 * Exercises the grid through its accessibility interfaces and the keyboard alone, with no mouse
 * clicks into cells. The local Window extends GridWindow so that it starts with the focus in the
 * view on row 0 and routes each key to an open popup or else to the focused widget, the way a real
 * key press would land. Two helpers read the accessible children's names, which most checks
 * compare against expected lists. Each test builds its own Window over the three stock rows, so no
 * state is shared between tests.
 */
#include "grid/filterpopup.h"
#include "grid/grid.h"
#include "grid/gridfooter.h"
#include "grid/gridview.h"
#include "grid/rowindicator.h"
#include "gridfixture.h"
#include "gridwindow.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace orvane;
using namespace orvane::test;

namespace {

/// The grid's window, driven by keys alone.
struct Window : GridWindow
{
    /// Shows the window with the keyboard in the grid, on the first row's cell of `column`.
    bool show(int column = UnitTable::Name)
    {
        // A platform that will not activate the window fails the test here, before any key is
        // sent.
        if (!GridWindow::show())
            return false;
        // Focus comes first and the current index second, so the index is set in a view that
        // already owns the keyboard. The return value confirms the view really holds the focus.
        grid->view()->setFocus();
        grid->view()->setCurrentIndex(grid->proxy()->index(0, column));
        return QApplication::focusWidget() == grid->view();
    }

    /// Keys go where a user's keys go: to the open popup, else to the widget with the focus.
    static void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A QMenu handles its own keys. Any other popup with a focused child passes the key to
        // that child. For example, the filter popup forwards keys to its value list.
        QWidget *target = QApplication::activePopupWidget();
        if (!target || (target->focusWidget() && !qobject_cast<QMenu *>(target)))
            target = QApplication::focusWidget();
        QTest::keyClick(target, k, modifiers);
        // Lets queued work run, such as an editor's commit or a popup closing, so that the next
        // check sees the result.
        QCoreApplication::processEvents();
    }
};

// Names of the accessible children, in child order. `iface` must not be null.
QStringList childNames(QAccessibleInterface *iface)
{
    QStringList out;
    for (int i = 0; i < iface->childCount(); ++i)
        out << iface->child(i)->text(QAccessible::Name);
    return out;
}

/// The accessible child of `parent` with this name, or null.
QAccessibleInterface *childNamed(QAccessibleInterface *parent, const QString &name)
{
    // Returns the first child whose name matches. Callers check for null before using the result.
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i)->text(QAccessible::Name) == name)
            return parent->child(i);
    }
    return nullptr;
}

} // namespace

class TestGridAccess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void partsInTheTreeBesideTheTable();
    void footerTotalsFollowLiveValues();
    void indicatorSaysCurrentAndEditing();
    void navigatorButtonsPress();
    void navigatorByKeys();
    void contextMenuHoldsEveryAction();
    void filterFromTheKeyboard_data();
    void filterFromTheKeyboard();
    void sortFromTheKeyboard();
    void headerFilterButtonsPress();
};

// Walks the grid's accessible children and checks their roles, names, parent links and indexes,
// then checks where the footer's totals sit on screen.
void TestGridAccess::partsInTheTreeBesideTheTable()
{
    Window w;
    QVERIFY(w.show());
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(w.grid);
    QVERIFY(grid);
    // A reader walking down from the grid meets the table, then what the view paints outside its model.
    QList<QAccessible::Role> roles;
    for (int i = 0; i < grid->childCount(); ++i) {
        QAccessibleInterface *child = grid->child(i);
        roles << child->role();
        // Every child knows its way back up, as a reader walking up needs.
        QCOMPARE(child->parent(), grid);
        QCOMPARE(grid->indexOfChild(child), i);
    }
    QCOMPARE(roles, (QList<QAccessible::Role>{QAccessible::Table, QAccessible::Indicator, QAccessible::Grouping,
                                              QAccessible::Footer, QAccessible::Client, QAccessible::ToolBar}));
    // mid(1) skips the table's name, which is not checked here.
    QCOMPARE(childNames(grid).mid(1), (QStringList{u"Указатель записи"_qs, u"Фильтры столбцов"_qs, u"Итоги"_qs,
                                                   u"Фильтр"_qs, u"Навигатор записей"_qs}));
    // Index 3 follows from the role order above, and the footer's interface must be the same one
    // that is queried straight from the footer widget.
    QAccessibleInterface *footer = grid->child(3);
    QCOMPARE(footer, QAccessible::queryAccessibleInterface(w.grid->footer()));
    for (int i = 0; i < footer->childCount(); ++i) {
        QCOMPARE(footer->child(i)->parent(), footer);
        QCOMPARE(footer->indexOfChild(footer->child(i)), i);
        QCOMPARE(footer->child(i)->role(), QAccessible::StaticText);
    }
    // Each total lies where it is painted.
    QAccessibleInterface *sum = footer->child(1);
    // Child 1 is the Sum total, because only Count and Sum have totals and Count comes first.
    // cellRect is in footer coordinates, so it is mapped to global coordinates to match rect().
    const QRect painted = w.grid->footer()->cellRect(UnitTable::Sum);
    QCOMPARE(sum->rect(), QRect(w.grid->footer()->mapToGlobal(painted.topLeft()), painted.size()));
    // childAt takes global screen coordinates, as rect() gives them.
    QCOMPARE(footer->childAt(sum->rect().center().x(), sum->rect().center().y()), sum);

    // Without a footer the grid lists none.
    w.grid->setFooterVisible(false);
    QVERIFY(!childNames(grid).contains(u"Итоги"_qs));
}

// Each total's name is the column title joined to the footer's current text. Its Value is the bare
// number.
void TestGridAccess::footerTotalsFollowLiveValues()
{
    Window w;
    QVERIFY(w.show(UnitTable::Count));
    QAccessibleInterface *footer = QAccessible::queryAccessibleInterface(w.grid->footer());
    QCOMPARE(childNames(footer), (QStringList{u"Кол-во, итого: 14"_qs, u"Сумма, итого: 190"_qs}));
    QCOMPARE(footer->child(1)->text(QAccessible::Value), u"190"_qs);

    // A count typed and confirmed, its row still in edit: the totals read what the footer shows.
    Window::type(u"5"_qs);
    // Bowman's count goes from 3 to 5 with attack 20, so its sum goes from 60 to 100. The totals
    // become 14+2=16 and 190+40=230 while the row is still unposted.
    Window::key(Qt::Key_Return);
    QCOMPARE(w.u.t.state(), TableState::Edit);
    QCOMPARE(childNames(footer), (QStringList{u"Кол-во, итого: 16"_qs, u"Сумма, итого: 230"_qs}));

    // Cancelling, filtering and moving columns: the totals follow what the footer shows, in its order.
    Window::key(Qt::Key_Escape);
    QCOMPARE(childNames(footer), (QStringList{u"Кол-во, итого: 14"_qs, u"Сумма, итого: 190"_qs}));
    // Attack 20 or 3 leaves Bowman and Cavalry: counts 13, sums 90. Moving Sum to visual position
    // 0 puts its total first.
    w.grid->setFilter(UnitTable::Attack, {u"20"_qs, u"3"_qs});
    QHeaderView *header = w.grid->view()->horizontalHeader();
    header->moveSection(header->visualIndex(UnitTable::Sum), 0);
    QCOMPARE(childNames(footer), (QStringList{u"Сумма, итого: 90"_qs, u"Кол-во, итого: 13"_qs}));
}

// The indicator's Description gives the current row's place in view order and the shown row count,
// with a suffix while the row is being edited.
void TestGridAccess::indicatorSaysCurrentAndEditing()
{
    Window w;
    QVERIFY(w.show(UnitTable::Count));
    QAccessibleInterface *indicator = QAccessible::queryAccessibleInterface(w.grid->view()->verticalHeader());
    QCOMPARE(indicator->role(), QAccessible::Indicator);
    QCOMPARE(indicator->text(QAccessible::Name), u"Указатель записи"_qs);
    QCOMPARE(indicator->text(QAccessible::Description), u"Текущая запись 1 из 3"_qs);
    Window::type(u"5"_qs);
    Window::key(Qt::Key_Return);
    QCOMPARE(indicator->text(QAccessible::Description), u"Текущая запись 1 из 3, изменяется"_qs);
    // Down posts the edited row, so the suffix goes away.
    Window::key(Qt::Key_Down);
    QCOMPARE(indicator->text(QAccessible::Description), u"Текущая запись 2 из 3"_qs);
    // In view order, as the marks are drawn.
    w.grid->view()->sortByColumn(UnitTable::Attack, Qt::AscendingOrder); // Cavalry, Bowman, Archer
    // The current row is Archer, table row 1, which is third in this sort.
    QCOMPARE(indicator->text(QAccessible::Description), u"Текущая запись 3 из 3"_qs);
    w.grid->setFilter(UnitTable::Name, {u"Bowman"_qs});
    // The filter hides Archer, so the view moves to a shown row. The check retries until the table
    // has followed.
    QTRY_COMPARE(indicator->text(QAccessible::Description), u"Текущая запись 1 из 1"_qs);
    w.u.t.close();
    QCOMPARE(indicator->text(QAccessible::Description), u"Текущей записи нет"_qs);
}

void TestGridAccess::navigatorButtonsPress()
{
    Window w;
    QVERIFY(w.show());
    // Listed in the order of the Nav enum, 0 to 9, which matches each button's tooltip.
    const QStringList names{u"Первая запись"_qs,       u"Предыдущая страница"_qs,
                            u"Предыдущая запись"_qs,   u"Следующая запись"_qs,
                            u"Следующая страница"_qs,  u"Последняя запись"_qs,
                            u"Сохранить изменения"_qs, u"Отменить изменения"_qs,
                            u"Запомнить запись"_qs,    u"Перейти к запомненной записи"_qs};
    for (int i = 0; i < RecordNavigator::buttonCount; ++i) {
        QToolButton *button = w.grid->navigator()->button(Nav(i));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button);
        QCOMPARE(iface->role(), QAccessible::PushButton);
        QCOMPARE(iface->text(QAccessible::Name), names.at(i));
        QCOMPARE(button->toolTip(), names.at(i));
        // Press is offered exactly when the button can act.
        QCOMPARE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()),
                 button->isEnabled());
    }
    // Row 0 is current after show, so one Next lands on row 1. The press may finish after doAction
    // returns, so the check waits for it.
    QAccessibleInterface *next = QAccessible::queryAccessibleInterface(w.grid->navigator()->button(Nav::Next));
    next->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(w.u.t.currentRow(), 1);
}

// Ctrl+B saves a bookmark, PageDown reaches the last of the three rows, and Ctrl+G returns to the
// bookmarked row, all without taking the focus from the view.
void TestGridAccess::navigatorByKeys()
{
    Window w;
    QVERIFY(w.show(UnitTable::Count));
    // Remember the first row, go to the last with the view's key, come back.
    Window::key(Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(w.grid->navigator()->bookmark(), std::optional<qint64>(w.u.t.recIdAt(0)));
    Window::key(Qt::Key_PageDown);
    QCOMPARE(w.u.t.currentRow(), 2);
    Window::key(Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(w.u.t.currentRow(), 0);
    QCOMPARE(QApplication::focusWidget(), w.grid->view());

    // Ctrl+Enter posts the row without leaving it, the value still in the cell editor included.
    Window::type(u"7"_qs);
    QVERIFY(w.grid->view()->isEditorOpen());
    // Ctrl+Return closes the editor and posts the row. Count 7 times attack 20 gives the stored
    // sum of 140.
    Window::key(Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(!w.grid->view()->isEditorOpen());
    QCOMPARE(w.u.t.state(), TableState::Browse);
    QCOMPARE(w.u.t.currentRow(), 0);
    QCOMPARE(w.u.stored(0, u"CNT"_qs), 7);
    QCOMPARE(w.u.stored(0, u"SUM"_qs), 140);
    // Nothing to post: the key does nothing.
    Window::key(Qt::Key_Enter, Qt::ControlModifier);
    QCOMPARE(w.u.t.state(), TableState::Browse);
    QVERIFY(w.errors.messages.isEmpty());
}

// Shift+F10 opens the context menu for the current column, Attack.
void TestGridAccess::contextMenuHoldsEveryAction()
{
    Window w;
    QVERIFY(w.show(UnitTable::Attack));
    Window::key(Qt::Key_F10, Qt::ShiftModifier);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QStringList items;
    for (const QAction *a : menu->actions()) {
        if (!a->isSeparator())
            items << a->text();
    }
    QCOMPARE(items.mid(0, 4),
             (QStringList{u"Сортировать по возрастанию: Атакует"_qs, u"Сортировать по убыванию: Атакует"_qs,
                          u"Фильтр: Атакует…"_qs, u"Очистить фильтр"_qs}));
    // After the four column entries comes one entry for each navigator button.
    QCOMPARE(items.size(), 4 + RecordNavigator::buttonCount);
    // The navigator's actions keep its buttons' names and enabled states.
    for (int i = 0; i < RecordNavigator::buttonCount; ++i) {
        const QToolButton *button = w.grid->navigator()->button(Nav(i));
        QCOMPARE(items.at(4 + i), button->toolTip());
        // actions() still contains the separators that `items` skips. The offset of 5 means one
        // separator sits between the column entries and the navigator entries.
        QCOMPARE(menu->actions().at(5 + i)->isEnabled(), button->isEnabled());
    }
    // Chosen by keys: the first enabled item, then the next.
    Window::key(Qt::Key_Down);
    Window::key(Qt::Key_Down);
    Window::key(Qt::Key_Return);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // Descending by attack is 100, 20, 3.
    QCOMPARE(w.shownNames(), (QStringList{u"Archer"_qs, u"Bowman"_qs, u"Cavalry"_qs}));
    QCOMPARE(w.u.names(), (QStringList{u"Bowman"_qs, u"Archer"_qs, u"Cavalry"_qs}));
    QCOMPARE(QApplication::focusWidget(), w.grid->view());
}

void TestGridAccess::filterFromTheKeyboard_data()
{
    QTest::addColumn<bool>("throughMenu");
    QTest::newRow("Alt+Down") << false;
    QTest::newRow("context menu") << true;
}

// Opens the filter popup either with Alt+Down or through the menu's third item, then checks,
// changes, cancels and clears the condition from the keyboard.
void TestGridAccess::filterFromTheKeyboard()
{
    QFETCH(bool, throughMenu);
    Window w;
    QVERIFY(w.show(UnitTable::Attack));
    if (throughMenu) {
        Window::key(Qt::Key_F10, Qt::ShiftModifier);
        for (int i = 0; i < 3; ++i)
            Window::key(Qt::Key_Down);
        Window::key(Qt::Key_Return);
    } else {
        Window::key(Qt::Key_Down, Qt::AltModifier);
    }
    // QPointer becomes null when the popup is deleted, which the later QTRY_VERIFY(!popup) checks
    // wait for.
    QPointer<FilterPopup> popup = w.grid->findChild<FilterPopup *>();
    QVERIFY(popup);
    QTRY_VERIFY(popup->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), popup->list());
    QAccessibleInterface *popupIface = QAccessible::queryAccessibleInterface(popup);
    QCOMPARE(popupIface->text(QAccessible::Name), u"Фильтр: Атакует"_qs);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(popup->list());
    QCOMPARE(list->text(QAccessible::Name), u"Значения"_qs);

    // "(Все)", 3, 20, 100: down to 100 and clear it.
    for (int i = 0; i < 3; ++i)
        Window::key(Qt::Key_Down);
    // Space toggles the highlighted value, here 100.
    Window::key(Qt::Key_Space);
    QCOMPARE(popup->list()->item(3)->checkState(), Qt::Unchecked);
    QAccessibleInterface *choice = childNamed(list, u"100"_qs);
    QVERIFY(choice);
    QVERIFY(choice->state().checkable && !choice->state().checked);
    QVERIFY(childNamed(list, u"20"_qs)->state().checked);
    // Return applies the checked values and closes the popup. Attack 3 and 20 leave a sum of
    // 60+30=90.
    Window::key(Qt::Key_Return);
    QTRY_VERIFY(!popup);
    QCOMPARE(w.shownNames(), (QStringList{u"Bowman"_qs, u"Cavalry"_qs}));
    QCOMPARE(w.grid->footerText(UnitTable::Sum), u"90"_qs);
    QVERIFY(w.grid->filterPanel()->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), w.grid->view());

    // Escape leaves the condition as it was; "(Все)" then Enter removes it.
    Window::key(Qt::Key_Down, Qt::AltModifier);
    // The assignment inside the retry picks up the new popup once it exists and its list has the
    // focus.
    QTRY_VERIFY((popup = w.grid->findChild<FilterPopup *>()) && QApplication::focusWidget() == popup->list());
    Window::key(Qt::Key_Space); // "(Все)", the current choice when the list opens
    Window::key(Qt::Key_Escape);
    QTRY_VERIFY(!popup);
    // Escape discarded the toggle made in the popup, so the earlier condition stands.
    QCOMPARE(w.grid->filterValues(UnitTable::Attack), (QStringList{u"3"_qs, u"20"_qs}));
    Window::key(Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY((popup = w.grid->findChild<FilterPopup *>()) && QApplication::focusWidget() == popup->list());
    Window::key(Qt::Key_Space);
    Window::key(Qt::Key_Return);
    QTRY_VERIFY(!popup);
    QCOMPARE(w.grid->proxy()->rowCount(), 3);
    QVERIFY(!w.grid->filterPanel()->isVisible());
    QVERIFY(w.errors.messages.isEmpty());
}

// Alt+Up sorts by the current column. Each press flips the direction, and the stored rows keep
// their order.
void TestGridAccess::sortFromTheKeyboard()
{
    Window w;
    QVERIFY(w.show(UnitTable::Attack));
    // As a click on the column's header: ascending first, then the other way; the table keeps its order.
    Window::key(Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(w.shownNames(), (QStringList{u"Cavalry"_qs, u"Bowman"_qs, u"Archer"_qs}));
    Window::key(Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(w.shownNames(), (QStringList{u"Archer"_qs, u"Bowman"_qs, u"Cavalry"_qs}));
    // Left moves to Name, and a first press sorts by name ascending. This order matches the
    // previous one, so the check on the sort indicator's section is what proves the change.
    Window::key(Qt::Key_Left);
    Window::key(Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(w.shownNames(), (QStringList{u"Archer"_qs, u"Bowman"_qs, u"Cavalry"_qs}));
    QCOMPARE(w.grid->view()->horizontalHeader()->sortIndicatorSection(), int(UnitTable::Name));
    QCOMPARE(w.u.names(), (QStringList{u"Bowman"_qs, u"Archer"_qs, u"Cavalry"_qs}));
}

// The horizontal header exposes one filter button per column, in column order, each with a press
// action.
void TestGridAccess::headerFilterButtonsPress()
{
    Window w;
    QVERIFY(w.show());
    QAccessibleInterface *buttons = QAccessible::queryAccessibleInterface(w.grid->view()->horizontalHeader());
    QCOMPARE(childNames(buttons),
             (QStringList{u"Фильтр: Название"_qs, u"Фильтр: Атакует"_qs, u"Фильтр: Кол-во"_qs, u"Фильтр: Сумма"_qs}));
    // The child index equals the column number.
    QAccessibleInterface *attack = buttons->child(UnitTable::Attack);
    QCOMPARE(attack->role(), QAccessible::PushButton);
    QCOMPARE(attack->text(QAccessible::Description), QString());
    w.grid->setFilter(UnitTable::Attack, {u"20"_qs, u"3"_qs});
    // Lists the shown values in the order setFilter received them.
    QCOMPARE(attack->text(QAccessible::Description), u"Показаны: 20, 3"_qs);
    // Pressing the button opens the filter popup for that column.
    attack->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    auto *popup = w.grid->findChild<FilterPopup *>();
    QVERIFY(popup);
    QTRY_VERIFY(popup->isVisible());
    QCOMPARE(popup->accessibleName(), u"Фильтр: Атакует"_qs);

    // The panel's clear button is named by its hint.
    QAccessibleInterface *clear =
        QAccessible::queryAccessibleInterface(w.grid->filterPanel()->findChild<QToolButton *>(u"filterClear"_qs));
    QCOMPARE(clear->text(QAccessible::Name), u"Очистить фильтр"_qs);
    QCOMPARE(clear->role(), QAccessible::PushButton);
}

QTEST_MAIN(TestGridAccess)
#include "tst_gridaccess.moc"
