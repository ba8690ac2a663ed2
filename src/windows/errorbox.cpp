#include "windows/errorbox.h"

#include "core/error.h"

#include <QApplication>
#include <QMessageBox>

namespace orvane {

QString errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void installErrorBox()
{
    setErrorReporter([](const QString &message) {
        QMessageBox box(QMessageBox::Critical, QString::fromUtf16(applicationTitle), errorBoxText(message),
                        QMessageBox::Ok, QApplication::activeWindow());
        // Messages quote what the user typed or what a settings file holds; markup in them is text, not formatting.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    });
}

} // namespace orvane
