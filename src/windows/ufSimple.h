#pragma once

#include <QMdiSubWindow>

namespace orvane {

class TfMain;

/// Base of both child windows: lives in the main window's workspace, starts minimised, and turns every
/// close request into minimising so that what it holds lasts until the program ends.
class TfSimple : public QMdiSubWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfSimple)

public:
    ~TfSimple() override;

    /// The area that the derived window fills; its size is the window's client size.
    QWidget *client() const { return m_client; }

    /// Adds the child to the workspace minimised and runs its show handler, once.
    void showAtStart();
    /// Adds the child to the workspace, sized and centred, without showing it: for a window made when first
    /// asked for, which the menu or its button then brings forward.
    void addToWorkspace();
    int showCount() const { return m_showCount; }

protected:
    TfSimple(TfMain *main, const QString &caption, QSize clientSize);

    TfMain *mainWindow() const { return m_main; }
    /// The control that takes the keyboard focus when the window becomes active with none inside it.
    void setFirstControl(QWidget *control) { m_firstControl = control; }

    /// The show handler; runs exactly once, when the window is first shown.
    virtual void FormShow() {}
    void FormClose(QCloseEvent *event);

    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void runShowHandlerOnce();
    void focusFirstControl();

    TfMain *m_main;
    QWidget *m_client;
    QWidget *m_firstControl = nullptr;
    QSize m_clientSize;
    int m_showCount = 0;
};

} // namespace orvane
