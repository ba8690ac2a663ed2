#include "grid/accessibility.h"

#include "grid/accessibleitems.h"
#include "grid/filterheader.h"
#include "grid/filterpopup.h"
#include "grid/grid.h"
#include "grid/gridfooter.h"
#include "grid/gridview.h"
#include "grid/recordnavigator.h"
#include "grid/rowindicator.h"

#include <QAbstractItemModel>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

namespace orvane {

void nameControl(QWidget *control, const QString &name, const QString &description)
{
    // Naming a control makes its accessible object, which is kept: the grid's own objects must be known first.
    installGridAccessibility();
    control->setAccessibleName(name);
    if (!description.isEmpty())
        control->setAccessibleDescription(description);
}

void nameTabs(QTabWidget *tabs, const QString &pages)
{
    if (auto *stack = tabs->findChild<QStackedWidget *>())
        nameControl(stack, pages);
    const QList<QToolButton *> scroll = tabs->tabBar()->findChildren<QToolButton *>();
    for (int i = 0; i < scroll.size(); ++i)
        scroll[i]->setAccessibleName(i == 0 ? QStringLiteral("Прокрутить вкладки назад")
                                            : QStringLiteral("Прокрутить вкладки вперёд"));
    // Tabs that do not fit take more lines rather than scroll behind buttons that are easy to miss.
    tabs->tabBar()->setUsesScrollButtons(false);
}

void nameIconControl(QWidget *control, const QString &hint)
{
    installGridAccessibility();
    control->setToolTip(hint);
    control->setAccessibleName(hint);
}

namespace {

/// The painted parts of a view sit in the tree beside the view, as children of the view's parent. Worked
/// out when asked: an object may be made while its widget is still being put in place.
QAccessibleInterface *besideView(const QWidget *part)
{
    const QWidget *view = part->parentWidget();
    QWidget *holder = view ? view->parentWidget() : nullptr;
    return holder ? QAccessible::queryAccessibleInterface(holder) : nullptr;
}

QString captionOf(const QAbstractItemModel *model, int column)
{
    return model ? model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

/// The grid: its child widgets in order, with the view's painted parts (the row indicator, the header's
/// filter buttons, the totals) right after the table. They are widgets inside the view, but the table's own
/// object lists only its cells, so without this a reader walking the window would never reach them.
class GridAccessible final : public QAccessibleWidget
{
public:
    explicit GridAccessible(Grid *grid) : QAccessibleWidget(grid, QAccessible::Client) {}

    int childCount() const override { return int(children().size()); }
    QAccessibleInterface *child(int index) const override { return children().value(index); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return int(children().indexOf(const_cast<QAccessibleInterface *>(child)));
    }

private:
    /// In reading order, as the grid lays them out: the rows, the filter panel, the navigator.
    QList<QAccessibleInterface *> children() const
    {
        const auto *grid = static_cast<const Grid *>(widget());
        // A grid not yet seen has no parts to read, and asking for them must not make them: a reader may ask
        // at any moment, also while the window is going away.
        if (!grid->isBuilt())
            return {};
        QList<QWidget *> parts{grid->view(), grid->view()->verticalHeader(), grid->view()->horizontalHeader()};
        if (grid->isFooterVisible() && grid->footer())
            parts << grid->footer();
        parts << grid->filterPanel() << grid->navigator();
        QList<QAccessibleInterface *> out;
        for (QWidget *part : std::as_const(parts)) {
            if (QAccessibleInterface *p = QAccessible::queryAccessibleInterface(part))
                out << p;
        }
        return out;
    }
};

/// The totals row: one static text per column with a total, in the columns' visual order, each naming its
/// column ("Атакует, итого: 10").
class FooterAccessible final : public AccessibleItems
{
public:
    explicit FooterAccessible(GridFooter *footer) : AccessibleItems(footer, QAccessible::Footer) {}

    QAccessibleInterface *parent() const override { return besideView(widget()); }

    QList<int> keys() const override
    {
        const GridFooter *f = footer();
        const QHeaderView *header = f->view()->horizontalHeader();
        QList<int> out;
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            if (!header->isSectionHidden(column) && !f->text(column).isEmpty())
                out << column;
        }
        return out;
    }

    QString itemText(int key, QAccessible::Text text) const override
    {
        const GridFooter *f = footer();
        switch (text) {
        case QAccessible::Name:
            return QStringLiteral("%1, итого: %2").arg(captionOf(f->view()->model(), key), f->text(key));
        case QAccessible::Value:
            return f->text(key);
        default:
            return {};
        }
    }

    QAccessible::Role itemRole(int) const override { return QAccessible::StaticText; }
    QRect itemRect(int key) const override { return footer()->cellRect(key); }

private:
    GridFooter *footer() const { return static_cast<GridFooter *>(widget()); }
};

/// The header's funnels: one push button per shown column ("Фильтр: Атакует"), pressed to open the
/// column's value list; the description tells the values a condition keeps.
class HeaderFiltersAccessible final : public AccessibleItems
{
public:
    explicit HeaderFiltersAccessible(FilterHeader *header) : AccessibleItems(header, QAccessible::Grouping) {}

    QAccessibleInterface *parent() const override { return besideView(widget()); }

    QList<int> keys() const override
    {
        const FilterHeader *h = header();
        QList<int> out;
        for (int visual = 0; visual < h->count(); ++visual) {
            const int column = h->logicalIndex(visual);
            if (!h->isSectionHidden(column))
                out << column;
        }
        return out;
    }

    QString itemText(int key, QAccessible::Text text) const override
    {
        switch (text) {
        case QAccessible::Name:
            return Grid::filterButtonName(captionOf(header()->model(), key));
        case QAccessible::Description: {
            const QWidget *view = widget()->parentWidget();
            const auto *grid = qobject_cast<const Grid *>(view ? view->parentWidget() : nullptr);
            QStringList values = grid ? grid->filterValues(key) : QStringList();
            for (QString &v : values) {
                if (v.isEmpty())
                    v = FilterPopup::emptyLabel();
            }
            return values.isEmpty() ? QString() : QStringLiteral("Показаны: %1").arg(values.join(QStringLiteral(", ")));
        }
        default:
            return {};
        }
    }

    QAccessible::Role itemRole(int) const override { return QAccessible::PushButton; }

    QRect itemRect(int key) const override
    {
        const FilterHeader *h = header();
        return h->filterButtonRect(key).translated(h->viewport()->geometry().topLeft());
    }

    QStringList itemActions(int) const override { return {QAccessibleActionInterface::pressAction()}; }
    void doItemAction(int key, const QString &) override { header()->pressFilterButton(key); }

private:
    FilterHeader *header() const { return static_cast<FilterHeader *>(widget()); }
};

/// The row indicator says in words what its marks show: which row is current and whether it is in edit.
class IndicatorAccessible final : public QAccessibleWidget
{
public:
    explicit IndicatorAccessible(RowIndicator *indicator) : QAccessibleWidget(indicator, QAccessible::Indicator) {}

    QAccessibleInterface *parent() const override { return besideView(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Description)
            return QAccessibleWidget::text(t);
        const auto *indicator = static_cast<const RowIndicator *>(widget());
        return RowIndicator::describe(indicator->markedRow(), indicator->count(), indicator->marksEditing());
    }
};

QAccessibleInterface *gridAccessibleFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    const auto is = [&](const QMetaObject &meta) { return className == QLatin1String(meta.className()); };
    if (is(Grid::staticMetaObject))
        return new GridAccessible(static_cast<Grid *>(object));
    if (is(GridFooter::staticMetaObject))
        return new FooterAccessible(static_cast<GridFooter *>(object));
    if (is(FilterHeader::staticMetaObject))
        return new HeaderFiltersAccessible(static_cast<FilterHeader *>(object));
    if (is(RowIndicator::staticMetaObject))
        return new IndicatorAccessible(static_cast<RowIndicator *>(object));
    if (is(RecordNavigator::staticMetaObject))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::ToolBar);
    return nullptr;
}

} // namespace

void installGridAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(gridAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed)
}

} // namespace orvane
