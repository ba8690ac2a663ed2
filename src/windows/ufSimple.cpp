#include "windows/ufSimple.h"

#include "core/error.h"
#include "windows/ufMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QVBoxLayout>

namespace orvane {

TfSimple::TfSimple(TfMain *main, const QString &caption, QSize clientSize)
    : QMdiSubWindow(nullptr), m_main(main), m_client(new QWidget), m_clientSize(clientSize)
{
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The frame takes the focus on a click only: as a Tab stop it would hand the focus straight back to the first
    // control, so Shift+Tab could never go back past it.
    setFocusPolicy(Qt::ClickFocus);
    m_client->setAutoFillBackground(true);
    setWidget(m_client);
    // Ctrl+F4 minimises the child wherever its focus is. The workspace's own close key is Ctrl+W alone on some
    // platforms; where it is Ctrl+F4 too, the system menu leaves that key to this action.
    const QKeySequence closeKey(Qt::CTRL | Qt::Key_F4);
    auto *closeAction = new QAction(this);
    closeAction->setShortcut(closeKey);
    closeAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(closeAction);
    connect(closeAction, &QAction::triggered, this, &QWidget::close);
    if (QMenu *menu = systemMenu()) {
        for (QAction *action : menu->actions()) {
            QList<QKeySequence> keys = action->shortcuts();
            if (keys.removeAll(closeKey) > 0)
                action->setShortcuts(keys);
        }
    }
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates, Qt::WindowStates now) {
        if (now & Qt::WindowActive)
            focusFirstControl();
    });
}

TfSimple::~TfSimple() = default;

void TfSimple::showAtStart()
{
    addToWorkspace();
    showMinimized();
    runShowHandlerOnce();
}

void TfSimple::addToWorkspace()
{
    m_main->workspace()->addSubWindow(this);
    // The frame (borders and title bar) is the subwindow's contents margins once it sits in the workspace.
    const QMargins frame = contentsMargins();
    resize(m_clientSize.grownBy(frame));

    // Centred in the workspace on its first showing, never beyond its left or top edge.
    const QSize area = m_main->designedWorkspaceSize();
    move(qMax(0, (area.width() - width()) / 2), qMax(0, (area.height() - height()) / 2));
}

void TfSimple::runShowHandlerOnce()
{
    if (m_showCount > 0)
        return;
    ++m_showCount;
    guarded([this] { FormShow(); });
}

void TfSimple::showEvent(QShowEvent *event)
{
    QMdiSubWindow::showEvent(event);
    runShowHandlerOnce();
}

void TfSimple::focusInEvent(QFocusEvent *event)
{
    QMdiSubWindow::focusInEvent(event);
    focusFirstControl();
}

void TfSimple::keyPressEvent(QKeyEvent *event)
{
    // A button outside a dialog ignores Enter, which then arrives here: Enter presses the focused button as Space
    // does. Keys that a control uses itself (Enter in the grid) never get this far.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && button && isAncestorOf(button) &&
        button->isEnabled()) {
        event->accept();
        button->click();
        return;
    }
    QMdiSubWindow::keyPressEvent(event);
}

void TfSimple::focusFirstControl()
{
    // An active window with nothing focused inside hands the focus on, so the user can type at once.
    const QWidget *focused = QApplication::focusWidget();
    if (m_firstControl && !isMinimized() && m_firstControl->isVisible() && !m_client->isAncestorOf(focused))
        m_firstControl->setFocus(Qt::ActiveWindowFocusReason);
}

void TfSimple::FormClose(QCloseEvent *event)
{
    // Closing only minimises: the unit table, the battle sheet and the post text live until the program ends.
    event->ignore();
    showMinimized();
}

void TfSimple::closeEvent(QCloseEvent *event)
{
    FormClose(event);
}

} // namespace orvane
