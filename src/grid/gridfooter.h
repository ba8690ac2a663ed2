#pragma once

#include <QWidget>

#include <functional>

class QTableView;

namespace orvane {

/// The totals row of a grid. It lives inside the table view, under the rows, in space the view keeps free
/// for it, and draws each column's text at the column's place, so it follows resizing, moving and
/// horizontal scrolling with the rows themselves.
class GridFooter final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridFooter)

public:
    using TextOf = std::function<QString(int column)>;
    using IsNumber = std::function<bool(int column)>;

    GridFooter(QTableView *view, TextOf textOf, IsNumber isNumber);
    ~GridFooter() override;

    /// The height the view keeps free for the footer.
    int rowHeight() const;
    QSize sizeHint() const override;
    /// Where a column's cell lies in the footer's coordinates (empty when the column is hidden).
    QRect cellRect(int column) const;
    /// The text a column's cell shows ("" for a column without a total).
    QString text(int column) const { return m_textOf(column); }
    QTableView *view() const { return m_view; }
    /// Paints the totals again and tells a listening screen reader which of them changed.
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    /// Where the view's viewport starts, in the footer's coordinates.
    int viewportLeft() const;

    QTableView *m_view;
    TextOf m_textOf;
    IsNumber m_isNumber;
};

} // namespace orvane
