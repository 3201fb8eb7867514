#include "odbc/InstallerWriterChild.h"

#include <QCoreApplication>

// quorin-odbc-installer-writer [INSTALLER-LIBRARY [DRIVER-MANAGER]]: makes the program's
// installer writes, one request at a time on standard input, so that a crash
// of the installer library ends this process and not the program.
int main(int argc, char *argv[])
{
    QCoreApplication Application(argc, argv);
    const QStringList Arguments = QCoreApplication::arguments();
    return RunInstallerWriterChild(Arguments.value(1), Arguments.value(2));
}
