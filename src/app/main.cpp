#include "app/ApplicationRun.h"
#include "app/ConfigurationCheckCommand.h"
#include "app/DriverRegistrationCommand.h"
#include "app/DataSourceTransferCommand.h"
#include "app/QuorinApplication.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    // Answered before any GUI exists, so it runs without a display.
    if (WantsConfigurationCheck(argc, argv)) {
        QCoreApplication Application(argc, argv);
        return RunConfigurationCheck(stdout);
    }
    if (WantsDriverRegistration(argc, argv)) {
        QCoreApplication Application(argc, argv);
        return RunDriverRegistration(argc, argv, stdout);
    }
    if (WantsDataSourceTransfer(argc, argv)) {
        QCoreApplication Application(argc, argv);
        return RunDataSourceTransfer(argc, argv, stdout, stderr);
    }
    TQuorinApplication Application(argc, argv);
    return RunAdministrator(Application);
}
