#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace orvane {

class MemTable;

/// The calculator grid's columns, left to right: caption and sheet field.
struct SheetColumn
{
    const char16_t *caption;
    const char16_t *field;
};
extern const SheetColumn sheetColumns[11];

/// The sheet as tab-separated lines for a spreadsheet: the captions, one line per row in stored order, then the
/// totals ("Итого"). Numbers are plain digits with a minus sign, as a spreadsheet reads them; an empty cell is empty.
QString sheetTsv(const MemTable &sheet);
/// The same table lined up for a monospace block: names left, numbers right, digits grouped as the player reads them.
QString sheetTextTable(const MemTable &sheet);
/// The same table in Markdown; a "|" in a name is escaped.
QString sheetMarkdown(const MemTable &sheet);
/// The same table as JSON: {"rows": [{"UNIT": …, "AMOUNT_A": …}, …], "totals": {…}}; an empty cell is null.
QJsonObject sheetJson(const MemTable &sheet);
/// One line of a sheet's cells, row after row, tab-separated: what a batch writes for one battle.
QString sheetTsvLine(const MemTable &sheet);

} // namespace orvane
