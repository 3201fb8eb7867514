/*
 * Reads, writes and imports data-source templates, the odbc.ini-style text of "[name]" sections
 * with "key = value" lines. ParseTemplate decodes the bytes as UTF-8, then feeds each line to
 * OpenSection, AddKey and CloseSection, which share one TParseState. FormatTemplate writes records
 * back into the same form. ImportDataSources holds the file's lock while it refuses bad input,
 * snapshots the file, and writes each record through the installer. It then reads each record
 * back, and on any failure TurnBack restores the snapshot unless the file has changed since it was
 * taken.
 */
#include "dataservice/DSTemplate.h"

#include "configfiles/ConfigFileRepair.h"
#include "odbc/FileIO.h"
#include "configfiles/ConfigFiles.h"
#include "dataservice/DSRules.h"
#include "dataservice/DSText.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <QCoreApplication>
#include <algorithm>

namespace DSTemplate {

namespace {

const QString DriverKey = QStringLiteral("Driver");

QString LineError(int Line, const QString &Text)
{
    return QCoreApplication::translate("DSTemplate", "Line %1: %2").arg(Line).arg(Text);
}

// Parser state across lines: the sections so far, and for the newest section the keys already seen
// and whether a Driver came. OpenSection resets both for each new section.
struct TParseState
{
    std::vector<TTemplateDataSource> DataSources;
    QSet<QString> SeenKeys;   // of the current section, in upper case
    bool SawDriver = false;
};

// Called before each new section opens and once more at the end of the text. It passes when no
// section has been opened yet or the newest one set a Driver. Otherwise the error names the line
// where that section started.
bool CloseSection(TParseState &State, QString &Error)
{
    if (State.DataSources.empty() || State.SawDriver)
        return true;
    const TTemplateDataSource &Last = State.DataSources.back();
    Error =
        LineError(Last.Line,
                  QCoreApplication::translate("DSTemplate", "the section [%1] names no Driver.").arg(Last.Record.Name));
    return false;
}

// Line is trimmed and begins with "[". For "[ Sales ]" the name is "Sales". The list section and
// "ODBC" are refused in any ASCII case, as is a name already used by an earlier section, compared
// by SameDataSourceName.
bool OpenSection(TParseState &State, const QString &Line, int Number, QString &Error)
{
    if (!Line.endsWith(QLatin1Char(']'))) {
        Error = LineError(Number, QCoreApplication::translate("DSTemplate", "a section header must end with \"]\"."));
        return false;
    }
    const QString Name = Line.mid(1, Line.size() - 2).trimmed();
    if (Name.isEmpty()) {
        Error = LineError(Number, QCoreApplication::translate("DSTemplate", "the section has no name."));
        return false;
    }
    if (DSText::SameTextAscii(Name, DataSourceListSection) || DSText::SameTextAscii(Name, QStringLiteral("ODBC"))) {
        Error =
            LineError(Number, QCoreApplication::translate("DSTemplate", "[%1] is not a data source; a template holds "
                                                                        "data sources only.")
                                  .arg(Name));
        return false;
    }
    for (const TTemplateDataSource &Earlier : State.DataSources) {
        if (SameDataSourceName(Earlier.Record.Name, Name)) {
            Error = LineError(Number,
                              QCoreApplication::translate("DSTemplate", "the data source \"%1\" is already defined on "
                                                                        "line %2.")
                                  .arg(Name)
                                  .arg(Earlier.Line));
            return false;
        }
    }
    TTemplateDataSource &DataSource = State.DataSources.emplace_back();
    DataSource.Record.Name = Name;
    DataSource.Line = Number;
    State.SeenKeys.clear();
    State.SawDriver = false;
    return true;
}

// Splits at the first "=", so "A = b=c" gives key "A" and value "b=c". Keys are compared in ASCII
// upper case, so "Server" after "SERVER" counts as a duplicate. Driver and Description go to their
// own fields, and every other key goes through AddParam.
bool AddKey(TParseState &State, const QString &Line, int Number, QString &Error)
{
    const qsizetype Equals = Line.indexOf(QLatin1Char('='));
    if (Equals < 0) {
        Error = LineError(Number,
                          QCoreApplication::translate("DSTemplate", "\"%1\" is neither a section, a key = value line "
                                                                    "nor a comment.")
                              .arg(Line.left(80)));
        return false;
    }
    const QString Key = Line.left(Equals).trimmed();
    const QString Value = Line.mid(Equals + 1).trimmed();
    if (Key.isEmpty()) {
        Error = LineError(Number, QCoreApplication::translate("DSTemplate", "the line has a value but no key."));
        return false;
    }
    if (State.DataSources.empty()) {
        Error = LineError(
            Number, QCoreApplication::translate("DSTemplate", "the key \"%1\" stands outside any section.").arg(Key));
        return false;
    }
    const QString Folded = DSText::AsciiUpper(Key);
    if (State.SeenKeys.contains(Folded)) {
        Error = LineError(Number, QCoreApplication::translate("DSTemplate", "the key \"%1\" appears twice in [%2].")
                                      .arg(Key, State.DataSources.back().Record.Name));
        return false;
    }
    State.SeenKeys.insert(Folded);
    TDataSourceName &Record = State.DataSources.back().Record;
    if (IsDriverKeyword(Key)) {
        if (Value.isEmpty()) {
            Error = LineError(
                Number, QCoreApplication::translate("DSTemplate", "the Driver of [%1] is empty.").arg(Record.Name));
            return false;
        }
        Record.DriverName = Value;
        State.SawDriver = true;
    } else if (DSText::SameTextAscii(Key, DescriptionKey)) {
        Record.Description = Value;
    } else {
        Record.AddParam(Key, Value);
    }
    return true;
}

// Any NUL byte refuses the text before decoding. Invalid UTF-8 is caught through the decoder's
// error flag rather than left as replacement characters.
bool DecodeText(const QByteArray &Text, QString &Decoded, QString &Error)
{
    if (Text.contains('\0')) {
        Error = QCoreApplication::translate("DSTemplate", "The template holds NUL bytes; it is not a text file.");
        return false;
    }
    QStringDecoder Decoder(QStringDecoder::Utf8);
    Decoded = Decoder(Text);
    if (Decoder.hasError()) {
        Error = QCoreApplication::translate("DSTemplate", "The template is not UTF-8 text.");
        return false;
    }
    return true;
}

bool IsComment(const QString &Line)
{
    return Line.startsWith(QLatin1Char(';')) || Line.startsWith(QLatin1Char('#'));
}

bool IsDriverEntry(const QString &Entry)
{
    return IsDriverKeyword(ParamKeyword(Entry));
}

// A problem held by the service comes first. Otherwise installer error records 1 to 8 are read
// until one is missing, keeping the last non-empty message: with records "A" and "B", the text is
// "B". A generic message covers the case where no message came back.
QString InstallerErrorText(TDataService &Service)
{
    if (const QString Problem = Service.TakeWriteProblem(); !Problem.isEmpty())
        return Problem;
    QString Text;
    uint32_t Code = 0;
    for (uint16_t Index = 1; Index <= 8; ++Index) {
        QString Message;
        if (!Service.ODBCInst().GetInstallerError(Index, Code, Message))
            break;
        if (!Message.isEmpty())
            Text = Message;   // the last record is nearest to the failure
    }
    return Text.isEmpty() ? QCoreApplication::translate("DSTemplate", "The installer refused the write.") : Text;
}

// What a file held before an import: put back exactly, or removed again
// when the import created it.
struct TFileSnapshot
{
    QString Path;
    bool Existed = false;
    QByteArray Content;
};

// A missing file is not an error. Only an existing file that cannot be opened fails.
bool TakeSnapshot(const QString &Path, TFileSnapshot &Snapshot, QString &Error)
{
    Snapshot.Path = Path;
    QFile File(Path);
    Snapshot.Existed = File.exists();
    if (!Snapshot.Existed)
        return true;
    if (!File.open(QIODevice::ReadOnly)) {
        Error = QCoreApplication::translate("DSTemplate", "%1 cannot be read: %2").arg(Path, File.errorString());
        return false;
    }
    Snapshot.Content = File.readAll();
    return true;
}

// An existing file gets its old bytes back. A file the import created is removed, and one that is
// already gone counts as restored.
bool RestoreSnapshot(const TFileSnapshot &Snapshot, QString &Error)
{
    if (Snapshot.Existed)
        return ReplaceFileContent(Snapshot.Path, Snapshot.Content, Error);
    if (!QFileInfo::exists(Snapshot.Path) || QFile::remove(Snapshot.Path))
        return true;
    Error = QCoreApplication::translate("DSTemplate", "%1 could not be removed again.").arg(Snapshot.Path);
    return false;
}

// Driver entries are dropped because the installer writes the library path in the written
// section's Driver key, so it never matches the template's driver name. The comparison keeps
// order.
QStringList KeysAndValuesWithoutDriver(const TDataSourceName &Record)
{
    QStringList Entries;
    for (const QString &Entry : Record.Params)
        if (!IsDriverEntry(Entry))
            Entries.append(Entry);
    return Entries;
}

// What the installer wrote, read back: a value it cut or a key it lost shows
// here rather than in a later connection.
bool ReadsBackAsWritten(TDataService &Service, const TDataSourceName &Record)
{
    TDataSourceName Written;
    Written.Name = Record.Name;
    Written.Location = Record.Location;
    Service.LoadDataSourceParams(Written);
    return Written.Description == Record.Description
        && KeysAndValuesWithoutDriver(Written) == KeysAndValuesWithoutDriver(Record);
}

// Returns true to refuse, with Error set, and checks every record before anything is written. A
// name is compared with every earlier record's name, so a duplicate is reported at its second
// occurrence. An existing data source of the same name counts only when ReplaceExisting is false.
bool RefuseBeforeWriting(TDataService &Service, const std::vector<TDataSourceName> &Records,
                         TODBCConfigLocation Location, bool ReplaceExisting, QString &Error)
{
    for (std::size_t I = 0; I < Records.size(); ++I) {
        for (std::size_t J = 0; J < I; ++J)
            if (SameDataSourceName(Records[I].Name, Records[J].Name)) {
                Error = QCoreApplication::translate("DSTemplate", "The data source \"%1\" is listed twice.")
                            .arg(Records[I].Name);
                return true;
            }
        if (const QString Problem = FindImportProblem(Service, Records[I]); !Problem.isEmpty()) {
            Error = QStringLiteral("%1: %2").arg(Records[I].Name, Problem);
            return true;
        }
        if (!ReplaceExisting && Service.DataSourceExists(Records[I].Name, Location)) {
            Error = QCoreApplication::translate("DSTemplate", "A data source named \"%1\" already exists in %2.")
                        .arg(Records[I].Name, DataSourceFilePath(Location));
            return true;
        }
    }
    return false;
}

}   // namespace

// DataSources is cleared first and filled only on full success, so a failure leaves it empty. Line
// numbers start at 1. A trailing "\r" is removed so CRLF text parses the same as LF text.
bool ParseTemplate(const QByteArray &Text, std::vector<TTemplateDataSource> &DataSources, QString &Error)
{
    DataSources.clear();
    QString Decoded;
    if (!DecodeText(Text, Decoded, Error))
        return false;
    TParseState State;
    const QStringList Lines = Decoded.split(QLatin1Char('\n'));
    for (qsizetype Index = 0; Index < Lines.size(); ++Index) {
        const int Number = static_cast<int>(Index) + 1;
        QString Line = Lines.at(Index);
        if (Line.endsWith(QLatin1Char('\r')))
            Line.chop(1);
        Line = Line.trimmed();
        if (Line.isEmpty() || IsComment(Line))
            continue;
        if (Line.startsWith(QLatin1Char('['))) {
            // The open section must be closed before the next one opens, so a section without a
            // Driver is reported at its own start line.
            if (!CloseSection(State, Error) || !OpenSection(State, Line, Number, Error))
                return false;
            continue;
        }
        if (!AddKey(State, Line, Number, Error))
            return false;
    }
    // The last section has no following header, so it is closed here.
    if (!CloseSection(State, Error))
        return false;
    if (State.DataSources.empty()) {
        Error = QCoreApplication::translate("DSTemplate", "The template holds no data source.");
        return false;
    }
    DataSources = std::move(State.DataSources);
    return true;
}

bool ReadTemplateFile(const QString &Path, std::vector<TTemplateDataSource> &DataSources, QString &Error)
{
    // A FIFO or device would hang the read or never end it.
    QByteArray Text;
    if (!FileIO::ReadPlainFile(Path, MaxTemplateBytes, Text, Error))
        return false;
    if (!ParseTemplate(Text, DataSources, Error)) {
        // Parse errors carry only a line number, so the path is put in front of them.
        Error = QStringLiteral("%1: %2").arg(Path, Error);
        return false;
    }
    return true;
}

// Sections are separated by one blank line. The Driver line always comes from DriverName, and any
// Driver entry in Params is skipped so it is not written twice. Description appears only when it
// is non-empty. Password keys are dropped unless IncludePasswords is set.
QByteArray FormatTemplate(const std::vector<const TDataSourceName *> &Records, bool IncludePasswords)
{
    QString Text;
    for (const TDataSourceName *Record : Records) {
        if (!Text.isEmpty())
            Text += QLatin1Char('\n');
        Text += QLatin1Char('[') + Record->Name + QStringLiteral("]\n");
        Text += DriverKey + QStringLiteral(" = ") + Record->DriverName + QLatin1Char('\n');
        if (!Record->Description.isEmpty())
            Text += DescriptionKey + QStringLiteral(" = ") + Record->Description + QLatin1Char('\n');
        for (const QString &Entry : Record->Params) {
            const QString Key = ParamKeyword(Entry);
            if (IsDriverKeyword(Key) || (!IncludePasswords && IsPasswordKeyword(Key)))
                continue;
            Text += Key + QStringLiteral(" = ") + ParamValue(Entry) + QLatin1Char('\n');
        }
    }
    return Text.toUtf8();
}

// Always false when IncludePasswords is false, since FormatTemplate then leaves every password
// out.
bool TemplateHoldsPassword(const std::vector<const TDataSourceName *> &Records, bool IncludePasswords)
{
    return IncludePasswords && std::any_of(Records.cbegin(), Records.cend(), [](const TDataSourceName *Record) {
               return HoldsPassword(*Record);
           });
}

// Names are found in the order given. Each match is moved out of All and erased, so a name given
// twice fails the second time. On failure, Records keeps the matches found before it.
bool LoadForExport(TDataService &Service, TODBCConfigLocation Location, const QStringList &Names,
                   TDataSourceList &Records, QString &Error)
{
    TDataSourceList All;
    Service.LoadDataSources(Location, All, TDataSourceLoad::Full);
    if (Names.isEmpty()) {
        Records = std::move(All);
        return true;
    }
    Records.clear();
    for (const QString &Name : Names) {
        const auto Found = std::find_if(All.begin(), All.end(), [&Name](const auto &Record) {
            // Null entries in the list are skipped.
            return Record && SameDataSourceName(Record->Name, Name);
        });
        if (Found == All.end()) {
            Error = QCoreApplication::translate("DSTemplate", "No data source named \"%1\" in %2.")
                        .arg(Name, DataSourceFilePath(Location));
            return false;
        }
        Records.push_back(std::move(*Found));
        All.erase(Found);
    }
    return true;
}

// The driver list is loaded only when it is empty. The driver is matched by name in any ASCII
// case. The checks stop at the first problem: driver, then name, then text.
QString FindImportProblem(TDataService &Service, const TDataSourceName &Record)
{
    if (Service.Drivers.empty())
        Service.LoadDrivers();
    const bool Installed = std::any_of(Service.Drivers.cbegin(), Service.Drivers.cend(),
                                       [&Record](const std::unique_ptr<TODBCDriver> &Driver) {
                                           return DSText::SameTextAscii(Driver->Name, Record.DriverName);
                                       });
    if (!Installed)
        return QCoreApplication::translate("DSTemplate", "the driver \"%1\" is not installed.").arg(Record.DriverName);
    if (const QString Problem = FindUnusableDataSourceName(Record.Name); !Problem.isEmpty())
        return Problem;
    return FindUnwritableText(Record);
}

namespace {

// After a failed write: the file goes back to Snapshot, unless a program that
// does not take the lock changed it meanwhile; then it is left as it is.
bool StillAsTaken(const TFileSnapshot &Snapshot)
{
    if (!Snapshot.Existed)
        return !QFileInfo::exists(Snapshot.Path);
    return FileIO::ReadFile(Snapshot.Path) == Snapshot.Content;
}

// Runs after a failed write. It appends to the error already set, so the write failure stays
// first. The restore runs through WriteGuarded, and when that reports a write problem, the message
// says another program changed the file. Clearing Written and ReplacedOriginals keeps the caller
// from showing or undoing an import that did not stand.
void TurnBack(TDataService &Service, const TFileSnapshot &Snapshot, TImportOutcome &Outcome)
{
    QString RestoreError;
    // A write refused before it changed anything leaves nothing to put back.
    Outcome.Restored = StillAsTaken(Snapshot)
                    || Service.WriteGuarded(Snapshot.Path, [&] { return RestoreSnapshot(Snapshot, RestoreError); });
    if (Outcome.Restored)
        Outcome.Error +=
            QCoreApplication::translate("DSTemplate", " Nothing was imported; %1 is as it was.").arg(Snapshot.Path);
    else if (Service.TakeWriteProblem().isEmpty())
        Outcome.Error +=
            QCoreApplication::translate("DSTemplate", " Part of the import may be in %1: putting it back "
                                                      "as it was failed (%2). The backup copy taken before the "
                                                      "import, in %3, holds it as it was.")
                .arg(Snapshot.Path, RestoreError, ConfigBackup::FolderPath());
    else
        Outcome.Error +=
            QCoreApplication::translate("DSTemplate", " %1 was changed by another program meanwhile, so it "
                                                      "was left as it is; part of the import may be in it.")
                .arg(Snapshot.Path);
    Outcome.Written.clear();
    Outcome.ReplacedOriginals.clear();
}

}   // namespace

TImportOutcome ImportDataSources(TDataService &Service, const std::vector<TDataSourceName> &Records,
                                 TODBCConfigLocation Location, bool ReplaceExisting)
{
    TImportOutcome Outcome;
    // Everything from here on under the file's lock, read as the file is now.
    const TFileChange Change = Service.BeginFileChange(DataSourceFilePath(Location), Outcome.Error);
    if (!Change)
        return Outcome;
    // Refusal happens before the snapshot, so nothing needs putting back.
    if (RefuseBeforeWriting(Service, Records, Location, ReplaceExisting, Outcome.Error))
        return Outcome;
    TFileSnapshot Snapshot;
    if (!TakeSnapshot(Change.File(), Snapshot, Outcome.Error)) {
        Outcome.Error += QCoreApplication::translate("DSTemplate", " Nothing was imported.");
        return Outcome;
    }
    // Originals are read before any write, while replaced sections still hold their old keys, so
    // the caller can undo a replacement.
    for (const TDataSourceName &Source : Records) {
        if (!Service.DataSourceExists(Source.Name, Location))
            continue;
        TDataSourceName &Original = Outcome.ReplacedOriginals.emplace_back();
        Original.Name = Source.Name;
        Original.Location = Location;
        Service.LoadDataSourceParams(Original);
    }
    // The loop stops at the first record that fails. Records written before it are rolled back by
    // TurnBack through the file snapshot, not one by one.
    for (const TDataSourceName &Source : Records) {
        TDataSourceName Record;
        // Location is set on a copy, which leaves the caller's records unchanged.
        Record.Assign(Source);
        Record.Location = Location;
        if (!Service.SaveDataSourceToSysInfo(Record)) {
            // This replaces any text in Error. TurnBack then appends the outcome of the restore.
            Outcome.Error = QCoreApplication::translate("DSTemplate", "\"%1\" could not be written: %2")
                                .arg(Record.Name, InstallerErrorText(Service));
            if (const QString Hint = DescribeWriteProblem(Location); !Hint.isEmpty())
                Outcome.Error += QLatin1Char(' ') + Hint;
        } else if (!ReadsBackAsWritten(Service, Record)) {
            Outcome.Error =
                QCoreApplication::translate("DSTemplate", "\"%1\" was written, but %2 does not read it back "
                                                          "as the template has it: iODBC changed or lost a key or "
                                                          "value.")
                    .arg(Record.Name, Change.File());
        } else {
            Outcome.Written.append(Record.Name);
            continue;
        }
        TurnBack(Service, Snapshot, Outcome);
        return Outcome;
    }
    // Nothing is reported as imported that the file does not hold now.
    if (!Change.Confirm(Outcome.Error)) {
        Outcome.Written.clear();
        Outcome.ReplacedOriginals.clear();
        return Outcome;
    }
    Outcome.Succeeded = true;
    return Outcome;
}

// For example, when "Sales copy" and "Sales copy 2" exist, the loop tries "Sales copy", then
// "Sales copy 2", and returns "Sales copy 3". Numbering starts at 2 because the first candidate
// has no number.
QString FreeCopyName(TDataService &Service, const QString &Name, TODBCConfigLocation Location)
{
    // iODBC refuses parentheses in a name, so "Sales copy", not "Sales (copy)".
    QString Candidate = QCoreApplication::translate("DSTemplate", "%1 copy").arg(Name);
    for (int Number = 2; Service.DataSourceExists(Candidate, Location); ++Number)
        Candidate = QCoreApplication::translate("DSTemplate", "%1 copy %2").arg(Name).arg(Number);
    return Candidate;
}

}   // namespace DSTemplate
