#include "grid/gridview.h"

#include "grid/gridfooter.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScrollBar>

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
    // By pixel, so that the view can work out the rows' scroll range itself when the footer takes room.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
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

void GridView::setFooter(GridFooter *footer)
{
    if (m_footer == footer)
        return;
    if (m_footer)
        m_footer->hide();
    m_footer = footer;
    if (m_footer)
        m_footer->show();
    updateGeometries();
}

void GridView::updateGeometries()
{
    // Moving the viewport below resizes it, which comes back here: the outer call finishes the job.
    if (m_placing)
        return;
    const QScopedValueRollback placing(m_placing, true);
    // The table view lays out its headers and scroll bars with no room under the viewport; the footer's room
    // is taken after that, which can bring up a scroll bar and so change the viewport again. Two rounds
    // settle it: the second sees the scroll bars the first one called for.
    for (int round = 0; round < 3; ++round) {
        const QRect before = viewport()->geometry();
        QTableView::updateGeometries();
        placeFooter();
        if (viewport()->geometry() == before)
            break;
    }
}

void GridView::placeFooter()
{
    if (!m_footer || m_footer->isHidden())
        return;
    const int height = m_footer->rowHeight();
    QMargins margins = viewportMargins();
    margins.setBottom(height);
    setViewportMargins(margins);

    const QRect vg = viewport()->geometry();
    QHeaderView *rows = verticalHeader();
    const int indicator = rows->isHidden() ? 0 : rows->width();
    rows->setGeometry(vg.left() - indicator, vg.top(), indicator, vg.height());
    m_footer->setGeometry(vg.left() - indicator, vg.bottom() + 1, vg.width() + indicator, height);
    m_footer->update();

    // The rows' range was worked out for the viewport before the footer took its room.
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(vg.height());
    bar->setRange(0, qMax(0, rows->length() - vg.height()));
}

void GridView::keyboardSearch(const QString &search)
{
    Q_UNUSED(search)
}

void GridView::contextMenuEvent(QContextMenuEvent *event)
{
    Q_EMIT contextMenuRequested(event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : keyboardMenuPos());
    event->accept();
}

QPoint GridView::keyboardMenuPos() const
{
    const QRect cell = visualRect(currentIndex()).intersected(viewport()->rect());
    return viewport()->mapToGlobal(cell.isValid() ? cell.bottomLeft() : QPoint(0, 0));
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
    // The commit that ends with this call may have outlived the editor's place in the view (see GridDelegate).
    if (m_delegate->isReleased(editor))
        return;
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
    case Qt::Key_F10:
        // The platform turns the Menu key into a context menu event; Shift+F10 is its other usual key.
        if (modifiers == Qt::ShiftModifier) {
            Q_EMIT contextMenuRequested(keyboardMenuPos());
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
