#pragma once

#include <QFrame>
#include <QHeaderView>
#include <QSet>

class QListWidget;
class QListWidgetItem;
class QPushButton;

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

Q_SIGNALS:
    void filterButtonClicked(int logicalIndex);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRect funnelRect(const QRect &section) const;
    void setHoveredSection(int logicalIndex);
    int filterButtonAt(const QPoint &pos) const;

    QSet<int> m_filtered;
    int m_pressedButton = -1;
    int m_hovered = -1;
};

/// The row header of the grid: no numbers, an arrow at the current row, an "I" mark instead while
/// that row is being edited.
class RowIndicator final : public QHeaderView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RowIndicator)

public:
    explicit RowIndicator(QWidget *parent = nullptr);
    ~RowIndicator() override;

    void setIndicatorWidth(int px);
    int indicatorWidth() const { return m_width; }
    /// The marked row in view order (-1: none) and whether it shows the editing mark.
    void setMark(int row, bool editing);
    int markedRow() const { return m_row; }
    bool marksEditing() const { return m_editing; }

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    int m_width = 12;
    int m_row = -1;
    bool m_editing = false;
};

/// The list a funnel opens: the column's distinct values with check boxes, "(Все)" first.
class FilterPopup final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilterPopup)

public:
    /// How an empty (missing) value is listed.
    static QString emptyLabel();

    explicit FilterPopup(QWidget *parent = nullptr);
    ~FilterPopup() override;

    /// `allowed` empty: every value is checked.
    void setValues(const QStringList &values, const QStringList &allowed);
    /// The checked values; empty when all of them are checked.
    QStringList allowedValues() const;
    QListWidget *list() const { return m_list; }
    QPushButton *okButton() const { return m_ok; }

Q_SIGNALS:
    /// OK was pressed; an empty list means "show all".
    void accepted(const QStringList &allowed);

private:
    void onItemChanged(QListWidgetItem *item);

    QListWidget *m_list;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

} // namespace orvane
