#pragma once

#include "planner/solver.h"
#include "windows/ufSimple.h"

#include <vector>

class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace orvane {

class BattleSheet;
class TfBattle;

/// The army planner: what the battle on the calculator's sheet costs each side, and the fewest units of each
/// chosen type that make it reach a goal, with a chart of how the losses run as that type is added. It reads the
/// sheet and the unit table as they are shown, live, and writes into the sheet only when an answer is applied.
class TfPlanner final : public TfSimple
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfPlanner)

public:
    TfPlanner(TfMain *main, TfBattle *battleWindow);

    // The value of the battle.
    QTableWidget *tblValue; ///< one row per measure, a column per side
    QLabel *lblStrength;
    QLabel *lblRule;
    QLabel *lblExchange;
    QLabel *lblWipeOut;
    QLabel *lblState; ///< why a run stops or is refused; empty when it is decided

    // The solver.
    QComboBox *cbReinforce;
    QComboBox *cbMeasured;
    QComboBox *cbBound;
    QLineEdit *edPercent;
    QListWidget *lstTypes; ///< the unit types that may be added, checkable
    QPushButton *btSolve;
    QPushButton *btApply;
    QTableWidget *tblAnswers;

    // The chart of the chosen answer, and its points as a table.
    QComboBox *cbChart;
    QTabWidget *tabChart;
    QChartView *chChart;
    QTableWidget *tblPoints;

    /// Works the value panel out afresh from what the sheet and the unit table show.
    void RefreshValue();
    void btSolveClick();
    void btApplyClick();

    const BattleValue &value() const { return m_value; }
    const std::vector<PlanAnswer> &answers() const { return m_answers; }
    /// The answer the chart shows and "Применить" writes (-1: none).
    int chosenAnswer() const;

private:
    void fillTypes();
    void showAnswers();
    void showChart();
    PlanRequest request() const;

    TfBattle *m_battleWindow;
    BattleSheet &m_battle;
    BattleValue m_value;
    std::vector<PlanAnswer> m_answers;
    Side m_answersFor = Side::Attack;
    /// The counts and unit values the answers were worked out from; applying is refused once they change.
    BattleInput m_solvedInput;
    std::vector<ChartPoint> m_points;
};

} // namespace orvane
