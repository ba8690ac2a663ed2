#pragma once

#include <QString>

class QDomDocument;

namespace orvane {

/// Largest settings file that is read. A settings file is a few KiB, but the document model takes up to 170 bytes of
/// memory per byte of file: the costliest file within these bounds loads in about 0.2 s and 50 MB.
inline constexpr qint64 maxSettingsFileSize = 256 * 1024;
/// Deepest element nesting accepted; the document model's build time grows with the square of the depth.
inline constexpr int maxSettingsDepth = 256;
/// Most attributes accepted on one element; the parser compares each attribute name with every earlier one.
inline constexpr int maxSettingsAttributes = 256;

/// The platform's per-user application-data folder: on Windows the roaming folder, elsewhere the generic
/// configuration folder ($XDG_CONFIG_HOME or ~/.config). Uses '/' as separator.
QString appDataFolder();

/// appData + '/' (unless appData already ends in a separator) + title, with '/' as separator on every platform.
QString settingsFolderPath(const QString &appData, const QString &title);

/// folder + "/" + title + ".xml"
QString settingsFilePath(const QString &folder, const QString &title);

/// Creates the one folder level when no directory is there. Nothing is reported when that fails (a file in the way,
/// a missing parent, denied access): the program runs on without the folder.
void ensureSettingsFolder(const QString &folder);

/// Loads the settings file into doc, without validation and without fetching anything the file refers to; when no
/// regular file is there, doc becomes a new document holding only the element "ROOT". Throws orvane::Error
/// ("<reason> (line <n>): <start of that line>") for a file that cannot be read, is empty, malformed, over one of the
/// bounds above, or declares entities or other DTD content; doc is then null. The file is only read.
void loadSettingsDocument(QDomDocument &doc, const QString &file);

} // namespace orvane
