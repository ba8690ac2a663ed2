#pragma once

#include "planner/solver.h"

#include <QWidget>

#include <vector>

class QChartView;
class QComboBox;
class QLabel;
class QTabWidget;

namespace orvane {

class PlannerTable;

/// What the chart shows: how both sides' losses run as one type is added to one side, and the answer on it.
struct ChartSubject
{
    BattleInput input; ///< the battle before anything is added
    Side reinforce = Side::Attack;
    Goal goal;
    PlanAnswer answer;
    QString title; ///< says what the answer is: a current answer, or one already applied
};

/// "График" and "Точки": the losses of both sides as a type is added, in percent or in hire value lost, with the
/// goal as a line and the answer marked; the same points as a table for whoever cannot see the chart.
class ChartPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChartPanel)

public:
    explicit ChartPanel(QWidget *parent = nullptr);
    ~ChartPanel() override;

    QComboBox *cbChart; ///< percent or hire value lost
    QTabWidget *tabChart;
    QChartView *chChart;
    QLabel *lblTitle; ///< what the chart shows: the type, the side and the goal, or what was applied
    PlannerTable *tblPoints;

    /// Charts `subject`; the points table gets the answer's own row, highlighted and scrolled to.
    void showSubject(const ChartSubject &subject);
    /// An empty chart that says why.
    void showEmpty(const QString &why);
    /// The row of "Точки" that holds the answer; -1 when there is none.
    int answerRow() const { return m_answerRow; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();
    /// How many steps the vertical axis has room for at the chart's height.
    int verticalParts() const;

    std::vector<ChartPoint> m_points;
    std::unique_ptr<ChartSubject> m_subject;
    QString m_empty;
    int m_answerRow = -1;
    int m_verticalParts = 0;
};

} // namespace orvane
