// Runs one piece of the start-up in a process of its own, so that tests can
// run it as another (unprivileged) user:
//   quorin_app_probe bootstrap <folder> <file>   the per-user ODBC file bootstrap
//   quorin_app_probe pidname                     prints GetPidName()
//   quorin_app_probe caption                     prints the main window's caption
#include "app/ODBCAdminMainForm.h"
#include "app/ODBCBootstrap.h"
#include "app/PidName.h"
#include "app/QuorinApplication.h"

#include <QCoreApplication>
#include <QString>
#include <cstdio>

namespace {

int Print(const QString &Text)
{
    std::fputs(Text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const QString Mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (Mode == QLatin1String("bootstrap") && argc == 4) {
        EnsureUserODBCFile(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        return 0;
    }
    if (Mode == QLatin1String("pidname")) {
        QCoreApplication Application(argc, argv);
        return Print(GetPidName());
    }
    if (Mode == QLatin1String("caption")) {
        TQuorinApplication Application(argc, argv);
        const TMainForm MainForm;
        return Print(MainForm.windowTitle());
    }
    std::fputs("usage: quorin_app_probe bootstrap <folder> <file> | pidname | caption\n", stderr);
    return 2;
}
