/*
 * Searches on a worker thread for the cheapest mix of the checked unit types that meets the
 * question's goal, then works out the mix's price at each goal level for a chart. Each search or
 * curve run gets a fresh id from m_run and a shared cancel flag. Results and progress come back
 * through queued calls and are ignored unless their id is still the newest. When the battle or the
 * question changes while a run is going, the run is cancelled; a cancelled search is restarted
 * once, through a zero-interval timer. An answer can be applied only while it still matches the
 * current battle and question.
 */
#include "windows/planner/mixpanel.h"

#include "core/error.h"
#include "core/numbers.h"
#include "grid/accessibility.h"
#include "planner/answertext.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScatterSeries>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvane {

/// One search (and the curve after it): its cancel flag, shared with the worker that runs it.
struct MixPanel::Run
{
    // Shared between the panel and the worker. cancelRuns drops the panel's pointer while the
    // worker still holds its own, so the flag lives until the worker returns.
    std::atomic_bool cancel{false};
};

namespace {

bool sameRequest(const MixRequest &a, const MixRequest &b)
{
    // Types are compared in order, so the same types listed in another order count as a different
    // request.
    if (a.reinforce != b.reinforce || a.goal.measured != b.goal.measured || a.goal.bound != b.goal.bound ||
        a.goal.percent != b.goal.percent || a.objective != b.objective || a.turns != b.turns ||
        a.types.size() != b.types.size())
        return false;
    for (std::size_t i = 0; i < a.types.size(); ++i) {
        if (a.types[i].ordinal != b.types[i].ordinal || a.types[i].limit != b.types[i].limit)
            return false;
    }
    return true;
}

/// The logic's reasons carry bare numbers; a player reads them with digit groups.
QString groupDigits(const QString &text)
{
    // A run of digits too long for a 64-bit integer fails the conversion and is copied unchanged.
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    QString out;
    qsizetype at = 0;
    for (auto it = digits.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        bool ok = false;
        const qlonglong n = m.captured().toLongLong(&ok);
        out += ok ? groupedNumber(n) : m.captured();
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

QString staleNote()
{
    // questionChanged finds this note by comparing label text with it, so the wording must come
    // only from here.
    return QStringLiteral("Битва или вопрос изменились после расчёта: этот состав не для них. Нажмите «Найти состав»");
}

QString objectiveName(MixObjective objective, std::int64_t turns)
{
    switch (objective) {
    case MixObjective::HireCost:
        return QStringLiteral("найм");
    case MixObjective::Upkeep:
        return QStringLiteral("содержание");
    case MixObjective::HireAndUpkeep:
        return QStringLiteral("найм + %1 × содержание").arg(groupedNumber(turns));
    case MixObjective::UnitsAdded:
        return QStringLiteral("юнитов добавлено");
    }
    return {};
}

QString sideLoss(const QString &name, const SideValue &side)
{
    const std::optional<double> percent = side.unitsLostPercent();
    return QStringLiteral("%1 теряет %2 из %3 (%4), найма %5")
        .arg(name, groupedNumber(side.unitsLost), groupedNumber(side.units),
             percent ? percentText(*percent) : QStringLiteral("—"), groupedNumber(side.hireLost));
}

QCategoryAxis *axis(double low, double high, int parts, const QString &title, const QFont &font, bool percent)
{
    auto *a = new QCategoryAxis;
    a->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    if (high <= low)
        high = low + 1;
    const double step = niceStep(high - low, parts);
    // Unlike roundAxis in the chart panel, the first tick is rounded down from `low`, so this axis
    // can start above zero. With low 32, high 58 and a step of 5, the ticks run 30…60 and the 4%
    // pad is 1.2.
    const double first = std::floor(low / step + 1e-9) * step;
    const double top = std::ceil(high / step - 1e-9) * step;
    for (double v = first; v <= top + step / 2; v += step)
        a->append(percent ? decimalNumber(v, 0) : compactNumber(v, step), v);
    const double pad = (top - first) * 0.04;
    a->setRange(first - pad, top + pad);
    a->setStartValue(first - pad);
    a->setTitleText(title);
    a->setLabelsFont(font);
    a->setTitleFont(font);
    return a;
}

} // namespace

/// A line of the answer: hidden while it has nothing to say, so that a reader meets no empty text.
void say(QLabel *label, const QString &text)
{
    // Called with an empty text to hide a line; callers test for an empty label elsewhere, so
    // hiding is done only by clearing the text.
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

/// A scroll area's bars are named after what they scroll.
void nameScrollBars(QScrollArea *area, const QString &what)
{
    nameControl(area->verticalScrollBar(), QStringLiteral("Прокрутка: %1").arg(what));
    nameControl(area->horizontalScrollBar(), QStringLiteral("Прокрутка вбок: %1").arg(what));
}

MixPanel::MixPanel(QWidget *parent)
    : QGroupBox(QStringLiteral("Состав армии"), parent), cbObjective(new QComboBox), sbTurns(new QSpinBox),
      btFind(new QPushButton(QStringLiteral("Найти состав"))), btStop(new QPushButton(QStringLiteral("Стоп"))),
      btApply(new QPushButton(QStringLiteral("Применить состав"))), lblProgress(new QLabel), lblCertificate(new QLabel),
      lblResult(new QLabel), lblApplyNote(new QLabel), tabMix(new QTabWidget), chCurve(new QChartView),
      m_limitsBox(new QWidget), m_limitsGrid(new QGridLayout(m_limitsBox)),
      m_limitsHint(new QLabel(QStringLiteral("Отметьте типы в вопросе")))
{
    cbObjective->setObjectName(QStringLiteral("cbObjective"));
    sbTurns->setObjectName(QStringLiteral("sbTurns"));
    btFind->setObjectName(QStringLiteral("btFind"));
    btStop->setObjectName(QStringLiteral("btStop"));
    btApply->setObjectName(QStringLiteral("btApplyMix"));
    // One worker thread: a search and a curve never run at once. A new run waits in the pool's
    // queue until the cancelled one returns.
    m_pool.setMaxThreadCount(1);
    // A zero-interval single shot fires after the pending events are handled, so many changes in
    // one burst start a single search.
    m_restart.setSingleShot(true);
    m_restart.setInterval(0);
    connect(&m_restart, &QTimer::timeout, this, &MixPanel::startSearch);

    // Left: what is asked (the limits, the objective) and the buttons; right: the answer and the chart.
    auto *objectiveLabel = new QLabel(QStringLiteral("Что &сберечь:"));
    objectiveLabel->setBuddy(cbObjective);
    // request() turns the combo index straight into a MixObjective, so these items must stay in
    // the enum's order.
    cbObjective->addItems({QStringLiteral("найм"), QStringLiteral("содержание"),
                           QStringLiteral("найм + T × содержание"), QStringLiteral("число юнитов")});
    auto *turnsLabel = new QLabel(QStringLiteral("&T, ходов:"));
    turnsLabel->setBuddy(sbTurns);
    sbTurns->setRange(0, 1000);
    sbTurns->setValue(10);
    // T means something only for the hire-plus-upkeep objective; the index handler enables the
    // spin box just for that item.
    sbTurns->setEnabled(false);
    sbTurns->setAccelerated(true);

    m_limitsGrid->setContentsMargins(0, 0, 0, 0);
    m_limitsGrid->setHorizontalSpacing(6);
    m_limitsGrid->setVerticalSpacing(2);
    auto *limits = new QScrollArea;
    limits->setWidget(m_limitsBox);
    limits->setWidgetResizable(true);
    limits->setFrameShape(QFrame::NoFrame);
    limits->setFocusPolicy(Qt::NoFocus);
    nameScrollBars(limits, QStringLiteral("пределы"));

    auto *ask = new QGridLayout;
    ask->setContentsMargins(0, 0, 0, 0);
    ask->addWidget(objectiveLabel, 0, 0);
    ask->addWidget(cbObjective, 0, 1);
    ask->addWidget(turnsLabel, 1, 0);
    ask->addWidget(sbTurns, 1, 1);
    auto *limitsTitle = new QLabel(QStringLiteral("Есть не более:"));
    ask->addWidget(limitsTitle, 2, 0, 1, 2);
    ask->addWidget(m_limitsHint, 3, 0, 1, 2);
    ask->addWidget(limits, 4, 0, 1, 2);
    ask->setRowStretch(4, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btFind);
    buttons->addWidget(btStop);
    buttons->addWidget(btApply);
    buttons->addStretch(1);
    btStop->setEnabled(false);
    btApply->setEnabled(false);

    auto *answerPage = new QWidget;
    auto *answerLayout = new QVBoxLayout(answerPage);
    answerLayout->setContentsMargins(4, 4, 4, 4);
    answerLayout->setSpacing(3);
    for (QLabel *l : {lblCertificate, lblProgress, lblResult, lblApplyNote}) {
        l->setWordWrap(true);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        answerLayout->addWidget(l);
    }
    answerLayout->addStretch(1);
    // All four answer lines start hidden except the invitation in lblResult, so a reader meets
    // only text that says something.
    say(lblProgress, {});
    say(lblCertificate, {});
    say(lblApplyNote, {});
    QFont bold = lblCertificate->font();
    bold.setBold(true);
    lblCertificate->setFont(bold);
    say(lblResult, QStringLiteral("Нажмите «Найти состав»: самый дешёвый состав из отмеченных типов, который "
                                  "достигает цели вопроса"));
    auto *answerScroll = new QScrollArea;
    answerScroll->setWidget(answerPage);
    answerScroll->setWidgetResizable(true);
    answerScroll->setFrameShape(QFrame::NoFrame);
    answerScroll->setFocusPolicy(Qt::NoFocus);
    nameScrollBars(answerScroll, QStringLiteral("ответ"));
    tabMix->addTab(answerScroll, QStringLiteral("Ответ"));
    chCurve->setRenderHint(QPainter::Antialiasing);
    // Unlike the chart panel's chart, this one takes focus, so its accessible name is announced
    // when a keyboard user reaches it.
    chCurve->setFocusPolicy(Qt::StrongFocus);
    chCurve->setMinimumHeight(fontMetrics().height() * 9);
    tabMix->addTab(chCurve, QStringLiteral("Цена и потери"));
    nameControl(chCurve, QStringLiteral("График: цена состава по уровню цели"));
    nameTabs(tabMix, QStringLiteral("Ответ и график состава"));

    auto *left = new QVBoxLayout;
    left->addLayout(ask, 1);
    left->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addLayout(left, 2);
    layout->addWidget(tabMix, 3);

    setTabOrder(cbObjective, sbTurns);

    connect(cbObjective, &QComboBox::currentIndexChanged, this, [this](int index) {
        sbTurns->setEnabled(index == int(MixObjective::HireAndUpkeep));
        questionChanged();
    });
    connect(sbTurns, &QSpinBox::valueChanged, this, &MixPanel::questionChanged);
    connect(btFind, &QPushButton::clicked, this, &MixPanel::find);
    connect(btStop, &QPushButton::clicked, this, &MixPanel::stop);
    connect(btApply, &QPushButton::clicked, this, &MixPanel::btApplyClick);
    drawCurve();
}

MixPanel::~MixPanel()
{
    // The flag tells a running worker to stop. Waiting for the pool makes sure no worker still
    // holds `this` once the panel is gone.
    if (m_current)
        m_current->cancel = true;
    m_pool.waitForDone();
}

void MixPanel::setSources(BattleSource battle, QuestionSource question)
{
    m_battleSource = std::move(battle);
    m_questionSource = std::move(question);
    inputChanged();
}

void MixPanel::setOptions(const MixOptions &options)
{
    m_options = options;
}

QLineEdit *MixPanel::limitEdit(int ordinal) const
{
    const auto it = m_limits.find(ordinal);
    return it == m_limits.end() ? nullptr : it->second.edit;
}

void MixPanel::rebuildLimits()
{
    std::vector<int> ordinals;
    std::vector<QString> names;
    // An Error from either source keeps the previous type names; the ordinals already read are
    // kept.
    try {
        if (m_questionSource)
            ordinals = m_questionSource().ordinals;
        if (m_battleSource) {
            for (const BattleInput::Unit &u : m_battleSource().units)
                names.push_back(u.name);
        }
    } catch (const Error &) {
        names = m_typeNames;
    }
    // Unchanged types leave the edits in place, so a refresh does not take the focus or the caret
    // from an edit being typed in.
    if (ordinals == m_limitOrdinals && names == m_typeNames)
        return;
    m_typeNames = names;
    m_limitOrdinals = ordinals;
    QWidget *before = sbTurns;
    for (auto &[ordinal, limit] : m_limits) {
        // Typed limits are kept by ordinal, so a type that is unchecked and checked again gets its
        // limit back.
        m_typed[ordinal] = limit.edit->text();
        delete limit.label;
        delete limit.edit;
    }
    m_limits.clear();
    int row = 0;
    for (int ordinal : ordinals) {
        // Ordinals count from 1 into the battle's unit list. An ordinal outside that list is shown
        // as its number.
        const QString name = ordinal >= 1 && std::size_t(ordinal) <= names.size() ? names[std::size_t(ordinal - 1)]
                                                                                  : QString::number(ordinal);
        auto *label = new QLabel(name + u':');
        auto *edit = new QLineEdit(m_typed[ordinal]);
        edit->setObjectName(QStringLiteral("leLimit%1").arg(ordinal));
        // Digits only: a locale's digit groups would read as no number, and so as no limit.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), edit));
        edit->setPlaceholderText(QStringLiteral("без предела"));
        edit->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000000000")));
        label->setBuddy(edit);
        // Made after the window gave its widgets their style (the focus ring that can be seen): they take it too.
        label->setStyle(style());
        edit->setStyle(style());
        nameControl(edit, QStringLiteral("Есть не более: %1").arg(name));
        m_limitsGrid->addWidget(label, row, 0);
        m_limitsGrid->addWidget(edit, row, 1);
        ++row;
        connect(edit, &QLineEdit::textChanged, this, &MixPanel::questionChanged);
        // The limits are asked after the objective, in the order they are listed.
        setTabOrder(before, edit);
        before = edit;
        m_limits[ordinal] = {label, edit};
    }
    m_limitsGrid->setColumnStretch(2, 1);
    // The rows keep to the top however few they are.
    for (int r = 0; r < m_limitsGrid->rowCount(); ++r)
        m_limitsGrid->setRowStretch(r, 0);
    m_limitsGrid->setRowStretch(row, 1);
    m_limitsHint->setVisible(ordinals.empty());
    // The tab chain continues from the last limit (or from T when there is none) to the buttons
    // and then the answer tabs.
    setTabOrder(before, btFind);
    setTabOrder(btFind, btStop);
    setTabOrder(btStop, btApply);
    setTabOrder(btApply, tabMix);
}

MixRequest MixPanel::request() const
{
    MixRequest r;
    const PlanRequest q = m_questionSource ? m_questionSource() : PlanRequest{};
    r.reinforce = q.reinforce;
    r.goal = q.goal;
    for (int ordinal : q.ordinals) {
        MixType t{ordinal, {}};
        if (const QLineEdit *edit = limitEdit(ordinal)) {
            bool ok = false;
            // Text that does not parse, such as an empty edit, leaves the limit unset, meaning the
            // type has no limit.
            const qlonglong n = edit->text().trimmed().toLongLong(&ok);
            if (ok)
                t.limit = n;
        }
        r.types.push_back(t);
    }
    r.objective = MixObjective(cbObjective->currentIndex());
    r.turns = sbTurns->value();
    return r;
}

void MixPanel::inputChanged()
{
    rebuildLimits();
    questionChanged();
}

void MixPanel::questionChanged()
{
    bool asked = false;
    if (m_searching || m_curveRunning) {
        // A change of what the search does not read ("Результат" writing losses, say) leaves it running.
        try {
            // The running search's battle and request are compared with the current ones; if
            // either source throws, they count as changed.
            asked = m_battleSource && m_battleSource() == m_runInput && sameRequest(request(), m_runRequest);
        } catch (const Error &) {
            asked = false;
        }
    }
    if ((m_searching || m_curveRunning) && !asked) {
        // Only a search is restarted. A curve that was running is cancelled and stays so until the
        // next answer.
        const bool wasSearching = m_searching;
        cancelRuns();
        // The player asked for a mix: they get one for the battle and the question as they are now.
        if (wasSearching) {
            // A burst of changes (a swap touches every row) starts one search, once the event loop settles.
            m_restart.start();
            return;
        }
    }
    // A restart is pending and will reset the answer, so notes about the old answer are not worth
    // updating.
    if (m_restart.isActive())
        return;
    if (m_answer) {
        // What "Применить" last wrote stays said; otherwise the note says whether the answer is for this battle.
        const bool current = answerCurrent();
        // The stale note is added only when the note is empty, and removed only when it is exactly
        // the stale note, so a note left by "Применить" stays.
        if (!current && lblApplyNote->text().isEmpty())
            say(lblApplyNote, staleNote());
        else if (current && lblApplyNote->text() == staleNote())
            say(lblApplyNote, {});
    }
    updateApply();
}

void MixPanel::cancelRuns()
{
    if (m_current) {
        m_current->cancel = true;
        // Counted only for searches; a cancelled curve does not add to m_searchesCancelled.
        if (m_searching)
            ++m_searchesCancelled;
    }
    m_current.reset();
    // Raising the id makes showProgress, searchDone and curveDone ignore anything the cancelled
    // worker still sends.
    ++m_run;
    m_searching = false;
    m_curveRunning = false;
    btStop->setEnabled(false);
}

void MixPanel::find()
{
    m_restart.stop();
    cancelRuns();
    startSearch();
}

void MixPanel::stop()
{
    m_restart.stop();
    // The worker sees the flag before its next box and returns what it has; its answer is still taken.
    if (m_current)
        m_current->cancel = true;
    btStop->setEnabled(false);
}

void MixPanel::startSearch()
{
    BattleInput input;
    MixRequest request;
    try {
        if (!m_battleSource)
            return;
        input = m_battleSource();
        request = this->request();
    } catch (const Error &e) {
        say(lblCertificate, QStringLiteral("Не рассчитано"));
        say(lblProgress, groupDigits(e.message()));
        return;
    }
    // With no type checked there is nothing to search, and the earlier answer stays on screen.
    if (request.types.empty()) {
        say(lblCertificate, QStringLiteral("Не рассчитано"));
        say(lblProgress, QStringLiteral("Не отмечен ни один тип юнита: отметьте в вопросе, какими можно усилить"));
        return;
    }
    auto run = std::make_shared<Run>();
    m_current = run;
    const quint64 id = ++m_run;
    // Kept as the running search's battle and question, against which questionChanged tests later
    // changes.
    m_runInput = input;
    m_runRequest = request;
    m_searching = true;
    ++m_searchesStarted;
    btStop->setEnabled(true);
    say(lblProgress, QStringLiteral("Идёт поиск…"));
    // What was shown is for another search: only the progress, qualified by its bound, stands meanwhile.
    say(lblCertificate, {});
    say(lblResult, {});
    say(lblApplyNote, {});
    m_answer.reset();
    m_curve.clear();
    drawCurve();
    updateApply();

    MixOptions options = m_options;
    options.cancel = &run->cancel;
    const std::function<void(const MixProgress &)> outer = m_options.progress;
    // Reports go to this thread as values; the worker never touches a widget.
    options.progress = [this, id, outer](const MixProgress &p) {
        if (outer)
            outer(p);
        std::vector<std::int64_t> mix = p.mix ? *p.mix : std::vector<std::int64_t>{};
        MixProgress copy = p;
        copy.mix = nullptr;
        QMetaObject::invokeMethod(
            this, [this, id, copy, mix] { showProgress(id, copy, mix); }, Qt::QueuedConnection);
    };
    // The worker gets its own copies of the battle and request, so later edits in the window
    // cannot reach a search that is running.
    m_pool.start([this, run, id, input, request, options] {
        MixAnswer answer;
        QString error;
        try {
            answer = solveMix(input, request, options);
        } catch (const Error &e) {
            // Both the planner's own errors and any standard exception become text shown in place
            // of the answer.
            error = e.message();
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
        }
        QMetaObject::invokeMethod(
            this,
            [this, id, answer = std::move(answer), error, input, request] {
                // Only the newest run's result sets m_answerInput and m_answerRequest, so these
                // always describe the answer that is shown.
                if (id != m_run)
                    return;
                m_answerInput = input;
                m_answerRequest = request;
                searchDone(id, answer, error);
            },
            Qt::QueuedConnection);
    });
}

void MixPanel::showProgress(quint64 run, const MixProgress &p, const std::vector<std::int64_t> &mix)
{
    if (run != m_run || !m_searching)
        return;
    QString text = QStringLiteral("Идёт поиск: проверено областей %1; нижняя граница %2")
                       .arg(groupedNumber(p.boxes), groupedNumber(p.lowerBound));
    if (p.best) {
        text += QStringLiteral("; лучший найденный %1").arg(groupedNumber(*p.best));
        // The gap is measured against the best mix found. For best 120 and lower bound 90, the gap
        // is 100·30/120 = 25%. A best of 0 gets no gap, which avoids a division by zero.
        if (*p.best > 0)
            text += QStringLiteral(" (разрыв %1)")
                        .arg(percentText(100.0 * double(*p.best - p.lowerBound) / double(*p.best)));
        if (!mix.empty())
            text += QStringLiteral(": ") + mixText(mix);
    }
    say(lblProgress, text);
}

QString MixPanel::mixText(const std::vector<std::int64_t> &added) const
{
    QStringList parts;
    // While a search runs, any change to the question cancels it, so the current request's types
    // are those of the search; afterwards the answer's own request is used.
    const std::vector<MixType> &types = m_searching ? request().types : m_answerRequest.types;
    for (std::size_t i = 0; i < added.size() && i < types.size(); ++i) {
        if (added[i] == 0)
            continue;
        const int ordinal = types[i].ordinal;
        const QString name = ordinal >= 1 && std::size_t(ordinal) <= m_typeNames.size()
                                 ? m_typeNames[std::size_t(ordinal - 1)]
                                 : QString::number(ordinal);
        parts << QStringLiteral("%1 +%2").arg(name, groupedNumber(added[i]));
    }
    return parts.isEmpty() ? QStringLiteral("ничего не добавлять") : parts.join(QStringLiteral(", "));
}

void MixPanel::searchDone(quint64 run, const MixAnswer &answer, const QString &error)
{
    if (run != m_run)
        return;
    m_searching = false;
    btStop->setEnabled(false);
    say(lblProgress, {});
    say(lblApplyNote, {});
    m_curve.clear();
    if (!error.isEmpty()) {
        m_answer.reset();
        say(lblCertificate, QStringLiteral("Не рассчитано"));
        say(lblResult, groupDigits(error));
        drawCurve();
        updateApply();
        return;
    }
    m_answer = std::make_unique<MixAnswer>(answer);
    showAnswer();
    drawCurve();
    updateApply();
    // A stopped search or an unreachable goal gets no curve; the curve is worked out from the
    // answer's battle and question.
    if (!answer.stopped && answer.state != MixAnswer::State::Unreachable)
        startCurve();
}

void MixPanel::showAnswer()
{
    const MixAnswer &a = *m_answer;
    const MixRequest &r = m_answerRequest;
    const QString objective = objectiveName(r.objective, r.turns);
    QString certificate;
    switch (a.state) {
    case MixAnswer::State::Optimal:
        certificate =
            QStringLiteral("Оптимум доказан: ни один состав в заданных пределах, дешевле этого по «%1», не достигает "
                           "цели")
                .arg(objective);
        break;
    case MixAnswer::State::BestFound:
        certificate =
            QStringLiteral("Лучший найденный; нижняя граница %1 (разрыв до неё %2): %3")
                .arg(groupedNumber(a.lowerBound), percentText(a.gapPercent().value_or(0)), groupDigits(a.reason));
        break;
    case MixAnswer::State::NoneFound:
        certificate =
            QStringLiteral("Не найден; нижняя граница %1: %2").arg(groupedNumber(a.lowerBound), groupDigits(a.reason));
        break;
    case MixAnswer::State::Unreachable:
        certificate = QStringLiteral("Недостижимо: %1").arg(groupDigits(a.reason));
        break;
    }
    say(lblCertificate, certificate);
    if (a.state != MixAnswer::State::Optimal && a.state != MixAnswer::State::BestFound) {
        say(lblResult, {});
        return;
    }
    QStringList lines;
    if (a.unitsAdded == 0)
        lines << QStringLiteral("Цель уже достигнута: добавлять ничего не нужно");
    else
        lines << QStringLiteral("Добавить: %1 (всего %2)").arg(mixText(a.added), groupedNumber(a.unitsAdded));
    lines << QStringLiteral("Найм %1, содержание %2; «%3»: %4")
                 .arg(groupedNumber(a.hireCost), groupedNumber(a.upkeep), objective, groupedNumber(a.objective));
    lines << QStringLiteral("Битва: %1; %2")
                 .arg(sideLoss(QStringLiteral("атака"), a.value.attack),
                      sideLoss(QStringLiteral("защита"), a.value.defence));
    if (!a.bestSingleObjective) {
        lines << QStringLiteral("Ни один тип в одиночку не достигает цели в своих пределах");
    } else {
        const QString single = a.bestSingleOrdinal >= 1 && std::size_t(a.bestSingleOrdinal) <= m_typeNames.size()
                                   ? m_typeNames[std::size_t(a.bestSingleOrdinal - 1)]
                                   : QString::number(a.bestSingleOrdinal);
        const std::int64_t best = *a.bestSingleObjective;
        // For a best single-type price of 1000 and a mix price of 800, the line reads 200 cheaper,
        // which is 20%.
        if (a.objective < best)
            lines << QStringLiteral("На %1 (%2) дешевле лучшего ответа одним типом («%3»: %4)")
                         .arg(groupedNumber(best - a.objective),
                              percentText(100.0 * double(best - a.objective) / double(best)), single,
                              groupedNumber(best));
        else
            // Only a proven optimum says that no mix at all beats the single type.
            lines << (a.state == MixAnswer::State::Optimal
                          ? QStringLiteral("Ни один состав не дешевле лучшего ответа одним типом («%1»: %2)")
                          : QStringLiteral("Найденный состав не дешевле лучшего ответа одним типом («%1»: %2)"))
                         .arg(single, groupedNumber(best));
    }
    say(lblResult, lines.join(u'\n'));
}

void MixPanel::startCurve()
{
    auto run = std::make_shared<Run>();
    m_current = run;
    const quint64 id = ++m_run;
    // The curve counts as a run of the answer's battle and question, so only a change to those
    // cancels it.
    m_runInput = m_answerInput;
    m_runRequest = m_answerRequest;
    m_curveRunning = true;
    // It can take seconds where the search took a fraction of one: "Стоп" keeps the points so far.
    btStop->setEnabled(true);
    drawCurve();
    MixOptions options = m_options;
    options.cancel = &run->cancel;
    m_pool.start([this, run, id, input = m_answerInput, request = m_answerRequest, options] {
        std::vector<MixCurvePoint> curve;
        try {
            // Any Error leaves the curve empty, and the chart then says it has no points.
            curve = mixCurve(input, request, 20, options);
        } catch (const Error &) {
            curve.clear();
        }
        QMetaObject::invokeMethod(
            this, [this, id, curve = std::move(curve)] { curveDone(id, curve); }, Qt::QueuedConnection);
    });
}

void MixPanel::curveDone(quint64 run, const std::vector<MixCurvePoint> &curve)
{
    if (run != m_run)
        return;
    m_curveRunning = false;
    btStop->setEnabled(false);
    m_current.reset();
    m_curve = curve;
    drawCurve();
}

void MixPanel::drawCurve()
{
    // A new chart is built each time and swapped in. setChart hands the old chart back to the
    // caller, so it is deleted after the swap.
    auto *chart = new QChart;
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->legend()->setFont(font());
    chart->setTitleFont(font());
    auto *proven = new QLineSeries;
    proven->setName(QStringLiteral("оптимум доказан"));
    auto *provenDots = new QScatterSeries;
    provenDots->setMarkerSize(7);
    provenDots->setColor(proven->color());
    auto *open = new QScatterSeries;
    open->setName(QStringLiteral("не доказано"));
    open->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    open->setMarkerSize(9);
    open->setColor(QColor(220, 120, 0));
    double low = 0, high = 0, top = 0;
    bool any = false;
    for (const MixCurvePoint &p : m_curve) {
        // Points with no mix found are left off. The line joins every point that has a mix, while
        // the markers tell proven points (dots) from points not proven (squares).
        if (p.answer.state != MixAnswer::State::Optimal && p.answer.state != MixAnswer::State::BestFound)
            continue;
        const double y = double(p.answer.objective);
        // low is the first kept point's percent and high the last's; the x axis spans them.
        if (!any)
            low = p.percent;
        high = p.percent;
        top = std::max(top, y);
        any = true;
        proven->append(p.percent, y);
        (p.answer.state == MixAnswer::State::Optimal ? provenDots : open)->append(p.percent, y);
    }
    if (!any) {
        chart->setTitle(m_curveRunning ? QStringLiteral("Считается цена каждого уровня цели…")
                        : m_answer ? QStringLiteral("Нет точек: состав не найден или поиск остановлен")
                                   : QStringLiteral("Цена каждого уровня цели появится после поиска"));
        chart->legend()->hide();
    } else {
        chart->addSeries(proven);
        chart->addSeries(provenDots);
        chart->addSeries(open);
        // The dots share the line's colour, and their legend entry is hidden, so the line and its
        // dots show as one entry.
        chart->legend()->markers(provenDots).constFirst()->setVisible(false);
        const Goal &g = m_answerRequest.goal;
        auto *x = axis(low, high, 5,
                       QStringLiteral("Потери %1, %")
                           .arg(g.measured == Side::Attack ? QStringLiteral("атаки") : QStringLiteral("защиты")),
                       font(), true);
        auto *y = axis(0, top, 4,
                       QStringLiteral("Цена: %1").arg(objectiveName(m_answerRequest.objective, m_answerRequest.turns)),
                       font(), false);
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        for (QAbstractSeries *s : chart->series()) {
            s->attachAxis(x);
            s->attachAxis(y);
        }
        chart->legend()->setAlignment(Qt::AlignTop);
    }
    if (!any) {
        // Series never added to a chart have no owner, so they are deleted here.
        delete proven;
        delete provenDots;
        delete open;
    }
    QChart *old = chCurve->chart();
    chCurve->setChart(chart);
    delete old;
}

bool MixPanel::answerCurrent() const
{
    // An answer is never current during a search, since the search has already cleared it.
    if (!m_answer || isSearching() || !m_battleSource)
        return false;
    try {
        return m_battleSource() == m_answerInput && sameRequest(request(), m_answerRequest);
    } catch (const Error &) {
        return false;
    }
}

void MixPanel::updateApply()
{
    const bool found =
        m_answer && (m_answer->state == MixAnswer::State::Optimal || m_answer->state == MixAnswer::State::BestFound) &&
        m_answer->unitsAdded > 0;
    btApply->setEnabled(found && answerCurrent());
}

void MixPanel::btApplyClick()
{
    // Checked again on click: the battle may have changed without questionChanged being called
    // since the button was last enabled.
    updateApply();
    if (!btApply->isEnabled()) {
        if (m_answer && !answerCurrent())
            say(lblApplyNote, staleNote());
        return;
    }
    MixApplication application{m_answerInput, m_answerRequest.reinforce, {}, {}};
    for (std::size_t i = 0; i < m_answer->added.size(); ++i) {
        if (m_answer->added[i] == 0)
            continue;
        application.ordinals.push_back(m_answer->ordinals[i]);
        // The count sent is the type's total after the mix, not the number added. With 5 present
        // and 3 added, the application asks for 8.
        application.counts.push_back(m_answer->current[i] + m_answer->added[i]);
    }
    const QString what = mixText(m_answer->added);
    // Only types with something added are sent, so a type the mix leaves alone keeps its count.
    Q_EMIT applyRequested(application);
    say(lblApplyNote, QStringLiteral("Внесено в калькулятор: %1. Нажмите «Результат» в калькуляторе, чтобы "
                                     "записать потери; Ctrl+Z там отменяет весь состав")
                          .arg(what));
    updateApply();
}

} // namespace orvane
