#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <utility>

namespace orvane {

/// The one exception type of the project: it carries the message that the error box shows.
class Error : public std::exception
{
public:
    explicit Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

using ErrorReporter = std::function<void(const QString &message)>;

/// Replaces the reporter that every guarded entry point hands its error to; returns the previous one.
ErrorReporter setErrorReporter(ErrorReporter reporter);

/// Hands a message to the current reporter.
void reportError(const QString &message);

/// Runs an entry point from Qt into our code: an error ends it and is reported, never thrown into Qt.
/// Returns false when the call ended in an error.
template <typename F> bool guarded(F &&f) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (const Error &e) {
        reportError(e.message());
    } catch (const std::exception &e) {
        reportError(QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace orvane
