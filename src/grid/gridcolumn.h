#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace orvane {

/// The look of a column's cells; an invalid colour, or a font with no property set, keeps the grid's default.
struct CellStyle
{
    QColor background;
    QColor text;
    QFont font;
};

/// One column of a grid: which field it shows and how.
struct GridColumn
{
    QString field;   ///< MemTable field name
    QString caption; ///< header text, always centred
    int width = -1;  ///< pixels; -1 gives the grid's default for a number column (about ten digits)
    bool editable = true;
    std::optional<CellStyle> style; ///< none: the grid's default look
    bool footerSum = false;         ///< show the column's total over the shown rows under it
};

} // namespace orvane
