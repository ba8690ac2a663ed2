#pragma once

#include "planner/value.h"

#include <QGroupBox>

class QLabel;

namespace orvane {

class PlannerTable;

/// "Стоимость битвы": what the battle costs each side, as "Результат" would decide it. It shows whatever value
/// it is given and knows nothing of where the value came from.
class ValuePanel final : public QGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ValuePanel)

public:
    explicit ValuePanel(QWidget *parent = nullptr);

    /// Rows of the table, a column per side.
    enum Row
    {
        Units,
        UnitsLost,
        LossPercent, ///< units lost ÷ units, as the goal and "Результат" count them; the formula's fraction in its tip
        HireLost,
        UpkeepLost,
        HireSurvivors,
        RowCount
    };

    PlannerTable *tblValue;
    QLabel *lblVerdict; ///< who loses what, in words; or why there is no battle
    QLabel *lblRule;
    QLabel *lblExchange;
    QLabel *lblWipeOut;
    QLabel *lblState; ///< why a run stops or is refused; empty when it is decided
    QLabel *lblNote;  ///< what the figures include that the calculator has not confirmed yet

    void showValue(const BattleValue &value);
    /// A line under the figures, such as an edit still open in the calculator; empty hides it.
    void setNote(const QString &note);
};

} // namespace orvane
