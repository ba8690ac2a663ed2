#pragma once

#include "battle/battlesheet.h"
#include "windows/plannerlink.h"
#include "windows/ufSimple.h"

#include <optional>

class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace orvane {

class Grid;
class GridModel;
class TmCommon;
class ShareActions;
class TfPlanner;
class TfUnit;

/// The battle calculator window: the sheet in a grid, and a bottom panel with the four buttons and the post.
/// Each handler is a few lines over the logic in BattleSheet.
class TfBattle final : public TfSimple
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfBattle)

public:
    TfBattle(TfMain *main, const TmCommon *common, TfUnit *unitWindow);

    BattleSheet battle; ///< owns the sheet `mdMain` and the snapshot `mdUnit`
    MemTable &mdMain;
    MemTable &mdUnit;
    orvane::Grid *Grid;
    QTableView *GridTV;
    GridModel *dsMain;
    QWidget *pnlBot;
    QPushButton *btReset;
    QPushButton *btCalc;
    QPushButton *btChangeSides;
    QPushButton *btText;
    QPlainTextEdit *mmPost;
    QPushButton *btPlanner;
    QPushButton *btShare;
    /// The planner's side of the share features; empty until the planner's window is wired to it.
    PlannerLink plannerLink;

    void btResetClick();
    void btCalcClick();
    void btChangeSidesClick();
    void btTextClick();
    /// Brings the planner forward, making it the first time it is asked for.
    void btPlannerClick();
    /// Ctrl+Z and Ctrl+Shift+Z or Ctrl+Y: take back or do again the last change of the sheet. An open cell
    /// editor keeps these keys for its own text.
    void undoClick();
    void redoClick();
    TfPlanner *planner() const { return m_planner; }
    /// "Поделиться": the share window, which copies and pastes the battle as a code, saves and opens it as a file.
    void btShareClick();
    ShareActions *share() const { return m_share; }

protected:
    void FormShow() override;

private:
    TfPlanner *m_planner = nullptr; ///< made when first asked for; the workspace owns it
    /// A question loaded before the planner's window was made, for it to start with.
    std::optional<PlanRequest> m_loadedQuestion;
    ShareActions *m_share; ///< also Ctrl+V on the panel and a battle file dropped onto the window
};

} // namespace orvane
