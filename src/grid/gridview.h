#pragma once

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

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

/// The table view of the grid: no row insertion or deletion from the keyboard, Escape without an open
/// cell editor asks to cancel the row's edit, Tab moves focus out of the grid.
class GridView final : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridView)

public:
    explicit GridView(QWidget *parent = nullptr);
    ~GridView() override;

    GridDelegate *gridDelegate() const { return m_delegate; }
    bool isEditorOpen() const { return m_delegate->openEditor() != nullptr; }
    /// True while an open cell editor holds text the user typed and has not confirmed.
    bool hasTypedText() const;
    /// Puts an open editor's text into the model and closes it; false when the value was refused.
    bool commitEditor();
    /// Closes an open editor without using its text.
    void dropEditor();
    /// Moves keyboard focus to the next (or previous) control of the window.
    void moveFocusOn(bool forward);
    /// Typing into a read-only column does nothing: it must not jump to another row.
    void keyboardSearch(const QString &search) override;

Q_SIGNALS:
    void cancelRequested();
    /// A cell editor opened or closed, or the user changed its text.
    void editorStateChanged();

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    GridDelegate *m_delegate;
};

/// The totals row under the grid's rows. It draws each column's text at the column's place in the view,
/// so it follows resizing, moving and horizontal scrolling.
class GridFooter final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridFooter)

public:
    using TextOf = std::function<QString(int column)>;
    using IsNumber = std::function<bool(int column)>;

    GridFooter(QTableView *view, TextOf textOf, IsNumber isNumber, QWidget *parent = nullptr);
    ~GridFooter() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    /// Where a column's cell lies in the footer's coordinates (empty when the column is hidden).
    QRect cellRect(int column) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTableView *m_view;
    TextOf m_textOf;
    IsNumber m_isNumber;
};

} // namespace orvane
