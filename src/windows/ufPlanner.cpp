#include "windows/ufPlanner.h"

#include "battle/battlesheet.h"
#include "core/error.h"
#include "grid/accessibility.h"
#include "windows/ufBattle.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QScatterSeries>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

namespace orvane {

namespace {

QString number(std::int64_t n)
{
    return QString::number(n);
}

QString percent(double p)
{
    return QString::number(p, 'f', 2);
}

QString orDash(const std::optional<double> &v, int decimals)
{
    return v ? QString::number(*v, 'f', decimals) : QStringLiteral("—");
}

/// A read-only table whose cells a screen reader can walk one by one.
QTableWidget *readOnlyTable(const QStringList &columns, const QString &name)
{
    auto *table = new QTableWidget(0, int(columns.size()));
    table->setObjectName(name);
    nameControl(table, name);
    table->setHorizontalHeaderLabels(columns);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setTabKeyNavigation(false);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setHighlightSections(false);
    return table;
}

void setCell(QTableWidget *table, int row, int column, const QString &text, bool number = true)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(int(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft)));
    table->setItem(row, column, item);
}

bool sameInput(const BattleInput &a, const BattleInput &b)
{
    if (a.sheetOrder != b.sheetOrder || a.units.size() != b.units.size())
        return false;
    for (std::size_t i = 0; i < a.units.size(); ++i) {
        const BattleInput::Unit &x = a.units[i];
        const BattleInput::Unit &y = b.units[i];
        if (x.att != y.att || x.def != y.def || x.bonus != y.bonus || x.amountA != y.amountA ||
            x.amountD != y.amountD || x.cost != y.cost || x.upk != y.upk || x.sheetCost != y.sheetCost ||
            x.sheetUpk != y.sheetUpk)
            return false;
    }
    return true;
}

enum AnswerColumn
{
    AnswerUnit,
    AnswerAdd,
    AnswerCount,
    AnswerHire,
    AnswerUpkeep,
    AnswerLostA,
    AnswerLostD,
    AnswerNote,
};

} // namespace

TfPlanner::TfPlanner(TfMain *main, TfBattle *battleWindow)
    : TfSimple(main, QStringLiteral("Планировщик"), QSize(934, 600)),
      tblValue(readOnlyTable({QStringLiteral("Атака"), QStringLiteral("Защита")}, QStringLiteral("Стоимость битвы"))),
      lblStrength(new QLabel), lblRule(new QLabel), lblExchange(new QLabel), lblWipeOut(new QLabel),
      lblState(new QLabel), cbReinforce(new QComboBox), cbMeasured(new QComboBox), cbBound(new QComboBox),
      edPercent(new QLineEdit(QStringLiteral("100"))), lstTypes(new QListWidget),
      btSolve(new QPushButton(QStringLiteral("Подобрать"))), btApply(new QPushButton(QStringLiteral("Применить"))),
      tblAnswers(readOnlyTable({QStringLiteral("Тип юнита"), QStringLiteral("Добавить"), QStringLiteral("Итого"),
                                QStringLiteral("Найм"), QStringLiteral("Содержание"), QStringLiteral("Потери ат."),
                                QStringLiteral("Потери защ."), QStringLiteral("Итог")},
                               QStringLiteral("Ответы"))),
      cbChart(new QComboBox), tabChart(new QTabWidget), chChart(new QChartView),
      tblPoints(
          readOnlyTable({QStringLiteral("Добавлено"), QStringLiteral("Потери ат., %"), QStringLiteral("Потери защ., %"),
                         QStringLiteral("Потери найма ат."), QStringLiteral("Потери найма защ.")},
                        QStringLiteral("Точки графика"))),
      m_battleWindow(battleWindow), m_battle(battleWindow->battle)
{
    // The value of the battle: a table of per-side figures and lines for the battle as a whole.
    const QStringList measures = {QStringLiteral("Юнитов"),        QStringLiteral("Потеряно юнитов"),
                                  QStringLiteral("Потери найма"),  QStringLiteral("Экономия содержания"),
                                  QStringLiteral("Найм выживших"), QStringLiteral("Доля потерь, %")};
    tblValue->setRowCount(int(measures.size()));
    tblValue->setVerticalHeaderLabels(measures);
    tblValue->verticalHeader()->setVisible(true);
    tblValue->setSelectionMode(QAbstractItemView::NoSelection);
    tblValue->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    tblValue->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tblValue->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tblValue->setFixedHeight(tblValue->horizontalHeader()->sizeHint().height() +
                             int(measures.size()) * tblValue->verticalHeader()->defaultSectionSize() +
                             2 * tblValue->frameWidth());
    for (QLabel *label : {lblStrength, lblRule, lblExchange, lblWipeOut, lblState}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    lblState->setObjectName(QStringLiteral("lblState"));
    auto *valueBox = new QGroupBox(QStringLiteral("Стоимость битвы"));
    auto *valueLines = new QVBoxLayout;
    for (QLabel *label : {lblStrength, lblRule, lblExchange, lblWipeOut, lblState})
        valueLines->addWidget(label);
    valueLines->addStretch();
    auto *valueLayout = new QHBoxLayout(valueBox);
    valueLayout->addWidget(tblValue, 3);
    valueLayout->addLayout(valueLines, 2);

    // The solver's question.
    cbReinforce->addItems({QStringLiteral("атаку"), QStringLiteral("защиту")});
    cbMeasured->addItems({QStringLiteral("потери защиты"), QStringLiteral("потери атаки")});
    cbBound->addItems({QStringLiteral("не менее"), QStringLiteral("не более")});
    edPercent->setMaxLength(5);
    edPercent->setMaximumWidth(60);
    nameControl(lstTypes, QStringLiteral("Типы юнитов для добавления"));
    for (const auto &[widget, name] :
         std::initializer_list<std::pair<QWidget *, const char16_t *>>{{cbReinforce, u"Усилить"},
                                                                       {cbMeasured, u"Цель"},
                                                                       {cbBound, u"Граница цели"},
                                                                       {edPercent, u"Процент цели"}})
        nameControl(widget, QString::fromUtf16(name));
    auto *question = new QHBoxLayout;
    question->addWidget(new QLabel(QStringLiteral("Усилить")));
    question->addWidget(cbReinforce);
    question->addSpacing(12);
    question->addWidget(new QLabel(QStringLiteral("Цель:")));
    question->addWidget(cbMeasured);
    question->addWidget(cbBound);
    question->addWidget(edPercent);
    question->addWidget(new QLabel(QStringLiteral("%")));
    question->addStretch();
    question->addWidget(btSolve);
    question->addWidget(btApply);
    btApply->setEnabled(false);

    auto *solverBox = new QGroupBox(QStringLiteral("Подбор армии"));
    auto *solverLayout = new QGridLayout(solverBox);
    solverLayout->addLayout(question, 0, 0, 1, 2);
    solverLayout->addWidget(lstTypes, 1, 0);
    solverLayout->addWidget(tblAnswers, 1, 1);
    solverLayout->setColumnStretch(1, 1);
    lstTypes->setMaximumWidth(150);
    tblAnswers->horizontalHeader()->setSectionResizeMode(AnswerNote, QHeaderView::Stretch);

    // The chart, with its points as a table for whoever cannot see it.
    cbChart->addItems({QStringLiteral("Потери, %"), QStringLiteral("Потери найма")});
    nameControl(cbChart, QStringLiteral("Что показывает график"));
    chChart->setObjectName(QStringLiteral("chChart"));
    // A picture says nothing to a reader: the same points are a table on the next tab.
    nameControl(chChart, QStringLiteral("График потерь, его точки — на вкладке «Точки»"));
    chChart->setRenderHint(QPainter::Antialiasing);
    chChart->setMinimumHeight(140);
    tabChart->addTab(chChart, QStringLiteral("График"));
    tabChart->addTab(tblPoints, QStringLiteral("Точки"));
    if (auto *pages = tabChart->findChild<QStackedWidget *>())
        nameControl(pages, QStringLiteral("График и его точки"));
    auto *chartHead = new QHBoxLayout;
    chartHead->addWidget(new QLabel(QStringLiteral("График:")));
    chartHead->addWidget(cbChart);
    chartHead->addStretch();

    auto *layout = new QVBoxLayout(client());
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(valueBox);
    layout->addWidget(solverBox, 3);
    layout->addLayout(chartHead);
    layout->addWidget(tabChart, 2);

    // The order in which a user asks: the question, the types, the search, the answers, then the chart.
    QWidget *order[] = {cbReinforce, cbMeasured, cbBound, edPercent, lstTypes, btSolve,
                        btApply,     tblAnswers, cbChart, tabChart,  tblValue};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    fillTypes();
    setFirstControl(cbReinforce);

    connect(btSolve, &QPushButton::clicked, this, &TfPlanner::btSolveClick);
    connect(btApply, &QPushButton::clicked, this, &TfPlanner::btApplyClick);
    connect(tblAnswers, &QTableWidget::currentCellChanged, this, [this] { showChart(); });
    connect(cbChart, &QComboBox::currentIndexChanged, this, [this] { showChart(); });

    // Live: every change the sheet or the unit table shows (a count typed, a swap, a reset, a result).
    const auto refresh = [this] { RefreshValue(); };
    for (MemTable *table : {&m_battle.mdMain, m_battle.unitTable()}) {
        if (!table)
            continue;
        connect(table, &MemTable::rowChanged, this, refresh);
        connect(table, &MemTable::rowInserted, this, refresh);
        connect(table, &MemTable::tableReset, this, refresh);
    }
    RefreshValue();
}

void TfPlanner::fillTypes()
{
    lstTypes->clear();
    BattleInput input;
    try {
        input = m_battle.PeekInput();
    } catch (const Error &) {
        return; // the value panel says what is wrong
    }
    for (std::size_t i = 0; i < input.units.size(); ++i) {
        auto *item = new QListWidgetItem(input.units[i].name, lstTypes);
        item->setData(Qt::UserRole, int(i + 1));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Checked);
    }
}

void TfPlanner::RefreshValue()
{
    try {
        const BattleInput input = m_battle.PeekInput();
        m_value = battleValue(input);
        // A unit type renamed in its window is listed by its new name; what is checked stays checked.
        for (int i = 0; i < lstTypes->count() && std::size_t(i) < input.units.size(); ++i) {
            if (lstTypes->item(i)->text() != input.units[std::size_t(i)].name)
                lstTypes->item(i)->setText(input.units[std::size_t(i)].name);
        }
    } catch (const Error &e) {
        m_value = BattleValue{};
        m_value.state = BattleValue::State::Refused;
        m_value.reason = e.message();
    }
    const bool decided = m_value.state == BattleValue::State::Decided;
    for (int column = 0; column < 2; ++column) {
        const SideValue &side = column == 0 ? m_value.attack : m_value.defence;
        const QStringList cells = {number(side.units),
                                   decided ? number(side.unitsLost) : QStringLiteral("—"),
                                   decided ? number(side.hireLost) : QStringLiteral("—"),
                                   decided ? number(side.upkeepSaved) : QStringLiteral("—"),
                                   decided ? number(side.hireSurvivors) : QStringLiteral("—"),
                                   decided ? percent(side.fractionPercent()) : QStringLiteral("—")};
        for (int row = 0; row < cells.size(); ++row)
            setCell(tblValue, row, column, cells.at(row));
    }
    if (decided) {
        lblStrength->setText(
            QStringLiteral("Сила атаки (SA): %1; сила защиты (SD): %2")
                .arg(QString::number(m_value.outcome.sa, 'f', 0), QString::number(m_value.outcome.sd, 'f', 0)));
        lblRule->setText(QStringLiteral("Правило: %1").arg(ruleText(m_value.outcome.rule)));
    } else {
        lblStrength->setText(QStringLiteral("Сила атаки (SA): —; сила защиты (SD): —"));
        lblRule->setText(QStringLiteral("Правило: —"));
    }
    lblExchange->setText(QStringLiteral("Соотношение обмена (потери найма защиты ÷ потери найма атаки): %1")
                             .arg(orDash(m_value.exchangeRatio(), 2)));
    lblWipeOut->setText(QStringLiteral("До разгрома защиты: SA² ÷ (5 · SD²) = %1 (разгром с 1)")
                            .arg(orDash(m_value.wipeOutRatio(), 3)));
    lblState->setText(decided ? QString()
                              : (m_value.state == BattleValue::State::Stopped ? QStringLiteral("Расчёт остановлен: %1")
                                                                              : QStringLiteral("Расчёт отклонён: %1"))
                                    .arg(m_value.reason));
}

PlanRequest TfPlanner::request() const
{
    PlanRequest r;
    r.reinforce = cbReinforce->currentIndex() == 0 ? Side::Attack : Side::Defence;
    r.goal.measured = cbMeasured->currentIndex() == 0 ? Side::Defence : Side::Attack;
    r.goal.bound = cbBound->currentIndex() == 0 ? Goal::Bound::AtLeast : Goal::Bound::AtMost;
    r.goal.percent = parsePercent(edPercent->text());
    for (int i = 0; i < lstTypes->count(); ++i) {
        if (lstTypes->item(i)->checkState() == Qt::Checked)
            r.ordinals.push_back(lstTypes->item(i)->data(Qt::UserRole).toInt());
    }
    return r;
}

void TfPlanner::btSolveClick()
{
    guarded([this] {
        // The request is checked before anything is cleared, so a refusal leaves the last answers in place.
        const PlanRequest r = request();
        const BattleInput input = m_battle.PeekInput();
        std::vector<PlanAnswer> answers = solvePlan(input, r);
        m_answers = std::move(answers);
        m_answersFor = r.reinforce;
        m_solvedInput = input;
        showAnswers();
    });
}

void TfPlanner::showAnswers()
{
    const QSignalBlocker block(tblAnswers);
    tblAnswers->setRowCount(int(m_answers.size()));
    int first = -1;
    for (int row = 0; row < int(m_answers.size()); ++row) {
        const PlanAnswer &a = m_answers[std::size_t(row)];
        const bool found = a.state == PlanAnswer::State::Found;
        setCell(tblAnswers, row, AnswerUnit, a.name, false);
        setCell(tblAnswers, row, AnswerAdd, found ? number(a.added) : QStringLiteral("—"));
        setCell(tblAnswers, row, AnswerCount, found ? number(a.count()) : QStringLiteral("—"));
        setCell(tblAnswers, row, AnswerHire, found ? number(a.hireCost) : QStringLiteral("—"));
        setCell(tblAnswers, row, AnswerUpkeep, found ? number(a.upkeep) : QStringLiteral("—"));
        setCell(tblAnswers, row, AnswerLostA, found ? number(a.value.attack.unitsLost) : QStringLiteral("—"));
        setCell(tblAnswers, row, AnswerLostD, found ? number(a.value.defence.unitsLost) : QStringLiteral("—"));
        setCell(tblAnswers, row, AnswerNote,
                found ? answerStateText(a.state) : QStringLiteral("%1: %2").arg(answerStateText(a.state), a.reason),
                false);
        if (found && first < 0)
            first = row;
    }
    tblAnswers->resizeColumnsToContents();
    tblAnswers->horizontalHeader()->setSectionResizeMode(AnswerNote, QHeaderView::Stretch);
    tblAnswers->setCurrentCell(first >= 0 ? first : (m_answers.empty() ? -1 : 0), 0);
    showChart();
}

int TfPlanner::chosenAnswer() const
{
    const int row = tblAnswers->currentRow();
    return row >= 0 && row < int(m_answers.size()) ? row : -1;
}

void TfPlanner::showChart()
{
    auto *chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->legend()->setFont(font());
    chart->setTitleFont(font());
    chart->setMargins(QMargins(4, 4, 4, 4));
    m_points.clear();
    tblPoints->setRowCount(0);
    const int chosen = chosenAnswer();
    btApply->setEnabled(chosen >= 0 && m_answers[std::size_t(chosen)].state == PlanAnswer::State::Found &&
                        !m_solvedInput.units.empty());
    if (chosen >= 0) {
        const PlanAnswer &answer = m_answers[std::size_t(chosen)];
        const bool found = answer.state == PlanAnswer::State::Found;
        try {
            m_points = chartSeries(m_solvedInput, m_answersFor, answer.ordinal,
                                   found ? chartEnd(answer) : qMin<std::int64_t>(answer.maxAdded, 200));
        } catch (const Error &e) {
            chart->setTitle(e.message());
        }
        const bool money = cbChart->currentIndex() == 1;
        auto *attack = new QLineSeries;
        auto *defence = new QLineSeries;
        attack->setName(money ? QStringLiteral("Потери найма атаки") : QStringLiteral("Потери атаки, %"));
        defence->setName(money ? QStringLiteral("Потери найма защиты") : QStringLiteral("Потери защиты, %"));
        tblPoints->setRowCount(int(m_points.size()));
        for (int row = 0; row < int(m_points.size()); ++row) {
            const ChartPoint &p = m_points[std::size_t(row)];
            const double x = double(p.added);
            attack->append(x, money ? double(p.hireLostA) : p.lossPercentA);
            defence->append(x, money ? double(p.hireLostD) : p.lossPercentD);
            setCell(tblPoints, row, 0, number(p.added));
            setCell(tblPoints, row, 1, percent(p.lossPercentA));
            setCell(tblPoints, row, 2, percent(p.lossPercentD));
            setCell(tblPoints, row, 3, number(p.hireLostA));
            setCell(tblPoints, row, 4, number(p.hireLostD));
        }
        chart->addSeries(attack);
        chart->addSeries(defence);
        if (found) {
            auto *mark = new QScatterSeries;
            mark->setName(QStringLiteral("Ответ: +%1").arg(answer.added));
            mark->setMarkerSize(9);
            const SideValue &a = answer.value.attack;
            const SideValue &d = answer.value.defence;
            const double x = double(answer.added);
            mark->append(x, money ? double(a.hireLost) : a.unitsLostPercent().value_or(0));
            mark->append(x, money ? double(d.hireLost) : d.unitsLostPercent().value_or(0));
            chart->addSeries(mark);
        }
        chart->createDefaultAxes();
        for (QAbstractAxis *axis : chart->axes()) {
            axis->setLabelsFont(font());
            axis->setTitleFont(font());
            if (auto *values = qobject_cast<QValueAxis *>(axis)) {
                values->setLabelFormat(QStringLiteral("%.0f"));
                values->setTickCount(6);
            }
        }
        const QList<QAbstractAxis *> vertical = chart->axes(Qt::Vertical);
        if (!vertical.isEmpty() && !money)
            vertical.first()->setRange(0, 100);
        const QList<QAbstractAxis *> horizontal = chart->axes(Qt::Horizontal);
        if (!horizontal.isEmpty())
            horizontal.first()->setTitleText(QStringLiteral("Добавлено: %1").arg(answer.name));
        chart->setTitle(
            QStringLiteral("%1: усиление %2")
                .arg(answer.name, m_answersFor == Side::Attack ? QStringLiteral("атаки") : QStringLiteral("защиты")));
    }
    QChart *old = chChart->chart();
    chChart->setChart(chart);
    delete old;
}

void TfPlanner::btApplyClick()
{
    guarded([this] {
        const int chosen = chosenAnswer();
        if (chosen < 0 || m_answers[std::size_t(chosen)].state != PlanAnswer::State::Found)
            throw Error(QStringLiteral("Не выбран найденный ответ: сначала нажмите «Подобрать»"));
        if (!sameInput(m_battle.PeekInput(), m_solvedInput))
            throw Error(QStringLiteral("Битва изменилась после подбора: нажмите «Подобрать» ещё раз"));
        const PlanAnswer &answer = m_answers[std::size_t(chosen)];
        MemTable &sheet = m_battle.mdMain;
        const int rUnit = sheet.requireField(QStringLiteral("R_UNIT"));
        int row = -1;
        for (int r = 0; r < sheet.rowCount(); ++r) {
            if (sheet.shownValue(r, rUnit).toLongLong() == answer.ordinal)
                row = r;
        }
        if (row < 0)
            throw Error(QStringLiteral("В листе битвы нет строки «%1»").arg(answer.name));
        // As typing it would: the row becomes current, the count is set (its sums follow), the row is committed.
        sheet.moveTo(row);
        sheet.setInteger(m_answersFor == Side::Attack ? QStringLiteral("AMOUNT_A") : QStringLiteral("AMOUNT_D"),
                         answer.count());
        sheet.post();
        // The answers were worked out for the battle as it was: applying another one needs a new search.
        m_solvedInput = BattleInput{};
        btApply->setEnabled(false);
    });
}

} // namespace orvane
