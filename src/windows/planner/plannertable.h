#pragma once

#include <QTableWidget>

namespace orvane {

/// A read-only table of the planner: rows chosen whole, cells a screen reader can walk, Ctrl+C copying the whole
/// table (headers included) as tab-separated text that a spreadsheet pastes into cells, and a selection that
/// looks different when the table has the focus.
class PlannerTable final : public QTableWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlannerTable)

public:
    PlannerTable(const QStringList &columns, const QString &name, QWidget *parent = nullptr);

    /// Sets a cell: numbers right-aligned. `sortKey`, when given, is what a header click sorts by.
    void setCell(int row, int column, const QString &text, bool number = true, const QVariant &sortKey = {});
    /// The whole table as tab-separated lines: the header first, the row headers as a first column when shown.
    QString tabSeparated() const;
    /// Rows as tall as the font needs, for a table sized to its rows.
    int rowHeight() const;
    /// Sizes the table by its rows, worked out from the font in use whenever it is asked: `least` rows at the
    /// least, `wanted` rows when there is room; `wanted` 0 shows every row at a fixed height.
    void fitRows(int least, int wanted);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int heightFor(int rows) const;

    int m_leastRows = -1; ///< -1: the view's own size hints
    int m_wantedRows = 0;
};

/// A table item that sorts by a key of its own (a number, or a list compared element by element) rather than by
/// its formatted text, in which "1 000" would sort before "20".
class SortItem final : public QTableWidgetItem
{
public:
    using QTableWidgetItem::QTableWidgetItem;
    static constexpr int KeyRole = Qt::UserRole + 10;
    bool operator<(const QTableWidgetItem &other) const override;
};

} // namespace orvane
