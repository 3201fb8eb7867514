/*
 * Registers the drivers of one odbcinst.ini that the driver manager does not list. Each
 * unregistered driver at Location is planned and written by the data service, and RegisterOne
 * turns the result into a registered, skipped or error line. Forced names are matched with
 * SameDataSourceName, both to force a driver in the loop and afterwards to report the names the
 * loop never met.
 */
#include "app/DriverRegistrationCommand.h"

#include "app/CommandSupport.h"
#include "dataservice/DSDrivers.h"
#include "dataservice/DSRules.h"
#include "odbc/Exception.h"

#include <algorithm>

namespace {

using CommandSupport::PrintLine;

bool IsForced(const QStringList &ForceNames, const QString &Name)
{
    return std::any_of(ForceNames.cbegin(), ForceNames.cend(),
                       [&](const QString &Forced) { return SameDataSourceName(Forced, Name); });
}

// One driver: planned, decided and written by the data service; reported here.
bool RegisterOne(TDataService &Service, const TODBCDriver &Driver, bool Force, std::FILE *Out, std::FILE *Err)
{
    const TDriverRegistration Plan = Service.PlanRegistration(Driver.Name, Driver.Location);
    const TRegistrationResult Result = Service.RegisterDriver(Plan, Force);
    if (Result.Written) {
        PrintLine(Out, QStringLiteral("registered: ") + Plan.Describe(Force));
        return true;
    }
    // An unwritten result counts as success only when it is a skip; any other unwritten result is
    // an error that fails the command.
    if (Result.Step == TRegistrationStep::Skip) {
        PrintLine(Out, QStringLiteral("skipped: %1: %2").arg(Plan.Name, Result.Reason));
        return true;
    }
    PrintLine(Err, QStringLiteral("error: %1: %2").arg(Plan.Name, Result.Reason));
    return false;
}

}   // namespace

int RunDriverRegistration(TODBCConfigLocation Location, const QStringList &ForceNames, std::FILE *Out, std::FILE *Err,
                          bool NoBackup)
{
    // Registration is iODBC's: unixODBC lists every section as it stands.
    if (const TDriverManager &Manager = DriverManagerInUse(); !Manager.NeedsDriverRegistration) {
        PrintLine(Out, QStringLiteral("nothing to register: %1 lists every driver section of odbcinst.ini")
                           .arg(Manager.DisplayName()));
        return 0;
    }
    const TCommandMessages Messages(Err);
    TCommandService CommandService(NoBackup);
    TDataService &Service = *CommandService;
    bool Failed = false;
    try {
        TDriverList Unregistered;
        Service.LoadUnregisteredDrivers(Unregistered);
        QStringList Seen;
        for (const auto &Driver : Unregistered) {
            // Drivers at the other location are left out, so a forced name found only there is
            // judged below against this location's file.
            if (Driver->Location != Location)
                continue;
            Seen << Driver->Name;
            if (!RegisterOne(Service, *Driver, IsForced(ForceNames, Driver->Name), Out, Err))
                Failed = true;
        }
        // A forced name the loop did not see is either already listed with a Driver library or
        // reported as an error.
        for (const QString &Forced : ForceNames) {
            const auto Found = std::any_of(Seen.cbegin(), Seen.cend(),
                                           [&](const QString &Name) { return SameDataSourceName(Name, Forced); });
            if (Found)
                continue;
            // A name iODBC lists already has nothing left to force.
            TDriverSection Section;
            const bool Held = Service.LoadDriverSection(Forced, Location, Section);
            // A section whose Driver value is empty is held but names no library, so it fails
            // instead of counting as already registered.
            if (Held && !Section.Value(QStringLiteral("Driver")).isEmpty()) {
                PrintLine(Out, QStringLiteral("already registered: %1").arg(Forced));
                continue;
            }
            PrintLine(Err, Held ? QStringLiteral("error: %1: the section names no Driver library").arg(Forced)
                                : QStringLiteral("error: %1: the %2 has no driver section of that name")
                                      .arg(Forced, DriverFileName(Location)));
            Failed = true;
        }
        // The all-registered line appears only when nothing was seen and nothing was forced;
        // forced names have already had their own lines.
        if (Seen.isEmpty() && ForceNames.isEmpty())
            PrintLine(Out, QStringLiteral("Every driver of the %1 is registered.").arg(DriverFileName(Location)));
    } catch (const Exception &E) {
        PrintLine(Err, QStringLiteral("error: ") + E.Message());
        Failed = true;
    }
    // Released outside the try, so it runs both after success and after a caught failure.
    Service.Release();
    std::fflush(Out);
    std::fflush(Err);
    return Failed ? 1 : 0;
}
