#pragma once

#include "planner/solver.h"

#include <QGroupBox>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace orvane {

/// "Подбор армии": the question the solver answers, read as a sentence ("Усилить [атаку] Цель: [потери защиты]
/// [не менее] [100 %]"), and the unit types that may be added. Every change of it is announced by `changed()`.
class QuestionPanel final : public QGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuestionPanel)

public:
    explicit QuestionPanel(QWidget *parent = nullptr);

    QComboBox *cbReinforce;
    QComboBox *cbMeasured;
    QComboBox *cbBound;
    QSpinBox *sbPercent;   ///< 0 to 100: nothing else can be typed
    QListWidget *lstTypes; ///< the unit types that may be added, checkable
    QPushButton *btAll;
    QPushButton *btNone;
    QPushButton *btSolve; ///< solves at once; answers follow every change without it too
    QLabel *lblTypesHint; ///< says what to do while no type is checked

    /// The question as it stands; its list of types may be empty.
    PlanRequest request() const;
    /// Shows a question (a loaded battle's): side, goal and the types it allows, announced as one change.
    void setRequest(const PlanRequest &request);
    /// Lists the unit types by name, in ordinal order; a type keeps its check across renames, new ones come checked.
    void setTypeNames(const QStringList &names);
    /// Checks every type, or none, in one step.
    void checkAll(bool checked);
    /// Checks the type in `row` and clears every other.
    void checkOnly(int row);

Q_SIGNALS:
    void changed();
    void solveRequested();

private:
    void typesChanged();
};

} // namespace orvane
