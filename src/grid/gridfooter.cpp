/*
 * Draws a grid's totals row as a child widget of the table view, placing each column's text under
 * that column's header section. The constructor ties repainting to header resizes, moves, section
 * count changes and horizontal scrolling, so the cells keep following the header. The text and the
 * left or right alignment of each cell come from the two functions passed in. refresh() repaints
 * and, only while an accessibility client is active, asks the footer's accessible interface to
 * announce the changed totals.
 */
#include "grid/gridfooter.h"

#include "grid/accessibleitems.h"

#include <QAccessible>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

namespace orvane {

GridFooter::GridFooter(QTableView *view, TextOf textOf, IsNumber isNumber)
    : QWidget(view), m_view(view), m_textOf(std::move(textOf)), m_isNumber(std::move(isNumber))
{
    setObjectName(QStringLiteral("gridFooter"));
    setAutoFillBackground(false);
    QHeaderView *header = view->horizontalHeader();
    const auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::sectionCountChanged, this, repaint);
    // Horizontal scrolling moves the header's sections; the footer's cells move with them.
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

GridFooter::~GridFooter() = default;

void GridFooter::refresh()
{
    update();
    if (!QAccessible::isActive())
        return;
    if (auto *items = dynamic_cast<AccessibleItems *>(QAccessible::queryAccessibleInterface(this)))
        items->announceChanges();
}

int GridFooter::rowHeight() const
{
    // As tall as a row of the view, or the font height plus 4 pixels when that is taller, so a
    // large font never clips the totals.
    return qMax(m_view->verticalHeader()->defaultSectionSize(), fontMetrics().height() + 4);
}

QSize GridFooter::sizeHint() const
{
    return {0, rowHeight()};
}

int GridFooter::viewportLeft() const
{
    // Both geometries are in the view's coordinates, so their difference is the viewport's left
    // edge seen from the footer: a viewport at 14 with the footer at 0 gives 14.
    return m_view->viewport()->geometry().left() - geometry().left();
}

QRect GridFooter::cellRect(int column) const
{
    const QHeaderView *header = m_view->horizontalHeader();
    if (column < 0 || column >= header->count() || header->isSectionHidden(column))
        return {};
    // sectionViewportPosition already counts horizontal scrolling, so adding viewportLeft gives
    // the cell's place in the footer.
    return {viewportLeft() + header->sectionViewportPosition(column), 0, header->sectionSize(column), height()};
}

void GridFooter::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const QColor line = palette().color(QPalette::Mid);
    painter.setPen(line);
    painter.drawLine(0, 0, width() - 1, 0);

    const int left = viewportLeft();
    // Clipping to the viewport's span keeps cells scrolled past its edges from painting beside it.
    painter.setClipRect(QRect(left, 0, m_view->viewport()->width(), height()));
    const QHeaderView *header = m_view->horizontalHeader();
    // Walks visual positions so moved columns paint in header order; logicalIndex maps each back
    // to the column whose text it shows.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        const QRect cell = cellRect(column);
        if (cell.isEmpty() || cell.right() < left || cell.left() > left + m_view->viewport()->width())
            continue;
        painter.setPen(line);
        painter.drawLine(cell.right(), 1, cell.right(), height() - 1);
        const QString text = m_textOf(column);
        if (text.isEmpty())
            continue;
        painter.setPen(palette().color(QPalette::WindowText));
        const Qt::Alignment align = Qt::AlignVCenter | (m_isNumber(column) ? Qt::AlignRight : Qt::AlignLeft);
        // The right inset of 5 keeps the text clear of the separator drawn at cell.right().
        painter.drawText(cell.adjusted(4, 1, -5, 0), int(align), text);
    }
}

} // namespace orvane
