#include "app/DataSourceTransferCommand.h"

#include "dataservice/DSFileIO.h"
#include "dataservice/DSFiles.h"
#include "dataservice/DSRules.h"
#include "dataservice/DSTemplate.h"
#include "dataservice/MessageDialog.h"
#include "odbc/Exception.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {

enum TExitCode { ecDone = 0, ecFailed = 1, ecUsage = 2 };

const char *const UsageText =
    "usage: quorin-odbc-admin --export [--user|--system] [--include-passwords] [NAME...] FILE\n"
    "       quorin-odbc-admin --import [--user|--system] [--replace] [--no-backup] FILE\n";

struct TTransferOptions
{
    bool Export = false;
    TODBCConfigLocation Location = clUser;
    bool IncludePasswords = false;
    bool Replace = false;
    bool NoBackup = false;
    QStringList Names;
    QString File;
};

void Print(std::FILE *Stream, const QString &Line)
{
    std::fputs((Line + QLatin1Char('\n')).toUtf8().constData(), Stream);
}

bool ParseOptions(int argc, char *argv[], TTransferOptions &Options, QString &Error)
{
    QStringList Operands;
    int Commands = 0;
    for (int Index = 1; Index < argc; ++Index) {
        const QString Argument = QString::fromLocal8Bit(argv[Index]);
        if (Argument == QLatin1String("--export") || Argument == QLatin1String("--import")) {
            Options.Export = Argument == QLatin1String("--export");
            ++Commands;
        } else if (Argument == QLatin1String("--user")) {
            Options.Location = clUser;
        } else if (Argument == QLatin1String("--system")) {
            Options.Location = clSystem;
        } else if (Argument == QLatin1String("--include-passwords")) {
            Options.IncludePasswords = true;
        } else if (Argument == QLatin1String("--replace")) {
            Options.Replace = true;
        } else if (Argument == QLatin1String("--no-backup")) {
            Options.NoBackup = true;
        } else if (Argument.startsWith(QLatin1String("--"))) {
            Error = QStringLiteral("unknown option %1").arg(Argument);
            return false;
        } else {
            Operands.append(Argument);
        }
    }
    if (Commands != 1) {
        Error = QStringLiteral("give either --export or --import, once");
        return false;
    }
    if (Operands.isEmpty()) {
        Error = QStringLiteral("no template file given");
        return false;
    }
    if ((Options.Export && (Options.Replace || Options.NoBackup)) || (!Options.Export && Options.IncludePasswords)) {
        Error = Options.Export ? QStringLiteral("--replace and --no-backup belong to --import")
                               : QStringLiteral("--include-passwords belongs to --export");
        return false;
    }
    Options.File = Operands.takeLast();
    Options.Names = Operands;
    if (!Options.Export && !Options.Names.isEmpty()) {
        Error = QStringLiteral("--import takes one template file and no names");
        return false;
    }
    return true;
}

int RunExport(TDataService &Service, const TTransferOptions &Options, std::FILE *Out, std::FILE *Err)
{
    TDataSourceList Records;
    QString Error;
    if (!DSTemplate::LoadForExport(Service, Options.Location, Options.Names, Records, Error)) {
        Print(Err, QStringLiteral("error: ") + Error);
        return ecFailed;
    }
    std::vector<const TDataSourceName *> Chosen;
    for (const auto &Record : Records)
        Chosen.push_back(Record.get());
    const QByteArray Text = DSTemplate::FormatTemplate(Chosen, Options.IncludePasswords);
    const unsigned Mode = DSTemplate::TemplateHoldsPassword(Chosen, Options.IncludePasswords) ? 0600 : 0644;
    if (!FileIO::ReplaceAtomically(Options.File, Text, Mode, Error)) {
        Print(Err, QStringLiteral("error: ") + Error);
        return ecFailed;
    }
    for (const TDataSourceName *Record : Chosen) {
        const bool LeftOut = !Options.IncludePasswords && HoldsPassword(*Record);
        Print(Out, QStringLiteral("exported: ") + Record->Name
                       + (LeftOut ? QStringLiteral(" (password left out)") : QString()));
    }
    return ecDone;
}

int RunImport(TDataService &Service, const TTransferOptions &Options, std::FILE *Out, std::FILE *Err)
{
    std::vector<DSTemplate::TTemplateDataSource> Parsed;
    QString Error;
    if (!DSTemplate::ReadTemplateFile(Options.File, Parsed, Error)) {
        Print(Err, QStringLiteral("error: ") + Error);
        return ecFailed;
    }
    std::vector<TDataSourceName> Records;
    for (const auto &Entry : Parsed)
        Records.push_back(Entry.Record);
    const DSTemplate::TImportOutcome Outcome =
        DSTemplate::ImportDataSources(Service, Records, Options.Location, Options.Replace);
    if (!Outcome.Succeeded) {
        Print(Err, QStringLiteral("error: ") + Outcome.Error);
        return ecFailed;
    }
    for (const TDataSourceName &Record : Records) {
        const bool Replaced = std::any_of(
            Outcome.ReplacedOriginals.cbegin(), Outcome.ReplacedOriginals.cend(),
            [&Record](const TDataSourceName &Original) { return SameDataSourceName(Original.Name, Record.Name); });
        Print(Out, QStringLiteral("imported: %1 (%2)")
                       .arg(Record.Name, Replaced ? QStringLiteral("replaced") : QStringLiteral("new")));
        TDataSourceName Written;
        Written.Assign(Record);
        Written.Location = Options.Location;
        Service.ProtectPasswordFile(Written);
    }
    return ecDone;
}

} // namespace

bool WantsDataSourceTransfer(int argc, char *argv[])
{
    for (int Index = 1; Index < argc; ++Index)
        if (std::strcmp(argv[Index], "--export") == 0 || std::strcmp(argv[Index], "--import") == 0)
            return true;
    return false;
}

int RunDataSourceTransfer(int argc, char *argv[], std::FILE *Out, std::FILE *Err)
{
    TTransferOptions Options;
    QString Error;
    if (!ParseOptions(argc, argv, Options, Error)) {
        Print(Err, QStringLiteral("error: ") + Error);
        std::fputs(UsageText, Err);
        return ecUsage;
    }
    // No window here: what the service would show in a box goes to Err, and
    // a question is answered No.
    const TMessageHook Previous = SetMessageHook([Err](const TMessageRequest &Request) {
        Print(Err, Request.Caption + QStringLiteral(": ") + Request.Text);
        return Request.Buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::No;
    });
    TDataService Service;
    // No one to ask here: a backup folder that cannot be trusted stops the
    // import, unless --no-backup says to go on without a copy.
    Service.SetBackupPolicy(Options.NoBackup ? TBackupPolicy::None : TBackupPolicy::Refuse);
    TDataService *const PreviousService = DataService;
    DataService = &Service;
    int Result = ecFailed;
    try {
        Result = Options.Export ? RunExport(Service, Options, Out, Err) : RunImport(Service, Options, Out, Err);
        Service.Release();
    } catch (const Exception &Failure) {
        Print(Err, QStringLiteral("error: ") + Failure.Message());
        Result = ecFailed;
    }
    DataService = PreviousService;
    SetMessageHook(Previous);
    std::fflush(Out);
    std::fflush(Err);
    return Result;
}
