#include "grid/gridview.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>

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
    // Opening a cell and leaving it unchanged must not put the row in edit.
    const QString text = line->text();
    m_lastCommitOk = text == index.data(Qt::EditRole).toString() || model->setData(index, text, Qt::EditRole);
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

GridFooter::GridFooter(QTableView *view, TextOf textOf, IsNumber isNumber, QWidget *parent)
    : QWidget(parent), m_view(view), m_textOf(std::move(textOf)), m_isNumber(std::move(isNumber))
{
    setObjectName(QStringLiteral("gridFooter"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QHeaderView *header = view->horizontalHeader();
    const auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(header, &QHeaderView::sectionCountChanged, this, repaint);
    // Horizontal scrolling moves the header's sections; the header repaints, so must the footer.
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

GridFooter::~GridFooter() = default;

QSize GridFooter::sizeHint() const
{
    const int rowHeight = m_view->verticalHeader()->defaultSectionSize();
    return {0, qMax(rowHeight, fontMetrics().height() + 4) + 1};
}

QRect GridFooter::cellRect(int column) const
{
    const QHeaderView *header = m_view->horizontalHeader();
    if (column < 0 || column >= header->count() || header->isSectionHidden(column))
        return {};
    const int left = mapFromGlobal(m_view->viewport()->mapToGlobal(QPoint(0, 0))).x();
    return {left + header->sectionViewportPosition(column), 0, header->sectionSize(column), height()};
}

void GridFooter::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const QColor line = palette().color(QPalette::Mid);
    painter.setPen(line);
    painter.drawLine(0, 0, width() - 1, 0);

    const QWidget *viewport = m_view->viewport();
    const int left = mapFromGlobal(viewport->mapToGlobal(QPoint(0, 0))).x();
    painter.setClipRect(QRect(left, 0, viewport->width(), height()));
    const QHeaderView *header = m_view->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        const QRect cell = cellRect(column);
        if (cell.isEmpty() || cell.right() < left || cell.left() > left + viewport->width())
            continue;
        painter.setPen(line);
        painter.drawLine(cell.right(), 1, cell.right(), height() - 1);
        const QString text = m_textOf(column);
        if (text.isEmpty())
            continue;
        painter.setPen(palette().color(QPalette::WindowText));
        const Qt::Alignment align = Qt::AlignVCenter | (m_isNumber(column) ? Qt::AlignRight : Qt::AlignLeft);
        painter.drawText(cell.adjusted(4, 1, -5, 0), int(align), text);
    }
}

} // namespace orvane
