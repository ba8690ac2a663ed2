#include "windows/ufPlanner.h"

#include "battle/battlesheet.h"
#include "core/error.h"
#include "core/numbers.h"
#include "grid/accessibility.h"
#include "memtable/memtable.h"
#include "planner/answertext.h"
#include "windows/planner/answerspanel.h"
#include "windows/planner/chartpanel.h"
#include "windows/planner/focusstyle.h"
#include "windows/planner/mixpanel.h"
#include "windows/planner/plannertable.h"
#include "windows/planner/questionpanel.h"
#include "windows/planner/valuepanel.h"
#include "windows/ufBattle.h"
#include "windows/ufMain.h"

#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QPromise>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace orvane {

namespace {

bool sameRequest(const PlanRequest &a, const PlanRequest &b)
{
    return a.reinforce == b.reinforce && a.goal.measured == b.goal.measured && a.goal.bound == b.goal.bound &&
           a.goal.percent == b.goal.percent && a.ordinals == b.ordinals;
}

QString sideObject(Side side)
{
    return side == Side::Attack ? QStringLiteral("атаки") : QStringLiteral("защиты");
}

} // namespace

TfPlanner::TfPlanner(TfMain *main, TfBattle *battleWindow)
    : TfSimple(main, QStringLiteral("Планировщик"), QSize(934, 570)), valuePanel(new ValuePanel),
      question(new QuestionPanel), answersPanel(new AnswersPanel), chartPanel(new ChartPanel), mixPanel(new MixPanel),
      wavesPanel(new WavesPanel(this)), tabAnswers(new QTabWidget), m_battleWindow(battleWindow),
      m_battle(battleWindow->battle)
{
    // Sizes worked out from the font are right from the start: the window takes the workspace's font only later.
    setFont(main->font());
    // Extra height goes to the answers first and the chart second (in the first tab).
    auto *layout = new QVBoxLayout(client());
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(4);
    // The window is never squeezed below what its panels need, neither by its placement nor by the player.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->addWidget(valuePanel);
    layout->addWidget(question);
    // The answers for one type at a time (with their chart), the cheapest mix and the waves share the room below the
    // question, a page each.
    auto *single = new QWidget;
    auto *singleLayout = new QVBoxLayout(single);
    singleLayout->setContentsMargins(0, 0, 0, 0);
    singleLayout->setSpacing(0);
    singleLayout->addWidget(answersPanel, 3);
    singleLayout->addWidget(chartPanel, 2);
    tabAnswers->addTab(single, QStringLiteral("Один тип"));
    tabAnswers->addTab(mixPanel, QStringLiteral("Состав армии"));
    // The waves page holds two tables and a chart: it scrolls rather than make the whole window taller.
    auto *wavesScroll = new QScrollArea;
    wavesScroll->setWidget(wavesPanel);
    wavesScroll->setWidgetResizable(true);
    wavesScroll->setFrameShape(QFrame::NoFrame);
    tabAnswers->addTab(wavesScroll, QStringLiteral("Волны"));
    // Tabs at the side take width, which the window has to spare, and leave its height to the panels.
    tabAnswers->setTabPosition(QTabWidget::West);
    tabAnswers->setDocumentMode(true);
    nameTabs(tabAnswers, QStringLiteral("Ответы"));
    layout->addWidget(tabAnswers, 1);

    // The order in which a user asks: the question, the types, the search, the tabs, the answers, then the chart (or
    // the mix, or the waves); the value table, first on screen, comes first too, though the window opens on the
    // question.
    QWidget *order[] = {valuePanel->tblValue,  question->cbReinforce, question->cbMeasured,  question->cbBound,
                        question->sbPercent,   question->lstTypes,    question->btAll,       question->btNone,
                        question->btSolve,     tabAnswers->tabBar(),  answersPanel->btApply, answersPanel->tblAnswers,
                        mixPanel->cbObjective, mixPanel->sbTurns,     mixPanel->btFind,      mixPanel->btStop,
                        mixPanel->btApply,     mixPanel->tabMix,      mixPanel->chCurve,     chartPanel->cbChart,
                        chartPanel->tabChart,  chartPanel->tblPoints};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    setFirstControl(question->cbReinforce);
    // The style's own focus mark is a faint line that a player working from the keyboard loses.
    (new FocusStyle(this))->apply(client());

    m_coalesce.setSingleShot(true);
    m_coalesce.setInterval(0);
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(0);
    connect(&m_refresh, &QTimer::timeout, this, &TfPlanner::RefreshValue);
    m_busyNote.setSingleShot(true);
    m_busyNote.setInterval(150);
    m_pool.setMaxThreadCount(1);
    connect(&m_coalesce, &QTimer::timeout, this, [this] {
        startSolve(false);
        // The chain is a resolution per wave: followed live while its page is shown, and when it is opened.
        if (tabAnswers->currentIndex() == wavesPage)
            wavesPanel->refresh();
    });
    connect(tabAnswers, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == wavesPage)
            wavesPanel->refresh();
    });
    connect(&m_busyNote, &QTimer::timeout, this, [this] { answersPanel->setBusy(true); });
    connect(&m_watcher, &QFutureWatcher<SolveResult>::finished, this, &TfPlanner::solveFinished);

    connect(question, &QuestionPanel::changed, this, &TfPlanner::scheduleSolve);
    connect(question, &QuestionPanel::changed, wavesPanel, &WavesPanel::inputChanged);
    connect(question, &QuestionPanel::solveRequested, this, &TfPlanner::btSolveClick);
    connect(answersPanel, &AnswersPanel::chosenChanged, this, [this] {
        showChart();
        updateApply();
    });
    connect(answersPanel, &AnswersPanel::applyRequested, this, &TfPlanner::btApplyClick);
    // Survivors carried back into the sheet are one step that Ctrl+Z in the calculator takes back.
    connect(wavesPanel, &WavesPanel::survivorsChosen, this,
            [this](const std::vector<std::int64_t> &attack, const std::vector<std::int64_t> &defence) {
                guarded([&] { m_battle.recordStep([&] { WavesPanel::writeSurvivors(m_battle, attack, defence); }); });
            });
    connect(question, &QuestionPanel::changed, mixPanel, &MixPanel::inputChanged);
    connect(mixPanel, &MixPanel::applyRequested, this, &TfPlanner::applyMix);

    // Live: every change the sheet or the unit table shows (a count typed, a swap, a reset, a result, an edit of a
    // unit type).
    // The value is worked out once per burst too, when the event loop settles: a swap changes nine rows.
    const auto changed = [this] {
        m_refresh.start();
        scheduleSolve();
        wavesPanel->inputChanged();
        mixPanel->inputChanged();
    };
    for (MemTable *table : {&m_battle.mdMain, m_battle.unitTable()}) {
        if (!table)
            continue;
        connect(table, &MemTable::rowChanged, this, changed);
        connect(table, &MemTable::rowInserted, this, changed);
        connect(table, &MemTable::tableReset, this, changed);
        connect(table, &MemTable::stateChanged, this, &TfPlanner::updateNote);
    }
    // An editor opened in the calculator holds a value the planner cannot see yet: say so while it is open.
    connect(qApp, &QApplication::focusChanged, this, &TfPlanner::updateNote);
    RefreshValue();
    mixPanel->setSources([this] { return m_battle.PeekInput(); }, [this] { return question->request(); });
    startSolve(true);
}

TfPlanner::~TfPlanner()
{
    if (m_cancel)
        *m_cancel = true;
    m_pool.waitForDone();
}

void TfPlanner::RefreshValue()
{
    try {
        const BattleInput input = m_battle.PeekInput();
        m_value = battleValue(input);
        QStringList names;
        for (const BattleInput::Unit &u : input.units)
            names << u.name;
        question->setTypeNames(names);
    } catch (const Error &e) {
        m_value = BattleValue{};
        m_value.state = BattleValue::State::Refused;
        m_value.reason = e.message();
    }
    valuePanel->showValue(m_value);
    updateNote();
}

void TfPlanner::updateNote()
{
    QStringList open;
    const QWidget *grid = m_battleWindow->GridTV;
    const QWidget *focused = QApplication::focusWidget();
    if (grid && focused && focused != grid && grid->isAncestorOf(focused))
        open << QStringLiteral("В калькуляторе открыта ячейка: набранное в ней войдёт в расчёт, когда правку "
                               "подтвердят (Enter или переход в другое окно)");
    else if (m_battle.mdMain.isEditing())
        open << QStringLiteral("Учтена неподтверждённая правка строки калькулятора");
    if (m_battle.unitTable() && m_battle.unitTable()->isEditing())
        open << QStringLiteral("Учтена неподтверждённая правка в таблице типов юнитов");
    // The calculator keeps the losses of its last "Результат" beside counts typed since (and "Пост" pairs them):
    // say when its loss columns are not this battle's.
    if (m_value.state == BattleValue::State::Decided) {
        const MemTable &sheet = m_battle.mdMain;
        const int lostA = sheet.fieldIndex(QStringLiteral("LOST_A"));
        const int lostD = sheet.fieldIndex(QStringLiteral("LOST_D"));
        std::int64_t shownA = 0;
        std::int64_t shownD = 0;
        for (int row = 0; lostA >= 0 && lostD >= 0 && row < sheet.rowCount(); ++row) {
            shownA += sheet.shownValue(row, lostA).toLongLong();
            shownD += sheet.shownValue(row, lostD).toLongLong();
        }
        if (shownA != m_value.attack.unitsLost || shownD != m_value.defence.unitsLost)
            open << QStringLiteral("Потери в калькуляторе — не для этих чисел: нажмите там «Результат»");
    }
    valuePanel->setNote(open.join(u'\n'));
}

void TfPlanner::scheduleSolve()
{
    // What "Применить" wrote is said until the next change that is not its own.
    if (!m_applying)
        answersPanel->setStatus({});
    ++m_generation;
    answersPanel->setApplyEnabled(false);
    // A long search for a battle that has just changed is not worth finishing.
    if (m_cancel)
        *m_cancel = true;
    m_coalesce.start();
}

void TfPlanner::btSolveClick()
{
    m_coalesce.stop();
    startSolve(true);
}

void TfPlanner::startSolve(bool force)
{
    if (m_running) {
        m_rerun = true;
        return;
    }
    BattleInput input;
    try {
        input = m_battle.PeekInput();
    } catch (const Error &e) {
        m_answers.clear();
        m_haveAnswers = false;
        answersPanel->showMessage(QStringLiteral("Калькулятор откажет: %1").arg(e.message()));
        showChart();
        return;
    }
    const PlanRequest request = question->request();
    if (request.ordinals.empty()) {
        m_answers.clear();
        m_haveAnswers = false;
        answersPanel->showMessage(QStringLiteral("Не отмечен ни один тип юнита: отметьте, какими можно усилить"));
        showChart();
        return;
    }
    if (!force && m_haveAnswers && input == m_solvedInput && sameRequest(request, m_solvedRequest)) {
        answersPanel->setBusy(false);
        updateApply();
        return;
    }
    m_rerun = false;
    ++m_solvesStarted;
    m_running = true;
    answersPanel->setApplyEnabled(false);
    m_busyNote.start();
    // The worker gets its own copies; the watcher hands the result back on this thread.
    auto promise = std::make_shared<QPromise<SolveResult>>();
    m_watcher.setFuture(promise->future());
    promise->start();
    m_cancel = std::make_shared<std::atomic_bool>(false);
    m_pool.start([promise, generation = m_generation, input, request, cancel = m_cancel] {
        SolveResult result{generation, input, request, {}, {}};
        try {
            SolveOptions options;
            options.cancel = cancel.get();
            result.answers = solvePlan(input, request, options);
        } catch (const PlanCancelled &) {
            result.cancelled = true;
        } catch (const Error &e) {
            result.error = e.message();
        } catch (const std::exception &e) {
            result.error = QString::fromLocal8Bit(e.what());
        }
        promise->addResult(std::move(result));
        promise->finish();
    });
}

void TfPlanner::solveFinished()
{
    m_running = false;
    m_busyNote.stop();
    if (m_watcher.future().resultCount() == 0)
        return;
    SolveResult result = m_watcher.result();
    if (result.cancelled) {
        startSolve(false);
        return;
    }
    bool current = result.generation == m_generation;
    if (!current) {
        // Changes came in while it ran; the result stands only if they left the battle and the question as they were.
        try {
            current = result.input == m_battle.PeekInput() && sameRequest(result.request, question->request());
        } catch (const Error &) {
            current = false;
        }
    }
    if (!current) {
        startSolve(false);
        return;
    }
    m_rerun = false;
    if (!result.error.isEmpty()) {
        m_answers.clear();
        m_haveAnswers = false;
        answersPanel->showMessage(result.error);
        showChart();
        return;
    }
    m_answers = std::move(result.answers);
    m_solvedInput = std::move(result.input);
    m_solvedRequest = std::move(result.request);
    m_haveAnswers = true;
    std::vector<QString> reasons;
    for (const PlanAnswer &a : m_answers)
        reasons.push_back(playerReason(m_solvedInput, m_solvedRequest, a));
    const CommonAnswer common = commonAnswer(m_solvedInput, m_solvedRequest, m_answers);
    answersPanel->showAnswers(m_answers, reasons, common.line, common.replacesRows, m_solvedRequest.reinforce);
    showChart();
    updateApply();
}

const PlanAnswer *TfPlanner::chosenAnswer() const
{
    const int ordinal = answersPanel->chosenOrdinal();
    for (const PlanAnswer &a : m_answers) {
        if (ordinal != 0 && a.ordinal == ordinal)
            return &a;
    }
    return nullptr;
}

bool TfPlanner::isSettled() const
{
    return !m_refresh.isActive() && !m_coalesce.isActive() && !m_running && !m_rerun;
}

bool TfPlanner::answersCurrent() const
{
    if (!m_haveAnswers || !isSettled())
        return false;
    try {
        return m_battle.PeekInput() == m_solvedInput && sameRequest(question->request(), m_solvedRequest);
    } catch (const Error &) {
        return false;
    }
}

void TfPlanner::updateApply()
{
    const PlanAnswer *a = chosenAnswer();
    answersPanel->setApplyEnabled(a && a->state == PlanAnswer::State::Found && a->added > 0 && answersCurrent());
}

void TfPlanner::showChart()
{
    const PlanAnswer *a = chosenAnswer();
    if (a && m_haveAnswers) {
        chartPanel->showSubject(
            {m_solvedInput, m_solvedRequest.reinforce, m_solvedRequest.goal, *a,
             QStringLiteral("%1: усиление %2; цель — %3")
                 .arg(a->name, sideObject(m_solvedRequest.reinforce), m_solvedRequest.goal.text())});
        return;
    }
    // After "Применить" the goal is met and no answer is left to choose: the chart keeps what went in, on the battle
    // as it was before, for as long as the battle stays as applied.
    if (m_applied && m_haveAnswers && m_appliedInput == m_solvedInput) {
        chartPanel->showSubject(*m_applied);
        return;
    }
    // No answer to chart: the line that stands for the answers says why.
    const QString why = answersPanel->lblMessage->text();
    chartPanel->showEmpty(
        why.isEmpty() ? QStringLiteral("Выберите ответ в таблице: здесь появится, как меняются потери") : why);
}

void TfPlanner::btApplyClick()
{
    guarded([this] {
        if (!answersCurrent()) {
            // A change came in (an edit committed by the very click, for instance): work the answers out again
            // instead of writing one for another battle.
            scheduleSolve();
            answersPanel->setStatus(QStringLiteral("Битва или вопрос изменились: ответы пересчитаны, проверьте "
                                                   "выбранный и нажмите «Применить» ещё раз"));
            return;
        }
        const PlanAnswer *chosen = chosenAnswer();
        if (!chosen || chosen->state != PlanAnswer::State::Found)
            return;
        const PlanAnswer answer = *chosen;
        const Side side = m_solvedRequest.reinforce;
        MemTable &sheet = m_battle.mdMain;
        const int rUnit = sheet.requireField(QStringLiteral("R_UNIT"));
        int row = -1;
        for (int r = 0; r < sheet.rowCount(); ++r) {
            if (sheet.shownValue(r, rUnit).toLongLong() == answer.ordinal)
                row = r;
        }
        if (row < 0)
            throw Error(QStringLiteral("В листе битвы нет строки «%1»").arg(answer.name));
        auto applied = std::make_unique<ChartSubject>(
            ChartSubject{m_solvedInput, side, m_solvedRequest.goal, answer,
                         QStringLiteral("Внесено: %1 +%2 к %3; цель — %4")
                             .arg(answer.name, groupedNumber(answer.added),
                                  side == Side::Attack ? QStringLiteral("атаке") : QStringLiteral("защите"),
                                  m_solvedRequest.goal.text())});
        // As typing it would: the row becomes current, the count is set (its sums follow), the row is committed.
        m_applying = true;
        const auto done = qScopeGuard([this] { m_applying = false; });
        sheet.moveTo(row);
        sheet.setInteger(side == Side::Attack ? QStringLiteral("AMOUNT_A") : QStringLiteral("AMOUNT_D"),
                         answer.count());
        sheet.post();
        m_applied = std::move(applied);
        m_appliedInput = m_battle.PeekInput();
        // The calculator shows the row that changed.
        if (QTableView *grid = m_battleWindow->GridTV)
            grid->scrollTo(grid->currentIndex());
        answersPanel->setStatus(QStringLiteral("Внесено в калькулятор: «%1», %2 %3 → %4. Нажмите «Результат» в "
                                               "калькуляторе, чтобы записать потери")
                                    .arg(answer.name,
                                         side == Side::Attack ? QStringLiteral("атака") : QStringLiteral("защита"),
                                         groupedNumber(answer.current), groupedNumber(answer.count())));
    });
}

BattleInput TfPlanner::wavesBattle() const
{
    return m_battle.PeekInput();
}

PlanRequest TfPlanner::wavesQuestion() const
{
    return question->request();
}

void TfPlanner::applyMix(const MixApplication &mix)
{
    guarded([this, &mix] {
        if (!(mix.input == m_battle.PeekInput()))
            return;
        MemTable &sheet = m_battle.mdMain;
        const int rUnit = sheet.requireField(QStringLiteral("R_UNIT"));
        const QString amount = mix.reinforce == Side::Attack ? QStringLiteral("AMOUNT_A") : QStringLiteral("AMOUNT_D");
        // Each count as typing it would (its sums follow), and the whole mix one step for Ctrl+Z.
        m_battle.recordStep([&] {
            for (std::size_t i = 0; i < mix.ordinals.size(); ++i) {
                for (int r = 0; r < sheet.rowCount(); ++r) {
                    if (sheet.shownValue(r, rUnit).toLongLong() != mix.ordinals[i])
                        continue;
                    sheet.moveTo(r);
                    sheet.setInteger(amount, mix.counts[i]);
                    sheet.post();
                }
            }
        });
        if (QTableView *grid = m_battleWindow->GridTV)
            grid->scrollTo(grid->currentIndex());
    });
}

void TfPlanner::placeBeside(const QWidget *calculator)
{
    // The planner is read beside the calculator: its answers go into the calculator's rows, and "Результат" is
    // pressed there. So it covers as little of the calculator as the workspace allows: it takes a free band beside
    // the calculator when one is big enough for it; otherwise it keeps to the bottom of the workspace at no more
    // than the height it needs beyond a strip at the top, leaving the calculator's title bar and column headers (and
    // on a taller workspace its first rows) in view above it, since the calculator's menu command puts it at the
    // top; a click there brings it forward.
    // The tab pages' least size was taken at the width they had before the window was first laid out, where the
    // answers' lines wrap more: work it out again at the window's own width.
    client()->layout()->invalidate();
    client()->layout()->activate();
    const QSize area = mainWindow()->workspace()->size();
    const QSize least = client()->minimumSizeHint().grownBy(contentsMargins()).expandedTo(minimumSizeHint());
    const QSize want = size();
    if (calculator && calculator->isVisible() && !calculator->isMinimized()) {
        const QRect c = calculator->geometry();
        const QRect bands[] = {QRect(0, c.bottom() + 1, area.width(), area.height() - c.bottom() - 1),
                               QRect(c.right() + 1, 0, area.width() - c.right() - 1, area.height()),
                               QRect(0, 0, area.width(), c.top()), QRect(0, 0, c.left(), area.height())};
        for (const QRect &band : bands) {
            if (band.width() >= least.width() && band.height() >= least.height()) {
                setGeometry(QRect(band.topLeft(), want.boundedTo(band.size())));
                return;
            }
        }
    }
    constexpr int calculatorStrip = 150;
    // Never smaller than its layout needs: a squeezed layout draws its parts over each other.
    const int height = qMin(area.height(), qMax(least.height(), qMin(want.height(), area.height() - calculatorStrip)));
    const int width = qMin(want.width(), area.width());
    setGeometry(QRect(QPoint(area.width() - width, qMax(0, area.height() - height)), QSize(width, height)));
    // The frame keeps its layout's minimum, which a larger font can raise past the estimate: keep the bottom in view.
    move(x(), qMax(0, area.height() - this->height()));
}

} // namespace orvane
