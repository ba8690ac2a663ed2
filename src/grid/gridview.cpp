#include "grid/gridview.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace orvane {

GridView::GridView(QWidget *parent) : QTableView(parent), m_delegate(new GridDelegate(this))
{
    setItemDelegate(m_delegate);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
    setTabKeyNavigation(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    connect(m_delegate, &GridDelegate::focusMoveRequested, this, &GridView::moveFocusOn);
}

GridView::~GridView() = default;

bool GridView::commitEditor()
{
    QWidget *editor = m_delegate->openEditor();
    if (!editor)
        return true;
    commitData(editor);
    const bool ok = m_delegate->lastCommitSucceeded();
    if (m_delegate->openEditor() == editor)
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    return ok;
}

bool GridView::hasTypedText() const
{
    const auto *line = qobject_cast<const QLineEdit *>(m_delegate->openEditor());
    return line && line->isModified();
}

void GridView::dropEditor()
{
    if (QWidget *editor = m_delegate->openEditor())
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void GridView::moveFocusOn(bool forward)
{
    focusNextPrevChild(forward);
}

void GridView::keyboardSearch(const QString &search)
{
    Q_UNUSED(search)
}

bool GridView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    QWidget *before = m_delegate->openEditor();
    const bool editing = QTableView::edit(index, trigger, event);
    QWidget *editor = m_delegate->openEditor();
    if (editor && editor != before) {
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            connect(line, &QLineEdit::textEdited, this, &GridView::editorStateChanged);
        Q_EMIT editorStateChanged();
    }
    return editing;
}

void GridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    const bool wasOpen = isEditorOpen();
    QTableView::closeEditor(editor, hint);
    if (wasOpen && !isEditorOpen())
        Q_EMIT editorStateChanged();
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
        if (modifiers == Qt::NoModifier && !isEditorOpen()) {
            Q_EMIT cancelRequested();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Insert:
        // Rows are never added from the grid.
        event->accept();
        return;
    case Qt::Key_Delete:
        if (modifiers & Qt::ControlModifier) {
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

} // namespace orvane
