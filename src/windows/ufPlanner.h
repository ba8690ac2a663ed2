#pragma once

#include "planner/solver.h"
#include "windows/planner/wavespanel.h"
#include "windows/ufSimple.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>
#include <vector>

class QTabWidget;

namespace orvane {

class AnswersPanel;
class BattleSheet;
class ChartPanel;
class MixPanel;
class QuestionPanel;
class TfBattle;
class ValuePanel;
struct ChartSubject;
struct MixApplication;

/// The army planner: what the battle on the calculator's sheet costs each side, and the fewest units of each
/// chosen type that make it reach a goal, with a chart of how the losses run as that type is added. It composes
/// its panels and keeps them live: every change of the sheet, the unit table or the question is followed, a burst
/// of changes (a swap touches nine rows) is worked out once when the event loop settles, and the solver runs on a
/// worker thread on a copy of its input. It writes into the sheet only when an answer is applied.
class TfPlanner final : public TfSimple, private WavesSource
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfPlanner)

public:
    TfPlanner(TfMain *main, TfBattle *battleWindow);
    ~TfPlanner() override;

    ValuePanel *valuePanel;
    QuestionPanel *question;
    AnswersPanel *answersPanel;
    ChartPanel *chartPanel;
    MixPanel *mixPanel;     ///< "Состав армии", a page beside the answers
    WavesPanel *wavesPanel; ///< "Волны", the third page
    /// The pages under the question ("Один тип", "Состав армии", "Волны"); each takes the whole height.
    QTabWidget *tabAnswers;
    static constexpr int wavesPage = 2;

    /// Works the value panel out afresh from what the sheet and the unit table show.
    void RefreshValue();
    /// Works the answers out now, without waiting for a change.
    void btSolveClick();
    void btApplyClick();
    /// Writes a mix from "Состав армии" into the sheet as one undo step, if the battle is still the one it is for.
    void applyMix(const MixApplication &mix);

    const BattleValue &value() const { return m_value; }
    /// The answers shown, for the battle and question they were worked out for.
    const std::vector<PlanAnswer> &answers() const { return m_answers; }
    /// The answer the chart shows and "Применить" writes; null when none is chosen.
    const PlanAnswer *chosenAnswer() const;
    /// No change is waiting to be worked out and no solve is running: what is shown is for the battle as it is.
    bool isSettled() const;
    /// Opens beside the calculator where the workspace has room for both.
    void placeBeside(const QWidget *calculator);
    /// How many solves have been started, for seeing that a burst of changes is worked out once.
    int solvesStarted() const { return m_solvesStarted; }

private:
    BattleInput wavesBattle() const override;
    PlanRequest wavesQuestion() const override;

    struct SolveResult
    {
        quint64 generation = 0;
        BattleInput input;
        PlanRequest request;
        std::vector<PlanAnswer> answers;
        QString error;
        bool cancelled = false; ///< a change made it stale before it finished
    };

    void scheduleSolve();
    void startSolve(bool force);
    void solveFinished();
    void showChart();
    void updateApply();
    void updateNote();
    /// The answers shown are for the battle and the question as they are now.
    bool answersCurrent() const;

    TfBattle *m_battleWindow;
    BattleSheet &m_battle;
    BattleValue m_value;

    QTimer m_refresh;  ///< the value panel follows a burst of changes once, when the event loop has settled
    QTimer m_coalesce; ///< a burst of changes is worked out once, when the event loop has settled
    QTimer m_busyNote; ///< says "being worked out" only for a solve that takes long enough to be seen
    QThreadPool m_pool;
    QFutureWatcher<SolveResult> m_watcher;
    quint64 m_generation = 0; ///< counts changes; a result of an older generation is checked before it is shown
    bool m_rerun = false;     ///< a change arrived while a solve ran
    int m_solvesStarted = 0;
    bool m_applying = false; ///< the sheet changes under "Применить"
    bool m_running = false;  ///< a solve is out, and its result not yet taken on this thread
    /// Set when a change makes the running solve stale, or the window goes: the solver stops at its next step.
    std::shared_ptr<std::atomic_bool> m_cancel;

    std::vector<PlanAnswer> m_answers;
    bool m_haveAnswers = false;
    BattleInput m_solvedInput;
    PlanRequest m_solvedRequest;
    /// The last applied answer, charted on the battle before it went in, while the battle stays as applied.
    std::unique_ptr<ChartSubject> m_applied;
    BattleInput m_appliedInput;
};

} // namespace orvane
