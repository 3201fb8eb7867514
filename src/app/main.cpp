#include "app/ApplicationRun.h"
#include "app/ConfigurationCheckCommand.h"
#include "app/DriverRegistrationCommand.h"
#include "app/DataSourceTransferCommand.h"
#include "app/QuorinApplication.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstring>

namespace {

// --register-drivers [--system|--user] [--force NAME]...
bool WantsDriverRegistration(int argc, char *argv[])
{
    for (int Index = 1; Index < argc; ++Index)
        if (std::strcmp(argv[Index], "--register-drivers") == 0)
            return true;
    return false;
}

int RegisterDrivers(int argc, char *argv[])
{
    TODBCConfigLocation Location = clSystem;
    QStringList ForceNames;
    for (int Index = 1; Index < argc; ++Index) {
        const QString Argument = QString::fromLocal8Bit(argv[Index]);
        if (Argument == QLatin1String("--user"))
            Location = clUser;
        else if (Argument == QLatin1String("--system"))
            Location = clSystem;
        else if (Argument == QLatin1String("--force") && Index + 1 < argc)
            ForceNames << QString::fromLocal8Bit(argv[++Index]);
        else if (Argument != QLatin1String("--register-drivers")) {
            std::fprintf(stderr, "error: unknown option %s\n", argv[Index]);
            return 2;
        }
    }
    return RunDriverRegistration(Location, ForceNames, stdout, stderr);
}

} // namespace

int main(int argc, char *argv[])
{
    // Answered before any GUI exists, so it runs without a display.
    if (WantsConfigurationCheck(argc, argv)) {
        QCoreApplication Application(argc, argv);
        return RunConfigurationCheck(stdout);
    }
    if (WantsDriverRegistration(argc, argv)) {
        QCoreApplication Application(argc, argv);
        return RegisterDrivers(argc, argv);
    }
    if (WantsDataSourceTransfer(argc, argv)) {
        QCoreApplication Application(argc, argv);
        return RunDataSourceTransfer(argc, argv, stdout, stderr);
    }
    TQuorinApplication Application(argc, argv);
    return RunAdministrator(Application);
}
