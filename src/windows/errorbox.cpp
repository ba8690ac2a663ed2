#include "windows/errorbox.h"

#include "core/error.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace orvane {

QString errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

namespace {

/// Gives the keyboard back to the first of `chain` (the control that had it, then its parents) that can still
/// take it, and makes its child window the active one again.
void returnFocus(const QList<QPointer<QWidget>> &chain)
{
    for (const QPointer<QWidget> &widget : chain) {
        if (!widget || !widget->isVisible() || !widget->isEnabled() || widget->focusPolicy() == Qt::NoFocus)
            continue;
        for (QWidget *up = widget; up; up = up->parentWidget()) {
            if (auto *child = qobject_cast<QMdiSubWindow *>(up); child && child->mdiArea())
                child->mdiArea()->setActiveSubWindow(child);
        }
        if (QApplication::activeWindow() != widget->window())
            widget->window()->activateWindow();
        widget->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
}

} // namespace

void installErrorBox()
{
    setErrorReporter([](const QString &message) {
        // The control that had the keyboard, and its parents: the box may close the control it came from (a cell
        // editor ends with its commit), and then the nearest parent that can take the keyboard gets it (the grid),
        // not whatever comes first in the main window's focus chain, which may sit in another child window.
        QList<QPointer<QWidget>> chain;
        for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
            chain.append(w);
        QMessageBox box(QMessageBox::Critical, QString::fromUtf16(applicationTitle), errorBoxText(message),
                        QMessageBox::Ok, QApplication::activeWindow());
        // Messages quote what the user typed or what a settings file holds; markup in them is text, not formatting.
        box.setTextFormat(Qt::PlainText);
        box.exec();
        // After the call that raised the box has finished with what it was doing (closing its editor, say).
        if (!chain.isEmpty())
            QTimer::singleShot(0, chain.constLast(), [chain] { returnFocus(chain); });
    });
}

} // namespace orvane
