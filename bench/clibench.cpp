// Batch throughput of orvane-cli: battles per second on one core, for battles on the built-in unit table given as
// codes, one a line. The program under test runs as a script would run it (a child process, output to /dev/null),
// pinned to one core; a one-line batch is timed too, so the fixed cost of starting the program can be told apart.
// Usage: clibench [orvane-cli] [battles, default 20000] [runs, default 5]

#include "share/battlecode.h"
#include "share/savedbattle.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/// A battle of the kind a forum thread holds: a few unit types a side, counts up to 20,000.
QByteArray randomCode(QRandomGenerator &rng)
{
    orvane::SavedBattle b = orvane::SavedBattle::builtIn();
    for (orvane::SavedRow &r : b.rows) {
        r.amountA = rng.bounded(3) == 0 ? qint64(rng.bounded(20001)) : 0;
        r.amountD = rng.bounded(3) == 0 ? qint64(rng.bounded(20001)) : 0;
    }
    b.rows[std::size_t(rng.bounded(9))].amountA = 1 + rng.bounded(20000);
    b.rows[std::size_t(rng.bounded(9))].amountD = 1 + rng.bounded(20000);
    return orvane::encodeBattleCode(b).toUtf8();
}

struct Timed
{
    double wallSeconds = 0;
    double cpuSeconds = 0;
    int status = -1;
};

/// Runs `program --batch input` on CPU `core`, output discarded.
Timed runBatch(const char *program, const QByteArray &input, int core)
{
    const auto began = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(core, &set);
        ::sched_setaffinity(0, sizeof set, &set);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execl(program, program, "--batch", input.constData(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - began;
    Timed t;
    t.wallSeconds = wall.count();
    t.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    t.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return t;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray program = argc > 1 ? QByteArray(argv[1]) : QByteArray(ORVANE_CLI);
    const int battles = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20000;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

    QTemporaryDir dir;
    QRandomGenerator rng(4242);
    QByteArray many;
    qsizetype codeChars = 0;
    for (int i = 0; i < battles; ++i) {
        const QByteArray code = randomCode(rng);
        codeChars += code.size();
        many += code + '\n';
    }
    const QByteArray manyPath = QFile::encodeName(dir.filePath(QStringLiteral("many.txt")));
    const QByteArray onePath = QFile::encodeName(dir.filePath(QStringLiteral("one.txt")));
    QFile manyFile(QString::fromLocal8Bit(manyPath));
    QFile oneFile(QString::fromLocal8Bit(onePath));
    if (!manyFile.open(QIODevice::WriteOnly) || !oneFile.open(QIODevice::WriteOnly))
        return 1;
    manyFile.write(many);
    oneFile.write(many.left(many.indexOf('\n') + 1));
    manyFile.close();
    oneFile.close();

    std::vector<double> manyWall, manyCpu, oneWall;
    for (int r = 0; r < runs; ++r) {
        const Timed m = runBatch(program.constData(), manyPath, 0);
        const Timed o = runBatch(program.constData(), onePath, 0);
        if (m.status != 0 || o.status != 0) {
            std::fprintf(stderr, "clibench: %s exited %d\n", program.constData(), m.status != 0 ? m.status : o.status);
            return 1;
        }
        manyWall.push_back(m.wallSeconds);
        manyCpu.push_back(m.cpuSeconds);
        oneWall.push_back(o.wallSeconds);
    }
    const double wall = median(manyWall);
    const double start = median(oneWall);
    std::printf("orvane-cli --batch, %d built-in-table battles as codes (%.0f characters a code), one core, "
                "median of %d runs\n",
                battles, double(codeChars) / battles, runs);
    std::printf("  whole batch: %.3f s wall, %.3f s CPU\n", wall, median(manyCpu));
    std::printf("  battles per second: %.0f\n", battles / wall);
    std::printf("  a one-line batch (start and end of the program): %.1f ms\n", start * 1e3);
    std::printf("  per battle without the start: %.1f us\n", (wall - start) / battles * 1e6);
    return 0;
}
