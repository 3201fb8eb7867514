/*
 * Prints one of four lists for the list mode. Each lister loads its entries through the command's
 * data service, sorts them by name without regard to case, and prints one tab-separated line per
 * entry. RunList owns the reporter and service for the run and turns an Exception from any lister
 * into an error line and the failure status.
 */
#include "app/ListCommand.h"

#include "app/CommandSupport.h"
#include "dataservice/DSDriverCheck.h"
#include "dataservice/DSFileDSN.h"
#include "odbc/Exception.h"

#include <algorithm>

namespace {

using CommandSupport::PrintLine;
using CommandSupport::TabSeparated;

bool NameBefore(const QString &First, const QString &Second)
{
    return First.compare(Second, Qt::CaseInsensitive) < 0;
}

void ListDataSources(TDataService &Service, TODBCConfigLocation Location, std::FILE *Out)
{
    TDataSourceList List;
    Service.LoadDataSources(Location, List, TDataSourceLoad::Description);
    // stable_sort keeps names that differ only in case in the order they were loaded.
    std::stable_sort(List.begin(), List.end(),
                     [](const auto &First, const auto &Second) { return NameBefore(First->Name, Second->Name); });
    for (const auto &DataSource : List)
        PrintLine(Out, TabSeparated({DataSource->Name, DataSource->DriverName, DataSource->Description}));
}

void ListDrivers(TDataService &Service, std::FILE *Out)
{
    Service.LoadDrivers();
    // The registered drivers are taken out of Service.Drivers and joined with the unregistered
    // ones, so a single sorted list holds both kinds.
    TDriverList Drivers = std::move(Service.Drivers);
    TDriverList Unregistered;
    Service.LoadUnregisteredDrivers(Unregistered);
    for (auto &Driver : Unregistered)
        Drivers.push_back(std::move(Driver));
    std::stable_sort(Drivers.begin(), Drivers.end(),
                     [](const auto &First, const auto &Second) { return NameBefore(First->Name, Second->Name); });
    // Fetched once for the whole list and passed to every CheckDriver call.
    const QString Program = TDataService::ConnectionTestProgram();
    for (const auto &Driver : Drivers)
        PrintLine(Out, TabSeparated({Driver->Name, Driver->FileName, CheckDriver(*Driver, Program).Text}));
}

void ListFileDataSources(TDataService &Service, std::FILE *Out)
{
    TFileDataSourceList List;
    LoadFileDataSources(Service, GetFileDSNFolder(Service).Path, List);
    std::stable_sort(List.begin(), List.end(),
                     [](const auto &First, const auto &Second) { return NameBefore(First->Name, Second->Name); });
    for (const auto &DataSource : List)
        PrintLine(Out, TabSeparated({DataSource->Name, DataSource->DriverName,
                                     DataSource->Problem.isEmpty() ? DataSource->Description : DataSource->Problem}));
}

}   // namespace

int RunList(TListSubject Subject, std::FILE *Out, std::FILE *Err)
{
    const TCommandMessages Messages(Err);
    TCommandService Service;
    // A subject outside the four cases prints nothing and still returns the done status.
    int Status = esDone;
    try {
        switch (Subject) {
        case TListSubject::User:
            ListDataSources(*Service, clUser, Out);
            break;
        case TListSubject::System:
            ListDataSources(*Service, clSystem, Out);
            break;
        case TListSubject::Drivers:
            ListDrivers(*Service, Out);
            break;
        case TListSubject::FileDSN:
            ListFileDataSources(*Service, Out);
            break;
        }
    } catch (const Exception &Failure) {
        PrintLine(Err, QStringLiteral("error: ") + Failure.Message());
        Status = esFailed;
    }
    std::fflush(Out);
    std::fflush(Err);
    return Status;
}
