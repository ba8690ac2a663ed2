#pragma once

#include "grid/griddelegate.h"

#include <QPointer>
#include <QTableView>

namespace orvane {

class GridFooter;

/// The table view of the grid: no row insertion or deletion from the keyboard, Escape without an open
/// cell editor asks to cancel the row's edit, Tab moves focus out of the grid.
class GridView final : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridView)

public:
    explicit GridView(QWidget *parent = nullptr);
    ~GridView() override;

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

    /// Shows a totals row under the rows, inside the view (null: none). The view keeps the footer's height
    /// free under its viewport, so rows, footer and the one horizontal scroll bar stack up without overlap.
    void setFooter(GridFooter *footer);
    GridFooter *footer() const { return m_footer; }

Q_SIGNALS:
    void cancelRequested();
    /// The context menu was asked for, by the mouse or the keyboard (the Menu key, Shift+F10).
    void contextMenuRequested(const QPoint &globalPos);
    /// A cell editor opened or closed, or the user changed its text.
    void editorStateChanged();

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void updateGeometries() override;

private:
    void placeFooter();
    /// Where a menu asked for from the keyboard opens: under the current cell.
    QPoint keyboardMenuPos() const;

    GridDelegate *m_delegate;
    GridFooter *m_footer = nullptr;
    bool m_placing = false;
};

} // namespace orvane
