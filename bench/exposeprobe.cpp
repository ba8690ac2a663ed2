// Linked into the two start-up benchmark programs only (orvane_startprobe, orvane_bare), never into the program a
// user runs. When the window captioned "TEST" is first exposed and its first frame painted, it writes the
// monotonic time in nanoseconds to the file named by ORVANE_PROBE_OUT and closes that window as a user would, so
// the program ends by its own path.

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QWindow>

#include <chrono>

namespace {

class ExposeProbe final : public QObject
{
public:
    explicit ExposeProbe(QObject *parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_window || event->type() != QEvent::Expose)
            return false;
        auto *window = qobject_cast<QWindow *>(watched);
        if (!window || !window->isExposed() || window->title() != u"TEST")
            return false;
        m_window = window;
        // Queued, so it runs once the expose event has been handled: the first frame is painted and flushed.
        QMetaObject::invokeMethod(this, &ExposeProbe::exposed, Qt::QueuedConnection);
        return false;
    }

private:
    void exposed()
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        QFile out(qEnvironmentVariable("ORVANE_PROBE_OUT"));
        if (!out.fileName().isEmpty() && out.open(QIODevice::WriteOnly))
            out.write(QByteArray::number(qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count())));
        out.close();
        m_window->close();
    }

    QWindow *m_window = nullptr;
};

void installProbe()
{
    QCoreApplication::instance()->installEventFilter(new ExposeProbe(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
