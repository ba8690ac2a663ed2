/*
 * Shows a column's distinct values as a checkable list under a leading "all" item and reports the
 * checked ones when OK is pressed. setValues() fills the list. onItemChanged() keeps the first
 * item's tri-state check and the OK button in step with the value items. allowedValues() reads the
 * checks back and gives an empty list when every value is checked.
 */
#include "grid/filterpopup.h"

#include "grid/accessibility.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

QString FilterPopup::emptyLabel()
{
    return QStringLiteral("(Пусто)");
}

FilterPopup::FilterPopup(QWidget *parent)
    : QFrame(parent, Qt::Popup), m_list(new QListWidget(this)), m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
{
    setObjectName(QStringLiteral("filterPopup"));
    // Closing the popup by OK, by Cancel or by a click outside also deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_list->setObjectName(QStringLiteral("filterValues"));
    m_ok->setObjectName(QStringLiteral("filterOk"));
    m_cancel->setObjectName(QStringLiteral("filterCancel"));
    m_list->setUniformItemSizes(true);
    nameControl(m_list, QStringLiteral("Значения"));
    // The focus the popup gets when it opens.
    m_list->setFocus();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(m_list);
    layout->addLayout(buttons);

    connect(m_list, &QListWidget::itemChanged, this, &FilterPopup::onItemChanged);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        const QStringList allowed = allowedValues();
        close();
        Q_EMIT accepted(allowed);
    });
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
}

FilterPopup::~FilterPopup() = default;

void FilterPopup::setValues(const QStringList &values, const QStringList &allowed)
{
    // Items are added with signals blocked, so adding each one does not call onItemChanged. The
    // single call below then sets the first item and OK once.
    const QSignalBlocker block(m_list);
    m_list->clear();
    auto *all = new QListWidgetItem(QStringLiteral("(Все)"), m_list);
    all->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    for (const QString &value : values) {
        auto *item = new QListWidgetItem(value.isEmpty() ? emptyLabel() : value, m_list);
        // The raw value is kept in UserRole, so an empty value is shown with the empty label but
        // reported as an empty string.
        item->setData(Qt::UserRole, value);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // For example, values a, b and an empty one with allowed {a} leave only a checked, so the
        // first item becomes partly checked.
        item->setCheckState(allowed.isEmpty() || allowed.contains(value) ? Qt::Checked : Qt::Unchecked);
    }
    onItemChanged(nullptr);
    m_list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    // At most twelve rows are shown before the list scrolls. For example, 30 values plus the first
    // item still size the list to twelve rows.
    const int rows = qMin(int(m_list->count()), 12);
    m_list->setFixedHeight(rows * m_list->sizeHintForRow(0) + 2 * m_list->frameWidth() + 2);
}

QStringList FilterPopup::allowedValues() const
{
    QStringList allowed;
    bool all = true;
    for (int i = 1; i < m_list->count(); ++i) {
        const QListWidgetItem *item = m_list->item(i);
        if (item->checkState() == Qt::Checked)
            allowed << item->data(Qt::UserRole).toString();
        else
            all = false;
    }
    // For example, three values with two checked return those two. All three checked, or no values
    // at all, return an empty list.
    return all ? QStringList() : allowed;
}

void FilterPopup::keyPressEvent(QKeyEvent *event)
{
    // The list leaves Enter to its window; outside a dialog the buttons do too.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto *focused = qobject_cast<QPushButton *>(focusWidget());
        QPushButton *target = focused ? focused : m_ok;
        // Enter with OK disabled does nothing but is still accepted, so it goes no further.
        if (target->isEnabled())
            target->click();
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

void FilterPopup::onItemChanged(QListWidgetItem *item)
{
    // Each setCheckState below would emit itemChanged again and re-enter this method; the blocker
    // stops that.
    const QSignalBlocker block(m_list);
    QListWidgetItem *all = m_list->item(0);
    if (item && item == all) {
        // "(Все)" checks or clears every value at once.
        const Qt::CheckState state = all->checkState() == Qt::Unchecked ? Qt::Unchecked : Qt::Checked;
        all->setCheckState(state);
        for (int i = 1; i < m_list->count(); ++i)
            m_list->item(i)->setCheckState(state);
    }
    int checked = 0;
    for (int i = 1; i < m_list->count(); ++i)
        checked += m_list->item(i)->checkState() == Qt::Checked ? 1 : 0;
    const int values = int(m_list->count()) - 1;
    // For example, 2 of 5 checked gives a partial check. With no values at all, 0 of 0 counts as
    // all checked, yet OK stays disabled.
    all->setCheckState(checked == values ? Qt::Checked : checked == 0 ? Qt::Unchecked : Qt::PartiallyChecked);
    // Nothing checked would hide every row: not a choice worth offering.
    m_ok->setEnabled(checked > 0);
}

} // namespace orvane
