/*
 * A vertical header that draws no row numbers, only one mark at the row given to setMark(): a
 * filled arrow, or an I-beam while the row is being edited. The header does not watch the model;
 * its owner keeps the mark in step by calling setMark(). Sections are fixed in size and cannot be
 * clicked, and the width is pinned to m_width.
 */
#include "grid/rowindicator.h"

#include <QAccessible>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>

namespace orvane {

RowIndicator::RowIndicator(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
    // The width stays fixed at m_width, which is 12 unless setIndicatorWidth() changes it.
    setFixedWidth(m_width);
}

RowIndicator::~RowIndicator() = default;

void RowIndicator::setIndicatorWidth(int px)
{
    // A negative width is clamped to 0. geometriesChanged lets the owning view move its viewport
    // to the new width.
    m_width = qMax(0, px);
    setFixedWidth(m_width);
    updateGeometry();
    Q_EMIT geometriesChanged();
}

void RowIndicator::setMark(int row, bool editing)
{
    // An unchanged mark skips both the repaint and the accessibility event.
    if (row == m_row && editing == m_editing)
        return;
    m_row = row;
    m_editing = editing;
    viewport()->update();
    // The accessibility event is built only when an assistive client is active.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

QString RowIndicator::describe(int row, int rows, bool editing)
{
    if (row < 0)
        return QStringLiteral("Текущей записи нет");
    // Rows are counted from one for the listener: row 0 of 5 reads as 1 of 5.
    const QString current = QStringLiteral("Текущая запись %1 из %2").arg(row + 1).arg(rows);
    return editing ? current + QStringLiteral(", изменяется") : current;
}

QSize RowIndicator::sizeHint() const
{
    return {m_width, defaultSectionSize()};
}

void RowIndicator::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.position = QStyleOptionHeader::Middle;
    // Saving and restoring the painter keeps the antialiasing and pen set below from carrying into
    // other sections.
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    if (logicalIndex == m_row) {
        const QColor ink = palette().color(QPalette::ButtonText);
        const QPointF c = QRectF(rect).center();
        painter->setRenderHint(QPainter::Antialiasing);
        if (m_editing) {
            // An "I" bar: the row holds changes not yet committed.
            painter->setPen(QPen(ink, 1));
            // Adding 0.5 to a rounded x centres the 1-pixel line on a pixel, so it stays sharp.
            // The bar spans 9 pixels, from centre minus 4.5 to centre plus 4.5, with 4-pixel
            // crossbars at both ends.
            const qreal x = qRound(c.x()) + 0.5;
            const qreal top = qRound(c.y()) - 4.5;
            painter->drawLine(QPointF(x, top), QPointF(x, top + 9));
            painter->drawLine(QPointF(x - 2, top), QPointF(x + 2, top));
            painter->drawLine(QPointF(x - 2, top + 9), QPointF(x + 2, top + 9));
        } else {
            QPainterPath arrow;
            arrow.moveTo(c.x() - 2, c.y() - 4);
            arrow.lineTo(c.x() + 2.5, c.y());
            arrow.lineTo(c.x() - 2, c.y() + 4);
            arrow.closeSubpath();
            painter->fillPath(arrow, ink);
        }
    }
    painter->restore();
}

} // namespace orvane
