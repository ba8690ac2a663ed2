#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

namespace orvane {

/// Cell editing for the grid: a plain line editor whose text is committed on Enter and when it loses
/// focus (the view keeps a second commit out while the first one reports an error). Tab leaves the grid
/// instead of moving to the next cell.
class GridDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridDelegate)

public:
    explicit GridDelegate(QObject *parent = nullptr);
    ~GridDelegate() override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    /// The cell editor now open, if any.
    QWidget *openEditor() const { return m_editor; }
    /// False when the last commit of an editor was refused.
    bool lastCommitSucceeded() const { return m_lastCommitOk; }
    /// True for an editor that the view let go of while it was being committed: it is no longer the view's.
    bool isReleased(const QWidget *editor) const { return editor && editor == m_released; }

Q_SIGNALS:
    /// Tab or Shift+Tab in an editor: the editor is committed and closed, focus should move on.
    void focusMoveRequested(bool forward);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    mutable QPointer<QWidget> m_editor;
    mutable bool m_lastCommitOk = true;
    /// The editor whose text is being written into the model now. A refused value brings up the error box, and
    /// while the box waits anything may close that editor (a button pressed through the accessibility bus, a
    /// rebuild of the rows); the view that is committing it still uses it once the box is gone.
    mutable QWidget *m_committing = nullptr;
    /// Set when the view asked to destroy the editor being committed; it goes once the commit is over.
    mutable bool m_destroyDeferred = false;
    mutable QPointer<QWidget> m_released;
};

} // namespace orvane
