#pragma once

#include "share/savedbattle.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace orvane {

/// The version of the battle file this build writes and the newest it reads.
inline constexpr int battleFileVersion = 1;
/// The largest battle file read, in bytes.
inline constexpr qsizetype maxBattleFileSize = 64 * 1024;
/// The extension of a battle file, without its dot.
inline constexpr auto battleFileExtension = "orvane";

/// The battle as an indented JSON document (UTF-8), every field written.
QByteArray encodeBattleFile(const SavedBattle &battle);

/// Reads a battle file's text, checked completely before anything is returned: size, JSON syntax, duplicate keys,
/// format marker, version, shape and every value. Unknown keys are ignored. Throws Error saying what and where.
SavedBattle decodeBattleFile(QByteArrayView json);

/// A battle given either way: a JSON object (its first non-blank character is "{") or a code.
SavedBattle decodeBattle(QByteArrayView text);

/// Opens a file for reading only if it is a regular file: a directory, a pipe or a device is refused without waiting
/// on it. Throws Error.
void openBattleFile(QFile &file, const QString &path);

/// The bytes of a battle file, at most maxBattleFileSize + 1 of them. Only a regular file is read: a directory, a
/// pipe or a device is refused without waiting on it. Throws Error.
QByteArray readBattleFile(const QString &path);

/// Writes the battle file whole or not at all (through a temporary file renamed into place). Throws Error.
void writeBattleFile(const QString &path, const SavedBattle &battle);

} // namespace orvane
