/*
 * Sets up the shared editable-cell style as bold blue text in the program font on the inactive
 * tooltip background. It then finds the per-user settings folder, creates it if needed and loads
 * the settings document, inside guarded.
 */
#include "windows/umCommon.h"

#include "core/error.h"
#include "settings/settings.h"
#include "windows/errorbox.h"
#include "windows/ufMain.h"

#include <QPalette>
#include <QToolTip>

namespace orvane {

TmCommon::TmCommon(QObject *parent) : QObject(parent)
{
    // The style is set before DataModuleCreate, so it holds even when the settings setup fails.
    CellStyle &style = srCommon.stEditableColumn;
    style.background = QToolTip::palette().color(QPalette::Inactive, QPalette::ToolTipBase);
    style.text = QColor(0, 0, 255);
    style.font = TfMain::programFont();
    style.font.setBold(true);
    guarded([this] { DataModuleCreate(); });
}

void TmCommon::DataModuleCreate()
{
    const QString title = QString::fromUtf16(applicationTitle);
    const QString appData = appDataFolder();
    if (appData.isEmpty())
        return; // no folder to keep settings in; nothing later needs one
    SettingsFolder = settingsFolderPath(appData, title);
    ensureSettingsFolder(SettingsFolder);
    SettingsFile = settingsFilePath(SettingsFolder, title);
    loadSettingsDocument(SettingsDoc, SettingsFile);
}

} // namespace orvane
