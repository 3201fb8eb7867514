#include "app/ApplicationRun.h"
#include "app/CommandLine.h"
#include "app/CommandModes.h"
#include "app/DriverManagerChoice.h"
#include "app/QuorinApplication.h"
#include "app/Translations.h"

#include <QCoreApplication>
#include <QStringList>

#include <memory>

int main(int argc, char *argv[])
{
    TCommandLine Options;
    {
        // The command line is decided before any window exists, so that
        // every command runs without a display.
        QCoreApplication Commands(argc, argv);
        // The help and the usage errors in the user's language.
        InstallTranslations();
        QString Error;
        if (!CommandLine::Parse(QCoreApplication::arguments(), Options, Error))
            return ReportUsageError(Error, stderr);
        UseDriverManager(ChooseDriverManager(TDriverManager::FromId(Options.DriverManager)));
        if (Options.Mode != TRunMode::Window)
            return RunCommand(Options, stdout, stderr);
    }
    TQuorinApplication Application(argc, argv);
    return RunAdministrator(Application);
}
