#pragma once

#include "grid/gridcolumn.h"

#include <QDomDocument>
#include <QObject>

namespace orvane {

/// Named cell styles shared by the windows.
struct StyleRepository
{
    /// Editable count cells: tooltip background, pure blue, bold 8 pt.
    CellStyle stEditableColumn;
};

/// The common module: the shared cell style, and the per-user settings folder and document.
/// The document is opened and held for the whole run; nothing reads a value from it or writes it.
class TmCommon final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TmCommon)

public:
    /// Runs DataModuleCreate; an error there is reported and the module is still usable.
    explicit TmCommon(QObject *parent = nullptr);

    StyleRepository srCommon;
    QDomDocument SettingsDoc;
    QString SettingsFile;
    QString SettingsFolder;

    void DataModuleCreate();
};

} // namespace orvane
