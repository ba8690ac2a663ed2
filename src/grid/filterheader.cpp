#include "grid/filterheader.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>
#include <QToolTip>

namespace orvane {

namespace {

constexpr int funnelWidth = 9;
constexpr int funnelHeight = 10;
constexpr int funnelMargin = 3;

void drawFunnel(QPainter *painter, const QRect &r, const QColor &outline, const QColor &fill)
{
    const qreal x = r.x() + 0.5;
    const qreal y = r.y() + 0.5;
    const qreal w = r.width() - 1;
    const qreal h = r.height() - 1;
    QPainterPath path;
    path.moveTo(x, y);
    path.lineTo(x + w, y);
    path.lineTo(x + w * 0.62, y + h * 0.5);
    path.lineTo(x + w * 0.62, y + h);
    path.lineTo(x + w * 0.38, y + h * 0.82);
    path.lineTo(x + w * 0.38, y + h * 0.5);
    path.closeSubpath();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(outline, 1));
    painter->setBrush(fill);
    painter->drawPath(path);
    painter->restore();
}

} // namespace

FilterHeader::FilterHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setDefaultAlignment(Qt::AlignCenter);
    setSectionsClickable(true);
    setHighlightSections(false);
    setMouseTracking(true);
}

FilterHeader::~FilterHeader() = default;

void FilterHeader::setHoveredSection(int logicalIndex)
{
    if (logicalIndex == m_hovered)
        return;
    m_hovered = logicalIndex;
    viewport()->update();
}

void FilterHeader::mouseMoveEvent(QMouseEvent *event)
{
    setHoveredSection(logicalIndexAt(event->position().toPoint()));
    QHeaderView::mouseMoveEvent(event);
}

void FilterHeader::leaveEvent(QEvent *event)
{
    setHoveredSection(-1);
    QHeaderView::leaveEvent(event);
}

QRect FilterHeader::funnelRect(const QRect &section) const
{
    return {section.right() - funnelMargin - funnelWidth + 1, section.center().y() - funnelHeight / 2 + 1, funnelWidth,
            funnelHeight};
}

QRect FilterHeader::filterButtonRect(int logicalIndex) const
{
    if (logicalIndex < 0 || logicalIndex >= count() || isSectionHidden(logicalIndex))
        return {};
    const QRect section(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), viewport()->height());
    return funnelRect(section);
}

void FilterHeader::setFilteredSections(const QList<int> &sections)
{
    QSet<int> filtered(sections.begin(), sections.end());
    if (filtered == m_filtered)
        return;
    m_filtered = std::move(filtered);
    viewport()->update();
}

int FilterHeader::filterButtonAt(const QPoint &pos) const
{
    const int logical = logicalIndexAt(pos);
    // A little slack around the funnel: it is a small target.
    return logical >= 0 && filterButtonRect(logical).adjusted(-2, -3, 2, 3).contains(pos) ? logical : -1;
}

void FilterHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = rect;
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);

    // The funnel shows while the mouse is over its section or a filter is set on it, so that narrow
    // columns give their whole width to the caption the rest of the time. With the funnel shown, the
    // label keeps its room on both sides, so the caption stays centred in the section.
    const bool active = m_filtered.contains(logicalIndex);
    const bool showFunnel = active || logicalIndex == m_hovered;
    const QRect funnel = funnelRect(rect);
    QStyleOptionHeader label = opt;
    label.rect = labelRect(rect, opt.text, showFunnel);
    label.text = fontMetrics().elidedText(opt.text, Qt::ElideRight, label.rect.width());
    label.textAlignment = Qt::AlignCenter;
    label.icon = {};
    style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);

    const QColor ink = palette().color(QPalette::ButtonText);
    if (opt.sortIndicator != QStyleOptionHeader::None) {
        // A small arrow at the top centre, clear of the caption and the funnel.
        const qreal cx = rect.center().x() + 0.5;
        const qreal top = rect.top() + 2.5;
        const bool up = sortIndicatorOrder() == Qt::AscendingOrder;
        QPainterPath arrow;
        arrow.moveTo(cx - 3.5, up ? top + 3 : top);
        arrow.lineTo(cx + 3.5, up ? top + 3 : top);
        arrow.lineTo(cx, up ? top : top + 3);
        arrow.closeSubpath();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(arrow, ink);
    }
    if (showFunnel)
        drawFunnel(painter, funnel, active ? palette().color(QPalette::Highlight) : ink.lighter(160),
                   active ? palette().color(QPalette::Highlight) : palette().color(QPalette::Base));
    painter->restore();
}

QRect FilterHeader::labelRect(const QRect &section, const QString &text, bool withFunnel) const
{
    const int reserve = withFunnel ? section.right() - funnelRect(section).left() + 2 : 2;
    const QRect centred = section.adjusted(reserve, 0, -reserve, 0);
    // Too narrow to keep the caption centred: it takes the room on the left too.
    return centred.width() < fontMetrics().horizontalAdvance(text) ? section.adjusted(2, 0, -reserve, 0) : centred;
}

QString FilterHeader::clippedCaption(int logicalIndex) const
{
    if (logicalIndex < 0 || logicalIndex >= count() || isSectionHidden(logicalIndex) || !model())
        return {};
    const QString caption = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    // The mouse is over the section while a tooltip is asked for, so its funnel is showing.
    const QRect section(0, 0, sectionSize(logicalIndex), viewport()->height());
    return fontMetrics().horizontalAdvance(caption) > labelRect(section, caption, true).width() ? caption : QString();
}

bool FilterHeader::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString caption = clippedCaption(logicalIndexAt(help->pos()));
        if (!caption.isEmpty()) {
            QToolTip::showText(help->globalPos(), caption, viewport());
            return true;
        }
    }
    return QHeaderView::viewportEvent(event);
}

QSize FilterHeader::sizeHint() const
{
    // The base class measures every caption through the style each time its cache is dropped, which is most
    // of what building a grid costs. Captions are single lines, so one measurement gives the height.
    if (m_hintHeight < 0) {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.text = QStringLiteral("Xg");
        const QSize text(fontMetrics().horizontalAdvance(opt.text), fontMetrics().height());
        const int styled = style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, text, this).height();
        m_hintHeight = qMax(styled, fontMetrics().height() + 10);
    }
    return {length(), m_hintHeight};
}

void FilterHeader::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_hintHeight = -1;
    QHeaderView::changeEvent(event);
}

QSize FilterHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    size.rwidth() += 2 * (funnelWidth + funnelMargin);
    // Room above the caption for the sort arrow.
    size.setHeight(qMax(size.height(), fontMetrics().height() + 10));
    return size;
}

void FilterHeader::pressFilterButton(int logicalIndex)
{
    if (logicalIndex >= 0 && logicalIndex < count() && !isSectionHidden(logicalIndex))
        Q_EMIT filterButtonClicked(logicalIndex);
}

void FilterHeader::contextMenuEvent(QContextMenuEvent *event)
{
    Q_EMIT sectionMenuRequested(logicalIndexAt(event->pos()), event->globalPos());
    event->accept();
}

void FilterHeader::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressedButton = filterButtonAt(event->position().toPoint());
        if (m_pressedButton >= 0) {
            event->accept();
            return;
        }
    }
    QHeaderView::mousePressEvent(event);
}

void FilterHeader::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressedButton >= 0 && event->button() == Qt::LeftButton) {
        const int pressed = std::exchange(m_pressedButton, -1);
        event->accept();
        if (filterButtonAt(event->position().toPoint()) == pressed)
            Q_EMIT filterButtonClicked(pressed);
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

void FilterHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A quick second click on a funnel is another click on it, never a sort or a resize.
    if (event->button() == Qt::LeftButton && filterButtonAt(event->position().toPoint()) >= 0) {
        mousePressEvent(event);
        return;
    }
    QHeaderView::mouseDoubleClickEvent(event);
}

} // namespace orvane
