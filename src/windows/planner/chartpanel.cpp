/*
 * Draws how both sides' losses change as one unit type is added to one side, in percent or in hire
 * value lost, and fills a "Точки" table with the same numbers. showSubject works out every point
 * once and keeps them; showEmpty drops them and keeps only a reason. Both then call redraw, which
 * rebuilds the series, axes and table from the stored points. Switching the measure or resizing
 * the view to a different tick count redraws from those same points without computing them again.
 * An application-wide event filter lets Ctrl+Tab switch the panel's own tabs.
 */
#include "windows/planner/chartpanel.h"

#include "core/error.h"
#include "core/numbers.h"
#include "grid/accessibility.h"
#include "planner/answertext.h"
#include "windows/planner/plannertable.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

/// An axis with round ticks (steps of 1, 2 or 5 times a power of ten) labelled in the player's number format,
/// running past its ends by `pixels` of its `length` so that a marker on the first or last value is drawn whole.
QCategoryAxis *roundAxis(double low, double high, int parts, const QString &title, const QFont &font, bool percent,
                         int length, int pixels = 7)
{
    // The category axis carries its labels at the tick values, so each label is placed exactly
    // where a point with that value is drawn.
    auto *axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // An empty or flat range would give niceStep a zero span; widening it by one keeps at least
    // one step above `low`.
    if (high <= low)
        high = low + 1;
    const double step = niceStep(high - low, parts);
    // The top is rounded up to a whole step. The small bias keeps an exact multiple from going one
    // step too far: with high 100 and step 20, 100/20 may come out a hair above 5, and the ceil
    // still gives 5, so the top is 100 and not 120.
    const double top = std::ceil(high / step - 1e-9) * step;
    // The half-step slack lets the last tick at `top` through despite rounding in the repeated
    // additions. With low 0, top 100 and step 20, this gives ticks 0, 20, … 100.
    for (double v = low; v <= top + step / 2; v += step)
        axis->append(percent ? decimalNumber(v, 0) : compactNumber(v, step), v);
    // Converts `pixels` of screen into axis units over the part of `length` that is left after
    // both pads. With a span of 100, 7 pixels and length 714: 100·7/700 = 1, so the range is
    // -1…101. The max with 1 keeps a tiny plot from dividing by zero or by a negative number.
    const double pad = (top - low) * pixels / std::max(length - 2 * pixels, 1);
    axis->setRange(low - pad, top + pad);
    // The first category starts at the padded low end, so the band before the first tick belongs
    // to no other label.
    axis->setStartValue(low - pad);
    axis->setTitleText(title);
    axis->setLabelsFont(font);
    axis->setTitleFont(font);
    return axis;
}

} // namespace

// tblPoints is given one header per column, in the order redraw fills them: count added, then the
// percent losses and the hire losses of attack and defence.
ChartPanel::ChartPanel(QWidget *parent)
    : QWidget(parent), cbChart(new QComboBox), tabChart(new QTabWidget), chChart(new QChartView), lblTitle(new QLabel),
      tblPoints(new PlannerTable({QStringLiteral("Добавлено"), QStringLiteral("Потери атаки, %"),
                                  QStringLiteral("Потери защиты, %"), QStringLiteral("Потери найма атаки"),
                                  QStringLiteral("Потери найма защиты")},
                                 QStringLiteral("Точки графика")))
{
    // The item's index selects the measure: redraw treats index 1 as hire value lost and any other
    // index as percent.
    cbChart->addItems({QStringLiteral("Потери, %"), QStringLiteral("Потери найма")});
    cbChart->setObjectName(QStringLiteral("cbChart"));
    nameControl(cbChart, QStringLiteral("Что показывает график"));
    chChart->setObjectName(QStringLiteral("chChart"));
    // A picture says nothing to a reader: the same points are a table on the next tab.
    nameControl(chChart, QStringLiteral("График потерь, его точки — на вкладке «Точки»"));
    chChart->setRenderHint(QPainter::Antialiasing);
    QChart *chart = chChart->chart();
    chart->legend()->setAlignment(Qt::AlignRight);
    // Every pixel of height goes to the plot: no rounded frame, no margins around it.
    chart->setMargins(QMargins(2, 0, 2, 0));
    chart->setBackgroundRoundness(0);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    // The chart is looked at, not worked: it is no Tab stop, and its points are reached on their tab.
    chChart->setFocusPolicy(Qt::NoFocus);
    chChart->setMinimumHeight(130);
    // Columns size to their numbers, and the last one is not stretched, so the table stays as
    // narrow as its contents.
    tblPoints->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tblPoints->horizontalHeader()->setStretchLastSection(false);
    tabChart->addTab(chChart, QStringLiteral("График"));
    tabChart->addTab(tblPoints, QStringLiteral("Точки"));
    tabChart->setObjectName(QStringLiteral("tabChart"));
    nameTabs(tabChart, QStringLiteral("График и его точки"));

    // What the chart shows and its measure sit in the tab bar's corner: they take no line of their own from the plot.
    auto *measure = new QLabel(QStringLiteral("График:"));
    measure->setBuddy(cbChart);
    lblTitle->setObjectName(QStringLiteral("lblChartTitle"));
    lblTitle->setTextFormat(Qt::PlainText);
    auto *corner = new QWidget;
    auto *head = new QHBoxLayout(corner);
    head->setContentsMargins(0, 0, 0, 2);
    head->addWidget(lblTitle);
    head->addSpacing(12);
    head->addWidget(measure);
    head->addWidget(cbChart);
    tabChart->setCornerWidget(corner, Qt::TopRightCorner);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabChart, 1);

    // A change of measure only replots the stored points; nothing is computed again.
    connect(cbChart, &QComboBox::currentIndexChanged, this, [this] { redraw(); });
    // Ctrl+Tab belongs to the workspace, which switches its child windows with it before any control sees the key;
    // while the focus is on the chart's tabs the key switches the tabs instead.
    qApp->installEventFilter(this);
    showEmpty(QStringLiteral("Выберите ответ: здесь появится, как меняются потери"));
}

ChartPanel::~ChartPanel()
{
    // The filter is on the application object, which outlives this panel; removing it stops the
    // application from calling into a destroyed panel.
    qApp->removeEventFilter(this);
}

bool ChartPanel::eventFilter(QObject *watched, QEvent *event)
{
    // ShortcutOverride is taken as well as KeyPress. Accepting the override keeps the workspace
    // shortcut from claiming Ctrl+Tab, so the KeyPress that follows reaches this filter.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool ctrlTab =
            (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && (key->modifiers() & Qt::ControlModifier);
        auto *widget = qobject_cast<QWidget *>(watched);
        // The key is only taken when the focus is inside the tab widget and there is another tab
        // to go to. Elsewhere it passes on to the workspace.
        if (ctrlTab && widget && (widget == tabChart || tabChart->isAncestorOf(widget)) && tabChart->count() > 1) {
            if (event->type() == QEvent::KeyPress) {
                const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
                // Going back adds count−1 instead of subtracting 1, so the result never goes
                // negative. With two tabs at index 0, (0+1)%2 gives 1.
                tabChart->setCurrentIndex((tabChart->currentIndex() + (back ? tabChart->count() - 1 : 1)) %
                                          tabChart->count());
            }
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

int ChartPanel::verticalParts() const
{
    // As many ticks as the plot has room for, each about three lines of text apart.
    return qBound(2, chChart->height() / (4 * fontMetrics().height()), 5);
}

void ChartPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A redraw happens only when the tick count changes, not at every pixel of a drag, and only
    // when there is a subject to draw.
    if (m_subject && verticalParts() != m_verticalParts)
        redraw();
}

void ChartPanel::showSubject(const ChartSubject &subject)
{
    // The subject is copied, so the chart keeps its battle and answer however the caller's copy
    // changes later.
    m_subject = std::make_unique<ChartSubject>(subject);
    m_empty.clear();
    m_points.clear();
    const PlanAnswer &a = subject.answer;
    const bool found = a.state == PlanAnswer::State::Found;
    // With a found answer the curve runs to chartEnd. Without one it runs to the answer's
    // maxAdded, and a negative maxAdded becomes 0.
    const std::int64_t end = found ? chartEnd(a) : std::max<std::int64_t>(0, a.maxAdded);
    try {
        // The answer's count is passed in only when it was found; -1 stands for no count to
        // include.
        for (const std::int64_t n : chartCounts(end, found ? a.added : -1))
            m_points.push_back(pointAt(subject.input, subject.reinforce, a.ordinal, n));
    } catch (const Error &e) {
        // A failure on any point discards the whole curve: the chart shows the error's message as
        // its title rather than part of a curve.
        m_points.clear();
        m_empty = e.message();
    }
    redraw();
}

void ChartPanel::showEmpty(const QString &why)
{
    m_subject.reset();
    m_points.clear();
    m_empty = why;
    redraw();
}

void ChartPanel::redraw()
{
    // One chart for the panel's life: making a chart and its scene anew costs more than all its curves.
    QChart *chart = chChart->chart();
    // removeAllSeries deletes the series, but removeAxis hands each axis back to the caller, which
    // is why each axis is deleted here.
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    // The fonts are set again on every redraw, so a font change in the panel reaches the chart at
    // its next redraw.
    chart->legend()->setFont(font());
    chart->setTitleFont(font());
    m_answerRow = -1;
    tblPoints->setRowCount(0);
    const bool money = cbChart->currentIndex() == 1;
    chart->legend()->setVisible(m_subject && !m_points.empty());
    // The empty branch also covers a subject whose points failed: showSubject kept the subject but
    // left only the reason in m_empty.
    if (!m_subject || m_points.empty()) {
        chart->setTitle(m_empty);
        lblTitle->clear();
    } else {
        const PlanAnswer &answer = m_subject->answer;
        const bool found = answer.state == PlanAnswer::State::Found;
        auto *attack = new QLineSeries;
        auto *defence = new QLineSeries;
        attack->setName(money ? QStringLiteral("Потери найма атаки") : QStringLiteral("Потери атаки, %"));
        defence->setName(money ? QStringLiteral("Потери найма защиты") : QStringLiteral("Потери защиты, %"));
        tblPoints->setRowCount(int(m_points.size()));
        double high = 0;
        for (int row = 0; row < int(m_points.size()); ++row) {
            const ChartPoint &p = m_points[std::size_t(row)];
            const double x = double(p.added);
            const double ya = money ? double(p.hireLostA) : p.lossPercentA;
            const double yd = money ? double(p.hireLostD) : p.lossPercentD;
            high = std::max({high, ya, yd});
            attack->append(x, ya);
            defence->append(x, yd);
            // A point whose battle is not decided still gets a place on the curves, but its table
            // cells show a dash instead of numbers.
            const bool decided = p.state == BattleValue::State::Decided;
            const QString dash = QStringLiteral("—");
            tblPoints->setCell(row, 0, groupedNumber(p.added));
            tblPoints->setCell(row, 1, decided ? decimalNumber(p.lossPercentA, 2) : dash);
            tblPoints->setCell(row, 2, decided ? decimalNumber(p.lossPercentD, 2) : dash);
            tblPoints->setCell(row, 3, decided ? groupedNumber(p.hireLostA) : dash);
            tblPoints->setCell(row, 4, decided ? groupedNumber(p.hireLostD) : dash);
            // This marks the row whose count equals the answer's. When no point has that count,
            // m_answerRow stays -1 and nothing is highlighted.
            if (found && p.added == answer.added)
                m_answerRow = row;
        }
        chart->addSeries(attack);
        chart->addSeries(defence);
        QLineSeries *goal = nullptr;
        // The goal is a loss percentage, so its line is drawn only in percent mode. It runs flat
        // from 0 to the last point's count.
        if (!money) {
            const Goal &g = m_subject->goal;
            goal = new QLineSeries;
            goal->setName(QStringLiteral("Цель: %1").arg(g.text()));
            goal->append(0, g.percent);
            goal->append(double(m_points.back().added), g.percent);
            QPen pen(Qt::darkGray);
            pen.setStyle(Qt::DashLine);
            pen.setWidth(1);
            goal->setPen(pen);
            chart->addSeries(goal);
        }
        QScatterSeries *mark = nullptr;
        if (found) {
            mark = new QScatterSeries;
            const SideValue &sa = answer.value.attack;
            const SideValue &sd = answer.value.defence;
            // The legend text gives the value for the side the goal measures, while the two
            // markers show where the answer falls on each side's curve.
            const SideValue &measured = m_subject->goal.measured == Side::Attack ? sa : sd;
            mark->setName(
                QStringLiteral("Ответ: +%1 → %2")
                    .arg(groupedNumber(answer.added), money ? groupedNumber(measured.hireLost)
                                                            : percentText(measured.unitsLostPercent().value_or(0))));
            mark->setMarkerSize(9);
            const double x = double(answer.added);
            mark->append(x, money ? double(sa.hireLost) : sa.unitsLostPercent().value_or(0));
            mark->append(x, money ? double(sd.hireLost) : sd.unitsLostPercent().value_or(0));
            chart->addSeries(mark);
        }
        // The tick count is stored so that resizeEvent can tell when a new height calls for a
        // different one.
        const int yParts = m_verticalParts = verticalParts();
        // The plot's size, less its axes and legend, roughly: what the markers' margin is measured against.
        const int plotWidth = chChart->width() * 2 / 3;
        const int plotHeight = chChart->height() - 3 * fontMetrics().height();
        auto *xAxis = roundAxis(0, double(m_points.back().added), 5, QStringLiteral("Добавлено: %1").arg(answer.name),
                                font(), false, plotWidth);
        auto *yAxis = money ? roundAxis(0, high, yParts, QStringLiteral("Потери найма"), font(), false, plotHeight)
                            : roundAxis(0, 100, yParts, QStringLiteral("Потери, %"), font(), true, plotHeight);
        chart->addAxis(xAxis, Qt::AlignBottom);
        chart->addAxis(yAxis, Qt::AlignLeft);
        // Every series, including the goal line and the marker, is attached to both axes. Without
        // this the series would not follow the axes' ranges.
        for (QAbstractSeries *series : chart->series()) {
            series->attachAxis(xAxis);
            series->attachAxis(yAxis);
        }
        chart->setTitle(QString());
        lblTitle->setText(m_subject->title);
        // The answer's row is made bold with the alternate-base colour as its background, then
        // selected and centred, so it can be found without the chart.
        if (m_answerRow >= 0) {
            for (int c = 0; c < tblPoints->columnCount(); ++c) {
                QFont f = tblPoints->item(m_answerRow, c)->font();
                f.setBold(true);
                tblPoints->item(m_answerRow, c)->setFont(f);
                tblPoints->item(m_answerRow, c)->setBackground(palette().color(QPalette::AlternateBase));
            }
            tblPoints->selectRow(m_answerRow);
            tblPoints->scrollToItem(tblPoints->item(m_answerRow, 0), QAbstractItemView::PositionAtCenter);
        } else {
            tblPoints->scrollToTop();
        }
    }
}

} // namespace orvane
