/*
 * Filters and sorts GridModel rows for the view. Each column's condition is kept twice: as the
 * given list, returned to callers, and as a set for lookups. A row passes only if, for every
 * conditioned column, its display text is in that column's set. Sorting compares ValueRole values
 * with shownLess.
 */
#include "grid/gridproxy.h"

#include "grid/gridmodel.h"

namespace orvane {

GridProxy::GridProxy(QObject *parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
    setSortRole(GridModel::ValueRole);
}

GridProxy::~GridProxy() = default;

void GridProxy::setCondition(int column, const QStringList &allowedTexts)
{
    if (allowedTexts.isEmpty()) {
        // Removing a condition that does not exist changes nothing, so there is no refilter and no
        // signal.
        if (m_conditions.remove(column) == 0)
            return;
        m_allowed.remove(column);
    } else {
        m_conditions.insert(column, allowedTexts);
        // The set is built once here, so each row's check is a lookup rather than a scan of the
        // list.
        m_allowed.insert(column, QSet<QString>(allowedTexts.begin(), allowedTexts.end()));
    }
    invalidateFilter();
    Q_EMIT conditionsChanged();
}

void GridProxy::clearConditions()
{
    if (m_conditions.isEmpty())
        return;
    m_conditions.clear();
    m_allowed.clear();
    invalidateFilter();
    Q_EMIT conditionsChanged();
}

bool GridProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QAbstractItemModel *source = sourceModel();
    for (auto it = m_allowed.cbegin(); it != m_allowed.cend(); ++it) {
        // Matches against the shown text. For example, a row whose cell shows "" passes only if
        // that column's set holds "".
        const QString shown = source->index(sourceRow, it.key(), sourceParent).data(Qt::DisplayRole).toString();
        if (!it.value().contains(shown))
            return false;
    }
    return true;
}

bool GridProxy::shownLess(const QVariant &left, const QVariant &right)
{
    // A missing value sorts before a present one; two missing values compare equal.
    if (!left.isValid() || !right.isValid())
        return !left.isValid() && right.isValid();
    // If either side is text, both compare as text in the locale's order; otherwise both compare
    // as 64-bit integers.
    if (left.typeId() == QMetaType::QString || right.typeId() == QMetaType::QString)
        return QString::localeAwareCompare(left.toString(), right.toString()) < 0;
    return left.toLongLong() < right.toLongLong();
}

bool GridProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    return shownLess(left.data(GridModel::ValueRole), right.data(GridModel::ValueRole));
}

} // namespace orvane
