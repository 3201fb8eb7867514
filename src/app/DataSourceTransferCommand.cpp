/*
 * Runs the export and import modes inside one reporter scope and one command service. Export loads
 * the named data sources, formats them as a template and writes the target file. Import reads a
 * template and has the data service write its records. Each step that fails prints an error and
 * returns the failure status, and an Exception thrown anywhere is caught once at the top.
 */
#include "app/DataSourceTransferCommand.h"

#include "app/CommandSupport.h"
#include "odbc/FileIO.h"
#include "configfiles/ConfigFiles.h"
#include "dataservice/DSRules.h"
#include "dataservice/DSTemplate.h"
#include "odbc/Exception.h"

#include <QString>
#include <QStringList>

#include <algorithm>

namespace {

using CommandSupport::PrintLine;

TODBCConfigLocation LocationOf(const TCommandLine &Options)
{
    return Options.SystemLocation ? clSystem : clUser;
}

int RunExport(TDataService &Service, const TCommandLine &Options, std::FILE *Out, std::FILE *Err)
{
    TDataSourceList Records;
    QString Error;
    if (!DSTemplate::LoadForExport(Service, LocationOf(Options), Options.Names, Records, Error)) {
        PrintLine(Err, QStringLiteral("error: ") + Error);
        return esFailed;
    }
    std::vector<const TDataSourceName *> Chosen;
    for (const auto &Record : Records)
        Chosen.push_back(Record.get());
    const QByteArray Text = DSTemplate::FormatTemplate(Chosen, Options.IncludePasswords);
    // The file is owner-only (0600) when the template holds a password; otherwise it gets the mode
    // FileIO::NewFileMode derives from 0644.
    const mode_t Mode =
        DSTemplate::TemplateHoldsPassword(Chosen, Options.IncludePasswords) ? 0600 : FileIO::NewFileMode(0644);
    if (!FileIO::ReplaceAtomically(Options.File, Text, Mode, Error, FileIO::HomeOwnerFor(Options.File))) {
        PrintLine(Err, QStringLiteral("error: ") + Error);
        return esFailed;
    }
    for (const TDataSourceName *Record : Chosen) {
        const bool LeftOut = !Options.IncludePasswords && HoldsPassword(*Record);
        PrintLine(Out, QStringLiteral("exported: ") + Record->Name
                           + (LeftOut ? QStringLiteral(" (password left out)") : QString()));
    }
    return esDone;
}

int RunImport(TDataService &Service, const TCommandLine &Options, std::FILE *Out, std::FILE *Err)
{
    std::vector<DSTemplate::TTemplateDataSource> Parsed;
    QString Error;
    if (!DSTemplate::ReadTemplateFile(Options.File, Parsed, Error)) {
        PrintLine(Err, QStringLiteral("error: ") + Error);
        return esFailed;
    }
    std::vector<TDataSourceName> Records;
    for (const auto &Entry : Parsed)
        Records.push_back(Entry.Record);
    const DSTemplate::TImportOutcome Outcome =
        DSTemplate::ImportDataSources(Service, Records, LocationOf(Options), Options.Replace);
    if (!Outcome.Succeeded) {
        PrintLine(Err, QStringLiteral("error: ") + Outcome.Error);
        return esFailed;
    }
    for (const TDataSourceName &Record : Records) {
        // Replaced is decided by name through SameDataSourceName: a record counts as replaced when
        // the import reports an original of that name, and every other record is reported as new.
        const bool Replaced = std::any_of(
            Outcome.ReplacedOriginals.cbegin(), Outcome.ReplacedOriginals.cend(),
            [&Record](const TDataSourceName &Original) { return SameDataSourceName(Original.Name, Record.Name); });
        PrintLine(Out, QStringLiteral("imported: %1 (%2)")
                           .arg(Record.Name, Replaced ? QStringLiteral("replaced") : QStringLiteral("new")));
        // ProtectPasswordFile is given a copy that carries the location the import wrote to; the
        // parsed record is left as it was.
        TDataSourceName Written;
        Written.Assign(Record);
        Written.Location = LocationOf(Options);
        Service.ProtectPasswordFile(Written);
    }
    return esDone;
}

}   // namespace

int RunDataSourceTransfer(const TCommandLine &Options, std::FILE *Out, std::FILE *Err)
{
    // Messages is made before Service, so it is destroyed after it: the reporter is still in place
    // while the service is released in its destructor.
    const TCommandMessages Messages(Err);
    TCommandService Service(Options.NoBackup);
    int Result = esFailed;
    try {
        Result = Options.Mode == TRunMode::Export ? RunExport(*Service, Options, Out, Err)
                                                  : RunImport(*Service, Options, Out, Err);
        // Release is called inside the try, so a failure while closing is reported and fails the
        // command; the destructor's release swallows errors.
        Service->Release();
    } catch (const Exception &Failure) {
        PrintLine(Err, QStringLiteral("error: ") + Failure.Message());
        Result = esFailed;
    }
    std::fflush(Out);
    std::fflush(Err);
    return Result;
}
