#include "windows/ufMain.h"

#include "grid/gridview.h"
#include "windows/ufSimple.h"

#include <QActionGroup>
#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace orvane {

namespace {
constexpr QSize designedWorkspace(984, 642);

double dpiScale(const QWidget *w)
{
    const QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() / 96.0 : 1.0;
}

/// True when whatever started the program asked for a maximised window (a shortcut set to run maximised).
bool launcherAskedMaximised()
{
#ifdef Q_OS_WIN
    STARTUPINFOW info{};
    info.cb = sizeof(info);
    GetStartupInfoW(&info);
    return (info.dwFlags & STARTF_USESHOWWINDOW) && info.wShowWindow == SW_SHOWMAXIMIZED;
#else
    return false;
#endif
}
} // namespace

QFont TfMain::programFont()
{
    static const bool haveTahoma = [] {
        // families() lists what is installed; hasFamily() would also resolve fontconfig's aliases for a missing
        // family, which costs a third of the program's start-up.
        const QString family = QStringLiteral("Tahoma");
        if (QFontDatabase::families().contains(family))
            return true;
#ifdef Q_OS_LINUX
        // Wine's free Tahoma-metric font lies outside fontconfig's search path; with it the captions fit the
        // designed column widths, which the much wider default sans font clips.
        bool added = false;
        for (const auto path : {u"/usr/share/wine/fonts/tahoma.ttf", u"/usr/share/wine/fonts/tahomabd.ttf"}) {
            const int id = QFontDatabase::addApplicationFont(QString::fromUtf16(path));
            added = added || (id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(family));
        }
        return added;
#else
        return false;
#endif
    }();
    QFont font = haveTahoma ? QFont(QStringLiteral("Tahoma")) : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(8);
    return font;
}

TfMain::TfMain(QWidget *parent)
    : QMainWindow(parent), alMain(new QActionGroup(this)), aExit(new QAction(QStringLiteral("Выход"), alMain)),
      mmMain(menuBar()), miProgram(nullptr), miUnit(nullptr), miBattle(nullptr), m_workspace(new QMdiArea(this))
{
    setWindowTitle(QStringLiteral("TEST"));
    // Also what the child windows show in their title bars, in place of the toolkit's logo.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/orvane.png")));
    setFont(programFont());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Text));
    setPalette(pal);

    // An action list of one action that nothing is bound to: no menu item, key or control runs it.
    alMain->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    connect(aExit, &QAction::triggered, this, &TfMain::aExitExecute);

    miProgram = mmMain->addMenu(QStringLiteral("Вся фигня"));
    miUnit = miProgram->addAction(QStringLiteral("Типы юнитов"));
    miBattle = miProgram->addAction(QStringLiteral("Калькулятор битв"));
    connect(miUnit, &QAction::triggered, this, &TfMain::miUnitClick);
    connect(miBattle, &QAction::triggered, this, &TfMain::miBattleClick);

    m_workspace->setBackground(pal.brush(QPalette::Button));
    setCentralWidget(m_workspace);

    const QSize client = designedWorkspaceSize();
    m_workspace->resize(client);
    resize(client.width(), client.height() + mmMain->sizeHint().height());
}

QSize TfMain::designedWorkspaceSize() const
{
    const double scale = dpiScale(this);
    return {qRound(designedWorkspace.width() * scale), qRound(designedWorkspace.height() * scale)};
}

void TfMain::setChildren(TfSimple *unitWindow, TfSimple *battleWindow)
{
    m_unitWindow = unitWindow;
    m_battleWindow = battleWindow;
}

void TfMain::showAtStart()
{
    centreFrame();
    // Before the window manager has framed the window its frame is unknown, so the first placement centres the client
    // area alone; once the frame is there, the frame itself is centred.
    m_centringPending = frameGeometry().size() == size();
    if (launcherAskedMaximised())
        showMaximized();
    else
        show();
}

void TfMain::centreFrame()
{
    // Centred on the rectangle spanned by all displays, never beyond its left or top edge.
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect desktop = screen->virtualGeometry();
    const QSize outer = frameGeometry().size();
    move(qMax(desktop.left(), desktop.left() + (desktop.width() - outer.width()) / 2),
         qMax(desktop.top(), desktop.top() + (desktop.height() - outer.height()) / 2));
}

void TfMain::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    if (m_centringPending && frameGeometry().size() != size()) {
        m_centringPending = false;
        if (windowState() == Qt::WindowNoState)
            centreFrame();
    }
}

void TfMain::closeEvent(QCloseEvent *event)
{
    // Closing ends the program at once and keeps nothing, so text still in a cell editor is dropped: committed on
    // the way out, a refused value would stop the close with an error box.
    for (GridView *view : findChildren<GridView *>())
        view->dropEditor();
    QMainWindow::closeEvent(event);
}

void TfMain::aExitExecute()
{
    close();
}

void TfMain::miUnitClick()
{
    bringForward(m_unitWindow);
}

void TfMain::miBattleClick()
{
    bringForward(m_battleWindow);
}

void TfMain::bringForward(TfSimple *child)
{
    if (!child)
        return;
    if (child->isHidden() || child->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        child->showNormal();
    child->move(child->x(), 0);
    child->move(0, 0);
    child->raise();
    m_workspace->setActiveSubWindow(child);
}

} // namespace orvane
