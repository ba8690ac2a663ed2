#pragma once

#include "planner/solver.h"

#include <QGroupBox>

#include <vector>

class QLabel;
class QPushButton;

namespace orvane {

class PlannerTable;

/// "Ответы": for each allowed type, how many to add to meet the goal, what they cost and what each side then
/// loses; a line that stands for the whole table when every row would say the same; the chosen row in words.
/// It shows the answers it is given; which is chosen is kept by unit type across every new set.
class AnswersPanel final : public QGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnswersPanel)

public:
    explicit AnswersPanel(QWidget *parent = nullptr);

    enum Column
    {
        Unit,
        Added,
        Count,
        Hire,
        Upkeep,
        LostA,
        LostAPercent,
        LostD,
        LostDPercent,
        ColumnCount
    };

    QLabel *lblMessage; ///< the one line for the whole table, or that the answers are being worked out
    PlannerTable *tblAnswers;
    QLabel *lblDetail; ///< the chosen answer in words; for one without an answer, why not
    QPushButton *btApply;
    QLabel *lblStatus; ///< what "Применить" last did

    /// Lists `answers` (with `reasons[i]` the player's reason for answer i when it has none); `common`, when not
    /// empty, is a line above them, and with `replacesRows` stands in their place.
    void showAnswers(const std::vector<PlanAnswer> &answers, const std::vector<QString> &reasons, const QString &common,
                     bool replacesRows, Side reinforce);
    /// No answers, and a line saying why (a refusal, no type checked).
    void showMessage(const QString &message);
    /// While a new set is being worked out the rows shown are greyed and say so, and nothing can be applied.
    void setBusy(bool busy);
    void setStatus(const QString &status);
    /// The ordinal of the chosen answer's unit type; 0 when none.
    int chosenOrdinal() const;
    void setApplyEnabled(bool enabled);

Q_SIGNALS:
    void chosenChanged();
    void applyRequested();

private:
    void showDetail();
    void nameRows();

    std::vector<PlanAnswer> m_answers;
    std::vector<QString> m_reasons;
    Side m_reinforce = Side::Attack;
    int m_chosen = 0;
    bool m_busy = false;
    QString m_message;
};

} // namespace orvane
