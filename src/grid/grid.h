#pragma once

#include "grid/gridcolumn.h"
#include "grid/gridmodel.h"
#include "grid/recordnavigator.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QSortFilterProxyModel;
class QTableView;
class QToolButton;

namespace orvane {

class FilterHeader;
class FilterPopup;
class GridFooter;
class GridProxy;
class GridView;
class MemTable;
class RowIndicator;

/// The grid widget over a MemTable: the rows on top, a totals footer under them, then the filter panel
/// (only while a condition is set) and the record navigator. Sorting and filtering change the view only;
/// the view's current row and the table's current row follow each other.
class Grid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Grid)

public:
    explicit Grid(QWidget *parent = nullptr);
    ~Grid() override;

    /// Shows `table` through `columns`; a column naming no field of the table is an error.
    void setTable(MemTable *table, QList<GridColumn> columns);
    MemTable *table() const { return m_table; }

    /// The table view. The view and all around it are made when the grid is first shown, or first asked
    /// for here (so are navigator(), footer() and filterPanel()).
    GridView *view() const;
    /// Whether the view has been made yet.
    bool isBuilt() const { return m_view != nullptr; }
    GridModel *model() const { return m_model; }
    QSortFilterProxyModel *proxy() const;
    RecordNavigator *navigator() const;

    void setIndicatorWidth(int px);
    void setFooterVisible(bool visible);
    bool isFooterVisible() const { return m_footerVisible; }
    GridFooter *footer() const;
    /// The footer's text for a column: the total of its shown values over the rows the view shows,
    /// or "" for a column without a total.
    QString footerText(int column) const;

    /// Shows only the rows whose shown text in `column` is one of `allowedValues` (a missing value is
    /// the empty text); an empty list removes the column's condition.
    void setFilter(int column, QStringList allowedValues);
    void clearFilter();
    /// The column's condition, empty when none.
    QStringList filterValues(int column) const;
    /// The condition as the filter panel shows it; empty when no condition is set.
    QString filterText() const;
    QWidget *filterPanel() const;
    /// What a column's filter button offers: its distinct shown values over all rows, in sort order.
    QStringList distinctValues(int column) const;
    /// Opens the filter list of a column, as a click on its funnel does; the list has the keyboard.
    FilterPopup *openFilterPopup(int column);
    /// The accessible name of a column's filter button and of its list.
    static QString filterButtonName(const QString &caption);
    /// Sorts the view by a column as a click on its header does: ascending first, then the other way.
    void toggleSort(int column);
    /// Opens the context menu: the column's sorting and filter, then (with the navigator) every action of
    /// the navigator. Opened from the keyboard too, so nothing of the grid needs the mouse.
    QMenu *openContextMenu(int column, const QPoint &globalPos, bool withNavigator = true);

    /// Puts the text of an open cell editor into its row's edit buffer (the row stays in edit).
    /// False when the value was refused (the refusal has been reported).
    bool commitEditor();
    /// The width a number column gets when its definition leaves it to the grid: about ten digits.
    int defaultColumnWidth() const;

    /// The view's current row, in view order (-1: none).
    int currentViewRow() const;
    /// Makes a row (in view order) the view's current row; the table's current row follows.
    void setCurrentViewRow(int row);
    /// How many rows one page of the view holds.
    int pageRowCount() const;

Q_SIGNALS:
    /// The view and all around it have just been made.
    void built(orvane::GridView *view);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void ensureBuilt() const;
    void onViewCurrentChanged(const QModelIndex &current);
    void onTableCurrentRowChanged();
    void onTableReset();
    void onCancelRequested();
    void syncViewToTable();
    void refreshState();
    void refreshFilterPanel();
    void applyMetrics();
    int firstVisibleColumn() const;
    int currentColumn() const;

    QPointer<MemTable> m_table;
    GridModel *m_model;
    GridProxy *m_proxy;
    GridView *m_view = nullptr;
    FilterHeader *m_header = nullptr;
    RowIndicator *m_indicator = nullptr;
    GridFooter *m_footer = nullptr;
    QWidget *m_filterPanel = nullptr;
    QLabel *m_filterLabel = nullptr;
    QToolButton *m_filterClear = nullptr;
    RecordNavigator *m_navigator = nullptr;
    QPointer<FilterPopup> m_popup;
    QAction *m_sortKey = nullptr;
    QAction *m_filterKey = nullptr;
    bool m_footerVisible = false;
    int m_indicatorWidth = 12;
    /// Set while one side follows the other, so the follower's signal does not move the leader back.
    bool m_syncing = false;
    /// Above zero while the proxy is in the middle of moving or removing rows.
    int m_proxyChanging = 0;
    bool m_followQueued = false;
};

} // namespace orvane
