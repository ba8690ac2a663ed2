/*
 * Checks that guarded returns false and reports the message when the callable throws Error or
 * std::runtime_error, and returns true when it does not throw.
 */
#include "core/error.h"

#include <QTest>

using namespace orvane;
using namespace Qt::StringLiterals;

class TestError : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void guardReportsAndContinues();
};

void TestError::guardReportsAndContinues()
{
    QStringList reported;
    const ErrorReporter previous = setErrorReporter([&](const QString &m) { reported << m; });
    QVERIFY(!guarded([] { throw Error(u"boom"_s); }));
    QVERIFY(!guarded([] { throw std::runtime_error("std"); }));
    QVERIFY(guarded([] {}));
    // Restores the previous reporter so other tests see the one they installed.
    setErrorReporter(previous);
    QCOMPARE(reported, (QStringList{u"boom"_s, u"std"_s}));
}

QTEST_GUILESS_MAIN(TestError)
#include "tst_error.moc"
