#pragma once

#include <QFrame>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace orvane {

/// The list a funnel opens: the column's distinct values with check boxes, "(Все)" first. It opens with
/// the keyboard in the list: arrows move, Space checks or clears, Enter is OK, Escape cancels.
class FilterPopup final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilterPopup)

public:
    /// How an empty (missing) value is listed.
    static QString emptyLabel();

    explicit FilterPopup(QWidget *parent = nullptr);
    ~FilterPopup() override;

    /// `allowed` empty: every value is checked.
    void setValues(const QStringList &values, const QStringList &allowed);
    /// The checked values; empty when all of them are checked.
    QStringList allowedValues() const;
    QListWidget *list() const { return m_list; }
    QPushButton *okButton() const { return m_ok; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

Q_SIGNALS:
    /// OK was pressed; an empty list means "show all".
    void accepted(const QStringList &allowed);

private:
    void onItemChanged(QListWidgetItem *item);

    QListWidget *m_list;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

} // namespace orvane
