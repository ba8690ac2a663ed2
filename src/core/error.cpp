/*
 * Holds one shared reporter, which logs as a Qt warning until setErrorReporter swaps it;
 * reportError calls it.
 */
#include "core/error.h"

#include <QDebug>

namespace orvane {

namespace {
ErrorReporter &currentReporter()
{
    static ErrorReporter reporter = [](const QString &message) { qWarning().noquote() << message; };
    return reporter;
}
} // namespace

ErrorReporter setErrorReporter(ErrorReporter reporter)
{
    return std::exchange(currentReporter(), std::move(reporter));
}

void reportError(const QString &message)
{
    // Skipping an empty reporter avoids std::bad_function_call, so the message is dropped.
    if (const auto &reporter = currentReporter())
        reporter(message);
}

} // namespace orvane
