#include "app/DriverRegistrationCommand.h"

#include "dataservice/DSClasses.h"
#include "dataservice/DSDrivers.h"
#include "dataservice/DataServiceRelease.h"
#include "odbc/Exception.h"

#include <cstring>

namespace {

void PrintLine(std::FILE *Out, const QString &Line)
{
    std::fputs((Line + QLatin1Char('\n')).toUtf8().constData(), Out);
}

} // namespace

bool WantsDriverRegistration(int argc, char *argv[])
{
    for (int Index = 1; Index < argc; ++Index)
        if (std::strcmp(argv[Index], "--register-drivers") == 0)
            return true;
    return false;
}

int RunDriverRegistration(int argc, char *argv[], std::FILE *Out)
{
    TODBCConfigLocation Location = clSystem;
    for (int Index = 1; Index < argc; ++Index) {
        if (std::strcmp(argv[Index], "--user") == 0)
            Location = clUser;
        else if (std::strcmp(argv[Index], "--system") == 0)
            Location = clSystem;
        else if (std::strcmp(argv[Index], "--register-drivers") != 0) {
            PrintLine(stderr, QStringLiteral("Unknown option %1; use --register-drivers [--system|--user].")
                                  .arg(QString::fromLocal8Bit(argv[Index])));
            return 2;
        }
    }
    TDataService Service;
    int ExitCode = 0;
    try {
        TDriverList Unregistered;
        Service.LoadUnregisteredDrivers(Unregistered);
        int Count = 0;
        for (const auto &Driver : Unregistered) {
            if (Driver->Location != Location)
                continue;
            ++Count;
            const TDriverRegistration Plan = Service.PlanRegistration(Driver->Name, Location);
            if (Plan.CanRegister() && Service.RegisterDriver(Plan, true)) {
                PrintLine(Out, QStringLiteral("registered: ") + Plan.Describe());
            } else {
                PrintLine(Out, Plan.CanRegister() ? QStringLiteral("not registered: ") + Plan.Describe()
                                                  : Plan.Describe());
                ExitCode = 1;
            }
        }
        if (Count == 0)
            PrintLine(Out, QStringLiteral("Every driver of the %1 is registered.").arg(DriverFileName(Location)));
    } catch (const Exception &E) {
        PrintLine(Out, QStringLiteral("error: ") + E.Message());
        ExitCode = 1;
    }
    Service.Release();
    std::fflush(Out);
    return ExitCode;
}
