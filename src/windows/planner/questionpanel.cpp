/*
 * Builds the planner's question panel: combo boxes and a spin box that read as one sentence, and a
 * single-row list of checkable unit types, each item holding its ordinal in Qt::UserRole.
 * request() turns the widgets back into a PlanRequest by combo index, and setRequest() writes one
 * in with all signals blocked, then announces the result afterwards. Every bulk change of the
 * checks (setTypeNames, checkAll, checkOnly) blocks the list's signals during its loop and ends in
 * typesChanged(), which updates the hint and the solve button before emitting changed(). The order
 * of the combo items in the constructor fixes what each index means in request() and setRequest(),
 * so they must change together.
 */
#include "windows/planner/questionpanel.h"

#include "grid/accessibility.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

namespace {

/// A label that names `buddy` for a screen reader (the labelled-by relation) and, with Alt and its letter, for the
/// keyboard; `shown` false keeps it off the screen where the sentence around the control already says it.
QLabel *buddyLabel(const QString &text, QWidget *buddy, bool shown = true)
{
    // The label has no parent yet; adding it to one of the constructor's layouts gives it one.
    auto *label = new QLabel(text);
    label->setBuddy(buddy);
    if (!shown) {
        // Off the screen but not hidden: a hidden label would be left out of what a reader is told.
        label->setFixedSize(0, 0);
    }
    return label;
}

} // namespace

QuestionPanel::QuestionPanel(QWidget *parent)
    : QGroupBox(QStringLiteral("Подбор армии"), parent), cbReinforce(new QComboBox), cbMeasured(new QComboBox),
      cbBound(new QComboBox), sbPercent(new QSpinBox), lstTypes(new QListWidget),
      btAll(new QPushButton(QStringLiteral("Все"))), btNone(new QPushButton(QStringLiteral("Ни одного"))),
      btSolve(new QPushButton(QStringLiteral("Подобрать"))), lblTypesHint(new QLabel)
{
    // Item order is meaning: request() reads index 0 as attack, defence losses and "at least", and
    // setRequest() writes the same indices, so reordering these lists flips the question.
    cbReinforce->addItems({QStringLiteral("атаку"), QStringLiteral("защиту")});
    cbMeasured->addItems({QStringLiteral("потери защиты"), QStringLiteral("потери атаки")});
    cbBound->addItems({QStringLiteral("не менее"), QStringLiteral("не более")});
    // The range is the only bound on the percent: request() copies the value unchanged, so any
    // PlanRequest read from this panel carries 0 to 100.
    sbPercent->setRange(0, 100);
    sbPercent->setValue(100);
    sbPercent->setSuffix(QStringLiteral(" %"));
    cbReinforce->setObjectName(QStringLiteral("cbReinforce"));
    cbMeasured->setObjectName(QStringLiteral("cbMeasured"));
    cbBound->setObjectName(QStringLiteral("cbBound"));
    sbPercent->setObjectName(QStringLiteral("sbPercent"));
    lstTypes->setObjectName(QStringLiteral("lstTypes"));
    nameControl(lstTypes, QStringLiteral("Типы юнитов для добавления"));
    // Each control's accessible name matches the label beside it, visible or not, so a screen
    // reader names it the way the sentence does.
    for (const auto &[widget, name] :
         std::initializer_list<std::pair<QWidget *, const char16_t *>>{{cbReinforce, u"Усилить"},
                                                                       {cbMeasured, u"Цель"},
                                                                       {cbBound, u"Граница цели"},
                                                                       {sbPercent, u"Процент цели"}})
        nameControl(widget, QString::fromUtf16(name));
    btSolve->setToolTip(QStringLiteral("Ответы и так следуют за битвой и вопросом; кнопка пересчитывает сразу"));
    btAll->setToolTip(QStringLiteral("Отметить все типы"));
    btNone->setToolTip(QStringLiteral("Снять все отметки"));
    // Stays hidden until typesChanged() finds no checked type.
    lblTypesHint->setText(QStringLiteral("Отметьте хотя бы один тип"));
    lblTypesHint->setVisible(false);

    auto *question = new QHBoxLayout;
    question->addWidget(buddyLabel(QStringLiteral("Усилить"), cbReinforce));
    question->addWidget(cbReinforce);
    question->addSpacing(12);
    question->addWidget(buddyLabel(QStringLiteral("Цель:"), cbMeasured));
    question->addWidget(cbMeasured);
    // Drawn as a sentence, "Цель: [потери защиты] [не менее] [100 %]" needs no visible word before
    // the last two controls; the zero-size labels still name them.
    question->addWidget(buddyLabel(QStringLiteral("Граница цели"), cbBound, false));
    question->addWidget(cbBound);
    question->addWidget(buddyLabel(QStringLiteral("Процент цели"), sbPercent, false));
    question->addWidget(sbPercent);
    question->addStretch();
    question->addWidget(btAll);
    question->addWidget(btNone);
    question->addWidget(btSolve);

    // The types flow in a row across the panel, scrolled sideways when they do not fit, instead of a tall column.
    lstTypes->setFlow(QListView::LeftToRight);
    lstTypes->setWrapping(false);
    lstTypes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstTypes->setResizeMode(QListView::Adjust);
    lstTypes->setSpacing(1);
    // One line of text plus room for the frame and the check box: with no wrapping and no vertical
    // scroll bar the types form one row.
    lstTypes->setFixedHeight(lstTypes->fontMetrics().height() + 12);
    auto *types = new QHBoxLayout;
    types->addWidget(buddyLabel(QStringLiteral("Типы юнитов:"), lstTypes));
    // Stretch 1 gives the list every pixel the label and hint leave, so more types fit before it
    // scrolls sideways.
    types->addWidget(lstTypes, 1);
    types->addWidget(lblTypesHint);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    layout->addLayout(question);
    layout->addLayout(types);

    // Changes of side, goal, bound and percent go straight to changed(); only the types pass
    // through typesChanged() first, since only they decide whether there is anything to solve.
    connect(cbReinforce, &QComboBox::currentIndexChanged, this, &QuestionPanel::changed);
    connect(cbMeasured, &QComboBox::currentIndexChanged, this, &QuestionPanel::changed);
    connect(cbBound, &QComboBox::currentIndexChanged, this, &QuestionPanel::changed);
    connect(sbPercent, &QSpinBox::valueChanged, this, &QuestionPanel::changed);
    // itemChanged fires when the user toggles one check; the bulk setters block it and call
    // typesChanged() once themselves.
    connect(lstTypes, &QListWidget::itemChanged, this, &QuestionPanel::typesChanged);
    connect(btAll, &QPushButton::clicked, this, [this] { checkAll(true); });
    connect(btNone, &QPushButton::clicked, this, [this] { checkAll(false); });
    connect(btSolve, &QPushButton::clicked, this, &QuestionPanel::solveRequested);

    // Asking about one type: its context menu (right click, the Menu key or Shift+F10) checks it alone.
    auto *onlyThis = new QAction(QStringLiteral("Только этот"), lstTypes);
    // The three actions are later looked up by position (1 and 2), so an action inserted before
    // them would rewire the "Все" and "Ни одного" entries.
    lstTypes->addAction(onlyThis);
    lstTypes->addAction(new QAction(QStringLiteral("Все"), lstTypes));
    lstTypes->addAction(new QAction(QStringLiteral("Ни одного"), lstTypes));
    lstTypes->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(onlyThis, &QAction::triggered, this, [this] {
        // With no current item, for example when the list is empty, the action does nothing.
        if (QListWidgetItem *current = lstTypes->currentItem())
            checkOnly(lstTypes->row(current));
    });
    connect(lstTypes->actions().at(1), &QAction::triggered, this, [this] { checkAll(true); });
    connect(lstTypes->actions().at(2), &QAction::triggered, this, [this] { checkAll(false); });
}

// Reads combos by index and collects ordinals of checked items in list order; with nothing checked
// the ordinals are empty.
PlanRequest QuestionPanel::request() const
{
    PlanRequest r;
    r.reinforce = cbReinforce->currentIndex() == 0 ? Side::Attack : Side::Defence;
    r.goal.measured = cbMeasured->currentIndex() == 0 ? Side::Defence : Side::Attack;
    r.goal.bound = cbBound->currentIndex() == 0 ? Goal::Bound::AtLeast : Goal::Bound::AtMost;
    r.goal.percent = sbPercent->value();
    for (int i = 0; i < lstTypes->count(); ++i) {
        // Ordinals are what setTypeNames() stored, position plus one: with types A, B, C and B
        // unchecked the request gets {1, 3}.
        if (lstTypes->item(i)->checkState() == Qt::Checked)
            r.ordinals.push_back(lstTypes->item(i)->data(Qt::UserRole).toInt());
    }
    return r;
}

// Writes the whole question without a signal per control, then emits once for it all.
void QuestionPanel::setRequest(const PlanRequest &request)
{
    {
        // The blockers live in the inner block so that they are released before the emits below;
        // otherwise listeners would miss the change.
        const QSignalBlocker blockSide(cbReinforce), blockMeasured(cbMeasured), blockBound(cbBound),
            blockPercent(sbPercent), blockTypes(lstTypes);
        cbReinforce->setCurrentIndex(request.reinforce == Side::Attack ? 0 : 1);
        cbMeasured->setCurrentIndex(request.goal.measured == Side::Defence ? 0 : 1);
        cbBound->setCurrentIndex(request.goal.bound == Goal::Bound::AtLeast ? 0 : 1);
        sbPercent->setValue(request.goal.percent);
        for (int i = 0; i < lstTypes->count(); ++i) {
            QListWidgetItem *item = lstTypes->item(i);
            const int ordinal = item->data(Qt::UserRole).toInt();
            // A row is checked only when its ordinal is in the request; ordinals with no row in
            // the list are ignored, so a request naming a type not yet listed checks nothing for
            // it.
            const bool allowed =
                std::find(request.ordinals.begin(), request.ordinals.end(), ordinal) != request.ordinals.end();
            item->setCheckState(allowed ? Qt::Checked : Qt::Unchecked);
        }
    }
    // Refreshes the hint and the solve button for the checks just written.
    Q_EMIT typesChanged();
    Q_EMIT changed();
}

// Rows are matched to names by position: an existing row only has its text replaced and keeps its
// check, and rows beyond the length of names stay as they are.
void QuestionPanel::setTypeNames(const QStringList &names)
{
    bool added = false;
    {
        const QSignalBlocker block(lstTypes);
        for (int i = 0; i < names.size(); ++i) {
            if (i < lstTypes->count()) {
                if (lstTypes->item(i)->text() != names.at(i))
                    lstTypes->item(i)->setText(names.at(i));
                continue;
            }
            auto *item = new QListWidgetItem(names.at(i), lstTypes);
            // Ordinals are 1-based: the name at index 0 gets ordinal 1.
            item->setData(Qt::UserRole, i + 1);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(Qt::Checked);
            added = true;
        }
    }
    // Only added rows change what is checked, so a rename alone announces nothing.
    if (added)
        typesChanged();
}

// One typesChanged() for the whole list instead of one per item.
void QuestionPanel::checkAll(bool checked)
{
    {
        const QSignalBlocker block(lstTypes);
        for (int i = 0; i < lstTypes->count(); ++i)
            lstTypes->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    typesChanged();
}

// A row outside the list, such as -1, leaves every type unchecked, which shows the hint and
// disables solving.
void QuestionPanel::checkOnly(int row)
{
    {
        const QSignalBlocker block(lstTypes);
        for (int i = 0; i < lstTypes->count(); ++i)
            lstTypes->item(i)->setCheckState(i == row ? Qt::Checked : Qt::Unchecked);
    }
    typesChanged();
}

void QuestionPanel::typesChanged()
{
    // Uses request() so the test is the same one the solver's input would see: at least one
    // checked ordinal.
    const bool any = !request().ordinals.empty();
    lblTypesHint->setVisible(!any);
    // Solving is refused at the button while no type is checked.
    btSolve->setEnabled(any);
    Q_EMIT changed();
}

} // namespace orvane
