#pragma once

#include <QAccessibleWidget>
#include <QHash>

namespace orvane {

/// The accessible object of a widget whose parts are painted rather than child widgets (the totals of a
/// footer, the funnels of a header). Each part is a child object with a key; a subclass lists the keys in
/// reading order and describes each part from the live widget, so a reader always hears the current
/// values. A subclass whose widget is not where the tree shows it overrides parent().
class AccessibleItems : public QAccessibleWidget
{
public:
    AccessibleItems(QWidget *widget, QAccessible::Role role);
    ~AccessibleItems() override;
    Q_DISABLE_COPY_MOVE(AccessibleItems)

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    /// Tells a listening reader which parts now read differently. Only parts a reader has already asked
    /// for are compared: nothing is built while no one listens.
    void announceChanges();
    /// The widget that paints the parts.
    QWidget *host() const { return widget(); }

    /// The parts in reading order.
    virtual QList<int> keys() const = 0;
    virtual QString itemText(int key, QAccessible::Text text) const = 0;
    virtual QAccessible::Role itemRole(int key) const = 0;
    /// Where the part lies, in the widget's coordinates.
    virtual QRect itemRect(int key) const = 0;
    virtual QStringList itemActions(int key) const;
    virtual void doItemAction(int key, const QString &action);

private:
    mutable QHash<int, QAccessible::Id> m_items;
};

} // namespace orvane
