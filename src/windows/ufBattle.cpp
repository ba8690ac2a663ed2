/*
 * Builds the battle calculator window: a grid over the battle's main table, with a bottom panel of
 * buttons and a text box for the post. Each button and the undo/redo keys forward to the `battle`
 * object through `guarded`. The planner window is created only on the first planner click. Until
 * then, `plannerLink` answers and stores the planner's question through `m_loadedQuestion`, which
 * is handed to the planner once it exists.
 */
#include "windows/ufBattle.h"

#include "core/error.h"
#include "grid/accessibility.h"
#include "grid/grid.h"
#include "grid/gridview.h"
#include "windows/planner/chartpanel.h"
#include "windows/planner/questionpanel.h"
#include "windows/ufMain.h"
#include "windows/ufPlanner.h"
#include "windows/ufShare.h"
#include "windows/ufUnit.h"
#include "windows/umCommon.h"

#include <QAction>
#include <QChartView>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace orvane {

namespace {
// Makes a 120×25 button in the panel's top strip at `left`; the callers step `left` by 125 (5,
// 130, 255, …), which leaves 5 px between buttons.
QPushButton *panelButton(QWidget *panel, const QString &caption, int left)
{
    auto *button = new QPushButton(caption, panel);
    button->setGeometry(left, 5, 120, 25);
    return button;
}
} // namespace

// `battle` is built over the unit window's `mdMain`, and `mdMain` and `mdUnit` here are bound to
// the battle's own tables.
TfBattle::TfBattle(TfMain *main, const TmCommon *common, TfUnit *unitWindow)
    : TfSimple(main, QStringLiteral("Калькулятор битв"), QSize(934, 362)), battle(&unitWindow->mdMain),
      mdMain(battle.mdMain), mdUnit(battle.mdUnit), Grid(new orvane::Grid(client())), GridTV(nullptr), dsMain(nullptr),
      pnlBot(new QWidget(client())), btReset(panelButton(pnlBot, QStringLiteral("Сброс"), 5)),
      btCalc(panelButton(pnlBot, QStringLiteral("Результат"), 130)),
      btChangeSides(panelButton(pnlBot, QStringLiteral("Поменять стороны"), 255)),
      btText(panelButton(pnlBot, QStringLiteral("Пост"), 380)), mmPost(new QPlainTextEdit(pnlBot)),
      btPlanner(panelButton(pnlBot, QStringLiteral("Планировщик"), 505)),
      btShare(panelButton(pnlBot, QStringLiteral("Поделиться"), 630)), m_share(new ShareActions(this))
{
    // This style goes only to columns flagged `styled`, which are the two count columns.
    const CellStyle editable = common->srCommon.stEditableColumn;
    struct Column
    {
        const char16_t *caption;
        const char16_t *field;
        int width;
        bool editable;
        bool styled;
        bool total;
    };
    // Every column except the unit name gets a footer total; the cost and upkeep columns are
    // editable but keep the default style.
    const Column columns[] = {
        {u"Тип юнита", u"UNIT", 155, false, false, false},    {u"Атакует", u"AMOUNT_A", 75, true, true, true},
        {u"Потери ат.", u"LOST_A", 75, false, false, true},   {u"Остаток ат.", u"REST_A", 75, false, false, true},
        {u"Защищается", u"AMOUNT_D", 75, true, true, true},   {u"Потери защ.", u"LOST_D", 75, false, false, true},
        {u"Остаток защ.", u"REST_D", 75, false, false, true}, {u"Найм ат.", u"SUM_COST_A", 75, true, false, true},
        {u"Найм защ.", u"SUM_COST_D", 75, true, false, true}, {u"Сод. ат.", u"SUM_UPK_A", 75, true, false, true},
        {u"Сод. защ.", u"SUM_UPK_D", 75, true, false, true},
    };
    QList<GridColumn> defs;
    for (const Column &c : columns) {
        GridColumn def{QString::fromUtf16(c.field), QString::fromUtf16(c.caption), c.width, c.editable};
        if (c.styled)
            def.style = editable;
        def.footerSum = c.total;
        defs.append(def);
    }
    // The table must be set before `dsMain` is taken from the grid's model just below.
    Grid->setTable(&mdMain, defs);
    Grid->setFooterVisible(true);
    nameControl(mmPost, QStringLiteral("Текст поста"));
    dsMain = Grid->model();
    dsMain->setObjectName(QStringLiteral("dsMain"));

    // 135 = the 35 px button strip + the 95 px text box + a 5 px bottom margin.
    pnlBot->setFixedHeight(135);
    mmPost->setGeometry(5, 35, 925, 95);

    auto *layout = new QVBoxLayout(client());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 1 gives the grid all spare height, while the panel stays at its fixed height.
    layout->addWidget(Grid, 1);
    layout->addWidget(pnlBot);

    // The view is made when the window is first restored (or first asked for); the focus order starts there.
    connect(Grid, &orvane::Grid::built, this, [this](GridView *view) {
        GridTV = view;
        GridTV->setObjectName(QStringLiteral("GridTV"));
        nameControl(GridTV, QStringLiteral("Лист битвы"));
        setFirstControl(GridTV);
        // The view only exists from here on, so the tab chain is set here: grid, the buttons in
        // panel order with the text box after Пост, then Планировщик and Поделиться.
        QWidget::setTabOrder(GridTV, btReset);
        QWidget::setTabOrder(btReset, btCalc);
        QWidget::setTabOrder(btCalc, btChangeSides);
        QWidget::setTabOrder(btChangeSides, btText);
        QWidget::setTabOrder(btText, mmPost);
        QWidget::setTabOrder(mmPost, btPlanner);
        QWidget::setTabOrder(btPlanner, btShare);
    });
    // Tab in the text box moves on like everywhere else instead of typing a tab.
    mmPost->setTabChangesFocus(true);

    connect(btReset, &QPushButton::clicked, this, &TfBattle::btResetClick);
    connect(btCalc, &QPushButton::clicked, this, &TfBattle::btCalcClick);
    connect(btChangeSides, &QPushButton::clicked, this, &TfBattle::btChangeSidesClick);
    connect(btText, &QPushButton::clicked, this, &TfBattle::btTextClick);
    connect(btPlanner, &QPushButton::clicked, this, &TfBattle::btPlannerClick);

    // `WidgetWithChildrenShortcut` makes the keys fire only while focus is inside this window, so
    // other workspace windows keep their own undo.
    const auto addKeys = [this](const QList<QKeySequence> &keys, void (TfBattle::*handler)()) {
        auto *action = new QAction(this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, handler);
    };
    addKeys({QKeySequence::Undo}, &TfBattle::undoClick);
    // Redo answers to both Ctrl+Shift+Z and Ctrl+Y.
    addKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}, &TfBattle::redoClick);
    connect(btShare, &QPushButton::clicked, this, &TfBattle::btShareClick);

    // A battle code carries the planner's question and the chart can be exported, once the planner is there.
    plannerLink.question = [this]() -> std::optional<PlanRequest> {
        // Before the planner exists, the answer is whatever question was last loaded, or none.
        if (!m_planner)
            return m_loadedQuestion;
        return m_planner->question->request();
    };
    // Without a planner, the question is held until `btPlannerClick` creates one and hands it
    // over.
    plannerLink.setQuestion = [this](const PlanRequest &request) {
        if (m_planner)
            m_planner->question->setRequest(request);
        else
            m_loadedQuestion = request;
    };
    // A null image with no planner tells the share features there is no chart to export.
    plannerLink.chartImage = [this] { return m_planner ? m_planner->chartPanel->chChart->grab().toImage() : QImage(); };
}

void TfBattle::FormShow()
{
    // Rebuilding here puts the sheet in its starting state each time the window is shown.
    battle.RebuildSheet();
    // The first fill is where the sheet starts, not a change to take back.
    battle.clearUndo();
}

void TfBattle::btResetClick()
{
    guarded([this] { battle.RebuildSheet(); });
}

void TfBattle::btCalcClick()
{
    guarded([this] { battle.Calculate(); });
}

void TfBattle::btChangeSidesClick()
{
    guarded([this] { battle.ChangeSides(); });
}

void TfBattle::btTextClick()
{
    // Cleared first, so if building the post fails, the box is left empty rather than showing an
    // older post.
    mmPost->clear();
    guarded([this] { mmPost->setPlainText(battle.PostLines().join(QLatin1Char('\n'))); });
}

void TfBattle::undoClick()
{
    guarded([this] { battle.undo(); });
}

void TfBattle::redoClick()
{
    guarded([this] { battle.redo(); });
}

void TfBattle::btPlannerClick()
{
    // Taken before creation because `m_planner` is set just below; it decides both the handover
    // and the one-time placement.
    const bool first = !m_planner;
    if (first) {
        m_planner = new TfPlanner(mainWindow(), this);
        m_planner->addToWorkspace();
        if (m_loadedQuestion)
            m_planner->question->setRequest(*std::exchange(m_loadedQuestion, std::nullopt));
    }
    // A window in its normal state is left as the player sized it; only a hidden, minimised or
    // maximised one is restored.
    if (m_planner->isHidden() || m_planner->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        m_planner->showNormal();
    // Placed once, beside this window; after that it stays where the player puts it.
    if (first)
        m_planner->placeBeside(this);
    // Raised and activated on every click, so the button always brings the planner forward.
    m_planner->raise();
    mainWindow()->workspace()->setActiveSubWindow(m_planner);
}

void TfBattle::btShareClick()
{
    m_share->showDialog();
}

} // namespace orvane
