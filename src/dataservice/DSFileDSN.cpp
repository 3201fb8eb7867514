#include "dataservice/DSFileDSN.h"

#include "configfiles/ConfigFiles.h"
#include "connstr/ConnectionStringBuilder.h"
#include "dataservice/DSRules.h"
#include "dataservice/DSText.h"
#include "odbc/FileIO.h"
#include "odbc/ODBCPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString DriverKey = QStringLiteral("DRIVER");
const QString FileDSNDescriptionKey = QStringLiteral("DESCRIPTION");
const QString FolderKey = QStringLiteral("FileDSNPath");
const QString DsnSuffix = QStringLiteral(".dsn");

// iODBC builds the file's path in a buffer of 1,024 bytes and cuts what does
// not fit, which would write somewhere else.
constexpr qsizetype LongestFileDSNPath = 1000;
// iODBC reads a file data source whole, and loops for ever on a NUL byte
// anywhere in it; no file data source is anywhere near this size.
constexpr qint64 LargestFileDSNBytes = 1024 * 1024;

struct TKeyValue
{
    QString Key;
    QString Value;
};
using TKeyValues = std::vector<TKeyValue>;

// The name shown and edited: the file name without ".dsn". A file ending in
// another spelling (".DSN") keeps it, so that the name leads back to the file.
QString NameOfFile(const QString &FileName)
{
    const QString Base = QFileInfo(FileName).fileName();
    return Base.endsWith(DsnSuffix) ? Base.chopped(DsnSuffix.size()) : Base;
}

QStringList SplitKeyList(const QString &List)
{
    // iODBC ends every key name with ";" in a file data source's key list.
    return List.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// Why the file cannot be a file data source, from what a look at its bytes
// tells; empty when it may be one.
QString FindUnreadableFile(const QString &FileName)
{
    // A FIFO or device would block iODBC's read, or never end it.
    QByteArray Content;
    QString Error;
    if (!FileIO::ReadPlainFile(FileName, LargestFileDSNBytes, Content, Error))
        return Error;
    if (Content.contains('\0'))
        return QCoreApplication::translate("DSFileDSN", "The file is not a text file.");
    return QString();
}

// The [ODBC] section's key names, or the reason there are none.
QStringList ReadKeyNames(TDataService &Service, const QString &FileName, QString &Problem)
{
    Problem = FindUnreadableFile(FileName);
    if (!Problem.isEmpty())
        return {};
    const std::optional<QString> List = Service.ODBCInst().SQLReadFileDSN(FileName, FileDSNSection, QString());
    if (!List) {
        Problem = QCoreApplication::translate("DSFileDSN", "The file cannot be read as a file data source.");
        return {};
    }
    const QStringList Keys = SplitKeyList(*List);
    if (Keys.isEmpty())
        Problem = QCoreApplication::translate("DSFileDSN",
                                              "The file has no [ODBC] section, so it is not a file data source.");
    return Keys;
}

QString ReadValue(TDataService &Service, const QString &FileName, const QString &Key)
{
    return Service.ODBCInst().SQLReadFileDSN(FileName, FileDSNSection, Key).value_or(QString());
}

QString ConnectionStringValue(const QString &Value)
{
    return Value.isEmpty() ? Value : TConnectionStringBuilder::Quote(Value);
}

// What a record puts into its file, in the order written.
TKeyValues FileEntries(const TDataSourceName &Record)
{
    TKeyValues Entries;
    if (!Record.DriverName.isEmpty())
        Entries.push_back({DriverKey, Record.DriverName});
    if (!Record.Description.isEmpty())
        Entries.push_back({FileDSNDescriptionKey, Record.Description});
    for (const QString &Entry : Record.Params) {
        const QString Key = ParamKeyword(Entry);
        // The driver is the record's own; a stray Driver entry would contradict it.
        if (!IsDriverKeyword(Key))
            Entries.push_back({Key, ParamValue(Entry)});
    }
    return Entries;
}

const TKeyValue *FindKey(const TKeyValues &Entries, const QString &Key)
{
    for (const TKeyValue &Entry : Entries)
        if (DSText::SameTextAscii(Entry.Key, Key))
            return &Entry;
    return nullptr;
}

bool HoldsPassword(const TKeyValues &Entries)
{
    return std::any_of(Entries.begin(), Entries.end(),
                       [](const TKeyValue &Entry) { return IsPasswordKeyword(Entry.Key); });
}

QString FindUnwritableFileEntry(const TKeyValues &Entries)
{
    for (const TKeyValue &Entry : Entries) {
        // iODBC lists a file's keys separated by ";".
        if (DSText::TrimBlanksAndControls(Entry.Key).isEmpty() || Entry.Key.contains(QLatin1Char(';'))
            || Entry.Key.contains(QLatin1Char('=')))
            return QCoreApplication::translate("DSFileDSN",
                                               "The keyword \"%1\" cannot be kept in a file data source: it is "
                                               "empty or contains \";\" or \"=\".")
                .arg(Entry.Key);
    }
    return QString();
}

// Only the owner may read a file that holds a password; group and others
// lose every right, the owner keeps what it had.
bool RestrictToOwner(const QString &FileName, QString &Error)
{
    const QByteArray Path = QFile::encodeName(FileName);
    struct stat Status
    {
    };
    if (::stat(Path.constData(), &Status) != 0 || ::chmod(Path.constData(), Status.st_mode & S_IRWXU) != 0) {
        Error = QCoreApplication::translate("DSFileDSN", "The permissions of \"%1\" cannot be set: %2.")
                    .arg(FileName, FileIO::ErrorText(errno));
        return false;
    }
    return true;
}

// The mode a new file gets from the user's umask, as iODBC would create it.
mode_t NewFileMode()
{
    const mode_t Mask = ::umask(0);
    ::umask(Mask);
    return 0666 & ~Mask;
}

// A file others may write is written under its lock (TDataService::
// WriteGuarded); a new one nobody else knows of yet is not.
bool WriteEntry(TDataService &Service, const QString &FileName, const QString &Key, const QString *Value,
                QString &Error, bool Shared = true)
{
    const auto Write = [&] { return Service.ODBCInst().SQLWriteFileDSN(FileName, FileDSNSection, Key, Value); };
    if (Shared ? Service.WriteGuarded(FileName, Write) : Write())
        return true;
    Error =
        Service.InstallerMessage(QCoreApplication::translate("DSFileDSN", "\"%1\" cannot be written.").arg(FileName));
    return false;
}

// A step that changes Target other than through the installer, under its
// lock as WriteGuarded does; Error gets the guard's reason when it refused.
bool GuardedStep(TDataService &Service, const QString &Target, QString &Error, const std::function<bool()> &Step)
{
    if (Service.WriteGuarded(Target, Step))
        return true;
    if (Error.isEmpty())
        Error = Service.TakeWriteProblem();
    return false;
}

// Made whole beside Target and moved over it only once complete; a link at
// Target is replaced, not followed. Readable by its owner only while a
// password may go in; widened to what the umask gives otherwise.
bool WriteNewFile(TDataService &Service, const QString &Target, const TKeyValues &Entries, QString &Error)
{
    FileIO::TNewFileBeside File;
    if (!File.Create(Target, HoldsPassword(Entries) ? 0600 : NewFileMode(), Error, DsnSuffix))
        return false;
    // Made by root in a user's home: the user's file.
    if (const std::optional<FileIO::TOwner> Owner = FileIO::HomeOwnerFor(Target); Owner && !File.GiveTo(*Owner, Error))
        return false;
    File.CloseUnwritten();
    for (const TKeyValue &Entry : Entries)
        if (!WriteEntry(Service, File.Path(), Entry.Key, &Entry.Value, Error, false))
            return false;
    return GuardedStep(Service, Target, Error, [&] { return File.MoveOver(Error); });
}

bool WriteChanges(TDataService &Service, const QString &FileName, const TKeyValues &Before, const TKeyValues &After,
                  QString &Error)
{
    if (HoldsPassword(After) && !RestrictToOwner(FileName, Error))
        return false;
    for (const TKeyValue &Entry : After) {
        const TKeyValue *Old = FindKey(Before, Entry.Key);
        if (Old && Old->Value == Entry.Value)
            continue;
        if (!WriteEntry(Service, FileName, Entry.Key, &Entry.Value, Error))
            return false;
    }
    for (const TKeyValue &Entry : Before)
        if (!FindKey(After, Entry.Key) && !WriteEntry(Service, FileName, Entry.Key, nullptr, Error))
            return false;
    return true;
}

bool RenameFile(const QString &From, const QString &To, QString &Error)
{
    if (From == To)
        return true;
    if (::rename(QFile::encodeName(From).constData(), QFile::encodeName(To).constData()) == 0)
        return true;
    Error = QCoreApplication::translate("DSFileDSN", "\"%1\" cannot be renamed to \"%2\": %3.")
                .arg(From, To, FileIO::ErrorText(errno));
    return false;
}

QString FindUnsavable(const TDataSourceName &Record, const QString &Target)
{
    if (QString Problem = FindUnusableFileDSNName(Record.Name); !Problem.isEmpty())
        return Problem;
    if (QString Problem = FindUnwritableText(Record, TValueLayout::OneLine); !Problem.isEmpty())
        return Problem;
    if (QString Problem = FindUnwritableFileEntry(FileEntries(Record)); !Problem.isEmpty())
        return Problem;
    if (QFile::encodeName(Target).size() > LongestFileDSNPath)
        return QCoreApplication::translate("DSFileDSN", "The path \"%1\" is too long for iODBC.").arg(Target);
    return QString();
}

}   // namespace

TFileDSNFolder GetFileDSNFolder(TDataService &Service)
{
    // iODBC takes its variable whenever it is set, even empty.
    const TDriverManager &Manager = DriverManagerInUse();
    if (const char *Variable = Manager.FileDSNFolderVariable; Variable && qEnvironmentVariableIsSet(Variable))
        return {qEnvironmentVariable(Variable), true};
    TODBCInst &Inst = Service.ODBCInst();
    // "Both" reads the user's odbcinst.ini first and the system's after it
    // (iODBC); unixODBC reads both whatever the mode.
    Inst.SQLSetConfigMode(ODBC_BOTH_DSN);
    const QString Configured = Inst.GetParamValue(FileDSNSection, FolderKey, DriverIniFile);
    return {Configured.isEmpty() ? Manager.DefaultFileDSNFolder() : Configured, false};
}

static bool SetFileDSNFolderSteps(TDataService &Service, const QString &Folder, QString &Error)
{
    if (ContainsControlCharacter(Folder) || Folder.trimmed().isEmpty()) {
        Error = QCoreApplication::translate("DSFileDSN", "The folder name is empty or contains a line break or other "
                                                         "control character.");
        return false;
    }
    Error =
        FindMisreadValue(QCoreApplication::translate("DSFileDSN", "The folder name"), Folder, TValueLayout::OneLine);
    if (!Error.isEmpty())
        return false;
    // An installer that writes only the system odbcinst.ini (unixODBC) is
    // given that file by name, so the lock and the backup are the right ones.
    const TODBCConfigLocation Location = DriverManagerInUse().KeepsDriverFilesApart ? clUser : clSystem;
    const QString File = DriverFilePath(Location);
    const TFileChange Change = Service.BeginFileChange(File, Error);
    if (!Change)
        return false;
    TODBCInst &Inst = Service.ODBCInst();
    if (Service.WriteGuarded(File, [&] {
            return Inst.SQLSetConfigMode(Location == clUser ? ODBC_USER_DSN : ODBC_SYSTEM_DSN)
                && Inst.WriteInstallerString(FileDSNSection, FolderKey, Folder);
        }))
        return Change.Confirm(Error);
    Error = Service.InstallerMessage(
        QCoreApplication::translate("DSFileDSN", "The folder cannot be saved in odbcinst.ini."));
    return false;
}

TOutcome SetFileDSNFolder(TDataService &Service, const QString &Folder)
{
    QString Error;
    const bool Done = SetFileDSNFolderSteps(Service, Folder, Error);
    return TOutcome::From(Done, Error, Folder);
}

QString FindFileDSNFolderProblem(const QString &Folder, bool &Missing)
{
    const QFileInfo Info(Folder);
    Missing = !Info.exists();
    if (Missing)
        return QCoreApplication::translate("DSFileDSN", "The folder \"%1\" does not exist.").arg(Folder);
    if (!Info.isDir())
        return QCoreApplication::translate("DSFileDSN", "\"%1\" is not a folder.").arg(Folder);
    if (::access(QFile::encodeName(Folder).constData(), W_OK | X_OK) != 0)
        return QCoreApplication::translate("DSFileDSN", "The folder \"%1\" is not writable.").arg(Folder);
    return QString();
}

TOutcome CreateFileDSNFolder(const QString &Folder)
{
    std::error_code Code;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(Folder).toStdString()), Code);
    if (!Code && QFileInfo(Folder).isDir()) {
        FileIO::GiveToHomeOwner(Folder);
        return {};
    }
    return TOutcome::Failed(QCoreApplication::translate("DSFileDSN", "The folder \"%1\" cannot be created: %2.")
                                .arg(Folder, Code ? QString::fromStdString(Code.message())
                                                  : QCoreApplication::translate("DSFileDSN", "not a folder")),
                            Folder);
}

QString FileDSNPath(const QString &Folder, const QString &Name)
{
    const QString FileName = Name.endsWith(DsnSuffix, Qt::CaseInsensitive) ? Name : Name + DsnSuffix;
    return Folder.endsWith(QLatin1Char('/')) ? Folder + FileName : Folder + QLatin1Char('/') + FileName;
}

bool FileDataSourceExists(const QString &Folder, const QString &Name)
{
    return QFileInfo(FileDSNPath(Folder, Name)).exists();
}

void LoadFileDataSources(TDataService &Service, const QString &Folder, TFileDataSourceList &List)
{
    List.clear();
    const QDir Dir(Folder);
    // System lists dangling links too: a file the user sees must show here.
    const QFileInfoList Files = Dir.entryInfoList({QStringLiteral("*.dsn")}, QDir::Files | QDir::System);
    for (const QFileInfo &File : Files) {
        auto Source = std::make_unique<TFileDataSource>();
        Source->FileName = File.absoluteFilePath();
        Source->Name = NameOfFile(Source->FileName);
        const QStringList Keys = ReadKeyNames(Service, Source->FileName, Source->Problem);
        for (const QString &Key : Keys) {
            if (DSText::SameTextAscii(Key, DriverKey))
                Source->DriverName = ReadValue(Service, Source->FileName, Key);
            else if (DSText::SameTextAscii(Key, FileDSNDescriptionKey))
                Source->Description = ReadValue(Service, Source->FileName, Key);
        }
        List.push_back(std::move(Source));
    }
}

static bool LoadFileDataSourceParamsSteps(TDataService &Service, const QString &FileName, TDataSourceName &Record,
                                          QString &Error)
{
    const QStringList Keys = ReadKeyNames(Service, FileName, Error);
    if (!Error.isEmpty())
        return false;
    Record.Name = NameOfFile(FileName);
    Record.DriverName.clear();
    Record.Description.clear();
    Record.Params.clear();
    for (const QString &Key : Keys) {
        const QString Value = ReadValue(Service, FileName, Key);
        if (DSText::SameTextAscii(Key, DriverKey))
            Record.DriverName = Value;
        else if (DSText::SameTextAscii(Key, FileDSNDescriptionKey))
            Record.Description = Value;
        else
            Record.AddParam(Key, ConnectionStringValue(Value));
    }
    return true;
}

TOutcome LoadFileDataSourceParams(TDataService &Service, const QString &FileName, TDataSourceName &Record)
{
    QString Error;
    const bool Done = LoadFileDataSourceParamsSteps(Service, FileName, Record, Error);
    return TOutcome::From(Done, Error, FileName);
}

static bool SaveFileDataSourceSteps(TDataService &Service, const QString &Folder, const TDataSourceName *Before,
                                    const TDataSourceName &After, QString &Error)
{
    const QString Target = FileDSNPath(Folder, After.Name);
    Error = FindUnsavable(After, Target);
    if (!Error.isEmpty())
        return false;
    const TKeyValues Entries = FileEntries(After);
    const TFileChange Change = Service.BeginFileChange(Target, Error);
    if (!Change)
        return false;
    if (!Before)
        return WriteNewFile(Service, Target, Entries, Error) && Change.Confirm(Error);
    return GuardedStep(Service, Target, Error,
                       [&] { return RenameFile(FileDSNPath(Folder, Before->Name), Target, Error); })
        && WriteChanges(Service, Target, FileEntries(*Before), Entries, Error) && Change.Confirm(Error);
}

TOutcome SaveFileDataSource(TDataService &Service, const QString &Folder, const TDataSourceName *Before,
                            const TDataSourceName &After)
{
    QString Error;
    const bool Done = SaveFileDataSourceSteps(Service, Folder, Before, After, Error);
    return TOutcome::From(Done, Error, FileDSNPath(Folder, After.Name));
}

TOutcome DeleteFileDataSource(const QString &FileName)
{
    QFile File(FileName);
    if (File.remove())
        return {};
    return TOutcome::Failed(
        QCoreApplication::translate("DSFileDSN", "\"%1\" cannot be removed: %2.").arg(FileName, File.errorString()),
        FileName);
}
