/*
 * Builds the battle-cost panel: a fixed table of six measures by two sides, beside a column of
 * plain-text, word-wrapped lines. showValue() fills both from one BattleValue; when its state is
 * not Decided, the loss figures read as a dash, the verdict says there is no battle or that the
 * calculator refuses, and lblState carries the value's reason. setNote() only sets and shows or
 * hides the last line. Table rows follow the Row enum, so the measure and hint lists in the
 * constructor must stay in that order and have RowCount entries.
 */
#include "windows/planner/valuepanel.h"

#include "core/numbers.h"
#include "windows/planner/plannertable.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace orvane {

namespace {

// A dash stands for a figure that cannot be worked out.
QString orDash(const std::optional<double> &v, int decimals)
{
    return v ? decimalNumber(*v, decimals) : QStringLiteral("—");
}

// Side name, its loss percent or a dash when there is none, then units lost out of units, for the
// verdict line.
QString sideLoss(const QString &side, const SideValue &v)
{
    return QStringLiteral("%1 теряет %2 (%3 из %4)")
        .arg(side, v.unitsLostPercent() ? percentText(*v.unitsLostPercent()) : QStringLiteral("—"),
             groupedNumber(v.unitsLost), groupedNumber(v.units));
}

} // namespace

ValuePanel::ValuePanel(QWidget *parent)
    : QGroupBox(QStringLiteral("Стоимость битвы"), parent),
      tblValue(
          new PlannerTable({QStringLiteral("Атака"), QStringLiteral("Защита")}, QStringLiteral("Стоимость битвы"))),
      lblVerdict(new QLabel), lblRule(new QLabel), lblExchange(new QLabel), lblWipeOut(new QLabel),
      lblState(new QLabel), lblNote(new QLabel)
{
    // Indexed by Row: entry n labels and explains row n, so both lists follow the enum's order and
    // length.
    const QStringList measures = {
        QStringLiteral("Юнитов"),       QStringLiteral("Потеряно юнитов"),       QStringLiteral("Потери, %"),
        QStringLiteral("Потери найма"), QStringLiteral("Содержание потерянных"), QStringLiteral("Найм выживших")};
    const QStringList hints = {
        QStringLiteral("Юнитов у стороны в листе калькулятора"),
        QStringLiteral("Сколько юнитов «Результат» запишет в потери"),
        QStringLiteral("Потеряно юнитов ÷ юнитов, как их считает «Результат» и цель планировщика; коэффициент потерь "
                       "формулы (fA, fD) — в подсказке ячейки"),
        QStringLiteral("Потери × цена найма по таблице типов юнитов"),
        QStringLiteral("Потери × содержание: столько больше не платить"),
        QStringLiteral("Выжившие × цена найма")};
    tblValue->setRowCount(RowCount);
    tblValue->setVerticalHeaderLabels(measures);
    for (int row = 0; row < RowCount; ++row)
        tblValue->verticalHeaderItem(row)->setToolTip(hints.at(row));
    // The measure names are the row headers, so they must be visible.
    tblValue->verticalHeader()->setVisible(true);
    tblValue->setSelectionMode(QAbstractItemView::NoSelection);
    tblValue->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed 110-pixel columns keep the two sides equally wide whatever figures they hold.
    tblValue->horizontalHeader()->setDefaultSectionSize(110);
    tblValue->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tblValue->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With wanted 0 every one of the six rows is shown at a fixed height, which is why both scroll
    // bars can be off.
    tblValue->fitRows(RowCount, 0);
    // The table keeps its content width: figures stay beside their row labels however wide the window is.
    tblValue->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // Fixed both ways together with AdjustToContents: the window's extra width goes to the lines
    // beside the table.
    tblValue->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (QLabel *label : {lblVerdict, lblRule, lblExchange, lblWipeOut, lblState, lblNote}) {
        // Plain text: the value's reason and the note are shown exactly as given, never read as
        // markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    lblState->setObjectName(QStringLiteral("lblState"));
    lblNote->setObjectName(QStringLiteral("lblNote"));
    // Hidden until setNote() receives text.
    lblNote->setVisible(false);
    QFont bold = lblVerdict->font();
    bold.setBold(true);
    lblVerdict->setFont(bold);

    auto *lines = new QVBoxLayout;
    for (QLabel *label : {lblVerdict, lblRule, lblExchange, lblWipeOut, lblState, lblNote})
        lines->addWidget(label);
    lines->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(tblValue);
    // Stretch 1 gives the text column all width the fixed table leaves.
    layout->addLayout(lines, 1);
}

void ValuePanel::showValue(const BattleValue &value)
{
    const bool decided = value.state == BattleValue::State::Decided;
    // Column 0 is the attack and column 1 the defence, as in the table's headers.
    for (int column = 0; column < 2; ++column) {
        const SideValue &side = column == 0 ? value.attack : value.defence;
        const auto cell = [&](int row, const QString &text) { tblValue->setCell(row, column, text); };
        const QString dash = QStringLiteral("—");
        // The unit count is known before any battle, so it shows even when the value is not
        // decided.
        cell(Units, groupedNumber(side.units));
        cell(UnitsLost, decided ? groupedNumber(side.unitsLost) : dash);
        // Needs both a decided battle and a percent; unitsLostPercent() may give none, and then a
        // dash is shown.
        cell(LossPercent, decided && side.unitsLostPercent() ? decimalNumber(*side.unitsLostPercent(), 2) : dash);
        cell(HireLost, decided ? groupedNumber(side.hireLost) : dash);
        cell(UpkeepLost, decided ? groupedNumber(side.upkeepSaved) : dash);
        cell(HireSurvivors, decided ? groupedNumber(side.hireSurvivors) : dash);
        // The formula's fraction is named as what it is; units are lost whole, so the percent can be lower.
        tblValue->item(LossPercent, column)
            ->setToolTip(decided ? QStringLiteral("Коэффициент потерь формулы (%1): %2; юниты теряются целыми, поэтому "
                                                  "потери в процентах могут быть меньше")
                                       .arg(column == 0 ? QStringLiteral("fA") : QStringLiteral("fD"),
                                            decimalNumber(side.fraction, 4))
                                 : QString());
    }
    if (decided) {
        // Reads, for example, "Атака теряет … (50 из 200); защита теряет …", each side as built by
        // sideLoss().
        lblVerdict->setText(QStringLiteral("%1; %2").arg(sideLoss(QStringLiteral("Атака"), value.attack),
                                                         sideLoss(QStringLiteral("защита"), value.defence)));
        lblRule->setText(QStringLiteral("Правило: %1").arg(ruleText(value.outcome.rule)));
        // The strengths behind the rule, rounded to whole numbers, for whoever wants to check it.
        lblRule->setToolTip(QStringLiteral("Сила атаки (SA): %1; сила защиты (SD): %2")
                                .arg(decimalNumber(value.outcome.sa, 0), decimalNumber(value.outcome.sd, 0)));
    } else {
        // Stopped means there is no battle at all; any other undecided state is one the calculator
        // would refuse.
        lblVerdict->setText(value.state == BattleValue::State::Stopped ? QStringLiteral("Битвы нет")
                                                                       : QStringLiteral("Калькулятор откажет"));
        lblRule->setText(QStringLiteral("Правило: —"));
        lblRule->setToolTip({});
    }
    // The exchange ratio is shown even for an undecided value, as a dash when it has none.
    lblExchange->setText(
        QStringLiteral("Обмен (потери найма защиты ÷ потери найма атаки): %1").arg(orDash(value.exchangeRatio(), 2)));
    // The ratio is SA² ÷ (5 · SD²), reached at 1, so it grows with the square of the attack's
    // strength; the attack needs √(1 ÷ ratio) times its strength: a ratio of 0.25 gives √4, shown
    // as "×2".
    const std::optional<double> wipe = value.wipeOutRatio();
    if (!wipe)
        lblWipeOut->setText(QStringLiteral("До разгрома защиты: —"));
    else if (*wipe >= 1)
        lblWipeOut->setText(QStringLiteral("Атаки хватает для разгрома защиты"));
    else
        lblWipeOut->setText(
            QStringLiteral("Для разгрома защиты нужна сила атаки ×%1").arg(decimalNumber(std::sqrt(1 / *wipe), 2)));
    lblWipeOut->setToolTip(QStringLiteral("SA² ÷ (5 · SD²) = %1; разгром с 1").arg(orDash(wipe, 3)));
    // The reason only matters while undecided; it is hidden otherwise, so no stale reason remains.
    lblState->setText(decided ? QString() : value.reason);
    lblState->setVisible(!decided);
}

void ValuePanel::setNote(const QString &note)
{
    lblNote->setText(note);
    // An empty note hides the line, so an absent note takes no space.
    lblNote->setVisible(!note.isEmpty());
}

} // namespace orvane
