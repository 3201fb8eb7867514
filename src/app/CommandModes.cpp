/*
 * Turns a parsed command line into the matching mode that runs without a window, and returns that
 * mode's exit status. Help and version text are written here; every other mode goes to its own
 * command function, along with the streams it writes to. VersionText asks the driver manager for
 * its version through a command service that lives only for that question, so a failure becomes a
 * line of text rather than an exception.
 */
#include "app/CommandModes.h"

#include "app/CommandSupport.h"
#include "app/ConfigurationCheckCommand.h"
#include "app/DataSourceTransferCommand.h"
#include "app/DriverRegistrationCommand.h"
#include "app/ListCommand.h"
#include "app/ProductInfo.h"
#include "dataservice/DSConfigFiles.h"
#include "odbc/Exception.h"

#include <QCoreApplication>

using CommandSupport::PrintLine;

QString VersionText()
{
    QString DriverManager;
    const QString Name = DriverManagerInUse().DisplayName();
    // Both the service and the version query sit inside the try, so a failure in either one puts
    // its message after the name.
    try {
        TCommandService Service;
        const QString Version = DriverManagerVersion(*Service);
        DriverManager =
            Name + QLatin1Char(' ')
            + (Version.isEmpty() ? QCoreApplication::translate("CommandLine", "(version not stated)") : Version);
    } catch (const Exception &Failure) {
        DriverManager = QCoreApplication::translate("CommandLine", "%1: %2").arg(Name, Failure.Message());
    }
    return ProductFullName + QLatin1Char(' ') + ProductVersion + QLatin1Char('\n') + DriverManager;
}

int ReportUsageError(const QString &Reason, std::FILE *Err)
{
    PrintLine(Err, CommandLine::ProgramName() + QStringLiteral(": ") + Reason);
    std::fputs(CommandLine::UsageText().toUtf8().constData(), Err);
    std::fflush(Err);
    return esUsage;
}

int RunCommand(const TCommandLine &Options, std::FILE *Out, std::FILE *Err)
{
    switch (Options.Mode) {
    case TRunMode::Help:
        std::fputs(CommandLine::HelpText().toUtf8().constData(), Out);
        return esDone;
    case TRunMode::Version:
        PrintLine(Out, VersionText());
        return esDone;
    case TRunMode::List:
        return RunList(Options.ListSubject, Out, Err);
    case TRunMode::CheckConfiguration:
        return RunConfigurationCheck(Out);
    case TRunMode::RegisterDrivers:
        return RunDriverRegistration(Options.SystemLocation ? clSystem : clUser, Options.ForceNames, Out, Err,
                                     Options.NoBackup);
    case TRunMode::Export:
    case TRunMode::Import:
        return RunDataSourceTransfer(Options, Out, Err);
    // The window is not a command mode; reaching here with it falls through to the usage status.
    case TRunMode::Window:
        break;
    }
    return esUsage;
}
