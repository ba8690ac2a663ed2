/*
 * Wraps the application's style so the keyboard focus shows as a 2-pixel ring in the highlight
 * colour. The style's focus-rectangle primitive is replaced by the ring. Push buttons, tabs, combo
 * boxes and spin boxes get the ring drawn over their normal drawing when they have focus.
 */
#include "windows/planner/focusstyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace orvane {

// A fresh style instance is the base because a proxy style takes ownership of its base, and
// handing it the application's own style object would give it that ownership.
FocusStyle::FocusStyle(QObject *owner) : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
    setParent(owner);
}

void FocusStyle::apply(QWidget *root)
{
    root->setStyle(this);
    for (QWidget *w : root->findChildren<QWidget *>())
        w->setStyle(this);
}

void FocusStyle::drawRing(const QStyleOption *option, QPainter *painter, const QRect &rect) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // The active highlight colour is used even in an inactive window, so the ring does not fade
    // when the window loses focus.
    painter->setPen(QPen(option->palette.color(QPalette::Active, QPalette::Highlight), 2));
    painter->setBrush(Qt::NoBrush);
    // Inset by one pixel, the 2-pixel pen stays inside `rect` instead of spilling half a pixel
    // outside it.
    painter->drawRect(rect.adjusted(1, 1, -1, -1));
    painter->restore();
}

void FocusStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    if (element == PE_FrameFocusRect) {
        drawRing(option, painter, option->rect);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FocusStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    // The base control is drawn first and the ring on top of it, so the style's own fill cannot
    // cover the ring.
    if ((element == CE_PushButton || element == CE_TabBarTab) && (option->state & State_HasFocus))
        drawRing(option, painter, option->rect);
}

void FocusStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                    const QWidget *widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if ((control == CC_ComboBox || control == CC_SpinBox) && (option->state & State_HasFocus))
        drawRing(option, painter, option->rect);
}

} // namespace orvane
