#pragma once

#include <QStringList>

namespace orvane {

class MemTable;

/// The BBCode table of a battle sheet, one entry per line: opening line, header line, one line per row in
/// the sheet's stored order, closing line. An open edit of a row is committed first. Nothing is escaped.
QStringList forumPostLines(MemTable &sheet);

} // namespace orvane
