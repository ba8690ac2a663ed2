// Times of the planner's window as a player meets them, on the offscreen platform with the built-in unit table:
// from one count set in the calculator to the answers and the chart shown for it (the solve on its worker thread
// included), a swap of the sides (nine rows changed, one solve), and the two panel redraws that follow every new
// answer set. Each is the median of several runs, for the review's battle and for armies of a million a side;
// every one should end well inside a frame (16 ms).
// Usage: plannerwinbench [runs] (default 15)

#include "app/application.h"
#include "battle/battlesheet.h"
#include "planner/answertext.h"
#include "timing.h"
#include "windows/planner/answerspanel.h"
#include "windows/planner/chartpanel.h"
#include "windows/planner/questionpanel.h"
#include "windows/planner/wavespanel.h"
#include "windows/ufBattle.h"
#include "windows/ufMain.h"
#include "windows/ufPlanner.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using orvane::bench::Timing;

/// Milliseconds per call: runs of about 50 ms each.
Timing time(const std::function<void()> &f, int runs)
{
    const Timing ns = orvane::bench::timePerCall(f, runs);
    return {ns.median / 1e6, ns.low / 1e6, ns.high / 1e6};
}

void setCount(orvane::MemTable &sheet, int ordinal, const QString &field, qint64 count)
{
    for (int row = 0; row < sheet.rowCount(); ++row) {
        sheet.moveTo(row);
        if (sheet.asInteger(QStringLiteral("R_UNIT")) == ordinal) {
            sheet.setInteger(field, count);
            sheet.post();
            return;
        }
    }
}

/// Runs the event loop until the planner shows what the last change asked.
void settle(orvane::TfPlanner *planner)
{
    while (!planner->isSettled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

void print(const char *what, const Timing &t)
{
    std::printf("  %-58s %8.3f ms  (%.3f – %.3f)\n", what, t.median, t.low, t.high);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home; // a settings home of its own: the real one is never touched
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QApplication qapp(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    orvane::Application app;
    app.fMain->showAtStart();
    app.fMain->miBattleClick();
    app.fBattle->btPlannerClick();
    orvane::TfPlanner *planner = app.fBattle->planner();
    orvane::MemTable &sheet = app.fBattle->mdMain;

    struct Case
    {
        const char *name;
        qint64 scale;
    };
    for (const Case &c : {Case{"the review's battle (about 300 units)", 1}, Case{"armies of a million a side", 4000}}) {
        // 50 "Кирасир" and 120 "Мечник" attack 100 "Копейщик" and 40 "Латник", times the scale.
        setCount(sheet, 1, QStringLiteral("AMOUNT_A"), 50 * c.scale);
        setCount(sheet, 6, QStringLiteral("AMOUNT_A"), 120 * c.scale);
        setCount(sheet, 2, QStringLiteral("AMOUNT_D"), 100 * c.scale);
        setCount(sheet, 3, QStringLiteral("AMOUNT_D"), 40 * c.scale);
        settle(planner);
        std::printf("%s, %zu answers, goal: %s\n", c.name, planner->answers().size(),
                    qPrintable(planner->question->request().goal.text()));
        qint64 count = 120 * c.scale;
        print("a count set → answers and chart shown", time(
                                                           [&] {
                                                               count = count == 120 * c.scale ? count + 1 : count - 1;
                                                               setCount(sheet, 6, QStringLiteral("AMOUNT_A"), count);
                                                               settle(planner);
                                                           },
                                                           runs));
        print("a swap of the sides (nine rows) → one solve, shown", time(
                                                                        [&] {
                                                                            app.fBattle->btChangeSidesClick();
                                                                            settle(planner);
                                                                        },
                                                                        runs));
        const std::vector<orvane::PlanAnswer> answers = planner->answers();
        const orvane::BattleInput input = app.fBattle->battle.PeekInput();
        const orvane::PlanRequest request = planner->question->request();
        std::vector<QString> reasons;
        for (const orvane::PlanAnswer &a : answers)
            reasons.push_back(orvane::playerReason(input, request, a));
        print("the answers panel redrawn",
              time([&] { planner->answersPanel->showAnswers(answers, reasons, QString(), false, request.reinforce); },
                   runs));
        if (const orvane::PlanAnswer *chosen = planner->chosenAnswer())
            print("the chart and its points redrawn",
                  time(
                      [&] {
                          planner->chartPanel->showSubject(
                              {input, request.reinforce, request.goal, *chosen, QStringLiteral("—")});
                      },
                      runs));
    }

    // The waves page: "Рассчитать волны" with a chain of 10,000 fresh waves, its table and its chart. 5,000 of each
    // type attack two million of each: every wave costs the defence a few units, so the chain runs to its limit.
    for (int ordinal = 1; ordinal <= 9; ++ordinal) {
        setCount(sheet, ordinal, QStringLiteral("AMOUNT_A"), 5'000);
        setCount(sheet, ordinal, QStringLiteral("AMOUNT_D"), 2'000'000);
    }
    settle(planner);
    planner->tabAnswers->setCurrentIndex(orvane::TfPlanner::wavesPage);
    orvane::WavesPanel *waves = planner->wavesPanel;
    waves->chGoal->setChecked(false);
    waves->sbLimit->setValue(orvane::maxWaveLimit);
    const auto chainShown = [&] {
        waves->btChainClick();
        while (waves->chaining())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    };
    chainShown();
    std::printf("waves page, %zu fresh waves (%s)\n", waves->chain().rows.size(), qPrintable(waves->lblStop->text()));
    print("\"Рассчитать волны\" → chain, table and chart shown", time(chainShown, runs));
    // The click itself, on the user-interface thread: the chain is left to its own.
    std::vector<double> clicks;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        waves->btChainClick();
        clicks.push_back(double(t.nsecsElapsed()) / 1e6);
        while (waves->chaining())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    std::sort(clicks.begin(), clicks.end());
    std::printf("  %-58s %8.3f ms\n", "  the click itself, median", clicks[clicks.size() / 2]);
    return 0;
}
