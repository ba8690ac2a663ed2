#pragma once

#include <QMap>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStringList>

namespace orvane {

class GridModel;

/// Sorting and filtering of the grid's view: numbers sort as numbers, a missing value before any other,
/// and each column may hold one condition "shown text is one of these".
class GridProxy final : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridProxy)

public:
    explicit GridProxy(QObject *parent = nullptr);
    ~GridProxy() override;

    /// The order of shown values (GridModel::ValueRole): missing first, numbers as numbers, text as the
    /// locale sorts it.
    static bool shownLess(const QVariant &left, const QVariant &right);

    /// An empty list removes the column's condition.
    void setCondition(int column, const QStringList &allowedTexts);
    void clearConditions();
    QStringList condition(int column) const { return m_conditions.value(column); }
    /// Columns that hold a condition, in column order.
    QList<int> conditionColumns() const { return m_conditions.keys(); }

Q_SIGNALS:
    void conditionsChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    QMap<int, QStringList> m_conditions;
    QMap<int, QSet<QString>> m_allowed;
};

} // namespace orvane
