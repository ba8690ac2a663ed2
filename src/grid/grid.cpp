/*
 * Shows a MemTable through GridModel and a filtering, sorting GridProxy in a GridView with a
 * filter header, row indicator, filter panel, record navigator and optional footer. The model and
 * proxy exist from construction. The view and its parts are built once, on the first
 * non-spontaneous show or on the first call that needs them, and setTable() works before that. The
 * view's current row and the table's current row follow each other. m_syncing stops either side
 * from echoing the other, and m_proxyChanging puts a move off while the proxy is mid-change.
 */
#include "grid/grid.h"

#include "core/error.h"
#include "grid/accessibility.h"
#include "grid/filterheader.h"
#include "grid/filterpopup.h"
#include "grid/gridfooter.h"
#include "grid/gridproxy.h"
#include "grid/gridview.h"
#include "grid/rowindicator.h"
#include "memtable/memtable.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

Grid::Grid(QWidget *parent) : QWidget(parent), m_model(new GridModel(this)), m_proxy(new GridProxy(this))
{
    installGridAccessibility();
    m_proxy->setSourceModel(m_model);

    // A filter that hides the current row makes the view pick another one in the middle of the proxy's
    // change; these run before the view's own handlers so that move waits until the change is over.
    connect(m_proxy, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { ++m_proxyChanging; });
    // Each finishing signal undoes its matching about-to signal, so m_proxyChanging is above zero
    // exactly while a proxy change is in progress, nested ones included.
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, [this] { --m_proxyChanging; });
    connect(m_proxy, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { ++m_proxyChanging; });
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, [this] { --m_proxyChanging; });
    connect(m_proxy, &QAbstractItemModel::modelAboutToBeReset, this, [this] { ++m_proxyChanging; });
    connect(m_proxy, &QAbstractItemModel::modelReset, this, [this] { --m_proxyChanging; });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

// The const accessors build on first use through this, so a caller never gets a null view,
// navigator or filter panel. The footer can still be null.
void Grid::ensureBuilt() const
{
    if (!m_view)
        const_cast<Grid *>(this)->build();
}

void Grid::showEvent(QShowEvent *event)
{
    // A child window that opens minimised passes its contents a show from the window system while it folds
    // them away; the view waits for a show of the grid itself, when it is really seen.
    if (!m_view && !event->spontaneous()) {
        build();
        // Made while this grid is already shown: its parts show now, not at the next turn of the event loop.
        m_view->show();
        m_navigator->show();
        layout()->activate();
    }
    QWidget::showEvent(event);
}

void Grid::build()
{
    // The view and everything around it are made when first needed, mostly when the grid is first shown: a
    // window that starts minimised shows none of it, and building it is most of what starting costs.
    m_view = new GridView;
    m_header = new FilterHeader;
    m_indicator = new RowIndicator;
    m_filterPanel = new QWidget(this);
    m_filterLabel = new QLabel;
    m_filterClear = new QToolButton;
    m_sortKey = new QAction(this);
    m_filterKey = new QAction(this);
    m_view->setHorizontalHeader(m_header);
    m_view->setVerticalHeader(m_indicator);
    m_view->setModel(m_proxy);
    // No sorted column at first: the view shows the stored order.
    m_header->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->setSortingEnabled(true);
    m_header->setSectionsMovable(true);
    // Without a set minimum the header measures its font's widest glyph, an expensive look-up at every
    // layout; a column may be as narrow as its designed width, so a small fixed floor serves.
    m_header->setMinimumSectionSize(16);
    m_filterPanel->setObjectName(QStringLiteral("filterPanel"));
    m_filterLabel->setObjectName(QStringLiteral("filterText"));
    m_filterLabel->setTextFormat(Qt::PlainText);
    m_filterClear->setObjectName(QStringLiteral("filterClear"));
    m_filterClear->setText(QStringLiteral("×"));
    nameIconControl(m_filterClear, QStringLiteral("Очистить фильтр"));
    nameControl(m_filterPanel, QStringLiteral("Фильтр"));
    nameControl(m_header, QStringLiteral("Фильтры столбцов"));
    nameControl(m_indicator, QStringLiteral("Указатель записи"));
    m_filterClear->setAutoRaise(true);
    auto *filter = new QHBoxLayout(m_filterPanel);
    filter->setContentsMargins(2, 1, 2, 1);
    filter->setSpacing(4);
    filter->addWidget(m_filterClear);
    filter->addWidget(m_filterLabel, 1);
    // The panel shows only while some filter text exists; refreshFilterPanel() switches it.
    m_filterPanel->setVisible(false);

    m_navigator = new RecordNavigator(this, this);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(m_navigator);
    bottom->addStretch();

    // The constructor installed a QVBoxLayout, so this cast holds. The view takes all spare
    // height.
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->addWidget(m_view, 1);
    box->addWidget(m_filterPanel);
    box->addLayout(bottom);

    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { onViewCurrentChanged(current); });
    connect(m_view, &GridView::cancelRequested, this, &Grid::onCancelRequested);
    connect(m_view, &GridView::editorStateChanged, this, &Grid::refreshState);
    connect(m_header, &FilterHeader::filterButtonClicked, this,
            [this](int column) { guarded([&] { openFilterPopup(column); }); });
    connect(m_filterClear, &QToolButton::clicked, this, [this] { guarded([&] { clearFilter(); }); });

    // The header takes no focus: its sorting and filter are reached from the focused column, by keys and
    // through the context menu, which also holds the navigator's actions (its buttons take no focus).
    m_sortKey->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    m_filterKey->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
    // These shortcuts fire only while focus is in the view or its children, so the same keys
    // elsewhere in the window are left alone.
    for (QAction *key : {m_sortKey, m_filterKey})
        key->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_view->addActions({m_sortKey, m_filterKey});
    // The navigator's own actions are added to the view too, so they can be reached from the
    // focused grid.
    for (int i = 0; i < RecordNavigator::buttonCount; ++i)
        m_view->addAction(m_navigator->action(RecordNavigator::Button(i)));
    connect(m_sortKey, &QAction::triggered, this, [this] { guarded([&] { toggleSort(currentColumn()); }); });
    connect(m_filterKey, &QAction::triggered, this, [this] { guarded([&] { openFilterPopup(currentColumn()); }); });
    connect(m_view, &GridView::contextMenuRequested, this,
            [this](const QPoint &pos) { openContextMenu(currentColumn(), pos); });
    // The header's menu leaves out the navigator actions; the view's menu has them.
    connect(m_header, &FilterHeader::sectionMenuRequested, this,
            [this](int column, const QPoint &pos) { openContextMenu(column, pos, false); });
    connect(m_proxy, &GridProxy::conditionsChanged, this, &Grid::refreshFilterPanel);
    // Any change in the rows the proxy shows marks the current row again and updates the navigator
    // and footer.
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_proxy, signal, this, &Grid::refreshState);
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &Grid::refreshState);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, &Grid::refreshState);
    connect(m_proxy, &QAbstractItemModel::dataChanged, this, &Grid::refreshState);

    // Settings made before the view existed are applied now: indicator width, footer and column
    // widths. Then the view is moved to the table's row.
    m_indicator->setIndicatorWidth(m_indicatorWidth);
    if (m_footerVisible)
        setFooterVisible(true);
    applyMetrics();
    syncViewToTable();
    refreshState();
    refreshFilterPanel();
    // The new view is announced once, after everything is wired.
    Q_EMIT built(m_view);
}

Grid::~Grid()
{
    // The children go after this object's own part: what they signal on the way out must not reach it.
    for (const QObject *sender :
         std::initializer_list<const QObject *>{m_view, m_view ? m_view->selectionModel() : nullptr, m_proxy, m_model,
                                                m_header, m_filterClear, m_table.data()}) {
        // m_table is read through data(), so a table already gone gives null. Null senders, such
        // as the view before a build, are skipped.
        if (sender)
            disconnect(sender, nullptr, this, nullptr);
    }
}

GridView *Grid::view() const
{
    ensureBuilt();
    return m_view;
}

RecordNavigator *Grid::navigator() const
{
    ensureBuilt();
    return m_navigator;
}

GridFooter *Grid::footer() const
{
    ensureBuilt();
    return m_footer;
}

QWidget *Grid::filterPanel() const
{
    ensureBuilt();
    return m_filterPanel;
}

QSortFilterProxyModel *Grid::proxy() const
{
    // Unlike the other accessors, this one never builds the view.
    return m_proxy;
}

void Grid::setTable(MemTable *table, QList<GridColumn> columns)
{
    // The editor is dropped, not committed, before the table changes under it. An open filter
    // popup lists the old table's values, so it is closed.
    if (m_view)
        m_view->dropEditor();
    if (m_popup)
        m_popup->close();
    // The model takes the new table first, so the model's handlers for the table's signals are
    // connected, and run, before the grid's.
    m_model->setTable(table, std::move(columns));
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    if (m_navigator)
        m_navigator->clearBookmark();
    // Filters, bookmark and sort arrow from the old table are all reset. A null table leaves the
    // grid empty and with no table connections.
    m_proxy->clearConditions();
    if (m_header)
        m_header->setSortIndicator(-1, Qt::AscendingOrder);
    if (m_table) {
        // Connected after the model, so the model has followed a reset when these run.
        connect(m_table, &MemTable::currentRowChanged, this, &Grid::onTableCurrentRowChanged);
        connect(m_table, &MemTable::stateChanged, this, &Grid::refreshState);
        connect(m_table, &MemTable::tableReset, this, &Grid::onTableReset);
    }
    applyMetrics();
    syncViewToTable();
    refreshState();
    refreshFilterPanel();
}

void Grid::applyMetrics()
{
    if (!m_view)
        return;
    const QFontMetrics metrics(m_view->font());
    // For example, a font 16 px high gives rows 22 px high with a floor of 18 px.
    m_indicator->setDefaultSectionSize(metrics.height() + 6);
    m_indicator->setMinimumSectionSize(metrics.height() + 2);
    const QList<GridColumn> &columns = m_model->columns();
    // Every column gets its designed width, or the default when that width is 0 or less. This also
    // undoes any widths the user dragged.
    for (int c = 0; c < columns.size(); ++c)
        m_view->setColumnWidth(c, columns.at(c).width > 0 ? columns.at(c).width : defaultColumnWidth());
}

void Grid::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A font change redoes the row heights and every column width.
    if (event->type() == QEvent::FontChange)
        applyMetrics();
}

int Grid::defaultColumnWidth() const
{
    // Ten digit widths plus 12 px. For example, a digit 7 px wide gives 82 px.
    return QFontMetrics(m_view ? m_view->font() : font()).horizontalAdvance(QStringLiteral("0000000000")) + 12;
}

void Grid::setIndicatorWidth(int px)
{
    // The width is stored, so a build that comes later still applies it.
    m_indicatorWidth = px;
    if (m_indicator)
        m_indicator->setIndicatorWidth(px);
}

void Grid::setFooterVisible(bool visible)
{
    m_footerVisible = visible;
    if (!m_view)
        return; // made with the view
    // The footer is made once, the first time it is shown. Hiding it only detaches it from the
    // view and keeps it for later.
    if (visible && !m_footer) {
        m_footer = new GridFooter(
            m_view, [this](int column) { return footerText(column); },
            [this](int column) { return m_model->isNumberColumn(column); });
        nameControl(m_footer, QStringLiteral("Итоги"));
    }
    m_view->setFooter(visible ? m_footer : nullptr);
}

QString Grid::footerText(int column) const
{
    const QList<GridColumn> &columns = m_model->columns();
    // An empty string means no total. That happens with no table, a column out of range, a column
    // not marked for a sum, or a column bound to no field.
    if (!m_table || column < 0 || column >= columns.size() || !columns.at(column).footerSum ||
        m_model->fieldOf(column) < 0)
        return {};
    // The rows the view shows, each with what it shows (a row in edit counts with its edit buffer).
    qint64 sum = 0;
    const int rows = m_proxy->rowCount();
    // Only the rows the proxy lets through are summed, so a filter changes the total. For example,
    // shown values 5, 7 and a non-number give 12, because the non-number converts to 0.
    for (int r = 0; r < rows; ++r) {
        const QModelIndex source = m_proxy->mapToSource(m_proxy->index(r, column));
        sum += source.data(GridModel::ValueRole).toLongLong();
    }
    return QString::number(sum);
}

void Grid::setFilter(int column, QStringList allowedValues)
{
    // A bad column throws Error. Duplicate values are removed before the condition goes to the
    // proxy.
    if (column < 0 || column >= m_model->columnCount())
        throw Error(QStringLiteral("Column %1 is out of range").arg(column));
    allowedValues.removeDuplicates();
    m_proxy->setCondition(column, allowedValues);
}

void Grid::clearFilter()
{
    m_proxy->clearConditions();
}

QStringList Grid::filterValues(int column) const
{
    return m_proxy->condition(column);
}

QString Grid::filterText() const
{
    QStringList parts;
    const QList<GridColumn> &columns = m_model->columns();
    for (const int column : m_proxy->conditionColumns()) {
        // A condition on a column past the current column list is left out of the text.
        if (column >= columns.size())
            continue;
        const QString caption =
            columns.at(column).caption.isEmpty() ? columns.at(column).field : columns.at(column).caption;
        QStringList values = m_proxy->condition(column);
        for (QString &v : values) {
            if (v.isEmpty())
                v = FilterPopup::emptyLabel();
        }
        // For example, caption Kind with the single value a reads "Kind = a". With a and an empty
        // value it reads "Kind in (a, " followed by the empty label and ")".
        parts << (values.size() == 1 ? QStringLiteral("%1 = %2").arg(caption, values.first())
                                     : QStringLiteral("%1 in (%2)").arg(caption, values.join(QStringLiteral(", "))));
    }
    return parts.join(QStringLiteral(" и "));
}

QStringList Grid::distinctValues(int column) const
{
    if (column < 0 || column >= m_model->columnCount())
        return {};
    QList<std::pair<QVariant, QString>> values;
    QSet<QString> seen;
    // Rows are read from the source model, not the proxy, so values the current filters hide are
    // still offered for checking.
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const QModelIndex index = m_model->index(r, column);
        const QString text = index.data(Qt::DisplayRole).toString();
        // Values are told apart by their shown text. The first row with a given text supplies the
        // value it is sorted by.
        if (!seen.contains(text)) {
            seen.insert(text);
            values.append({index.data(GridModel::ValueRole), text});
        }
    }
    // stable_sort keeps first-seen order among values that shownLess does not order.
    std::stable_sort(values.begin(), values.end(),
                     [](const auto &l, const auto &r) { return GridProxy::shownLess(l.first, r.first); });
    QStringList out;
    for (const auto &v : std::as_const(values))
        out << v.second;
    return out;
}

FilterPopup *Grid::openFilterPopup(int column)
{
    ensureBuilt();
    if (column < 0 || column >= m_model->columnCount())
        return nullptr;
    // Only one filter popup is open at a time.
    if (m_popup)
        m_popup->close();
    auto *popup = new FilterPopup(this);
    popup->setValues(distinctValues(column), filterValues(column));
    nameControl(popup, filterButtonName(m_model->headerData(column, Qt::Horizontal).toString()));
    connect(popup, &FilterPopup::accepted, this,
            [this, column](const QStringList &allowed) { guarded([&] { setFilter(column, allowed); }); });
    popup->adjustSize();
    popup->resize(qMax(popup->width(), 180), popup->height());
    const QRect button = m_header->filterButtonRect(column);
    const QPoint below = m_header->viewport()->mapToGlobal(QPoint(button.right() + 1, button.bottom() + 4));
    // The popup's right edge lines up with the funnel's right edge, 4 px below it, and the popup
    // is at least 180 px wide.
    popup->move(below.x() - popup->width(), below.y());
    popup->show();
    m_popup = popup;
    return popup;
}

QString Grid::filterButtonName(const QString &caption)
{
    return QStringLiteral("Фильтр: %1").arg(caption);
}

void Grid::toggleSort(int column)
{
    ensureBuilt();
    if (column < 0 || column >= m_model->columnCount())
        return;
    // Only a repeat on a column already sorted ascending turns it descending; every other case
    // sorts ascending. So repeated presses go ascending, descending, ascending.
    const bool again =
        m_header->sortIndicatorSection() == column && m_header->sortIndicatorOrder() == Qt::AscendingOrder;
    m_view->sortByColumn(column, again ? Qt::DescendingOrder : Qt::AscendingOrder);
}

QMenu *Grid::openContextMenu(int column, const QPoint &globalPos, bool withNavigator)
{
    ensureBuilt();
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Column items appear only for a valid column. A header request outside every section passes
    // -1 and gets only the rest.
    if (column >= 0 && column < m_model->columnCount()) {
        const QString caption = m_model->headerData(column, Qt::Horizontal).toString();
        menu->addAction(QStringLiteral("Сортировать по возрастанию: %1").arg(caption), this,
                        [this, column] { guarded([&] { m_view->sortByColumn(column, Qt::AscendingOrder); }); });
        menu->addAction(QStringLiteral("Сортировать по убыванию: %1").arg(caption), this,
                        [this, column] { guarded([&] { m_view->sortByColumn(column, Qt::DescendingOrder); }); });
        menu->addAction(filterButtonName(caption) + QStringLiteral("…"), this,
                        [this, column] { guarded([&] { openFilterPopup(column); }); });
    }
    QAction *clear =
        menu->addAction(QStringLiteral("Очистить фильтр"), this, [this] { guarded([&] { clearFilter(); }); });
    // Clear filter is always listed but is disabled while no column has a condition.
    clear->setEnabled(!m_proxy->conditionColumns().isEmpty());
    if (withNavigator) {
        menu->addSeparator();
        for (int i = 0; i < RecordNavigator::buttonCount; ++i)
            menu->addAction(m_navigator->action(RecordNavigator::Button(i)));
    }
    menu->popup(globalPos);
    return menu;
}

bool Grid::commitEditor()
{
    // With no view there is no editor, and that counts as committed.
    return !m_view || m_view->commitEditor();
}

int Grid::currentViewRow() const
{
    // Before a build, the row comes from the table's current row mapped through the proxy. A row
    // the filter hides maps to -1.
    if (!m_view) {
        // Not shown yet: the view will start on the table's current row.
        const int row = m_table ? m_table->currentRow() : -1;
        if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0)
            return -1;
        return m_proxy->mapFromSource(m_model->index(row, 0)).row();
    }
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void Grid::setCurrentViewRow(int row)
{
    ensureBuilt();
    if (row < 0 || row >= m_proxy->rowCount())
        return;
    const QModelIndex current = m_view->currentIndex();
    // The current column is kept; without one, the first visible column is used.
    const QModelIndex target = m_proxy->index(row, current.isValid() ? current.column() : firstVisibleColumn());
    m_view->setCurrentIndex(target);
    m_view->scrollTo(target);
}

int Grid::pageRowCount() const
{
    ensureBuilt();
    const int rowHeight = qMax(1, m_indicator->defaultSectionSize());
    // For example, a 400 px viewport with 22 px rows gives 18. The result is never less than 1.
    return qMax(1, m_view->viewport()->height() / rowHeight);
}

int Grid::currentColumn() const
{
    ensureBuilt();
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.column() : firstVisibleColumn();
}

int Grid::firstVisibleColumn() const
{
    if (!m_header)
        return 0;
    // Visual order is walked because sections can be moved. 0 is the fallback when the header is
    // not built or every section is hidden.
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (!m_header->isSectionHidden(logical))
            return logical;
    }
    return 0;
}

void Grid::onViewCurrentChanged(const QModelIndex &current)
{
    // While the grid itself is moving the view, or there is no table or no current index, only the
    // marks are updated.
    if (m_syncing || !m_table || !current.isValid()) {
        refreshState();
        return;
    }
    if (m_proxyChanging > 0) {
        // Moving the table now would commit an edit while the table may still be inside a change.
        if (!m_followQueued) {
            m_followQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_followQueued = false;
                onViewCurrentChanged(m_view->currentIndex());
            });
        }
        return;
    }
    const int row = m_proxy->mapToSource(current).row();
    if (row >= 0 && row != m_table->currentRow()) {
        bool moved = false;
        {
            // m_syncing stops the table's currentRowChanged from moving the view straight back.
            const QScopedValueRollback syncing(m_syncing, true);
            moved = guarded([&] { m_table->moveTo(row); });
        }
        // If the table did not move, the view returns to the table's row.
        if (!moved)
            syncViewToTable();
    }
    refreshState();
}

void Grid::onTableCurrentRowChanged()
{
    // This move was made by onViewCurrentChanged, and the view is already there.
    if (m_syncing)
        return;
    syncViewToTable();
    refreshState();
}

void Grid::onTableReset()
{
    // A reset leaves any bookmarked row meaningless, so the bookmark is cleared.
    if (m_navigator)
        m_navigator->clearBookmark();
    syncViewToTable();
    refreshState();
}

void Grid::onCancelRequested()
{
    // A cancel request does something only while the table is editing.
    if (m_table && m_table->isEditing())
        guarded([&] { m_table->cancel(); });
}

void Grid::syncViewToTable()
{
    if (!m_table || !m_view)
        return;
    const int row = m_table->currentRow();
    QModelIndex target;
    if (row >= 0 && row < m_model->rowCount() && m_model->columnCount() > 0) {
        const QModelIndex current = m_view->currentIndex();
        // The view's column is kept, so moving between rows does not jump sideways.
        const int column = current.isValid() ? current.column() : firstVisibleColumn();
        // If the filter hides the table's row, mapFromSource gives an invalid index and the view's
        // current index is cleared below.
        target = m_proxy->mapFromSource(m_model->index(row, column));
    }
    const QModelIndex current = m_view->currentIndex();
    // Only the row matters: the same row in another column needs nothing. Nothing is done either
    // when both sides have no row.
    if (target.isValid() && current.isValid() && target.row() == current.row())
        return;
    if (!target.isValid() && !current.isValid())
        return;
    // m_syncing makes onViewCurrentChanged ignore the current change made below.
    const QScopedValueRollback syncing(m_syncing, true);
    // An open editor belongs to the row the table has just left; committing it would move the table back.
    m_view->dropEditor();
    QItemSelectionModel *selection = m_view->selectionModel();
    if (target.isValid()) {
        selection->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
        m_view->scrollTo(target);
    } else {
        selection->clearSelection();
        selection->clearCurrentIndex();
    }
}

void Grid::refreshState()
{
    int markRow = -1;
    bool editing = false;
    // The mark is in view rows. It stays -1 when no table is open or the table's row is filtered
    // out.
    if (m_table && m_table->isOpen()) {
        const int row = m_table->currentRow();
        if (row >= 0 && row < m_model->rowCount() && m_model->columnCount() > 0)
            markRow = m_proxy->mapFromSource(m_model->index(row, 0)).row();
        editing = m_table->state() == TableState::Edit;
    }
    if (!m_view)
        return;
    m_indicator->setMark(markRow, editing);
    m_navigator->updateButtons();
    if (m_footer)
        m_footer->refresh();
}

void Grid::refreshFilterPanel()
{
    if (!m_view)
        return;
    const QString text = filterText();
    m_filterLabel->setText(text);
    m_filterPanel->setVisible(!text.isEmpty());
    // Funnels are drawn active on exactly the columns that have a condition.
    m_header->setFilteredSections(m_proxy->conditionColumns());
}

} // namespace orvane
