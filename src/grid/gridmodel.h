#pragma once

#include "grid/gridcolumn.h"
#include "memtable/memtable.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

namespace orvane {

/// The item model over a MemTable: one row per stored row in stored order, one column per GridColumn.
/// A row in edit shows its edit buffer, so values a change handler sets appear before the commit.
class GridModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridModel)

public:
    enum Role
    {
        /// The shown value itself: qint64 for a number, QString for text, invalid when missing.
        ValueRole = Qt::UserRole + 1,
    };

    explicit GridModel(QObject *parent = nullptr);
    ~GridModel() override;

    /// Shows `table` through `columns`; a column naming no field of the table is an error.
    void setTable(MemTable *table, QList<GridColumn> columns);
    MemTable *table() const { return m_table; }
    const QList<GridColumn> &columns() const { return m_columns; }
    /// The table field a column shows, or -1.
    int fieldOf(int column) const;
    bool isNumberColumn(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    /// Sets the field of that row as typed text; a refused value is reported and leaves the row as it was.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    void resolveFields();
    void onTableReset();
    void onRowAboutToBeInserted(int row);
    void onRowInserted(int row);
    void onRowChanged(int row);
    bool isOwnIndex(const QModelIndex &index) const;

    QPointer<MemTable> m_table;
    QList<GridColumn> m_columns;
    QList<int> m_fields;
    /// The row count views know; the table reports an insert after making it, so the model keeps its own.
    int m_rowCount = 0;
    /// The stored row being announced as inserted; until then it is hidden from the model's rows.
    bool m_inserting = false;
};

} // namespace orvane
