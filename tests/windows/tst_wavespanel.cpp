#include "battle/battlesheet.h"
#include "catalogue/unittable.h"
#include "core/error.h"
#include "memtable/memtable.h"
#include "planner/waves.h"
#include "windows/planner/wavespanel.h"

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QXYSeries>

#include <random>

using namespace orvane;

namespace {

/// The built-in unit table and a sheet built from it, which the panel reads as the planner window would.
struct Battle final : WavesSource
{
    MemTable units;
    BattleSheet sheet{&units};
    PlanRequest question{Side::Attack, Goal{Side::Defence, Goal::Bound::AtLeast, 100}, {1, 2, 3, 4, 5, 6, 7, 8, 9}};

    Battle()
    {
        defineUnitFields(units);
        loadBuiltInUnits(units);
        sheet.RebuildSheet();
    }

    BattleInput wavesBattle() const override { return sheet.PeekInput(); }
    PlanRequest wavesQuestion() const override { return question; }

    void setCounts(int ordinal, qint64 attack, qint64 defence)
    {
        MemTable &t = sheet.mdMain;
        for (int row = 0; row < t.rowCount(); ++row) {
            t.moveTo(row);
            if (t.asInteger(QStringLiteral("R_UNIT")) == ordinal) {
                t.setInteger(QStringLiteral("AMOUNT_A"), attack);
                t.setInteger(QStringLiteral("AMOUNT_D"), defence);
                t.post();
            }
        }
    }

    /// 5,000 of each type attack two million of each: every fresh wave costs the defence a few units, so a chain
    /// runs to its limit.
    void grind()
    {
        for (int o = 1; o <= unitTypeCount; ++o)
            setCounts(o, 5'000, 2'000'000);
    }

    qint64 field(int ordinal, const QString &name) const
    {
        const MemTable &t = sheet.mdMain;
        for (int row = 0; row < t.rowCount(); ++row) {
            if (t.shownValue(row, t.requireField(QStringLiteral("R_UNIT"))).toLongLong() == ordinal)
                return t.shownValue(row, t.requireField(name)).toLongLong();
        }
        return -1;
    }
};

QString ru(qint64 n)
{
    return QLocale(QLocale::Russian, QLocale::Russia).toString(n);
}

QString cell(const QAbstractItemModel *model, int row, int column)
{
    return model->index(row, column).data().toString();
}

/// Catches what the error box would show.
struct Reported
{
    QStringList messages;
    ErrorReporter previous = setErrorReporter([this](const QString &m) { messages << m; });
    ~Reported() { setErrorReporter(previous); }
};

} // namespace

class TestWavesPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsAreTheChain_data();
    void rowsAreTheChain();
    void chartFollowsTheRows_data();
    void chartFollowsTheRows();
    void survivorsGoThroughTheEditPath();
    void survivorsRefusedWhenTheBattleChanged();
    void resultByHandFollowsTheChain();
    void lastWaveInSight();
    void longChainOffTheUserInterfaceThread();
    void newestChainIsShown();
    void chainRefusedOffTheUserInterfaceThread();
    void searchOffTheUserInterfaceThread();
    void searchStops();
    void labelsAndTextsForAReader();
};

void TestWavesPanel::rowsAreTheChain_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("stopAtGoal");
    QTest::newRow("fresh waves, the goal ends them") << 0 << 100 << true;
    QTest::newRow("fresh waves to the limit") << 0 << 7 << false;
    QTest::newRow("to the end") << 1 << 100 << false;
}

void TestWavesPanel::rowsAreTheChain()
{
    QFETCH(int, kind);
    QFETCH(int, limit);
    QFETCH(bool, stopAtGoal);
    Battle battle;
    battle.setCounts(3, 3000, 0);  // halberdiers attack
    battle.setCounts(1, 0, 10000); // militia defend: rule c, a fifth of the defence each fresh wave
    battle.setCounts(8, 200, 500);
    WavesPanel panel(&battle);
    QAbstractItemModelTester tester(panel.tvRows->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    panel.cbKind->setCurrentIndex(kind);
    panel.sbLimit->setValue(limit);
    panel.chGoal->setChecked(stopAtGoal);
    QTest::mouseClick(panel.btChain, Qt::LeftButton);

    const ChainKind chainKind = kind == 0 ? ChainKind::FreshWaves : ChainKind::ToTheEnd;
    const WaveChain expected =
        runChain(battle.wavesBattle(),
                 {chainKind, stopAtGoal ? std::optional<Goal>(battle.question.goal) : std::nullopt, limit});
    QVERIFY(expected.rows.size() >= 2);
    const QAbstractItemModel *model = panel.tvRows->model();
    QCOMPARE(model->rowCount(), int(expected.rows.size()));
    QCOMPARE(panel.chain().stop, expected.stop);
    QCOMPARE(panel.lblStop->text(), u"Остановка: "_qs + expected.stopText);
    for (int row = 0; row < model->rowCount(); ++row) {
        const WaveRow &r = expected.rows[std::size_t(row)];
        QCOMPARE(cell(model, row, 0), ru(r.wave));
        QCOMPARE(cell(model, row, 1), ru(r.attack.before));
        QCOMPARE(cell(model, row, 2), ru(r.attack.lost));
        QCOMPARE(cell(model, row, 3), ru(r.attack.left));
        QCOMPARE(cell(model, row, 7), ru(r.defence.left));
        QCOMPARE(cell(model, row, 10), ru(r.defence.hireLost));
        QCOMPARE(cell(model, row, 12), ru(r.defence.hireLostTotal));
        QCOMPARE(cell(model, row, 14), QLocale(QLocale::Russian).toString(*r.defence.lossPercentTotal(), 'f', 2));
    }
    // Numbers a player reads are grouped and written the Russian way.
    QVERIFY(cell(model, 0, 5).contains(QChar(0x00a0)));
    // The fewest fresh waves for the question's goal, whether or not the goal ends the chain shown.
    const FewestWaves fewest = fewestWaves(battle.wavesBattle(), battle.question.goal, limit);
    QCOMPARE(panel.lblFewest->text().endsWith(fewest.waves ? ru(*fewest.waves) : fewest.reason), true);
    // The last wave is chosen; "Выжившие в лист" can act on it.
    QCOMPARE(panel.chosenRow(), model->rowCount() - 1);
    QVERIFY(panel.btSurvivors->isEnabled());
}

void TestWavesPanel::chartFollowsTheRows_data()
{
    QTest::addColumn<int>("limit");
    QTest::newRow("every wave a point") << 300;
    QTest::newRow("more waves than the chart draws") << 4000;
}

void TestWavesPanel::chartFollowsTheRows()
{
    QFETCH(int, limit);
    Battle battle;
    for (int o = 1; o <= unitTypeCount; ++o)
        battle.setCounts(o, 10'000, 20'000'000 - 1'000 * o);
    WavesPanel panel(&battle);
    panel.chGoal->setChecked(false);
    panel.sbLimit->setValue(limit);
    QSignalSpy finished(&panel, &WavesPanel::chainFinished);
    QTest::mouseClick(panel.btChain, Qt::LeftButton);
    if (limit > WavesPanel::inlineWaves)
        QVERIFY(finished.wait(20000));
    const std::vector<WaveRow> &rows = panel.chain().rows;
    QCOMPARE(int(rows.size()), limit);
    const QList<QAbstractSeries *> series = panel.chWaves->chart()->series();
    QCOMPARE(series.size(), 4);
    const auto valueOf = [](const WaveRow &r, int s) {
        const std::int64_t v[] = {r.attack.left, r.defence.left, r.attack.hireLostTotal, r.defence.hireLostTotal};
        return double(v[s]);
    };
    for (int s = 0; s < 4; ++s) {
        const QList<QPointF> points = static_cast<QXYSeries *>(series[s])->points();
        if (limit <= 1000)
            QCOMPARE(points.size(), qsizetype(rows.size()));
        else
            QVERIFY(points.size() <= 2002);
        // Every point is a wave's own figure, in wave order; the last wave and each extreme are drawn.
        double lowest = valueOf(rows.front(), s);
        double highest = lowest;
        for (const WaveRow &r : rows) {
            lowest = std::min(lowest, valueOf(r, s));
            highest = std::max(highest, valueOf(r, s));
        }
        double previousX = 0;
        bool lowSeen = false;
        bool highSeen = false;
        for (const QPointF &p : points) {
            QVERIFY(p.x() > previousX);
            previousX = p.x();
            QCOMPARE(p.y(), valueOf(rows[std::size_t(p.x()) - 1], s));
            lowSeen = lowSeen || p.y() == lowest;
            highSeen = highSeen || p.y() == highest;
        }
        QCOMPARE(points.last().x(), double(rows.back().wave));
        QVERIFY(lowSeen && highSeen);
    }
}

void TestWavesPanel::survivorsGoThroughTheEditPath()
{
    Battle battle;
    battle.setCounts(9, 400, 0);
    battle.setCounts(2, 100, 3000);
    battle.setCounts(5, 0, 2500);
    WavesPanel panel(&battle);
    connect(&panel, &WavesPanel::survivorsChosen, this,
            [&battle](const std::vector<std::int64_t> &attack, const std::vector<std::int64_t> &defence) {
                WavesPanel::writeSurvivors(battle.sheet, attack, defence);
            });
    QSignalSpy spy(&panel, &WavesPanel::survivorsChosen);
    panel.chGoal->setChecked(false);
    panel.sbLimit->setValue(5);
    QTest::mouseClick(panel.btChain, Qt::LeftButton);
    QCOMPARE(int(panel.chain().rows.size()), 5);
    panel.tvRows->setCurrentIndex(panel.tvRows->model()->index(2, 0));
    QCOMPARE(panel.chosenRow(), 2);
    const WaveRow row = panel.chain().rows[2];
    QTest::mouseClick(panel.btSurvivors, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    for (int o = 1; o <= unitTypeCount; ++o) {
        const UnitType &t = builtInUnitTypes[std::size_t(o - 1)];
        QCOMPARE(battle.field(o, u"AMOUNT_A"_qs), row.leftA[std::size_t(o - 1)]);
        QCOMPARE(battle.field(o, u"AMOUNT_D"_qs), row.leftD[std::size_t(o - 1)]);
        // The count's change handler ran: the row's sums follow, as when the count is typed.
        QCOMPARE(battle.field(o, u"SUM_COST_A"_qs), row.leftA[std::size_t(o - 1)] * t.cost);
        QCOMPARE(battle.field(o, u"SUM_UPK_D"_qs), row.leftD[std::size_t(o - 1)] * t.upk);
    }
    QCOMPARE(battle.sheet.mdMain.state(), TableState::Browse);
}

void TestWavesPanel::survivorsRefusedWhenTheBattleChanged()
{
    Battle battle;
    battle.setCounts(4, 500, 0);
    battle.setCounts(6, 0, 800);
    WavesPanel panel(&battle);
    QSignalSpy spy(&panel, &WavesPanel::survivorsChosen);
    QTest::mouseClick(panel.btChain, Qt::LeftButton);
    QVERIFY(panel.chosenRow() >= 0);
    battle.setCounts(6, 0, 801);
    Reported reported;
    QTest::mouseClick(panel.btSurvivors, Qt::LeftButton);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(reported.messages,
             QStringList{u"Битва изменилась после расчёта волн: нажмите «Рассчитать волны» ещё раз"_qs});
}

void TestWavesPanel::resultByHandFollowsTheChain()
{
    // "Результат" on the sheet itself, the survivors of each round carried back with "Выжившие в лист": every
    // round's losses and survivors are the chain's.
    std::mt19937_64 rng(0x5ee7u);
    const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int rounds = 0;
    for (int c = 0; c < 6; ++c) {
        Battle battle;
        for (int o = 1; o <= unitTypeCount; ++o)
            battle.setCounts(o, uniform(0, 2) ? uniform(0, 3000) : 0, uniform(0, 2) ? uniform(0, 3000) : 0);
        WavesPanel panel(&battle);
        panel.cbKind->setCurrentIndex(1);
        panel.chGoal->setChecked(false);
        panel.sbLimit->setValue(6);
        QTest::mouseClick(panel.btChain, Qt::LeftButton);
        const WaveChain chain = panel.chain();
        for (std::size_t k = 0; k < chain.rows.size(); ++k) {
            const WaveRow &r = chain.rows[k];
            battle.sheet.Calculate();
            qint64 lostA = 0;
            qint64 lostD = 0;
            for (int o = 1; o <= unitTypeCount; ++o) {
                QCOMPARE(battle.field(o, u"REST_A"_qs), r.leftA[std::size_t(o - 1)]);
                QCOMPARE(battle.field(o, u"REST_D"_qs), r.leftD[std::size_t(o - 1)]);
                lostA += battle.field(o, u"LOST_A"_qs);
                lostD += battle.field(o, u"LOST_D"_qs);
            }
            QCOMPARE(lostA, r.attack.lost);
            QCOMPARE(lostD, r.defence.lost);
            if (k + 1 < chain.rows.size()) {
                WavesPanel::writeSurvivors(battle.sheet, r.leftA, r.leftD);
                ++rounds;
            }
        }
    }
    QVERIFY(rounds >= 6);
}

void TestWavesPanel::lastWaveInSight()
{
    // The chosen row is the last wave, and the table shows it: a chain much longer than the one before must not
    // leave the view where the old one ended.
    Battle battle;
    battle.grind();
    WavesPanel panel(&battle);
    panel.resize(900, 700);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.chGoal->setChecked(false);
    for (const int limit : {100, 900, 30, maxWaveLimit}) {
        QSignalSpy finished(&panel, &WavesPanel::chainFinished);
        panel.sbLimit->setValue(limit);
        QTest::mouseClick(panel.btChain, Qt::LeftButton);
        if (limit > WavesPanel::inlineWaves)
            QVERIFY(finished.wait(20000));
        QCoreApplication::processEvents();
        QCOMPARE(panel.chosenRow(), limit - 1);
        const QRect last = panel.tvRows->visualRect(panel.tvRows->model()->index(limit - 1, 0));
        QVERIFY2(panel.tvRows->viewport()->rect().contains(last),
                 qPrintable(QStringLiteral("%1 waves: the last row at y %2").arg(limit).arg(last.y())));
    }
}

void TestWavesPanel::longChainOffTheUserInterfaceThread()
{
    // 10,000 waves are tens of milliseconds: the click returns at once, the page says it is working and keeps
    // what it showed, and the chain is shown when its thread is done.
    Battle battle;
    battle.grind();
    WavesPanel panel(&battle);
    QSignalSpy finished(&panel, &WavesPanel::chainFinished);
    panel.chGoal->setChecked(false);
    panel.sbLimit->setValue(WavesPanel::inlineWaves);
    QTest::mouseClick(panel.btChain, Qt::LeftButton);
    QCOMPARE(finished.count(), 0); // up to the limit, at once
    QCOMPARE(int(panel.chain().rows.size()), WavesPanel::inlineWaves);
    QVERIFY(panel.btSurvivors->isEnabled());

    panel.sbLimit->setValue(maxWaveLimit);
    QTest::mouseClick(panel.btChain, Qt::LeftButton);
    QVERIFY(panel.chaining());
    QCOMPARE(panel.lblStop->text(), u"Рассчитываю волны…"_qs);
    QCOMPARE(int(panel.chain().rows.size()), WavesPanel::inlineWaves);
    QVERIFY(!panel.btSurvivors->isEnabled()); // the row it would write is from the chain before
    QVERIFY(finished.wait(20000));
    QVERIFY(!panel.chaining());
    const WaveChain expected = runChain(battle.wavesBattle(), {ChainKind::FreshWaves, std::nullopt, maxWaveLimit});
    QCOMPARE(int(panel.chain().rows.size()), maxWaveLimit);
    QCOMPARE(panel.chain().rows.back().defence.lostTotal, expected.rows.back().defence.lostTotal);
    QCOMPARE(panel.lblStop->text(), u"Остановка: "_qs + expected.stopText);
    const FewestWaves fewest = fewestWaves(battle.wavesBattle(), battle.question.goal, maxWaveLimit);
    QVERIFY(panel.lblFewest->text().endsWith(fewest.waves ? ru(*fewest.waves) : fewest.reason));
    QCOMPARE(panel.chosenRow(), maxWaveLimit - 1);
    QVERIFY(panel.btSurvivors->isEnabled());
}

void TestWavesPanel::newestChainIsShown()
{
    // Asked again and again while a long chain runs (a page that follows the battle live): what is shown in the
    // end is the chain of the battle as it is last, and a short chain asked meanwhile is not overwritten by an
    // older long one.
    Battle battle;
    battle.grind();
    WavesPanel panel(&battle);
    QSignalSpy finished(&panel, &WavesPanel::chainFinished);
    panel.chGoal->setChecked(false);
    panel.sbLimit->setValue(maxWaveLimit);
    for (int count : {5'001, 5'002, 5'003}) {
        battle.setCounts(1, count, 2'000'000);
        panel.refresh();
    }
    QVERIFY(panel.chaining());
    QVERIFY(finished.wait(20000));
    while (panel.chaining())
        QVERIFY(finished.wait(20000));
    QCOMPARE(panel.chain().rows.front().attack.before, 8 * 5'000 + 5'003);
    QCOMPARE(panel.chain().rows.back().defence.lostTotal,
             runChain(battle.wavesBattle(), {ChainKind::FreshWaves, std::nullopt, maxWaveLimit})
                 .rows.back()
                 .defence.lostTotal);

    panel.refresh(); // long again, running
    panel.refresh(); // and one waiting for it
    QVERIFY(panel.chaining());
    panel.sbLimit->setValue(10);
    panel.refresh(); // short: at once
    QVERIFY(!panel.chaining());
    QCOMPARE(int(panel.chain().rows.size()), 10);
    QTest::qWait(300); // the long chains end meanwhile, or are never started, and are dropped
    QCOMPARE(int(panel.chain().rows.size()), 10);
    QVERIFY(panel.lblStop->text().startsWith(u"Остановка: "_qs));
}

void TestWavesPanel::chainRefusedOffTheUserInterfaceThread()
{
    // A battle the resolution refuses, asked for a long chain: a click says so in the box, a page that follows the
    // battle on itself, and the table is emptied.
    struct Refused final : WavesSource
    {
        Battle battle;
        BattleInput wavesBattle() const override
        {
            BattleInput in = battle.wavesBattle();
            in.units[0].amountA = 2'000'000'000; // its attack power leaves 32 bits
            in.units[0].att = std::max<std::int64_t>(in.units[0].att, 2);
            return in;
        }
        PlanRequest wavesQuestion() const override { return battle.question; }
    } source;
    source.battle.setCounts(2, 0, 100);
    WavesPanel panel(&source);
    QSignalSpy finished(&panel, &WavesPanel::chainFinished);
    panel.sbLimit->setValue(maxWaveLimit);
    {
        Reported reported;
        QTest::mouseClick(panel.btChain, Qt::LeftButton);
        QVERIFY(finished.wait(20000));
        QCOMPARE(reported.messages.size(), 1);
        QVERIFY(reported.messages.front().contains(u"32-битное"_qs));
    }
    Reported reported;
    panel.refresh();
    QVERIFY(finished.wait(20000));
    QVERIFY(reported.messages.isEmpty());
    QVERIFY(panel.lblStop->text().startsWith(u"Не рассчитать: "_qs));
    QCOMPARE(panel.tvRows->model()->rowCount(), 0);
}

void TestWavesPanel::searchOffTheUserInterfaceThread()
{
    Battle battle;
    battle.setCounts(2, 300, 0);
    battle.setCounts(1, 0, 5000);
    battle.setCounts(7, 0, 400);
    battle.question.ordinals = {2, 5, 8, 9};
    WavesPanel panel(&battle);
    QSignalSpy finished(&panel, &WavesPanel::searchFinished);
    panel.sbWaves->setValue(5);
    QTest::mouseClick(panel.btSearch, Qt::LeftButton);
    QVERIFY(finished.wait(20000));
    QVERIFY(!panel.searching());
    QVERIFY(panel.btSearch->isEnabled());
    QVERIFY(!panel.btStop->isEnabled());
    QCOMPARE(panel.pbSearch->value(), 4);
    const std::vector<WaveAnswer> expected =
        fewestPerWave(battle.wavesBattle(), {battle.question.goal, battle.question.ordinals, 5});
    QCOMPARE(panel.tblPerWave->rowCount(), int(expected.size()));
    for (int row = 0; row < int(expected.size()); ++row) {
        const WaveAnswer &a = expected[std::size_t(row)];
        QCOMPARE(panel.tblPerWave->item(row, 0)->text(), a.name);
        if (a.state == PlanAnswer::State::Found) {
            QCOMPARE(panel.tblPerWave->item(row, 1)->text(), ru(a.added));
            QCOMPARE(panel.tblPerWave->item(row, 2)->text(), ru(a.count()));
            QCOMPARE(panel.tblPerWave->item(row, 4)->text(), ru(a.waves));
        } else {
            QVERIFY(panel.tblPerWave->item(row, 5)->text().contains(a.reason));
        }
    }
    QVERIFY(expected.front().state == PlanAnswer::State::Found);
}

void TestWavesPanel::searchStops()
{
    // A question that takes the search long (a defence of about ten million to be wiped out within 100 waves, a
    // few hundred milliseconds in an optimised build), stopped at once: the answers come back, those not proven
    // said to be stopped, and a new search can start.
    Battle battle;
    for (int o = 1; o <= unitTypeCount; ++o)
        battle.setCounts(o, 10'000 * o, 1'200'000 - 40'000 * o);
    QCOMPARE(battle.field(9, QStringLiteral("AMOUNT_D")), 840'000);
    WavesPanel panel(&battle);
    QSignalSpy finished(&panel, &WavesPanel::searchFinished);
    panel.sbWaves->setValue(100);
    QTest::mouseClick(panel.btSearch, Qt::LeftButton);
    QVERIFY(panel.searching());
    QVERIFY(!panel.btSearch->isEnabled());
    QTest::mouseClick(panel.btStop, Qt::LeftButton);
    QVERIFY(finished.wait(20000));
    QVERIFY(!panel.searching());
    QCOMPARE(int(panel.perWave().size()), unitTypeCount);
    const auto stopped = std::count_if(panel.perWave().begin(), panel.perWave().end(), [](const WaveAnswer &a) {
        return a.state == PlanAnswer::State::Undecided && a.reason == u"поиск прерван"_qs;
    });
    QVERIFY(stopped >= unitTypeCount - 1);
    QVERIFY(panel.btSearch->isEnabled());
}

void TestWavesPanel::labelsAndTextsForAReader()
{
    Battle battle;
    battle.setCounts(3, 100, 100);
    WavesPanel panel(&battle);
    QTest::mouseClick(panel.btChain, Qt::LeftButton);
    // Every control without a caption of its own is named by a label whose buddy it is.
    for (QWidget *control : std::initializer_list<QWidget *>{panel.cbKind, panel.sbLimit, panel.sbWaves}) {
        const QList<QLabel *> labels = panel.findChildren<QLabel *>();
        QVERIFY2(std::any_of(labels.begin(), labels.end(), [control](QLabel *l) { return l->buddy() == control; }),
                 control->metaObject()->className());
    }
    // Nothing on screen in English: captions, labels, headers, items.
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    QStringList texts;
    for (const QLabel *l : panel.findChildren<QLabel *>())
        texts << l->text();
    for (const QAbstractButton *b : panel.findChildren<QAbstractButton *>())
        texts << b->text();
    for (const QComboBox *c : panel.findChildren<QComboBox *>()) {
        for (int i = 0; i < c->count(); ++i)
            texts << c->itemText(i);
    }
    for (const QTabWidget *t : panel.findChildren<QTabWidget *>()) {
        for (int i = 0; i < t->count(); ++i)
            texts << t->tabText(i);
    }
    for (const QAbstractItemView *v : panel.findChildren<QAbstractItemView *>()) {
        const QAbstractItemModel *m = v->model();
        for (int c = 0; c < m->columnCount(); ++c)
            texts << m->headerData(c, Qt::Horizontal).toString();
    }
    texts << panel.pbSearch->text();
    for (const QString &text : texts)
        QVERIFY2(!text.contains(latin), qPrintable(text));
    QVERIFY(texts.contains(u"&Выжившие в лист"_qs));
}

QTEST_MAIN(TestWavesPanel)
#include "tst_wavespanel.moc"
