#pragma once

#include "memtable/memtable.h"
#include "windows/ufSimple.h"

class QTableView;

namespace orvane {

class Grid;

/// The unit-type window: the built-in unit table, viewed and edited in place in one grid.
class TfUnit final : public TfSimple
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfUnit)

public:
    explicit TfUnit(TfMain *main);

    MemTable mdMain;
    orvane::Grid *Grid;
    QTableView *GridTV;
};

} // namespace orvane
