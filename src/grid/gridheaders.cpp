#include "grid/gridheaders.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOptionHeader>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Funnel size in pixels, and its gap from the section's right edge.
constexpr int funnelWidth = 9;
constexpr int funnelHeight = 10;
constexpr int funnelMargin = 3;

void drawFunnel(QPainter *painter, const QRect &r, const QColor &outline, const QColor &fill)
{
    // Shifting by half a pixel and shrinking by one puts the 1-pixel outline on pixel centres: a
    // 9-wide rect at x 100 gives a path from 100.5 to 108.5.
    const qreal x = r.x() + 0.5;
    const qreal y = r.y() + 0.5;
    const qreal w = r.width() - 1;
    const qreal h = r.height() - 1;
    QPainterPath path;
    // A full-width top edge, sides narrowing to a band between 38% and 62% of the width at half
    // height, then a stem whose right side reaches the bottom while the left stops at 82%, giving
    // a slanted tip.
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
    // Clickable sections let a header click sort; mouse tracking delivers moves without a held
    // button, which the hover funnel needs.
    setSectionsClickable(true);
    setHighlightSections(false);
    setMouseTracking(true);
}

FilterHeader::~FilterHeader() = default;

void FilterHeader::setHoveredSection(int logicalIndex)
{
    // Mouse moves come often, so the viewport repaints only when the hovered section really
    // changes.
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
    // Leaving the header hides the funnel of a section that has no filter.
    setHoveredSection(-1);
    QHeaderView::leaveEvent(event);
}

QRect FilterHeader::funnelRect(const QRect &section) const
{
    // Right-aligned and vertically centred: for a section spanning x 0 to 99 and 24 high, left is
    // 99 - 3 - 9 + 1 = 88, so the funnel covers 88 to 96, and top is 12 - 5 + 1 = 8.
    return {section.right() - funnelMargin - funnelWidth + 1, section.center().y() - funnelHeight / 2 + 1, funnelWidth,
            funnelHeight};
}

QRect FilterHeader::filterButtonRect(int logicalIndex) const
{
    if (logicalIndex < 0 || logicalIndex >= count() || isSectionHidden(logicalIndex))
        return {};
    // The section in viewport coordinates, the same rect paintSection receives, so the hit area
    // matches the drawn funnel.
    const QRect section(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), viewport()->height());
    return funnelRect(section);
}

void FilterHeader::setFilteredSections(const QList<int> &sections)
{
    // Compared as a set, so order and duplicates in the list never cause a repaint.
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
    // Fills in the section's caption, sort indicator and position, which the label and arrow below
    // read.
    initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = rect;
    painter->save();
    // Only the section's background is drawn here; the label follows separately so it can be
    // placed around the funnel.
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);

    // The funnel shows while the mouse is over its section or a filter is set on it, so that narrow
    // columns give their whole width to the caption the rest of the time. With the funnel shown, the
    // label keeps its room on both sides, so the caption stays centred in the section.
    const bool active = m_filtered.contains(logicalIndex);
    const bool showFunnel = active || logicalIndex == m_hovered;
    const QRect funnel = funnelRect(rect);
    // The funnel's room is kept on both sides: with the 0 to 99 section above, reserve is 99 - 88
    // + 2 = 13 and the label spans 13 to 86, still centred on the section.
    const int reserve = showFunnel ? rect.right() - funnel.left() + 2 : 2;
    QStyleOptionHeader label = opt;
    label.rect = rect.adjusted(reserve, 0, -reserve, 0);
    // When that symmetric room is too narrow for the whole caption, the left margin shrinks to 2
    // pixels, giving up exact centring before any eliding.
    if (label.rect.width() < fontMetrics().horizontalAdvance(opt.text))
        label.rect = rect.adjusted(2, 0, -reserve, 0);
    label.text = fontMetrics().elidedText(opt.text, Qt::ElideRight, label.rect.width());
    label.textAlignment = Qt::AlignCenter;
    // The icon is cleared so only the caption is drawn.
    label.icon = {};
    style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);

    const QColor ink = palette().color(QPalette::ButtonText);
    if (opt.sortIndicator != QStyleOptionHeader::None) {
        // A small arrow at the top centre, clear of the caption and the funnel.
        const qreal cx = rect.center().x() + 0.5;
        const qreal top = rect.top() + 2.5;
        const bool up = sortIndicatorOrder() == Qt::AscendingOrder;
        QPainterPath arrow;
        // Ascending draws a flat base at top + 3 with its point at top, so the arrow points up;
        // descending flips it.
        arrow.moveTo(cx - 3.5, up ? top + 3 : top);
        arrow.lineTo(cx + 3.5, up ? top + 3 : top);
        arrow.lineTo(cx, up ? top : top + 3);
        arrow.closeSubpath();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(arrow, ink);
    }
    // A set filter fills the funnel in the highlight colour; a hover-only funnel is a lighter
    // outline over the base colour.
    if (showFunnel)
        drawFunnel(painter, funnel, active ? palette().color(QPalette::Highlight) : ink.lighter(160),
                   active ? palette().color(QPalette::Highlight) : palette().color(QPalette::Base));
    painter->restore();
}

QSize FilterHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // Widened by funnel and margin on both sides, matching the symmetric reserve in paintSection,
    // so a size taken from contents fits the centred caption beside the funnel.
    size.rwidth() += 2 * (funnelWidth + funnelMargin);
    // Room above the caption for the sort arrow.
    size.setHeight(qMax(size.height(), fontMetrics().height() + 10));
    return size;
}

void FilterHeader::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // A press on a funnel is remembered and accepted without reaching the base class, so it
        // starts no sort, selection or resize.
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
        // The pressed funnel is cleared whatever the release hits, so a later release never
        // completes a stale press.
        const int pressed = std::exchange(m_pressedButton, -1);
        event->accept();
        // The click fires only when the release lands on the same funnel, so dragging off it
        // cancels as with a button.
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
        // Routed to the own press handler so the following release completes it as one more funnel
        // click.
        mousePressEvent(event);
        return;
    }
    QHeaderView::mouseDoubleClickEvent(event);
}

RowIndicator::RowIndicator(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
    // Fixed width keeps row height the only size that varies between sections.
    setFixedWidth(m_width);
}

RowIndicator::~RowIndicator() = default;

void RowIndicator::setIndicatorWidth(int px)
{
    // A negative width is clamped to zero, which hides the column.
    m_width = qMax(0, px);
    setFixedWidth(m_width);
    updateGeometry();
    // The table view lays its viewport out again on this signal, so the rows move to fit the new
    // width.
    Q_EMIT geometriesChanged();
}

void RowIndicator::setMark(int row, bool editing)
{
    // An unchanged mark skips the repaint.
    if (row == m_row && editing == m_editing)
        return;
    m_row = row;
    m_editing = editing;
    viewport()->update();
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
    // Each section is styled as a middle one so all rows look alike, whatever their position.
    opt.position = QStyleOptionHeader::Middle;
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    if (logicalIndex == m_row) {
        const QColor ink = palette().color(QPalette::ButtonText);
        const QPointF c = QRectF(rect).center();
        painter->setRenderHint(QPainter::Antialiasing);
        if (m_editing) {
            // An "I" bar: the row holds changes not yet committed.
            painter->setPen(QPen(ink, 1));
            // Rounding the centre and adding half a pixel keeps the 1-pixel bar sharp; it runs 9
            // pixels from centre - 4.5, with short serifs at both ends.
            const qreal x = qRound(c.x()) + 0.5;
            const qreal top = qRound(c.y()) - 4.5;
            painter->drawLine(QPointF(x, top), QPointF(x, top + 9));
            painter->drawLine(QPointF(x - 2, top), QPointF(x + 2, top));
            painter->drawLine(QPointF(x - 2, top + 9), QPointF(x + 2, top + 9));
        } else {
            // A right-pointing triangle 4.5 wide and 8 high, centred on the section.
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

QString FilterPopup::emptyLabel()
{
    // The list shows this label for an empty value; the item's data keeps the empty text itself.
    return QStringLiteral("(Пусто)");
}

FilterPopup::FilterPopup(QWidget *parent)
    : QFrame(parent, Qt::Popup), m_list(new QListWidget(this)), m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
{
    setObjectName(QStringLiteral("filterPopup"));
    // OK, Cancel and a click outside the popup all close it, and closing deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_list->setObjectName(QStringLiteral("filterValues"));
    m_ok->setObjectName(QStringLiteral("filterOk"));
    m_cancel->setObjectName(QStringLiteral("filterCancel"));
    // Uniform item sizes make row 0's height valid for every row in the height set by setValues.
    m_list->setUniformItemSizes(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(m_list);
    layout->addLayout(buttons);

    connect(m_list, &QListWidget::itemChanged, this, &FilterPopup::onItemChanged);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // The checked values are read before close() and accepted is emitted after it, once the
        // popup has closed.
        const QStringList allowed = allowedValues();
        close();
        Q_EMIT accepted(allowed);
    });
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
}

FilterPopup::~FilterPopup() = default;

void FilterPopup::setValues(const QStringList &values, const QStringList &allowed)
{
    // Blocked signals keep itemChanged from firing for each item built; onItemChanged runs once at
    // the end instead.
    const QSignalBlocker block(m_list);
    m_list->clear();
    // Row 0 is the all-values entry; the value items start at row 1, which allowedValues and
    // onItemChanged rely on.
    auto *all = new QListWidgetItem(QStringLiteral("(Все)"), m_list);
    all->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    for (const QString &value : values) {
        auto *item = new QListWidgetItem(value.isEmpty() ? emptyLabel() : value, m_list);
        item->setData(Qt::UserRole, value);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // An empty condition checks every value; with values a, b, c and allowed just b, only b is
        // checked and the first entry becomes partially checked.
        item->setCheckState(allowed.isEmpty() || allowed.contains(value) ? Qt::Checked : Qt::Unchecked);
    }
    // Called with no item, onItemChanged only recomputes the first entry and the OK button.
    onItemChanged(nullptr);
    const int rows = qMin(int(m_list->count()), 12);
    // At most 12 rows tall, so longer lists scroll.
    m_list->setFixedHeight(rows * m_list->sizeHintForRow(0) + 2 * m_list->frameWidth() + 2);
}

QStringList FilterPopup::allowedValues() const
{
    QStringList allowed;
    bool all = true;
    for (int i = 1; i < m_list->count(); ++i) {
        const QListWidgetItem *item = m_list->item(i);
        if (item->checkState() == Qt::Checked)
            allowed << item->data(Qt::UserRole).toString();
        else
            all = false;
    }
    // All values checked returns an empty list, so choosing everything sets no condition.
    return all ? QStringList() : allowed;
}

void FilterPopup::onItemChanged(QListWidgetItem *item)
{
    // Blocked signals keep the check-state changes made here from calling this handler again.
    const QSignalBlocker block(m_list);
    QListWidgetItem *all = m_list->item(0);
    if (item && item == all) {
        // "(Все)" checks or clears every value at once.
        const Qt::CheckState state = all->checkState() == Qt::Unchecked ? Qt::Unchecked : Qt::Checked;
        all->setCheckState(state);
        for (int i = 1; i < m_list->count(); ++i)
            m_list->item(i)->setCheckState(state);
    }
    int checked = 0;
    for (int i = 1; i < m_list->count(); ++i)
        checked += m_list->item(i)->checkState() == Qt::Checked ? 1 : 0;
    const int values = int(m_list->count()) - 1;
    // The first entry mirrors the values: all checked, none, or partially checked in between.
    all->setCheckState(checked == values ? Qt::Checked : checked == 0 ? Qt::Unchecked : Qt::PartiallyChecked);
    // Nothing checked would hide every row: not a choice worth offering.
    m_ok->setEnabled(checked > 0);
}

} // namespace orvane
