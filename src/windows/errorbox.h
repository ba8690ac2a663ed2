#pragma once

#include <QString>

class QWidget;

namespace orvane {

/// The program's title: caption of the error box and name of the settings folder and file.
inline constexpr auto applicationTitle = u"Orvane";

/// The text the error box shows: the message with "." appended when its last character sorts after ".".
QString errorBoxText(const QString &message);

/// Makes every reported error come up in a modal box titled "Orvane" with the error icon and one OK button.
void installErrorBox();

} // namespace orvane
