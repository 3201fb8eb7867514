#include "app/DriverRegistrationCommand.h"

#include "dataservice/DSClasses.h"
#include "dataservice/DSDrivers.h"
#include "dataservice/DataServiceRelease.h"
#include "odbc/Exception.h"


namespace {

void PrintLine(std::FILE *Out, const QString &Line)
{
    std::fputs((Line + QLatin1Char('\n')).toUtf8().constData(), Out);
}

} // namespace

int RunDriverRegistration(TODBCConfigLocation Location, const QStringList &ForceNames, std::FILE *Out,
                          std::FILE *Err)
{
    Q_UNUSED(ForceNames);
    Q_UNUSED(Err);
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
