#pragma once

#include <QWidget>

#include <functional>

class QTableView;

namespace orvane {

/// The totals row under the grid's rows. It draws each column's text at the column's place in the view,
/// so it follows resizing, moving and horizontal scrolling.
class GridFooter final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridFooter)

public:
    using TextOf = std::function<QString(int column)>;
    using IsNumber = std::function<bool(int column)>;

    GridFooter(QTableView *view, TextOf textOf, IsNumber isNumber, QWidget *parent = nullptr);
    ~GridFooter() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    /// Where a column's cell lies in the footer's coordinates (empty when the column is hidden).
    QRect cellRect(int column) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTableView *m_view;
    TextOf m_textOf;
    IsNumber m_isNumber;
};

} // namespace orvane
