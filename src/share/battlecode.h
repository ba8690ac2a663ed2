#pragma once

#include "share/savedbattle.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace orvane {

/// The format version this build writes and the newest it reads.
inline constexpr int battleCodeVersion = 1;
/// The longest code read, in characters, blanks and line breaks not counted.
inline constexpr int maxBattleCodeLength = 8192;

/// CRC-32 (IEEE 802.3, as zlib and PNG compute it).
std::uint32_t crc32(QByteArrayView data);

/// The battle as one line: "orv1." and the URL-safe base64 of the battle and its checksum. A unit table that is
/// exactly the built-in one is left out, which keeps such a code under a hundred characters.
QString encodeBattleCode(const SavedBattle &battle);

/// Reads a code back, checked completely: marker, version, length, alphabet, checksum, structure and every value.
/// Blanks and line breaks anywhere in it are ignored, as forums and chats wrap long lines. Throws Error with a
/// message that says what is wrong and where.
SavedBattle decodeBattleCode(const QString &code);

} // namespace orvane
