#pragma once

#include <QMainWindow>

class QAction;
class QActionGroup;
class QMdiArea;
class QMenu;

namespace orvane {

class TfSimple;

/// The main window: an MDI frame captioned "TEST" whose whole client area is the workspace.
class TfMain final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfMain)

public:
    explicit TfMain(QWidget *parent = nullptr);

    QActionGroup *alMain;
    QAction *aExit;
    QMenuBar *mmMain;
    QMenu *miProgram;
    QAction *miUnit;
    QAction *miBattle;

    QMdiArea *workspace() const { return m_workspace; }
    /// The workspace's designed size, scaled to the display's dots per inch.
    QSize designedWorkspaceSize() const;
    /// Font of the program's windows: Tahoma 8 pt where installed, else the system's sans at 8 pt.
    static QFont programFont();

    /// The children that the menu commands bring forward.
    void setChildren(TfSimple *unitWindow, TfSimple *battleWindow);
    /// Shows the frame centred on the desktop, maximised when whatever started the program asked for it.
    void showAtStart();

    void aExitExecute();
    void miUnitClick();
    void miBattleClick();

    /// Brings a child forward: normal state, top-left corner of the workspace, in front and active.
    void bringForward(TfSimple *child);

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    /// Moves the outer frame to the centre of the desktop, never beyond its left or top edge.
    void centreFrame();

    QMdiArea *m_workspace;
    bool m_centringPending = false;
    TfSimple *m_unitWindow = nullptr;
    TfSimple *m_battleWindow = nullptr;
};

} // namespace orvane
