#pragma once

#include "planner/solver.h"
#include "planner/waves.h"

#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;
class QThread;

namespace orvane {

class BattleSheet;
class WaveRowsModel;

/// What the waves panel reads from the window it sits in, when the user asks for a calculation.
class WavesSource
{
public:
    virtual ~WavesSource() = default;
    /// The battle as the sheet and the unit table show it now; throws Error when it cannot be read.
    virtual BattleInput wavesBattle() const = 0;
    /// The planner's question (its goal and the unit types that may be added); throws Error when it is incomplete.
    virtual PlanRequest wavesQuestion() const = 0;
};

/// The panel "Волны": the calculator's battle chained wave after wave (fresh waves of the sheet's attack, or a
/// fight to the end), one table row per wave with a chart, why the chain ended, the fewest fresh waves for the
/// planner's goal, and the fewest units per wave of each allowed type. It writes nothing itself: "Выжившие в лист"
/// hands the chosen row's survivors to whoever listens (see writeSurvivors).
class WavesPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WavesPanel)

public:
    /// `source` must outlive the panel.
    explicit WavesPanel(const WavesSource *source, QWidget *parent = nullptr);
    ~WavesPanel() override;

    QComboBox *cbKind;
    QSpinBox *sbLimit;
    QCheckBox *chGoal; ///< stop the chain when the planner's goal is met
    QPushButton *btChain;
    QLabel *lblStop;
    QLabel *lblFewest;
    QTableView *tvRows;
    QPushButton *btSurvivors;
    QChartView *chWaves;
    QSpinBox *sbWaves; ///< the number of waves for the units-per-wave search
    QPushButton *btSearch;
    QPushButton *btStop;
    QProgressBar *pbSearch;
    QTableWidget *tblPerWave;

    /// Works the chain out afresh from the source, with the kind, the limit and the goal chosen: at once for a
    /// limit up to inlineWaves, else on a thread of its own (chainFinished tells when it is shown). A refusal goes
    /// to the error box.
    void btChainClick();
    /// The same, for a window that follows the battle live: a battle that cannot be chained is said on the panel,
    /// not in the error box.
    void refresh();
    /// Chains up to this many waves are worked out on the user-interface thread: a few milliseconds at most.
    static constexpr int inlineWaves = 1'000;
    /// Emits survivorsChosen for the chosen row.
    void btSurvivorsClick();
    /// Starts the search for the fewest units per wave off the user-interface thread.
    void btSearchClick();
    /// Stops a running search; what it had not proven is answered as undecided.
    void btStopClick();
    /// The battle or the question changed: a running search is stopped, its answers would be stale.
    void inputChanged();

    const WaveChain &chain() const { return m_chain; }
    const std::vector<WaveAnswer> &perWave() const { return m_answers; }
    bool searching() const { return m_thread != nullptr; }
    /// A long chain is being worked out (or waits for one that is); what is shown is the chain before it.
    bool chaining() const { return m_chainBusy; }
    /// The chosen row of the chain (-1: none).
    int chosenRow() const;

    /// Writes survivors into the sheet's counts as typing them would: each row becomes current, both counts are set
    /// (their sums follow) and the row is committed. `attack` and `defence` are by unit slot (ordinal − 1).
    static void writeSurvivors(BattleSheet &battle, const std::vector<std::int64_t> &attack,
                               const std::vector<std::int64_t> &defence);

Q_SIGNALS:
    /// "Выжившие в лист": each side's survivors of the chosen row, by unit slot.
    void survivorsChosen(const std::vector<std::int64_t> &attack, const std::vector<std::int64_t> &defence);
    /// A search ended (found, cancelled or refused) and its answers are shown.
    void searchFinished();
    /// A chain worked out on its own thread is shown (or its refusal said).
    void chainFinished();

private:
    struct ChainJob;
    struct ChainWork;
    static ChainWork work(const ChainJob &job);
    void chainNow(bool fromClick);
    void startChain(ChainJob job);
    void chainDone(QThread *thread, std::uint64_t generation, const ChainJob &job, ChainWork done);
    void showWork(const ChainJob &job, ChainWork done);
    void chainRefused(const QString &message, bool fromClick);
    void showChain();
    void fitColumns();
    void showChart();
    void showPerWave();
    void searchDone(std::uint64_t generation, std::vector<WaveAnswer> answers, const QString &error);

    const WavesSource *m_source;
    WaveRowsModel *m_model;
    WaveChain m_chain;
    BattleInput m_chainInput; ///< the battle the chain was worked out from
    std::vector<WaveAnswer> m_answers;
    QThread *m_thread = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    std::uint64_t m_generation = 0;
    QThread *m_chainThread = nullptr;
    std::unique_ptr<ChainJob> m_chainWaiting; ///< the newest chain asked while one was running
    std::uint64_t m_chainGeneration = 0;
    bool m_chainBusy = false;
};

} // namespace orvane
