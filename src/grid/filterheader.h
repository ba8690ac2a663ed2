#pragma once

#include <QHeaderView>
#include <QSet>

namespace orvane {

/// The column header of the grid: captions centred, a small funnel button at the right of each section
/// that opens the column's filter, and a sort arrow at the top of the sorted section.
class FilterHeader final : public QHeaderView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilterHeader)

public:
    explicit FilterHeader(QWidget *parent = nullptr);
    ~FilterHeader() override;

    /// The funnel of a section, in viewport coordinates.
    QRect filterButtonRect(int logicalIndex) const;
    /// Sections whose funnel is drawn as active.
    void setFilteredSections(const QList<int> &sections);
    /// A section's full caption when its label is cut short on screen (shown as its tooltip), else "".
    QString clippedCaption(int logicalIndex) const;
    QSize sizeHint() const override;
    /// Does what a click on a section's funnel does.
    void pressFilterButton(int logicalIndex);

Q_SIGNALS:
    void filterButtonClicked(int logicalIndex);
    /// The context menu of a section was asked for (-1: outside every section).
    void sectionMenuRequested(int logicalIndex, const QPoint &globalPos);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRect funnelRect(const QRect &section) const;
    QRect labelRect(const QRect &section, const QString &text, bool withFunnel) const;
    void setHoveredSection(int logicalIndex);
    int filterButtonAt(const QPoint &pos) const;

    QSet<int> m_filtered;
    int m_pressedButton = -1;
    int m_hovered = -1;
    mutable int m_hintHeight = -1;
};

} // namespace orvane
