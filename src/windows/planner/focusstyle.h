#pragma once

#include <QProxyStyle>

namespace orvane {

/// The application's style with a focus mark that can be seen: a 2-pixel ring in the highlight colour around the
/// focused button, combo box, spin box, tab and table cell, where the style's own is a faint 1-pixel line.
class FocusStyle final : public QProxyStyle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FocusStyle)

public:
    /// Based on a fresh instance of the application's style; `owner` keeps it alive.
    explicit FocusStyle(QObject *owner);

    /// Gives `root` and every widget under it this style (a widget's style does not pass to its children).
    void apply(QWidget *root);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;

private:
    void drawRing(const QStyleOption *option, QPainter *painter, const QRect &rect) const;
};

} // namespace orvane
