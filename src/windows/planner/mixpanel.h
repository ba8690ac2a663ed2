#pragma once

#include "planner/mix.h"
#include "planner/solver.h"

#include <QGroupBox>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QChartView;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace orvane {

/// What "Применить" of a mix writes: the count each type's row of the reinforced side is to hold (current + added,
/// types with nothing added left out), for the battle `input` it was worked out for.
struct MixApplication
{
    BattleInput input;
    Side reinforce = Side::Attack;
    std::vector<int> ordinals;
    std::vector<std::int64_t> counts;
};

/// "Состав армии": the cheapest mix of the question's types, each with an optional limit "есть не более", by an
/// objective; the search runs on a worker thread on a copy of the battle, shows the best mix and the lower bound as
/// they improve, can be stopped, and always says how sure its answer is; a chart gives the cost of each goal level.
/// It reads the battle and the question through two functions, and asks for a mix to be written with
/// `applyRequested`; it never writes anything itself.
class MixPanel final : public QGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MixPanel)

public:
    /// The battle as the calculator shows it; may throw Error when the calculator would refuse it.
    using BattleSource = std::function<BattleInput()>;
    /// The planner's question: side, goal and the types that may be added.
    using QuestionSource = std::function<PlanRequest()>;

    explicit MixPanel(QWidget *parent = nullptr);
    ~MixPanel() override;

    QComboBox *cbObjective;
    QSpinBox *sbTurns; ///< T of "найм + T × содержание"
    QPushButton *btFind;
    QPushButton *btStop;
    QPushButton *btApply;
    QLabel *lblProgress;    ///< the best so far, the bound and the gap while a search runs
    QLabel *lblCertificate; ///< how sure the answer is, always
    QLabel *lblResult;      ///< the mix, its price and the battle it gives
    QLabel *lblApplyNote;   ///< why "Применить" is off, or what it wrote
    QTabWidget *tabMix;
    QChartView *chCurve;

    void setSources(BattleSource battle, QuestionSource question);
    /// Settings for every search (its limit of boxes, how often it reports); a `progress` given is called too.
    void setOptions(const MixOptions &options);
    /// The battle or the question changed: the limits follow the allowed types, a running search is cancelled and
    /// started anew, a finished answer is marked as being for another battle.
    void inputChanged();

    /// "Найти состав".
    void find();
    /// "Стоп": the search returns what it has, with its certificate; the trade-off keeps the points worked out.
    void stop();
    void btApplyClick();

    /// The limit field of a type; null when the type is not allowed.
    QLineEdit *limitEdit(int ordinal) const;
    /// The request as the panel would send it now (throws Error when the question has no type).
    MixRequest request() const;
    /// A search runs, or is about to start again after a change.
    bool isSearching() const { return m_searching || m_restart.isActive(); }
    bool isCurveRunning() const { return m_curveRunning; }
    /// The last answer shown; null before the first.
    const MixAnswer *answer() const { return m_answer.get(); }
    /// The answer shown is for the battle and the question as they are now.
    bool answerCurrent() const;
    int searchesStarted() const { return m_searchesStarted; }
    int searchesCancelled() const { return m_searchesCancelled; }
    /// The trade-off points charted, for the answer shown.
    const std::vector<MixCurvePoint> &curve() const { return m_curve; }

Q_SIGNALS:
    void applyRequested(const orvane::MixApplication &application);

private:
    struct Run;
    struct Limit
    {
        QLabel *label = nullptr;
        QLineEdit *edit = nullptr;
    };

    void rebuildLimits();
    void questionChanged();
    void startSearch();
    void cancelRuns();
    void showProgress(quint64 run, const MixProgress &progress, const std::vector<std::int64_t> &mix);
    void searchDone(quint64 run, const MixAnswer &answer, const QString &error);
    void startCurve();
    void curveDone(quint64 run, const std::vector<MixCurvePoint> &curve);
    void showAnswer();
    void drawCurve();
    void updateApply();
    QString mixText(const std::vector<std::int64_t> &added) const;

    BattleSource m_battleSource;
    QuestionSource m_questionSource;
    MixOptions m_options;

    QWidget *m_limitsBox;
    QGridLayout *m_limitsGrid;
    QLabel *m_limitsHint;
    std::map<int, Limit> m_limits;    ///< by ordinal
    std::map<int, QString> m_typed;   ///< the limits typed, by ordinal, kept while a type is unchecked
    std::vector<QString> m_typeNames; ///< by ordinal − 1
    std::vector<int> m_limitOrdinals; ///< the types the limit rows stand for

    QThreadPool m_pool;
    QTimer m_restart;  ///< a search cancelled by a change starts again once the change is complete
    quint64 m_run = 0; ///< the search or curve whose results are taken; older ones are dropped
    std::shared_ptr<Run> m_current;
    BattleInput m_runInput; ///< what the running search or trade-off was asked
    MixRequest m_runRequest;
    bool m_searching = false;
    bool m_curveRunning = false;
    int m_searchesStarted = 0;
    int m_searchesCancelled = 0;

    std::unique_ptr<MixAnswer> m_answer;
    BattleInput m_answerInput;
    MixRequest m_answerRequest;
    std::vector<QString> m_answerNames; ///< the names of the answer's types
    std::vector<MixCurvePoint> m_curve;
};

} // namespace orvane
