#include "app/application.h"
#include "windows/errorbox.h"
#include "windows/ufMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The program takes no arguments: Qt is handed the program name alone, so nothing on the command line
    // changes what it does.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    orvane::installErrorBox();
    orvane::Application orvane;
    orvane.fMain->showAtStart();
    return QApplication::exec();
}
