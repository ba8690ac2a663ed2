/*
 * Exposes the painted parts of a widget to accessibility clients as child interfaces that are
 * built only when asked for. A subclass of AccessibleItems lists keys and describes each part.
 * child() makes one AccessibleItem per key the first time that key is asked for, registers it with
 * QAccessible and keeps its id in m_items, so the same key always gives back the same interface.
 * Each AccessibleItem holds only its owner and key and passes every question to the owner's
 * virtual methods. announceChanges() reports a name change only for parts that were already built.
 */
#include "grid/accessibleitems.h"

#include <QWidget>

namespace orvane {

namespace {

/// One painted part: no object of its own; everything it says comes from its owner at the moment it is asked.
class AccessibleItem final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    AccessibleItem(AccessibleItems *owner, int key) : m_owner(owner), m_key(key) {}

    int key() const { return m_key; }
    // A part is valid only while its owner is valid and still lists its key. Once the key is
    // dropped, its text, rect and actions come back empty.
    bool isValid() const override { return m_owner->isValid() && m_owner->keys().contains(m_key); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_owner->window(); }
    QAccessibleInterface *parent() const override { return m_owner; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override { return isValid() ? m_owner->itemText(m_key, t) : QString(); }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::Role role() const override { return m_owner->itemRole(m_key); }

    QRect rect() const override
    {
        const QWidget *widget = m_owner->host();
        const QRect local = isValid() ? m_owner->itemRect(m_key) : QRect();
        // The owner gives the rect in widget coordinates, and it is moved to screen coordinates
        // here. An empty or no-longer-valid part reports a null rect.
        return local.isEmpty() ? QRect() : QRect(widget->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        const QWidget *widget = m_owner->host();
        const QRect local = isValid() ? m_owner->itemRect(m_key) : QRect();
        s.invisible = local.isEmpty() || !widget->isVisible();
        // A hidden part also counts as offscreen. A part that lies wholly outside the widget's
        // rect is offscreen but not invisible.
        s.offscreen = s.invisible || !widget->rect().intersects(local);
        s.disabled = !widget->isEnabled();
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return isValid() ? m_owner->itemActions(m_key) : QStringList(); }
    void doAction(const QString &action) override
    {
        // Only names the part lists right now are run, so an action name offered before the part
        // changed is ignored.
        if (actionNames().contains(action))
            m_owner->doItemAction(m_key, action);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    /// The name a reader was last told of.
    QString announced;

private:
    AccessibleItems *m_owner;
    int m_key;
};

} // namespace

AccessibleItems::AccessibleItems(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

AccessibleItems::~AccessibleItems()
{
    // Every entry in m_items was registered by child(), so deleting each id takes the parts down
    // with their owner.
    for (const QAccessible::Id id : std::as_const(m_items))
        QAccessible::deleteAccessibleInterface(id);
}

int AccessibleItems::childCount() const
{
    return int(keys().size());
}

QAccessibleInterface *AccessibleItems::child(int index) const
{
    const QList<int> all = keys();
    if (index < 0 || index >= all.size())
        return nullptr;
    const int key = all.at(index);
    // A key with no entry gives a zero id, which this test treats as not yet built.
    if (const QAccessible::Id id = m_items.value(key))
        return QAccessible::accessibleInterface(id);
    auto *item = new AccessibleItem(const_cast<AccessibleItems *>(this), key);
    // The name is recorded when the part is built, so the next announceChanges() does not report a
    // part the reader has only just met.
    item->announced = item->text(QAccessible::Name);
    m_items.insert(key, QAccessible::registerAccessibleInterface(item));
    return item;
}

int AccessibleItems::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *item = dynamic_cast<const AccessibleItem *>(child);
    // The index is the key's current place in keys(). It is -1 when the key is no longer listed or
    // the interface belongs to another owner.
    return item && item->parent() == this ? int(keys().indexOf(item->key())) : -1;
}

QAccessibleInterface *AccessibleItems::childAt(int x, int y) const
{
    const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
    const QList<int> all = keys();
    // Keys are tried in reading order, so where parts overlap, the earlier part wins.
    for (int i = 0; i < all.size(); ++i) {
        if (itemRect(all.at(i)).contains(local))
            return child(i);
    }
    return nullptr;
}

void AccessibleItems::announceChanges()
{
    for (const QAccessible::Id id : std::as_const(m_items)) {
        auto *item = static_cast<AccessibleItem *>(QAccessible::accessibleInterface(id));
        // Parts whose keys were dropped stay registered until the owner goes, and they are skipped
        // here.
        if (!item || !item->isValid())
            continue;
        const QString name = item->text(QAccessible::Name);
        if (name == item->announced)
            continue;
        item->announced = name;
        QAccessibleEvent event(item, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

QStringList AccessibleItems::itemActions(int key) const
{
    Q_UNUSED(key)
    return {};
}

void AccessibleItems::doItemAction(int key, const QString &action)
{
    Q_UNUSED(key)
    Q_UNUSED(action)
}

} // namespace orvane
