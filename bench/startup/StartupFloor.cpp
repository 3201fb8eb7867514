// The floor of the start-up benchmark: the least a Qt 6 Widgets program does
// to show a main window like the administrator's (four tab pages and a status
// bar) and quit. The administrator's own start-up is measured against it.
#include "ShownMark.h"

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>
#include <QTabWidget>

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    QMainWindow Window;
    auto *Pages = new QTabWidget(&Window);
    for (const char *Caption : {"User DSN", "System DSN", "Drivers", "About"})
        Pages->addTab(new QWidget(Pages), QString::fromLatin1(Caption));
    Window.setCentralWidget(Pages);
    Window.statusBar()->showMessage(QStringLiteral("Floor"));
    Window.resize(607, 358);
    Window.show();
    markShownAndQuit(Window);
    return Application.exec();
}
