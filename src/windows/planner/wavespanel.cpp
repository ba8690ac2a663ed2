/*
 * The waves tab: works out a chain of waves from the source's battle and shows it as a table read
 * in place by a model, as a chart, and as stop and fewest-waves lines; separately it searches each
 * unit type for the fewest units per wave on a worker thread. A chain of at most inlineWaves waves
 * is worked out at once; a longer one goes to one thread at a time, the newest request parked in
 * m_chainWaiting and a generation counter dropping results overtaken by later ones. The search has
 * its own thread, cancel flag and generation; progress and results return as queued calls, so
 * widgets are touched only on the user-interface thread. inputChanged(), a new search and the
 * destructor cancel it.
 */
#include "windows/planner/wavespanel.h"

#include "battle/battlesheet.h"
#include "core/error.h"
#include "grid/accessibility.h"

#include <QAbstractTableModel>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>
#include <QValueAxis>

namespace orvane {

namespace {

// One static locale for all numbers here, so table, spin boxes and chart group digits in the same
// way.
const QLocale &russian()
{
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}

// Whole numbers with Russian digit grouping, as 10000 becomes "10 000".
QString number(std::int64_t n)
{
    return russian().toString(qlonglong(n));
}

QString percent(const std::optional<double> &p)
{
    // Two decimals, or a dash when a percent cannot be worked out.
    return p ? russian().toString(*p, 'f', 2) : QStringLiteral("—");
}

// Column order of the waves table; data() and the captions in headerData() both follow it.
enum RowColumn
{
    ColWave,
    ColBeforeA,
    ColLostA,
    ColLeftA,
    ColPercentA,
    ColBeforeD,
    ColLostD,
    ColLeftD,
    ColPercentD,
    ColHireA,
    ColHireD,
    ColHireTotalA,
    ColHireTotalD,
    ColTotalPercentA,
    ColTotalPercentD,
    ColCount
};

/// Runs of waves the chart draws at most, two points each.
constexpr std::size_t chartRuns = 1000;

enum PerWaveColumn
{
    PwUnit,
    PwAdd,
    PwCount,
    PwHire,
    PwWaves,
    PwNote,
    PwColumns
};

// A new item per call; setItem() deletes whatever item the cell held before.
void setCell(QTableWidget *table, int row, int column, const QString &text, bool isNumber = true)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignVCenter | (isNumber ? Qt::AlignRight : Qt::AlignLeft));
    table->setItem(row, column, item);
}

// With an & in its text, Alt and that letter move the focus to the buddy.
QLabel *buddyLabel(const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

} // namespace

/// The chain's rows, read where they are; a chain of 10,000 waves makes no item per cell.
class WaveRowsModel final : public QAbstractTableModel
{
public:
    // Keeps only a pointer to the panel's chain and reads its rows live: after each replacement of
    // the chain, reload() must run before a view asks for data.
    explicit WaveRowsModel(const WaveChain *chain, QObject *parent) : QAbstractTableModel(parent), m_chain(chain) {}

    void reload()
    {
        // Nothing changes between the calls; the reset only makes views forget the old rows and
        // ask again for count and data.
        beginResetModel();
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_chain->rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : ColCount; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // A row past the chain's end reads as empty rather than indexing the vector.
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        // Every column holds figures, so every cell is right-aligned.
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        const WaveRow &r = m_chain->rows[std::size_t(index.row())];
        switch (index.column()) {
        case ColWave:
            return number(r.wave);
        case ColBeforeA:
            return number(r.attack.before);
        case ColLostA:
            return number(r.attack.lost);
        case ColLeftA:
            return number(r.attack.left);
        case ColPercentA:
            return percent(r.attack.lossPercent());
        case ColBeforeD:
            return number(r.defence.before);
        case ColLostD:
            return number(r.defence.lost);
        case ColLeftD:
            return number(r.defence.left);
        case ColPercentD:
            return percent(r.defence.lossPercent());
        case ColHireA:
            return number(r.attack.hireLost);
        case ColHireD:
            return number(r.defence.hireLost);
        case ColHireTotalA:
            return number(r.attack.hireLostTotal);
        case ColHireTotalD:
            return number(r.defence.hireLostTotal);
        case ColTotalPercentA:
            return percent(r.attack.lossPercentTotal());
        case ColTotalPercentD:
            return percent(r.defence.lossPercentTotal());
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        // Two lines: the side, then the figure; one line each would make the table wider than the window.
        static const char16_t *const captions[ColCount] = {u"Волна",
                                                           u"Атака\nбыло",
                                                           u"Атака\nпотери",
                                                           u"Атака\nосталось",
                                                           u"Атака\nпотери, %",
                                                           u"Защита\nбыло",
                                                           u"Защита\nпотери",
                                                           u"Защита\nосталось",
                                                           u"Защита\nпотери, %",
                                                           u"Потери найма\nатаки",
                                                           u"Потери найма\nзащиты",
                                                           u"Всего потери\nнайма ат.",
                                                           u"Всего потери\nнайма защ.",
                                                           u"Всего потери\nатаки, %",
                                                           u"Всего потери\nзащиты, %"};
        // A section outside the columns has no caption.
        return section >= 0 && section < ColCount ? QString::fromUtf16(captions[section]) : QVariant();
    }

private:
    const WaveChain *m_chain;
};

WavesPanel::WavesPanel(const WavesSource *source, QWidget *parent)
    : QWidget(parent), cbKind(new QComboBox), sbLimit(new QSpinBox),
      chGoal(new QCheckBox(QStringLiteral("&Остановить по цели"))),
      btChain(new QPushButton(QStringLiteral("&Рассчитать волны"))), lblStop(new QLabel), lblFewest(new QLabel),
      tvRows(new QTableView), btSurvivors(new QPushButton(QStringLiteral("&Выжившие в лист"))), chWaves(new QChartView),
      sbWaves(new QSpinBox), btSearch(new QPushButton(QStringLiteral("&Подобрать на волну"))),
      btStop(new QPushButton(QStringLiteral("&Стоп"))), pbSearch(new QProgressBar), tblPerWave(new QTableWidget),
      m_source(source), m_model(new WaveRowsModel(&m_chain, this))
{
    cbKind->addItems({chainKindText(ChainKind::FreshWaves), chainKindText(ChainKind::ToTheEnd)});
    // The limit spin box and the search's wave count share the same range of 1 to maxWaveLimit.
    sbLimit->setRange(1, maxWaveLimit);
    sbLimit->setValue(defaultWaveLimit);
    sbLimit->setGroupSeparatorShown(true);
    // The locale gives the spin box the same digit grouping as the table.
    sbLimit->setLocale(russian());
    chGoal->setChecked(true);
    sbWaves->setRange(1, maxWaveLimit);
    sbWaves->setValue(10);
    sbWaves->setGroupSeparatorShown(true);
    sbWaves->setLocale(russian());
    for (QLabel *label : {lblStop, lblFewest}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    lblStop->setObjectName(QStringLiteral("lblStop"));
    lblFewest->setObjectName(QStringLiteral("lblFewest"));

    tvRows->setModel(m_model);
    tvRows->setObjectName(QStringLiteral("tvRows"));
    nameControl(tvRows, QStringLiteral("Волны по порядку"));
    tvRows->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvRows->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table for the next control instead of walking cells, so the tab order set
    // below holds.
    tvRows->setTabKeyNavigation(false);
    tvRows->verticalHeader()->setVisible(false);
    tvRows->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One fixed row height, so the view never measures 10,000 rows one by one.
    tvRows->verticalHeader()->setDefaultSectionSize(tvRows->fontMetrics().height() + 6);
    tvRows->horizontalHeader()->setHighlightSections(false);
    // Enabled only while a wave of the chain is current.
    btSurvivors->setEnabled(false);

    chWaves->setObjectName(QStringLiteral("chWaves"));
    // A picture says nothing to a reader: the same figures are the table's.
    nameControl(chWaves, QStringLiteral("График волн, его числа — в таблице волн"));
    chWaves->setRenderHint(QPainter::Antialiasing);
    chWaves->setMinimumHeight(140);

    tblPerWave->setColumnCount(PwColumns);
    tblPerWave->setHorizontalHeaderLabels({QStringLiteral("Тип юнита"), QStringLiteral("Добавить в волну"),
                                           QStringLiteral("Итого в волне"), QStringLiteral("Найм на волну"),
                                           QStringLiteral("Цель после волны"), QStringLiteral("Итог")});
    tblPerWave->setObjectName(QStringLiteral("tblPerWave"));
    nameControl(tblPerWave, QStringLiteral("Наименьшее число юнитов в волне"));
    // The answers are read-only.
    tblPerWave->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblPerWave->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblPerWave->setTabKeyNavigation(false);
    tblPerWave->verticalHeader()->setVisible(false);
    tblPerWave->horizontalHeader()->setStretchLastSection(true);
    btStop->setEnabled(false);
    // A placeholder range until a search sets it to its number of types; "%v из %m" reads "0 из 1"
    // meanwhile.
    pbSearch->setRange(0, 1);
    pbSearch->setValue(0);
    pbSearch->setFormat(QStringLiteral("%v из %m"));
    nameControl(pbSearch, QStringLiteral("Ход подбора"));

    // The chain: its kind, its limit, whether the goal ends it.
    auto *head = new QHBoxLayout;
    head->addWidget(buddyLabel(QStringLiteral("&Вид:"), cbKind));
    head->addWidget(cbKind);
    head->addSpacing(12);
    head->addWidget(buddyLabel(QStringLiteral("&Предел волн:"), sbLimit));
    head->addWidget(sbLimit);
    head->addSpacing(12);
    head->addWidget(chGoal);
    head->addStretch();
    head->addWidget(btChain);

    auto *rowsPage = new QWidget;
    auto *rowsLayout = new QVBoxLayout(rowsPage);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->addWidget(tvRows);
    auto *rowsFoot = new QHBoxLayout;
    rowsFoot->addStretch();
    rowsFoot->addWidget(btSurvivors);
    rowsLayout->addLayout(rowsFoot);
    auto *tabs = new QTabWidget;
    tabs->addTab(rowsPage, QStringLiteral("Таблица"));
    tabs->addTab(chWaves, QStringLiteral("График"));
    nameTabs(tabs, QStringLiteral("Волны: таблица и график"));

    // The fewest units per wave.
    auto *searchBox =
        new QGroupBox(QStringLiteral("Наименьшее число юнитов в волне (добавляются к атаке каждой волны)"));
    auto *searchHead = new QHBoxLayout;
    searchHead->addWidget(buddyLabel(QStringLiteral("Цель за &волн:"), sbWaves));
    searchHead->addWidget(sbWaves);
    searchHead->addWidget(btSearch);
    searchHead->addWidget(btStop);
    searchHead->addWidget(pbSearch, 1);
    auto *searchLayout = new QVBoxLayout(searchBox);
    searchLayout->addLayout(searchHead);
    searchLayout->addWidget(tblPerWave);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(head);
    layout->addWidget(lblStop);
    layout->addWidget(lblFewest);
    layout->addWidget(tabs, 3);
    layout->addWidget(searchBox, 2);

    // Tab goes through the controls in this order, each pair linked in turn.
    QWidget *order[] = {cbKind,      sbLimit, chGoal,   btChain, tabs,      tvRows,
                        btSurvivors, sbWaves, btSearch, btStop,  tblPerWave};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    connect(btChain, &QPushButton::clicked, this, &WavesPanel::btChainClick);
    connect(btSurvivors, &QPushButton::clicked, this, &WavesPanel::btSurvivorsClick);
    connect(btSearch, &QPushButton::clicked, this, &WavesPanel::btSearchClick);
    connect(btStop, &QPushButton::clicked, this, &WavesPanel::btStopClick);
    // The survivors button follows the current row, and chosenRow() makes a row beyond the chain
    // count as none.
    connect(tvRows->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { btSurvivors->setEnabled(chosenRow() >= 0); });
    lblStop->setText(QStringLiteral("Нажмите «Рассчитать волны»"));
    // The initial empty chain still gets its widths, an empty chart and an empty answer table.
    fitColumns();
    showChart();
    showPerWave();
}

WavesPanel::~WavesPanel()
{
    // The worker lambdas capture this, so both threads are stopped or waited for before the panel
    // goes.
    if (m_cancel)
        m_cancel->store(true);
    if (m_thread)
        m_thread->wait();
    if (m_chainThread)
        m_chainThread->wait(); // a chain has no stop, but ends within tens of milliseconds
}

// -1 when there is no current index or it lies beyond the chain, as after a shorter chain replaces
// a longer one.
int WavesPanel::chosenRow() const
{
    const int row = tvRows->currentIndex().isValid() ? tvRows->currentIndex().row() : -1;
    return row >= 0 && row < int(m_chain.rows.size()) ? row : -1;
}

void WavesPanel::btChainClick()
{
    // A click passes fromClick as true, so a refusal later goes to reportError() instead of the
    // label.
    guarded([this] { chainNow(true); });
}

// The live path: an Error thrown while the job is built, such as an incomplete question while
// "Остановить по цели" is checked, is shown in the label instead of a box.
void WavesPanel::refresh()
{
    try {
        chainNow(false);
    } catch (const Error &e) {
        chainRefused(e.message(), false);
    }
}

void WavesPanel::chainRefused(const QString &message, bool fromClick)
{
    if (fromClick) {
        reportError(message);
        return;
    }
    // Followed live, a battle the resolution refuses is said here; the box is for a click.
    m_chain = {};
    m_chainInput = {};
    showChain();
    lblStop->setText(QStringLiteral("Не рассчитать: %1").arg(message));
    lblFewest->clear();
}

/// What one calculation of the chain needs, read from the source on the user-interface thread.
struct WavesPanel::ChainJob
{
    BattleInput input;
    ChainRequest request;
    std::optional<Goal> asked; ///< the planner's goal, for the fewest fresh waves; none when the question is incomplete
    bool fromClick = false;
};

/// What it gives: the chain, the fewest fresh waves, or why it was refused.
struct WavesPanel::ChainWork
{
    WaveChain chain;
    std::optional<FewestWaves> fewest;
    QString error;
};

// Reads only the job and produces a result, touching no widget or member, so it runs on either
// thread.
WavesPanel::ChainWork WavesPanel::work(const ChainJob &job)
{
    ChainWork done;
    done.chain = runChain(job.input, job.request);
    // Three cases: the goal stops a fresh chain, so the chain itself answers; a fresh chain
    // without the stop reuses the computed chain; any other kind works from the battle alone. With
    // no goal, fewest stays empty.
    if (job.asked && job.request.kind == ChainKind::FreshWaves && job.request.goal) {
        // The chain shown is the one that answers: its first wave meeting the goal, or why it ended.
        done.fewest = FewestWaves{done.chain.goalWave(), done.chain.goalWave() ? QString() : done.chain.stopText};
    } else if (job.asked && job.request.kind == ChainKind::FreshWaves) {
        done.fewest = fewestWaves(done.chain, job.input, *job.asked, job.request.limit);
    } else if (job.asked) {
        done.fewest = fewestWaves(job.input, *job.asked, job.request.limit);
    }
    return done;
}

void WavesPanel::chainNow(bool fromClick)
{
    ChainJob job;
    job.input = m_source->wavesBattle();
    // Index 0 is FreshWaves because of the item order in the constructor.
    job.request.kind = cbKind->currentIndex() == 0 ? ChainKind::FreshWaves : ChainKind::ToTheEnd;
    job.request.limit = sbLimit->value();
    job.fromClick = fromClick;
    // The planner's question is needed to stop at its goal; without that, a question not yet complete only
    // leaves the fewest waves unanswered.
    if (chGoal->isChecked()) {
        // With the stop on, an incomplete question throws to the caller; with it off, a throw only
        // leaves asked empty.
        job.asked = m_source->wavesQuestion().goal;
        job.request.goal = job.asked;
    } else {
        try {
            job.asked = m_source->wavesQuestion().goal;
        } catch (const Error &) {
        }
    }
    // A short chain is worked out at once; a long one (up to two chains of 10,000 resolutions, tens of
    // milliseconds) on a thread of its own, so that typing in the calculator while the page follows it never waits.
    if (job.request.limit <= inlineWaves) {
        // A long chain still running or waiting is for an older question.
        ++m_chainGeneration;
        // Dropping a parked job keeps it from replacing this shorter answer when the running chain
        // returns.
        m_chainWaiting.reset();
        m_chainBusy = false;
        showWork(job, work(job));
        return;
    }
    // Handed over by move: the job carries the whole battle input.
    startChain(std::move(job));
}

void WavesPanel::startChain(ChainJob job)
{
    // Each started or parked request gets a new generation; only a result of the latest one is
    // shown.
    const std::uint64_t generation = ++m_chainGeneration;
    lblStop->setText(QStringLiteral("Рассчитываю волны…"));
    // The rows on screen belong to an older chain while this one runs, so survivors cannot be
    // taken from them.
    btSurvivors->setEnabled(false);
    m_chainBusy = true;
    if (m_chainThread) {
        // One chain at a time: the newest question waits for the running one and is all that is shown.
        m_chainWaiting = std::make_unique<ChainJob>(std::move(job));
        return;
    }
    // The job is copied into the thread; an Error thrown by the work becomes the result's error
    // text instead of leaving the thread.
    QThread *thread = QThread::create([this, generation, job] {
        // The thread passes itself back so chainDone() can tell whether it is still the current
        // chain thread.
        QThread *const self = QThread::currentThread();
        ChainWork done;
        try {
            done = work(job);
        } catch (const Error &e) {
            done.error = e.message();
        }
        // Queued, so chainDone() runs on the panel's thread after the worker has handed over its
        // result.
        QMetaObject::invokeMethod(
            this,
            [this, self, generation, job, done = std::move(done)]() mutable {
                chainDone(self, generation, job, std::move(done));
            },
            Qt::QueuedConnection);
    });
    // Parented to the panel so an unfinished thread object goes with it; the finished handler
    // deletes it earlier.
    thread->setParent(this);
    // Clears the pointer only if no newer thread has taken its place.
    connect(thread, &QThread::finished, this, [this, thread] {
        if (m_chainThread == thread)
            m_chainThread = nullptr;
        thread->deleteLater();
    });
    m_chainThread = thread;
    thread->start();
}

void WavesPanel::chainDone(QThread *thread, std::uint64_t generation, const ChainJob &job, ChainWork done)
{
    if (m_chainThread == thread) {
        thread->wait(); // it has only to return: this was its last word
        // Clearing the pointer at once lets startChain() below start a new thread instead of
        // parking the job again.
        m_chainThread = nullptr;
    }
    // Parking bumped the generation, so this result is already stale; the parked job runs and this
    // one is dropped.
    if (m_chainWaiting) {
        std::unique_ptr<ChainJob> next = std::move(m_chainWaiting);
        startChain(std::move(*next));
        return;
    }
    // Neither busy nor finished are touched for a stale result.
    if (generation != m_chainGeneration)
        return; // a short chain asked since is shown already
    m_chainBusy = false;
    if (!done.error.isEmpty())
        chainRefused(done.error, job.fromClick);
    else
        showWork(job, std::move(done));
    // Emitted only when a long chain's result, answer or refusal, has been applied.
    Q_EMIT chainFinished();
}

void WavesPanel::showWork(const ChainJob &job, ChainWork done)
{
    // The input is kept to check in btSurvivorsClick() that the battle has not changed since.
    m_chain = std::move(done.chain);
    m_chainInput = job.input;
    lblStop->setText(QStringLiteral("Остановка: %1").arg(m_chain.stopText));
    // No fewest means no goal; waves given means met; otherwise the reason from the search or the
    // chain is shown.
    if (!done.fewest)
        lblFewest->setText(QStringLiteral("Наименьшее число свежих волн: цель не задана"));
    else if (done.fewest->waves)
        lblFewest->setText(QStringLiteral("Наименьшее число свежих волн для цели «%1»: %2")
                               .arg(job.asked->text(), number(*done.fewest->waves)));
    else
        lblFewest->setText(
            QStringLiteral("Цель «%1» не достигается свежими волнами: %2").arg(job.asked->text(), done.fewest->reason));
    showChain();
}

void WavesPanel::showChain()
{
    m_model->reload();
    fitColumns();
    if (!m_chain.rows.empty()) {
        // The view lays its rows out later; until then its scroll range is the old chain's, and the last wave of a
        // longer one would be scrolled to where the old one ended.
        tvRows->doItemsLayout();
        const QModelIndex last = m_model->index(int(m_chain.rows.size()) - 1, 0);
        // The last wave becomes current, which also enables the survivors button.
        tvRows->setCurrentIndex(last);
        tvRows->scrollTo(last);
    }
    btSurvivors->setEnabled(chosenRow() >= 0);
    showChart();
}

void WavesPanel::fitColumns()
{
    // Measuring every cell of 10,000 rows lays out their text and takes far longer than the chain itself. The
    // widest figure of each column is known: counts never exceed the first wave's, a wave's hire loss never the
    // last total, and digits are equally wide; so a few texts set every width.
    const QFontMetrics metrics(tvRows->font());
    // Twice the focus frame margin plus 10 pixels around the text.
    const int padding = 2 * tvRows->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tvRows) + 10;
    // "100,00" is the widest percent and the width every column gets while the chain is empty.
    std::vector<QString> widest(ColCount, QStringLiteral("100,00"));
    if (!m_chain.rows.empty()) {
        const WaveRow &first = m_chain.rows.front();
        const WaveRow &last = m_chain.rows.back();
        widest[ColWave] = number(last.wave);
        for (const int c : {ColBeforeA, ColLostA, ColLeftA})
            widest[std::size_t(c)] = number(first.attack.before);
        for (const int c : {ColBeforeD, ColLostD, ColLeftD})
            widest[std::size_t(c)] = number(first.defence.before);
        for (const int c : {ColHireA, ColHireTotalA})
            widest[std::size_t(c)] = number(last.attack.hireLostTotal);
        for (const int c : {ColHireD, ColHireTotalD})
            widest[std::size_t(c)] = number(last.defence.hireLostTotal);
    }
    // The header's own hint wins when its two-line caption is wider than the figures.
    for (int c = 0; c < ColCount; ++c)
        tvRows->setColumnWidth(c, std::max(tvRows->horizontalHeader()->sectionSizeHint(c),
                                           metrics.horizontalAdvance(widest[std::size_t(c)]) + padding));
}

void WavesPanel::showChart()
{
    // A new chart each time; the old one is deleted only after the view holds the new one.
    auto *chart = new QChart;
    chart->setLocalizeNumbers(true);
    chart->setLocale(russian());
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setFont(font());
    chart->setMargins(QMargins(4, 4, 4, 4));
    const auto newSeries = [&](const QString &name) {
        auto *s = new QLineSeries;
        s->setName(name);
        chart->addSeries(s);
        return s;
    };
    QLineSeries *leftA = newSeries(QStringLiteral("Осталось юнитов атаки"));
    QLineSeries *leftD = newSeries(QStringLiteral("Осталось юнитов защиты"));
    QLineSeries *hireA = newSeries(QStringLiteral("Потери найма атаки, всего"));
    QLineSeries *hireD = newSeries(QStringLiteral("Потери найма защиты, всего"));
    // Starting at 1 keeps each vertical axis a real range when the chain is empty or all zero.
    double most = 1;
    double mostHire = 1;
    // Each series takes its points at once: a point appended one by one redraws the whole line every time. A long
    // chain has more waves than the chart has pixels: each run of waves keeps its lowest and its highest point
    // (in wave order), which draws the same line with a few thousand points.
    const std::size_t count = m_chain.rows.size();
    // Rounds up so that there are never more than chartRuns runs: 10,000 waves give (10,000 + 999)
    // ÷ 1,000 = 10 waves a run, 500 waves one wave a run.
    const std::size_t run = std::max<std::size_t>(1, (count + chartRuns - 1) / chartRuns);
    QList<QPointF> points[4];
    for (QList<QPointF> &p : points)
        p.reserve(qsizetype(2 * std::min(count, chartRuns) + 2));
    const auto value = [](const WaveRow &r, int series) {
        switch (series) {
        case 0:
            return double(r.attack.left);
        case 1:
            return double(r.defence.left);
        case 2:
            return double(r.attack.hireLostTotal);
        default:
            return double(r.defence.hireLostTotal);
        }
    };
    for (std::size_t begin = 0; begin < count; begin += run) {
        const std::size_t end = std::min(count, begin + run);
        for (int series = 0; series < 4; ++series) {
            std::size_t low = begin;
            std::size_t high = begin;
            for (std::size_t i = begin; i < end; ++i) {
                const double v = value(m_chain.rows[i], series);
                // Strict comparisons keep the first wave of a tie, so a flat run gives one point.
                low = v < value(m_chain.rows[low], series) ? i : low;
                high = v > value(m_chain.rows[high], series) ? i : high;
            }
            const auto add = [&](std::size_t i) {
                points[series].append({double(m_chain.rows[i].wave), value(m_chain.rows[i], series)});
            };
            // Added in wave order, so the line never runs backwards: with its low at wave 18 and
            // its high at wave 12, a run adds 12 then 18.
            add(std::min(low, high));
            if (low != high)
                add(std::max(low, high));
            // The top of each axis is the highest point among the series drawn on it: left counts
            // for one axis, hire totals for the other.
            most = series < 2 ? std::max(most, value(m_chain.rows[high], series)) : most;
            mostHire = series >= 2 ? std::max(mostHire, value(m_chain.rows[high], series)) : mostHire;
        }
    }
    // The last wave is always drawn, so the line ends where the table does.
    if (count > 0) {
        for (int series = 0; series < 4; ++series) {
            // Appended only when the last run's points stop short of the final wave.
            if (points[series].last().x() != double(m_chain.rows.back().wave))
                points[series].append({double(m_chain.rows.back().wave), value(m_chain.rows.back(), series)});
        }
    }
    leftA->replace(points[0]);
    leftD->replace(points[1]);
    hireA->replace(points[2]);
    hireD->replace(points[3]);
    auto *waves = new QValueAxis;
    waves->setTitleText(QStringLiteral("Волна"));
    // At least 1 to 2, so one wave or none still gives the axis a width.
    waves->setRange(1, std::max<double>(2, double(m_chain.rows.size())));
    auto *units = new QValueAxis;
    units->setTitleText(QStringLiteral("Юнитов осталось"));
    units->setRange(0, most);
    auto *hire = new QValueAxis;
    hire->setTitleText(QStringLiteral("Потери найма, всего"));
    hire->setRange(0, mostHire);
    chart->addAxis(waves, Qt::AlignBottom);
    chart->addAxis(units, Qt::AlignLeft);
    chart->addAxis(hire, Qt::AlignRight);
    for (QValueAxis *axis : {waves, units, hire}) {
        axis->setLabelFormat(QStringLiteral("%.0f"));
        axis->setLabelsFont(font());
        axis->setTitleFont(font());
    }
    // Rounds the ranges out to round tick values, after the format and fonts are set.
    units->applyNiceNumbers();
    hire->applyNiceNumbers();
    for (QLineSeries *s : {leftA, leftD, hireA, hireD}) {
        s->attachAxis(waves);
        s->attachAxis(s == leftA || s == leftD ? units : hire);
    }
    chart->setTitleFont(font());
    chart->setTitle(m_chain.rows.empty() ? QString() : chainKindText(m_chain.kind));
    QChart *old = chWaves->chart();
    // The view gives up the old chart instead of deleting it, hence the delete after the swap.
    chWaves->setChart(chart);
    delete old;
}

void WavesPanel::btSurvivorsClick()
{
    guarded([this] {
        const int row = chosenRow();
        if (row < 0)
            throw Error(QStringLiteral("Не выбрана волна: сначала нажмите «Рассчитать волны»"));
        // Survivors are written only for the battle the chain was worked out from.
        if (m_source->wavesBattle() != m_chainInput)
            throw Error(QStringLiteral("Битва изменилась после расчёта волн: нажмите «Рассчитать волны» ещё раз"));
        const WaveRow &r = m_chain.rows[std::size_t(row)];
        // The survivors of the chosen wave, per side; whoever receives them writes them.
        Q_EMIT survivorsChosen(r.leftA, r.leftD);
    });
}

// Each row's R_UNIT is a 1-based slot in both lists: R_UNIT 3 takes index 2. Rows whose slot lies
// past either list are left alone, and 0 or less turns into a huge index and is skipped too.
void WavesPanel::writeSurvivors(BattleSheet &battle, const std::vector<std::int64_t> &attack,
                                const std::vector<std::int64_t> &defence)
{
    MemTable &sheet = battle.mdMain;
    const int rUnit = sheet.requireField(QStringLiteral("R_UNIT"));
    for (int row = 0; row < sheet.rowCount(); ++row) {
        const std::size_t slot = std::size_t(sheet.shownValue(row, rUnit).toLongLong() - 1);
        if (slot >= attack.size() || slot >= defence.size())
            continue;
        // As typing them would: the row becomes current, both counts are set (the sums follow), the row is committed.
        sheet.moveTo(row);
        sheet.setInteger(QStringLiteral("AMOUNT_A"), attack[slot]);
        sheet.setInteger(QStringLiteral("AMOUNT_D"), defence[slot]);
        sheet.post();
    }
}

void WavesPanel::btSearchClick()
{
    guarded([this] {
        // Both are read first, so a question or battle that cannot be read throws before any
        // earlier search is disturbed.
        const PlanRequest question = m_source->wavesQuestion();
        const BattleInput input = m_source->wavesBattle();
        const WavePlanRequest request{question.goal, question.ordinals, sbWaves->value()};
        // The running search is cancelled and awaited before a new one takes the thread pointer
        // and the flag.
        btStopClick();
        if (m_thread)
            m_thread->wait(); // a stopped search ends within one chain
        // A new flag per search; the thread of a cancelled search keeps its own shared copy of the
        // old one.
        auto cancel = std::make_shared<std::atomic<bool>>(false);
        m_cancel = cancel;
        const std::uint64_t generation = ++m_generation;
        // One step per unit type, at least 1, since a 0 to 0 range would turn the bar into a busy
        // indicator.
        pbSearch->setRange(0, std::max<int>(1, int(request.ordinals.size())));
        pbSearch->setValue(0);
        m_answers.clear();
        showPerWave();
        // The search works on its own copies; what it finds comes back as events to this panel.
        QThread *thread = QThread::create([this, cancel, generation, input, request] {
            std::vector<WaveAnswer> answers;
            QString error;
            // Progress reaches the bar by queued calls; the generation check drops the progress of
            // a superseded search.
            const SearchControl control{cancel.get(), [this, generation](int done, int) {
                                            QMetaObject::invokeMethod(
                                                this,
                                                [this, generation, done] {
                                                    if (generation == m_generation)
                                                        pbSearch->setValue(done);
                                                },
                                                Qt::QueuedConnection);
                                        }};
            try {
                // fewestPerWave works on the copies captured above, never on the source.
                answers = fewestPerWave(input, request, control);
            } catch (const Error &e) {
                error = e.message();
            }
            QMetaObject::invokeMethod(
                this,
                [this, generation, answers = std::move(answers), error]() mutable {
                    searchDone(generation, std::move(answers), error);
                },
                Qt::QueuedConnection);
        });
        thread->setParent(this);
        connect(thread, &QThread::finished, this, [this, thread] {
            if (m_thread == thread)
                m_thread = nullptr;
            thread->deleteLater();
        });
        m_thread = thread;
        // Only one search runs at a time from the button: it is re-enabled by searchDone() or
        // inputChanged().
        btSearch->setEnabled(false);
        btStop->setEnabled(true);
        thread->start();
    });
}

void WavesPanel::btStopClick()
{
    if (m_cancel)
        m_cancel->store(true);
}

void WavesPanel::inputChanged()
{
    // Acts only while a search is running; otherwise the answers shown are kept.
    if (m_thread && m_cancel) {
        m_cancel->store(true);
        ++m_generation; // its answers would be for a battle no longer shown
        btSearch->setEnabled(true);
        btStop->setEnabled(false);
        m_answers.clear();
        showPerWave();
        lblFewest->setText(QStringLiteral("Битва или вопрос изменились: подбор остановлен"));
    }
}

void WavesPanel::searchDone(std::uint64_t generation, std::vector<WaveAnswer> answers, const QString &error)
{
    // A superseded or cancelled search's answers are dropped; its thread is still cleared by the
    // finished handler.
    if (generation != m_generation)
        return;
    if (m_thread) {
        m_thread->wait(); // it has only to return: this was its last word
        m_thread = nullptr;
    }
    // The buttons return to idle before the answers are shown and any error is reported.
    btSearch->setEnabled(true);
    btStop->setEnabled(false);
    m_answers = std::move(answers);
    showPerWave();
    if (!error.isEmpty())
        reportError(error);
    Q_EMIT searchFinished();
}

void WavesPanel::showPerWave()
{
    // Row count follows the answers; every cell is then written anew, an empty list giving an
    // empty table.
    tblPerWave->setRowCount(int(m_answers.size()));
    for (int row = 0; row < int(m_answers.size()); ++row) {
        const WaveAnswer &a = m_answers[std::size_t(row)];
        const bool found = a.state == PlanAnswer::State::Found;
        const QString none = QStringLiteral("—");
        setCell(tblPerWave, row, PwUnit, a.name, false);
        setCell(tblPerWave, row, PwAdd, found ? number(a.added) : none);
        setCell(tblPerWave, row, PwCount, found ? number(a.count()) : none);
        setCell(tblPerWave, row, PwHire, found ? number(a.hireCost) : none);
        setCell(tblPerWave, row, PwWaves, found ? number(a.waves) : none);
        // A found answer names its state only; any other state adds its reason, such as "state:
        // reason".
        setCell(tblPerWave, row, PwNote,
                found ? answerStateText(a.state) : QStringLiteral("%1: %2").arg(answerStateText(a.state), a.reason),
                false);
    }
    // Sizing every column to its content also sizes the last; the stretch is set again so the note
    // column fills the remaining width.
    tblPerWave->resizeColumnsToContents();
    tblPerWave->horizontalHeader()->setStretchLastSection(true);
}

} // namespace orvane
