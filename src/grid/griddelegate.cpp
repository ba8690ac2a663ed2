#include "grid/griddelegate.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <utility>

namespace orvane {

GridDelegate::GridDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

GridDelegate::~GridDelegate() = default;

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(option)
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setAlignment(Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()));
    m_editor = editor;
    return editor;
}

void GridDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    if (editor == m_editor)
        m_editor = nullptr;
    if (editor && editor == m_committing) {
        m_destroyDeferred = true;
        return;
    }
    QStyledItemDelegate::destroyEditor(editor, index);
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line)
        return QStyledItemDelegate::setEditorData(editor, index);
    // A change elsewhere in the row must not overwrite what the user is typing.
    if (line->isModified())
        return;
    line->setText(index.data(Qt::EditRole).toString());
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line)
        return QStyledItemDelegate::setModelData(editor, model, index);
    // Opening a cell and leaving it untouched must not put the row in edit; anything typed is a set, even the value
    // the cell already holds, since setting a field runs its change handler.
    if (!line->isModified()) {
        m_lastCommitOk = true;
        return;
    }
    QWidget *outer = std::exchange(m_committing, editor);
    const bool outerDeferred = std::exchange(m_destroyDeferred, false);
    const bool ok = model->setData(index, line->text(), Qt::EditRole);
    m_committing = outer;
    // The view let go of the editor meanwhile; deleting it later keeps it valid for the rest of the view's commit.
    if (std::exchange(m_destroyDeferred, outerDeferred)) {
        m_released = editor;
        editor->deleteLater();
    }
    m_lastCommitOk = ok;
}

bool GridDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *editor = qobject_cast<QWidget *>(object);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (editor && tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
            Q_EMIT focusMoveRequested(forward);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace orvane
