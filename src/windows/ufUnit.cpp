/*
 * Builds the unit-type window: fills its own table with the unit fields and built-in rows, binds a
 * grid to it with per-field widths and captions, and fills the client area with the grid. The grid
 * creates its view later and reports it through the built signal, so GridTV stays null until then;
 * the handler names the view and makes it the window's first control.
 */
#include "windows/ufUnit.h"

#include "catalogue/unittable.h"
#include "grid/accessibility.h"
#include "grid/grid.h"
#include "grid/gridview.h"

#include <QTableView>
#include <QVBoxLayout>

namespace orvane {

TfUnit::TfUnit(TfMain *main)
    : TfSimple(main, QStringLiteral("Типы юнитов"), QSize(934, 212)), Grid(new orvane::Grid(client())), GridTV(nullptr)
{
    // Fields must exist before the built-in rows can be loaded into them.
    defineUnitFields(mdMain);
    loadBuiltInUnits(mdMain);

    // -1: the grid's default width for a number column.
    const std::pair<const char16_t *, int> widths[] = {
        {u"NAME", 77}, {u"ATT", -1}, {u"DEF", 73}, {u"B1", 59}, {u"B2", -1}, {u"B3", 58},   {u"B4", 64},
        {u"B5", 58},   {u"B6", 65},  {u"B7", -1},  {u"B8", -1}, {u"B9", -1}, {u"COST", 30}, {u"UPK", 69},
    };
    QList<GridColumn> columns;
    for (const auto &[field, width] : widths) {
        const QString name = QString::fromUtf16(field);
        // The caption is looked up from the field name, so the grid shows the unit table's
        // captions.
        columns.append({name, unitFieldCaption(name), width});
    }
    Grid->setTable(&mdMain, columns);
    Grid->setIndicatorWidth(12);
    Grid->setFooterVisible(false);
    // The view is made when the window is first restored (or first asked for).
    connect(Grid, &orvane::Grid::built, this, [this](GridView *view) {
        GridTV = view;
        GridTV->setObjectName(QStringLiteral("GridTV"));
        nameControl(GridTV, QStringLiteral("Типы юнитов"));
        setFirstControl(GridTV);
    });

    auto *layout = new QVBoxLayout(client());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Grid);
}

} // namespace orvane
