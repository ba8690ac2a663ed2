#pragma once

#include <QHeaderView>

namespace orvane {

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
    /// The marked row in view order (-1: none) and whether it shows the editing mark.
    void setMark(int row, bool editing);
    int markedRow() const { return m_row; }
    bool marksEditing() const { return m_editing; }
    /// The marks in words, as a screen reader says them: `row` in view order (-1: none) of `rows`.
    static QString describe(int row, int rows, bool editing);

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    int m_width = 12;
    int m_row = -1;
    bool m_editing = false;
};

} // namespace orvane
