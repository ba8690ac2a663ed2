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

Q_SIGNALS:
    /// Tab or Shift+Tab in an editor: the editor is committed and closed, focus should move on.
    void focusMoveRequested(bool forward);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    mutable QPointer<QWidget> m_editor;
    mutable bool m_lastCommitOk = true;
};

} // namespace orvane
