/*
 * Builds the navigator's ten tool buttons and a matching action for each from one table of names
 * and hints. A click and a shortcut both go through trigger(), which checks canAct(), runs act()
 * and then refreshes every enabled state. canAct() and act() read the grid's table, the proxy's
 * row count and the current view row, so moves follow the view's order while post, cancel and the
 * bookmark work on the table itself. The bookmark is held as a RecId and found again with
 * rowOfRecId(), so it follows its row when the row changes place. Icons are painted on 16 by 16
 * pixmaps in the button text colour on first show.
 */
#include "grid/recordnavigator.h"

#include "core/error.h"
#include "grid/accessibility.h"
#include "grid/grid.h"
#include "grid/gridview.h"
#include "memtable/memtable.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolButton>

namespace orvane {

namespace {

using Button = RecordNavigator::Button;

// The object name and tooltip text for one button.
struct ButtonInfo
{
    const char16_t *objectName;
    const char16_t *toolTip;
};

// Entry i belongs to Button(i), and the constructor reads it by that index, so the entries must
// stay in the enum's order.
constexpr std::array<ButtonInfo, RecordNavigator::buttonCount> buttonInfo{{
    {u"btFirst", u"Первая запись"},
    {u"btPriorPage", u"Предыдущая страница"},
    {u"btPrior", u"Предыдущая запись"},
    {u"btNext", u"Следующая запись"},
    {u"btNextPage", u"Следующая страница"},
    {u"btLast", u"Последняя запись"},
    {u"btPost", u"Сохранить изменения"},
    {u"btCancel", u"Отменить изменения"},
    {u"btSaveBookmark", u"Запомнить запись"},
    {u"btGotoBookmark", u"Перейти к запомненной записи"},
}};

/// Keys for what the view's own keys do not do: posting without leaving the row, and the bookmark.
/// Moving has the view's arrows, Page Up/Down and Ctrl+Home/End; cancelling has Escape.
QList<QKeySequence> keysOf(Button which)
{
    // Only three buttons get keys. The others return an empty list, so their actions serve menus
    // but have no shortcut.
    switch (which) {
    case Button::Post:
        // Both Return keys are listed so that the main keyboard's Return and the keypad's Enter
        // both post.
        return {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)};
    case Button::SaveBookmark:
        return {QKeySequence(Qt::CTRL | Qt::Key_B)};
    case Button::GotoBookmark:
        return {QKeySequence(Qt::CTRL | Qt::Key_G)};
    default:
        return {};
    }
}

/// A triangle pointing left or right, its flat side at `x`.
QPainterPath triangle(qreal x, bool right)
{
    // The flat side runs from y 3.5 to 12.5 and the tip sits at y 8, centred in a 16-pixel icon.
    // For example, triangle(10, false) has its flat side at x 10 and its tip at x 5.5.
    QPainterPath path;
    const qreal tip = right ? x + 4.5 : x - 4.5;
    path.moveTo(x, 3.5);
    path.lineTo(tip, 8);
    path.lineTo(x, 12.5);
    path.closeSubpath();
    return path;
}

QPainterPath bookmarkShape()
{
    // A ribbon outline: a rectangle from x 4.5 to 11.5 whose bottom edge has a notch rising to y
    // 10 at its centre.
    QPainterPath path;
    path.moveTo(4.5, 2.5);
    path.lineTo(11.5, 2.5);
    path.lineTo(11.5, 13.5);
    path.lineTo(8, 10);
    path.lineTo(4.5, 13.5);
    path.closeSubpath();
    return path;
}

QIcon drawIcon(Button which, const QColor &ink)
{
    // The pixmap is 16 by 16 to match the icon size the constructor sets on each button; the
    // transparent fill lets the button's background show around the shapes.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Filled shapes use the brush set above and no pen. Post, Cancel and SaveBookmark switch to a
    // pen, and Post and SaveBookmark also drop the brush so that only the outline is drawn.
    switch (which) {
    case Button::First:
        p.drawRect(QRectF(4, 3.5, 1.5, 9));
        p.drawPath(triangle(11, false));
        break;
    case Button::PriorPage:
        // The second triangle's tip touches the first one's flat side (tips at 3.5 and 8), which
        // gives a double arrow for a page step.
        p.drawPath(triangle(8, false));
        p.drawPath(triangle(12.5, false));
        break;
    case Button::Prior:
        p.drawPath(triangle(10, false));
        break;
    case Button::Next:
        p.drawPath(triangle(6, true));
        break;
    case Button::NextPage:
        p.drawPath(triangle(3.5, true));
        p.drawPath(triangle(8, true));
        break;
    case Button::Last:
        p.drawPath(triangle(5, true));
        p.drawRect(QRectF(10.5, 3.5, 1.5, 9));
        break;
    case Button::Post:
        p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF{QPointF(3.5, 8.5), QPointF(6.5, 11.5), QPointF(12.5, 4.5)});
        break;
    case Button::Cancel:
        p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
        p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
        break;
    case Button::SaveBookmark:
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(bookmarkShape());
        break;
    case Button::GotoBookmark:
        // The same outline as SaveBookmark, but filled, so the two buttons can be told apart.
        p.drawPath(bookmarkShape());
        break;
    }
    return QIcon(pixmap);
}

} // namespace

// Each pass of the loop makes one button and one action for Button(i). Both call trigger(), so a
// click and a shortcut share one check and one effect.
RecordNavigator::RecordNavigator(Grid *grid, QWidget *parent) : QWidget(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("navigator"));
    nameControl(this, QStringLiteral("Навигатор записей"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 1, 0, 1);
    layout->setSpacing(0);
    for (int i = 0; i < buttonCount; ++i) {
        const auto which = Button(i);
        auto *button = new QToolButton(this);
        const QString hint = QString::fromUtf16(buttonInfo[std::size_t(i)].toolTip);
        button->setObjectName(QString::fromUtf16(buttonInfo[std::size_t(i)].objectName));
        nameIconControl(button, hint);
        button->setIconSize(QSize(16, 16));
        button->setAutoRaise(true);
        // Taking no focus keeps the cell editor open, so a typed value that is not yet confirmed
        // is still there for Post to commit.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, which] { trigger(which); });
        layout->addWidget(button);
        // Groups: moving, editing, remembering.
        if (which == Button::Last || which == Button::Cancel)
            layout->addSpacing(6);
        m_buttons[std::size_t(i)] = button;

        // The action is not added to any widget here. Its keys therefore fire only from a widget
        // it is added to later.
        auto *action = new QAction(hint, this);
        action->setShortcuts(keysOf(which));
        // Active while the keyboard is in the grid's view or its cell editor, never in another grid.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [this, which] { trigger(which); });
        m_actions[std::size_t(i)] = action;
    }
    // With no open table, canAct() refuses every button, so all start disabled.
    updateButtons();
}

RecordNavigator::~RecordNavigator() = default;

void RecordNavigator::showEvent(QShowEvent *event)
{
    // Drawn when first seen: a minimised window's navigator costs no pictures at start-up.
    if (!m_iconsDrawn) {
        m_iconsDrawn = true;
        // The ink is read once, at first show; the icons are not repainted if the palette changes
        // later.
        const QColor ink = palette().color(QPalette::ButtonText);
        for (int i = 0; i < buttonCount; ++i)
            m_buttons[std::size_t(i)]->setIcon(drawIcon(Button(i), ink));
    }
    QWidget::showEvent(event);
}

void RecordNavigator::clearBookmark()
{
    // Refreshing right away disables GotoBookmark, since canAct() needs a bookmark.
    m_bookmark.reset();
    updateButtons();
}

void RecordNavigator::trigger(Button which)
{
    // trigger() is public and can be called while the button is disabled, so the check runs again
    // here. It also makes sure act() never reads an empty bookmark.
    if (!canAct(which))
        return;
    guarded([&] { act(which); });
    // Any move, post or cancel changes which buttons can act, so every state is refreshed
    // afterwards.
    updateButtons();
}

bool RecordNavigator::canAct(Button which) const
{
    const MemTable *table = m_grid->table();
    if (!table || !table->isOpen())
        return false;
    // Moves are judged in view rows taken from the proxy, so sorting and filtering decide what
    // first and last mean.
    const int rows = m_grid->proxy()->rowCount();
    const int current = m_grid->currentViewRow();
    switch (which) {
    case Button::First:
    case Button::PriorPage:
    case Button::Prior:
        // current != 0 also holds for -1. With rows but no current view row, the backward buttons
        // stay enabled, and each of them lands on row 0 through the qMax clamps in act().
        return rows > 0 && current != 0;
    case Button::Next:
    case Button::NextPage:
    case Button::Last:
        return rows > 0 && current != rows - 1;
    case Button::Post:
    case Button::Cancel:
        // A value typed into a cell and not yet confirmed counts: posting takes it along.
        return table->isEditing() || m_grid->view()->hasTypedText();
    case Button::SaveBookmark:
        // A new row that is not yet posted has no RecId to remember, so Insert state disables the
        // button.
        return table->currentRow() >= 0 && table->state() != TableState::Insert;
    case Button::GotoBookmark:
        // The remembered row must still exist. rowOfRecId() scans every stored row, so each update
        // costs one pass over the table.
        return m_bookmark && table->rowOfRecId(*m_bookmark) >= 0;
    }
    // Reached only for a value outside the enum.
    return false;
}

void RecordNavigator::act(Button which)
{
    MemTable *table = m_grid->table();
    const int rows = m_grid->proxy()->rowCount();
    const int current = m_grid->currentViewRow();
    const int page = m_grid->pageRowCount();
    switch (which) {
    case Button::First:
        m_grid->setCurrentViewRow(0);
        break;
    case Button::PriorPage:
        // For example, current 25 with a page of 20 goes to row 5, and current 12 goes to 0 rather
        // than to a negative row.
        m_grid->setCurrentViewRow(qMax(0, current - page));
        break;
    case Button::Prior:
        m_grid->setCurrentViewRow(qMax(0, current - 1));
        break;
    case Button::Next:
        m_grid->setCurrentViewRow(qMin(rows - 1, current + 1));
        break;
    case Button::NextPage:
        // With no current row, a page step counts from the top. For example, 50 rows and a page of
        // 20 go to view row 19, and from row 40 the step stops at row 49.
        m_grid->setCurrentViewRow(qMin(rows - 1, current < 0 ? page - 1 : current + page));
        break;
    case Button::Last:
        m_grid->setCurrentViewRow(rows - 1);
        break;
    case Button::Post:
        // A refused value in the open cell keeps the row in edit, so the user can correct it.
        if (m_grid->commitEditor())
            table->post();
        break;
    case Button::Cancel:
        // The view's editor is dropped first, then the table's edit buffer.
        m_grid->view()->dropEditor();
        table->cancel();
        break;
    case Button::SaveBookmark:
        m_grid->commitEditor();
        // This remembers the table's current stored row, not a view row, and keeps its RecId.
        m_bookmark = table->recIdAt(table->currentRow());
        break;
    case Button::GotoBookmark:
        m_grid->commitEditor();
        // Moving to another row runs the table's checkBrowseMode(), so an open edit is posted or
        // dropped before the cursor leaves it.
        table->moveTo(table->rowOfRecId(*m_bookmark));
        break;
    }
}

void RecordNavigator::updateButtons()
{
    // Buttons and actions share one state, so a menu entry is greyed out exactly when its button
    // is.
    for (int i = 0; i < buttonCount; ++i) {
        const bool enabled = canAct(Button(i));
        m_buttons[std::size_t(i)]->setEnabled(enabled);
        m_actions[std::size_t(i)]->setEnabled(enabled);
    }
}

} // namespace orvane
