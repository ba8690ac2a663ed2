// The start-up benchmark's yardstick: a bare Qt window shaped like the program's main window (caption "TEST", an
// MDI workspace of the same client size holding two minimised children) and nothing else. The children have captions
// because a minimised child shows one: untitled, the yardstick would draw no text and so never load a font.

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("TEST"));
    auto *workspace = new QMdiArea(&window);
    window.setCentralWidget(workspace);
    for (int i = 0; i < 2; ++i) {
        QMdiSubWindow *child = workspace->addSubWindow(new QWidget);
        child->setWindowTitle(QStringLiteral("Окно %1").arg(i + 1));
        child->showMinimized();
    }
    window.resize(984, 642);
    window.show();
    return QApplication::exec();
}
