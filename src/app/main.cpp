#include "application.h"
#include "errorbox.h"
#include "ufMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    orvane::installErrorBox();
    orvane::Application orvane;
    orvane.fMain->showAtStart();
    return QApplication::exec();
}
