/*
 * Shows the planner's answers in a sortable table, with a detail line for the chosen answer, a
 * status line and an Apply button. showAnswers rebuilds the table, keeps the chosen unit type
 * across rebuilds by its ordinal, and emits chosenChanged only when that ordinal changes;
 * showMessage is showAnswers with no rows. setBusy and setApplyEnabled share m_busy, so Apply
 * stays disabled while answers are being recalculated. nameRows runs again after every re-layout,
 * so each row header names the type in its row.
 */
#include "windows/planner/answerspanel.h"

#include "core/numbers.h"
#include "windows/planner/plannertable.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orvane {

namespace {

/// What a header click sorts unanswered rows by: always after the answered ones when ascending.
constexpr double unanswered = 1e300;

QString lossCell(const SideValue &side)
{
    // A dash stands in when the side has no percent to show.
    return side.unitsLostPercent() ? decimalNumber(*side.unitsLostPercent(), 2) : QStringLiteral("—");
}

} // namespace

AnswersPanel::AnswersPanel(QWidget *parent)
    : QGroupBox(QStringLiteral("Ответы"), parent), lblMessage(new QLabel),
      // Headers on two lines: the table then fits the window's default width without scrolling sideways.
      tblAnswers(new PlannerTable({QStringLiteral("Тип юнита"), QStringLiteral("Добавить"), QStringLiteral("Станет"),
                                   QStringLiteral("Найм\nдобавленных"), QStringLiteral("Содержание\nдобавленных"),
                                   QStringLiteral("Потери\nатаки"), QStringLiteral("Потери\nатаки, %"),
                                   QStringLiteral("Потери\nзащиты"), QStringLiteral("Потери\nзащиты, %")},
                                  QStringLiteral("Ответы"))),
      lblDetail(new QLabel), btApply(new QPushButton(QStringLiteral("Применить"))), lblStatus(new QLabel)
{
    const QStringList hints = {
        QStringLiteral("Тип юнита, которым усиливают сторону"),
        QStringLiteral("Сколько юнитов добавить, чтобы цель была достигнута"),
        QStringLiteral("Сколько юнитов этого типа станет у стороны"),
        QStringLiteral("Цена найма добавленных юнитов"),
        QStringLiteral("Содержание добавленных юнитов"),
        QStringLiteral("Сколько юнитов потеряет атака"),
        QStringLiteral("Потери атаки: потеряно юнитов ÷ юнитов"),
        QStringLiteral("Сколько юнитов потеряет защита"),
        QStringLiteral("Потери защиты: потеряно юнитов ÷ юнитов"),
    };
    // One hint per column, so hints must stay in the column enum's order.
    for (int c = 0; c < ColumnCount; ++c)
        tblAnswers->horizontalHeaderItem(c)->setToolTip(hints.at(c));
    tblAnswers->setSortingEnabled(true);
    // Starts sorted by hire cost ascending, the column the solver's own order follows.
    tblAnswers->horizontalHeader()->setSortIndicator(Hire, Qt::AscendingOrder);
    tblAnswers->horizontalHeader()->setSortIndicatorShown(true);
    // The columns share the width, the type's name taking what it needs: no scrolling sideways at the default size.
    tblAnswers->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    tblAnswers->horizontalHeader()->setSectionResizeMode(Unit, QHeaderView::ResizeToContents);
    tblAnswers->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tblAnswers->horizontalHeader()->setStretchLastSection(false);
    btApply->setToolTip(QStringLiteral("Внести выбранный ответ в калькулятор, как если бы его набрали"));
    btApply->setEnabled(false);
    for (QLabel *label : {lblMessage, lblDetail, lblStatus}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblDetail->setObjectName(QStringLiteral("lblDetail"));
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    QFont bold = lblMessage->font();
    bold.setBold(true);
    lblMessage->setFont(bold);

    auto *foot = new QHBoxLayout;
    auto *lines = new QVBoxLayout;
    lines->addWidget(lblDetail);
    lines->addWidget(lblStatus);
    foot->addLayout(lines, 1);
    foot->addWidget(btApply, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    layout->addWidget(lblMessage);
    layout->addWidget(tblAnswers, 1);
    layout->addLayout(foot);
    tblAnswers->fitRows(3, 9);

    connect(tblAnswers, &QTableWidget::currentCellChanged, this, [this](int row) {
        // The chosen answer is identified by the ordinal stored in the Unit cell, not by row
        // index, so a re-sort keeps the choice. No current row gives 0.
        const QTableWidgetItem *item = row >= 0 ? tblAnswers->item(row, Unit) : nullptr;
        const int ordinal = item ? item->data(Qt::UserRole).toInt() : 0;
        if (ordinal == m_chosen)
            return;
        m_chosen = ordinal;
        showDetail();
        Q_EMIT chosenChanged();
    });
    connect(btApply, &QPushButton::clicked, this, &AnswersPanel::applyRequested);
    // Sorting moves the rows but not their headers.
    connect(tblAnswers->model(), &QAbstractItemModel::layoutChanged, this, &AnswersPanel::nameRows);
    showMessage(QStringLiteral("Введите армии в калькуляторе: ответы появятся здесь"));
}

void AnswersPanel::showAnswers(const std::vector<PlanAnswer> &answers, const std::vector<QString> &reasons,
                               const QString &common, bool replacesRows, Side reinforce)
{
    // With replacesRows the lists are emptied and only the message is shown. m_reasons runs
    // parallel to m_answers by index.
    m_answers = replacesRows ? std::vector<PlanAnswer>{} : answers;
    m_reasons = replacesRows ? std::vector<QString>{} : reasons;
    m_reinforce = reinforce;
    m_message = common;
    const int before = m_chosen;
    {
        // Signals are blocked so the rebuild does not fire currentCellChanged, and sorting is off
        // so rows stay put while their cells are set by index.
        const QSignalBlocker block(tblAnswers);
        tblAnswers->setSortingEnabled(false);
        tblAnswers->clearContents();
        tblAnswers->setRowCount(int(m_answers.size()));
        const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
        for (int row = 0; row < int(m_answers.size()); ++row) {
            const PlanAnswer &a = m_answers[std::size_t(row)];
            const bool found = a.state == PlanAnswer::State::Found;
            const auto number = [&](int column, std::int64_t n) {
                tblAnswers->setCell(row, column, found ? groupedNumber(n) : QStringLiteral("—"), true,
                                    QVariantList{found ? double(n) : unanswered, double(row)});
            };
            const auto percent = [&](int column, const SideValue &side) {
                tblAnswers->setCell(
                    row, column, found ? lossCell(side) : QStringLiteral("—"), true,
                    QVariantList{found ? side.unitsLostPercent().value_or(0) : unanswered, double(row)});
            };
            tblAnswers->setCell(row, Unit, a.name, false, a.name);
            // The ordinal is kept on the Unit item, where the selection code and the row lookup
            // below read it.
            tblAnswers->item(row, Unit)->setData(Qt::UserRole, a.ordinal);
            number(Added, a.added);
            number(Count, a.count());
            // The solver's order (hire, then upkeep, then type) is what the hire column sorts by.
            tblAnswers->setCell(row, Hire, found ? groupedNumber(a.hireCost) : QStringLiteral("—"), true,
                                QVariantList{found ? double(a.hireCost) : unanswered, double(row)});
            number(Upkeep, a.upkeep);
            number(LostA, a.value.attack.unitsLost);
            percent(LostAPercent, a.value.attack);
            number(LostD, a.value.defence.unitsLost);
            percent(LostDPercent, a.value.defence);
            if (!found) {
                // Told apart at a glance: greyed and slanted, with the reason in full beside the table.
                const QString tip = std::size_t(row) < m_reasons.size() ? m_reasons[std::size_t(row)] : a.reason;
                for (int c = 0; c < ColumnCount; ++c) {
                    QTableWidgetItem *item = tblAnswers->item(row, c);
                    item->setForeground(grey);
                    QFont f = item->font();
                    f.setItalic(true);
                    item->setFont(f);
                    item->setToolTip(QStringLiteral("%1 — %2\n%3").arg(answerStateText(a.state), tip, a.reason));
                }
            }
        }
        // Re-enabling sorting re-sorts the rows under the header's current indicator.
        tblAnswers->setSortingEnabled(true);
    }
    nameRows();
    // The chosen type stays chosen; otherwise the first answered row, as the table is sorted.
    int row = -1;
    // An answered row is recognized by its Added text, not by state. A match on the previous
    // ordinal wins outright; otherwise the first answered row in sorted order is chosen, then row
    // 0, or none if the table is empty.
    for (int r = 0; r < tblAnswers->rowCount(); ++r) {
        const int ordinal = tblAnswers->item(r, Unit)->data(Qt::UserRole).toInt();
        const bool found = tblAnswers->item(r, Added)->text() != QStringLiteral("—");
        if (ordinal == before) {
            row = r;
            break;
        }
        if (row < 0 && found)
            row = r;
    }
    if (row < 0 && tblAnswers->rowCount() > 0)
        row = 0;
    {
        const QSignalBlocker block(tblAnswers);
        // Blocked so the selection does not emit chosenChanged here. m_chosen is set directly and
        // the signal is sent at most once at the end.
        tblAnswers->setCurrentCell(row, row >= 0 ? Unit : -1);
    }
    m_chosen = row >= 0 ? tblAnswers->item(row, Unit)->data(Qt::UserRole).toInt() : 0;
    if (row >= 0)
        tblAnswers->scrollToItem(tblAnswers->item(row, Unit));
    // The table stays in its place, empty under the line that stands for it: the window does not jump.
    lblMessage->setText(common);
    lblMessage->setVisible(!common.isEmpty());
    // Leaves Apply disabled; the caller re-enables it through setApplyEnabled.
    setBusy(false);
    showDetail();
    if (m_chosen != before)
        Q_EMIT chosenChanged();
}

void AnswersPanel::nameRows()
{
    // A reader hears the type as the row's header, not a row number.
    QStringList names;
    for (int r = 0; r < tblAnswers->rowCount(); ++r)
        names << tblAnswers->item(r, Unit)->text();
    tblAnswers->setVerticalHeaderLabels(names);
}

void AnswersPanel::showMessage(const QString &message)
{
    showAnswers({}, {}, message, true, m_reinforce);
}

void AnswersPanel::setBusy(bool busy)
{
    m_busy = busy;
    if (busy) {
        // While busy, Apply is disabled and the message line is replaced. Clearing busy restores
        // the stored message but not Apply.
        lblMessage->setText(QStringLiteral("Битва или вопрос изменились — ответы пересчитываются…"));
        lblMessage->setVisible(true);
        btApply->setEnabled(false);
    } else {
        lblMessage->setText(m_message);
        lblMessage->setVisible(!m_message.isEmpty());
    }
}

void AnswersPanel::setStatus(const QString &status)
{
    lblStatus->setText(status);
    lblStatus->setVisible(!status.isEmpty());
}

int AnswersPanel::chosenOrdinal() const
{
    return m_chosen;
}

void AnswersPanel::setApplyEnabled(bool enabled)
{
    // Busy overrides the request, so Apply cannot be enabled mid-recalculation.
    btApply->setEnabled(enabled && !m_busy);
}

void AnswersPanel::showDetail()
{
    const PlanAnswer *chosen = nullptr;
    std::size_t index = 0;
    // Looks up the chosen answer by ordinal. index selects the matching reason from m_reasons.
    for (std::size_t i = 0; i < m_answers.size(); ++i) {
        if (m_answers[i].ordinal == m_chosen) {
            chosen = &m_answers[i];
            index = i;
        }
    }
    if (!chosen) {
        lblDetail->setText(QString());
        return;
    }
    const QString side = m_reinforce == Side::Attack ? QStringLiteral("атаке") : QStringLiteral("защите");
    if (chosen->state == PlanAnswer::State::Found) {
        lblDetail->setText(chosen->added == 0
                               ? QStringLiteral("«%1»: добавлять не нужно").arg(chosen->name)
                               : QStringLiteral("Добавить %1 «%2» к %3: станет %4, найм %5, содержание %6")
                                     .arg(groupedNumber(chosen->added), chosen->name, side,
                                          groupedNumber(chosen->count()), groupedNumber(chosen->hireCost),
                                          groupedNumber(chosen->upkeep)));
    } else {
        lblDetail->setText(QStringLiteral("«%1» — %2: %3")
                               .arg(chosen->name, answerStateText(chosen->state),
                                    index < m_reasons.size() ? m_reasons[index] : chosen->reason));
    }
}

} // namespace orvane
