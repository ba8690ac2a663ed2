#pragma once

#include "app/application.h"
#include "core/error.h"
#include "windows/ufMain.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace orvane::test {

/// The whole program, started in a private settings home, with what it reports collected instead of shown.
struct Program
{
    QTemporaryDir home;
    QStringList errors;
    ErrorReporter previous;
    std::unique_ptr<Application> app;

    /// `prepare` runs on the settings home before anything starts.
    explicit Program(const std::function<void(const QString &home)> &prepare = {})
    {
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        if (prepare)
            prepare(home.path());
        previous = setErrorReporter([this](const QString &m) { errors << m; });
        app = std::make_unique<Application>();
        app->fMain->showAtStart();
        app->fMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(app->fMain));
    }
    ~Program()
    {
        app.reset();
        setErrorReporter(previous);
    }
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;
};

} // namespace orvane::test
