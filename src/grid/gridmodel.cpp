/*
 * Adapts a MemTable to Qt's table model. setTable resolves each column's field index once, and
 * data, flags and setData look up a cell's field in that cached list. The model keeps its own row
 * count and follows the table's signals: an announced insert is opened with beginInsertRows and
 * closed when the table reports it done, while an insert out of step, a table reset or the table's
 * destruction resets the whole model. Edits go through the table's current row inside guarded, and
 * a refused edit signals the cell again.
 */
#include "grid/gridmodel.h"

#include "core/error.h"

#include <QBrush>

namespace orvane {

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}

GridModel::~GridModel() = default;

void GridModel::setTable(MemTable *table, QList<GridColumn> columns)
{
    // Every column's field is required before the reset begins, so a failing check leaves the
    // model showing its old table undisturbed.
    if (table) {
        for (const GridColumn &c : columns)
            table->requireField(c.field);
    }
    beginResetModel();
    // Drops every connection from the previous table so its signals no longer reach this model.
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    m_columns = std::move(columns);
    resolveFields();
    m_rowCount = m_table ? m_table->rowCount() : 0;
    if (m_table) {
        connect(m_table, &MemTable::tableReset, this, &GridModel::onTableReset);
        connect(m_table, &MemTable::rowAboutToBeInserted, this, &GridModel::onRowAboutToBeInserted);
        connect(m_table, &MemTable::rowInserted, this, &GridModel::onRowInserted);
        connect(m_table, &MemTable::rowChanged, this, &GridModel::onRowChanged);
        // The QPointer clears itself when the table goes away; zeroing the count inside a reset
        // makes views drop rows that have no table behind them.
        connect(m_table, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_rowCount = 0;
            endResetModel();
        });
    }
    endResetModel();
}

void GridModel::resolveFields()
{
    m_fields.clear();
    for (const GridColumn &c : std::as_const(m_columns))
        m_fields.append(m_table ? m_table->fieldIndex(c.field) : -1);
}

int GridModel::fieldOf(int column) const
{
    // An out-of-range column gives -1, the same as a column whose field was not resolved.
    return column >= 0 && column < m_fields.size() ? m_fields.at(column) : -1;
}

bool GridModel::isNumberColumn(int column) const
{
    const int field = fieldOf(column);
    return field >= 0 && m_table && m_table->field(field).type != FieldType::Text;
}

void GridModel::onTableReset()
{
    beginResetModel();
    m_inserting = false;
    resolveFields();
    m_rowCount = m_table ? m_table->rowCount() : 0;
    endResetModel();
}

void GridModel::onRowAboutToBeInserted(int row)
{
    // Only a place from 0 to the known count is announced. For example, with 5 known rows, row 5
    // (an append) opens an insert, but row 7 does not, so m_inserting stays false and
    // onRowInserted resets instead.
    if (row < 0 || row > m_rowCount)
        return;
    beginInsertRows({}, row, row);
    m_inserting = true;
}

void GridModel::onRowInserted(int)
{
    // A row announced at a place the model did not know is caught up with as a whole.
    if (!m_inserting)
        return onTableReset();
    m_inserting = false;
    // The count grows only between beginInsertRows and endInsertRows, so views never see the new
    // row before it is announced.
    ++m_rowCount;
    endInsertRows();
}

void GridModel::onRowChanged(int row)
{
    // With no columns there is no valid index to span.
    if (row < 0 || row >= m_rowCount || m_columns.isEmpty())
        return;
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

bool GridModel::isOwnIndex(const QModelIndex &index) const
{
    // Also checks that the index belongs to this model and lies within the known count, which can
    // lag behind the table's.
    return index.isValid() && index.model() == this && index.row() < m_rowCount && index.column() < m_columns.size();
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!isOwnIndex(index) || !m_table)
        return {};
    const int column = index.column();
    const int field = m_fields.at(column);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case ValueRole: {
        // A column without a resolved field shows empty text for display and edit, and an invalid
        // value for ValueRole.
        if (field < 0)
            return role == ValueRole ? QVariant() : QVariant(QString());
        const QVariant v = m_table->shownValue(index.row(), field);
        // A missing value stays invalid for ValueRole, which lets sorting place it first, and
        // shows as empty text.
        if (role == ValueRole || !v.isValid())
            return role == ValueRole ? v : QVariant(QString());
        // Plain digits whatever the locale: the grid shows what the user types.
        return isNumberColumn(column) ? QVariant(QString::number(v.toLongLong())) : QVariant(v.toString());
    }
    case Qt::TextAlignmentRole:
        // Number columns align right and text columns left, both centred vertically.
        return QVariant::fromValue(Qt::AlignVCenter | (isNumberColumn(column) ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole: {
        const std::optional<CellStyle> &style = m_columns.at(column).style;
        if (!style)
            return {};
        if (role == Qt::FontRole)
            return style->font.resolveMask() ? QVariant(style->font) : QVariant();
        const QColor &color = role == Qt::BackgroundRole ? style->background : style->text;
        return color.isValid() ? QVariant(QBrush(color)) : QVariant();
    }
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The rows' header is the row indicator: it shows no numbers.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns.at(section).caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!isOwnIndex(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Editing needs an open table, an editable column and a resolved field; setData relies on this
    // check.
    if (m_table && m_table->isOpen() && m_columns.at(index.column()).editable && m_fields.at(index.column()) >= 0)
        f |= Qt::ItemIsEditable;
    return f;
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // flags has already guaranteed an own, valid index and a field of at least 0.
    const int field = m_fields.at(index.column());
    const int row = index.row();
    const bool ok = guarded([&] {
        // The text is set through the table's current row, so the current row is moved first.
        m_table->moveTo(row);
        m_table->setText(field, value.toString());
    });
    // The row is checked against the current known count, so the signal stays within rows the
    // model still has.
    if (!ok && index.row() < m_rowCount)
        Q_EMIT dataChanged(index, index); // the cell shows its stored value again
    return ok;
}

} // namespace orvane
