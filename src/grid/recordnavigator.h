#pragma once

#include <QWidget>

#include <array>
#include <optional>

class QAction;
class QToolButton;

namespace orvane {

class Grid;

/// The row of ten buttons under a grid: moving through the rows in the order the view shows them,
/// posting or cancelling the row's edit, and remembering a row to come back to. Each button is enabled
/// only when it can act. There is deliberately no way to add, delete or refresh rows here.
/// The buttons take no focus, so that a click leaves the cell editor open; the keyboard reaches every
/// button's action through action(): the grid puts them in its context menu, with keys for those the view's
/// own keys do not cover.
class RecordNavigator final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordNavigator)

public:
    enum class Button
    {
        First,
        PriorPage,
        Prior,
        Next,
        NextPage,
        Last,
        Post,
        Cancel,
        SaveBookmark,
        GotoBookmark,
    };
    static constexpr int buttonCount = 10;

    explicit RecordNavigator(Grid *grid, QWidget *parent = nullptr);
    ~RecordNavigator() override;

    QToolButton *button(Button which) const { return m_buttons[std::size_t(which)]; }
    /// The button's action for menus and keys: the same name, enabled state and effect.
    QAction *action(Button which) const { return m_actions[std::size_t(which)]; }
    /// Does what the button does, when it can act.
    void trigger(Button which);
    /// The RecId of the remembered row, if one was remembered.
    std::optional<qint64> bookmark() const { return m_bookmark; }
    void clearBookmark();
    /// Brings every button's enabled state up to date.
    void updateButtons();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void act(Button which);
    bool canAct(Button which) const;

    Grid *m_grid;
    std::array<QToolButton *, buttonCount> m_buttons{};
    std::array<QAction *, buttonCount> m_actions{};
    std::optional<qint64> m_bookmark;
    bool m_iconsDrawn = false;
};

} // namespace orvane
