/*
 * Reads, checks and writes the driver manager's Trace and TraceFile keys, and follows the trace
 * file programs write. InDriverFile decides both the file and the installer calls that
 * ReadSettings and WriteKey use, and LoadTraceConfiguration fills a TTraceConfiguration that
 * decides the effective values. SaveTraceSettings checks every value first, then rereads under a
 * file change, writes TraceFile before Trace, reads back and confirms. ExpandTraceFile,
 * NamesFilePerProgram and CurrentTraceFile share WalkTemplate, and TTraceFileFollower keeps an
 * offset and a decoder across reads.
 */
#include "dataservice/DSTracing.h"

#include "configfiles/ConfigFiles.h"
#include "dataservice/DSRules.h"
#include "odbc/FileIO.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <QCoreApplication>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Compared case-blind wherever used, so "STDERR" counts as well.
const QString StandardError = QStringLiteral("stderr");

bool InDriverFile()
{
    // True when the driver manager in use keeps its trace keys in the driver file rather than the
    // data source file; file paths, write calls and the catalogue part below all follow from it.
    return QLatin1String(DriverManagerInUse().TraceIniFile) == DriverIniFile;
}

TTraceSettings ReadSettings(TODBCInst &Inst, uint32_t Mode)
{
    const QString File = QString::fromLatin1(DriverManagerInUse().TraceIniFile);
    TTraceSettings Settings;
    // Set before each read, so both keys come from the same file even if the earlier read left
    // another mode behind.
    Inst.SQLSetConfigMode(Mode);
    Settings.Trace = Inst.GetParamValue(TraceSection, TraceKey, File);
    Inst.SQLSetConfigMode(Mode);
    Settings.TraceFile = Inst.GetParamValue(TraceSection, TraceFileKey, File);
    return Settings;
}

bool WriteKey(TDataService &Service, TODBCConfigLocation Location, const QString &Key, const QString &Value)
{
    TODBCInst &Inst = Service.ODBCInst();
    // Every location other than clSystem is treated as the user's.
    const uint32_t Mode = Location == clSystem ? ODBC_SYSTEM_DSN : ODBC_USER_DSN;
    return Service.WriteGuarded(TraceSettingsFile(Location), [&] {
        // A mode that cannot be set fails the write before any key is touched.
        if (!Inst.SQLSetConfigMode(Mode))
            return false;
        // An empty Value removes the key instead of writing "Trace=" with nothing after it.
        if (InDriverFile())
            return Value.isEmpty() ? Inst.RemoveInstallerString(TraceSection, Key)
                                   : Inst.WriteInstallerString(TraceSection, Key, Value);
        return Value.isEmpty() ? Inst.RemoveDNSString(TraceSection, Key) : Inst.SetDNSString(TraceSection, Key, Value);
    });
}

QString UserName()
{
    const passwd *Entry = ::getpwuid(::getuid());
    // No password entry for this uid gives an empty name, which $U then expands to.
    return Entry ? QString::fromLocal8Bit(Entry->pw_name) : QString();
}

QString HomeFolder()
{
    // HOME wins whenever it is set, even to an empty value; the password entry is only the
    // fallback.
    if (qEnvironmentVariableIsSet("HOME"))
        return qEnvironmentVariable("HOME");
    const passwd *Entry = ::getpwuid(::getuid());
    return Entry ? QString::fromLocal8Bit(Entry->pw_dir) : QString();
}

// Walks Template as iODBC does: "$" and the next character form an escape;
// an unknown one is dropped. Each escape is handed to Escape, text to Text.
template <class TText, class TEscape>
void WalkTemplate(const QString &Template, TText Text, TEscape Escape)
{
    for (qsizetype Index = 0; Index < Template.size(); ++Index) {
        if (Template[Index] != QLatin1Char('$')) {
            Text(QString(Template[Index]));
            continue;
        }
        // A "$" as the very last character is dropped; the escape is upper-cased, so "$u" and "$U"
        // are the same. In "a$ub", "a" is text, Index 1 hands 'U' to Escape and skips to 2, and
        // "b" is text.
        if (Index + 1 < Template.size())
            Escape(Template[Index + 1].toUpper());
        ++Index;
    }
}

}   // namespace

QString DefaultTraceFile()
{
    return QString::fromLatin1(DriverManagerInUse().DefaultTraceFile);
}

QString TraceOnValue()
{
    return QString::fromLatin1(DriverManagerInUse().TraceOnValue);
}

QString TraceSettingsFile(TODBCConfigLocation Location)
{
    return InDriverFile() ? DriverFilePath(Location) : DataSourceFilePath(Location);
}

std::vector<TODBCConfigLocation> TraceLocations()
{
    // An installer that reads both driver files as one offers only the system location to write.
    if (InDriverFile() && !DriverManagerInUse().KeepsDriverFilesApart)
        return {clSystem};
    return {clUser, clSystem};
}

TTraceTexts TraceTexts()
{
    const TDriverManager &Manager = DriverManagerInUse();
    // The escape-expanding manager gets fixed texts; the other has its display name filled into
    // each of the three.
    if (Manager.ExpandsTraceFileEscapes)
        return {QCoreApplication::translate(
                    "DSTracing", "iODBC reads Trace and TraceFile from the [ODBC] section of odbc.ini, each key from "
                                 "your file first and from the system's when yours does not have it."),
                QCoreApplication::translate(
                    "DSTracing", "Trace = 1 (iODBC also takes \"on\" and \"yes\"). A program reads it when it "
                                 "opens its first ODBC environment."),
                QCoreApplication::translate(
                    "DSTracing", "TraceFile. iODBC replaces $U by the user name, $H by the home folder, $P by the "
                                 "process id, $T by the time the program started and $$ by a dollar sign; \"stderr\" "
                                 "writes to the program's error output. Every program that starts tracing empties "
                                 "the file first.")};
    return {QCoreApplication::translate(
                "DSTracing", "%1 reads Trace and TraceFile from the [ODBC] section of odbcinst.ini: the system's "
                             "when it has that section, else yours. Its installer writes only the system file.")
                .arg(Manager.DisplayName()),
            QCoreApplication::translate(
                "DSTracing", "Trace = Yes (%1 also takes \"on\" and \"1\"). A program reads it when it opens its "
                             "first ODBC environment.")
                .arg(Manager.DisplayName()),
            QCoreApplication::translate(
                "DSTracing", "TraceFile: the whole path of the file %1 writes every call into, as it stands.")
                .arg(Manager.DisplayName())};
}

TCataloguePart TraceCataloguePart()
{
    return InDriverFile() ? TCataloguePart::Drivers : TCataloguePart::UserDataSources;
}

bool IsTraceOn(const QString &Value)
{
    // "on" and "yes" in any case, "1" only exactly: "1 ", "true" and "0" all count as off.
    return Value.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0
        || Value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 || Value == QLatin1String("1");
}

TODBCConfigLocation TTraceConfiguration::TraceDecidedBy() const
{
    // With SystemSectionFirst the system side decides even when the user file has Trace. Otherwise
    // a present user key decides: User "0" with System "1" is off.
    if (DriverManagerInUse().TraceOrder == TSettingsOrder::SystemSectionFirst)
        return clSystem;
    return User.Trace.isEmpty() ? clSystem : clUser;
}

QString TTraceConfiguration::EffectiveTrace() const
{
    return At(TraceDecidedBy()).Trace;
}

QString TTraceConfiguration::EffectiveTraceFile() const
{
    // Chosen apart from Trace: an empty user TraceFile falls back to the system's even when Trace
    // came from the user.
    const QString File =
        DriverManagerInUse().TraceOrder == TSettingsOrder::SystemSectionFirst || User.TraceFile.isEmpty()
            ? System.TraceFile
            : User.TraceFile;
    // Neither side naming a file gives the manager's default.
    return File.isEmpty() ? DefaultTraceFile() : File;
}

TTraceConfiguration LoadTraceConfiguration(TDataService &Service)
{
    TODBCInst &Inst = Service.ODBCInst();
    TTraceConfiguration Configuration;
    // An installer that reads both files as one gives what its programs use;
    // that stands as the system's, the one file it writes.
    const bool Apart = !InDriverFile() || DriverManagerInUse().KeepsDriverFilesApart;
    // When the files are read as one, User stays empty, so the effective values come from System.
    if (Apart)
        Configuration.User = ReadSettings(Inst, ODBC_USER_DSN);
    Configuration.System = ReadSettings(Inst, ODBC_SYSTEM_DSN);
    return Configuration;
}

QString FindTraceFileProblem(const QString &Value)
{
    const bool Escapes = DriverManagerInUse().ExpandsTraceFileEscapes;
    // Empty is always accepted, since it removes the key; "stderr" only for the escape-expanding
    // manager, for the other it would be a relative name.
    if (Value.isEmpty() || (Escapes && Value.compare(StandardError, Qt::CaseInsensitive) == 0))
        return QString();
    if (ContainsControlCharacter(Value))
        return QCoreApplication::translate("DSTracing",
                                           "The trace file name contains a line break or other control character.");
    // "$H" (or "$h") may start the name because it expands to the home folder, as in
    // "$H/trace.log".
    if (!Value.startsWith(QLatin1Char('/')) && !(Escapes && Value.startsWith(QLatin1String("$H"), Qt::CaseInsensitive)))
        return QCoreApplication::translate(
            "DSTracing", "The trace file must be given with its whole path (starting with \"/\"), "
                         "since every program would otherwise look for it in its own working folder.");
    return QString();
}

namespace {

QString FindFolderProblem(const QString &Folder, const QString &File)
{
    const QFileInfo Info(Folder);
    // Fails for a missing path and for one that is not a folder alike.
    if (!Info.isDir())
        return QCoreApplication::translate("DSTracing",
                                           "The trace file %1 cannot be made: the folder %2 does not exist.")
            .arg(File, Folder);
    // Making a file in a folder takes both write and search permission on it.
    if (::access(QFile::encodeName(Folder).constData(), W_OK | X_OK) != 0)
        return QCoreApplication::translate("DSTracing",
                                           "The trace file %1 cannot be made: you may not write in the folder %2.")
            .arg(File, Folder);
    return QString();
}

}   // namespace

QString FindTraceTargetProblem(const QString &Template)
{
    if (Template.isEmpty() || Template.compare(StandardError, Qt::CaseInsensitive) == 0)
        return QString();
    // Checked against the expanded name, as the programs of this user would see it.
    const QString Path = ExpandTraceFile(Template, UserName(), HomeFolder());
    // A name with $P, $T or $S is not one file that could exist yet, so only its folder is
    // checked.
    if (NamesFilePerProgram(Template))
        return FindFolderProblem(QFileInfo(Path).path(), Path);
    struct stat Info
    {
    };
    // When stat fails the file is taken as absent, and the question is whether its folder lets it
    // be made.
    if (::stat(QFile::encodeName(Path).constData(), &Info) != 0)
        return FindFolderProblem(QFileInfo(Path).path(), Path);
    if (S_ISDIR(Info.st_mode))
        return QCoreApplication::translate("DSTracing", "The trace file %1 is a folder. Name a file in it, for example "
                                                        "%1/odbc-trace.log.")
            .arg(Path);
    if (!S_ISREG(Info.st_mode))
        return QCoreApplication::translate("DSTracing", "The trace file %1 is not a plain file (a FIFO, device or "
                                                        "socket); programs tracing into it could block.")
            .arg(Path);
    // iODBC running as root leaves an existing file alone (see PrepareTraceFile).
    if (!RunningAsRoot() && ::access(QFile::encodeName(Path).constData(), W_OK) != 0)
        return QCoreApplication::translate("DSTracing", "The trace file %1 cannot be written by you.").arg(Path);
    return QString();
}

static bool SaveTraceSettingsSteps(TDataService &Service, TODBCConfigLocation Location, const TTraceSettings &Before,
                                   const TTraceSettings &After, QString &Error)
{
    // Unchanged settings are neither checked nor written and count as saved.
    if (Before == After)
        return true;
    if (const QString Problem = FindTraceFileProblem(After.TraceFile); !Problem.isEmpty()) {
        Error = Problem;
        return false;
    }
    if (ContainsControlCharacter(After.Trace)) {
        Error = QCoreApplication::translate("DSTracing", "The Trace value contains a control character.");
        return false;
    }
    // Both values go through FindMisreadValue; the first key that fails gives the error.
    for (const auto &[Key, Value] : {std::pair(TraceKey, After.Trace), std::pair(TraceFileKey, After.TraceFile)}) {
        Error = FindMisreadValue(QCoreApplication::translate("DSTracing", "The value of %1").arg(Key), Value);
        if (!Error.isEmpty())
            return false;
    }
    // Checked before anything is written: a trace file that cannot be made
    // is no reason to leave Trace = 1 behind.
    const bool TraceFileMatters = IsTraceOn(After.Trace) || After.TraceFile != Before.TraceFile;
    // The target is checked only when it will be used: turning Trace off with TraceFile unchanged
    // skips it.
    if (TraceFileMatters && !After.TraceFile.isEmpty()) {
        Error = FindTraceTargetProblem(After.TraceFile);
        if (!Error.isEmpty())
            return false;
    }
    // A change that cannot begin leaves Error filled and nothing written.
    const TFileChange Change = Service.BeginFileChange(TraceSettingsFile(Location), Error);
    if (!Change)
        return false;
    // Same mapping as in WriteKey, so the reread below looks at the file the writes go to.
    const uint32_t Mode = Location == clSystem ? ODBC_SYSTEM_DSN : ODBC_USER_DSN;
    // Read again under the lock: a change another program made since the
    // page was read is not written over.
    if (ReadSettings(Service.ODBCInst(), Mode) != Before) {
        Error =
            QCoreApplication::translate("DSTracing", "The tracing settings in %1 were changed by another program "
                                                     "since the page was read; nothing was saved. Read the page again.")
                .arg(Change.File());
        return false;
    }
    // Handed to InstallerMessage when one of the two writes fails.
    const QString Fallback =
        QCoreApplication::translate("DSTracing", "The tracing settings cannot be saved in %1.").arg(Change.File());
    // The file first, so that tracing never starts into iODBC's default file
    // on the way to the one asked for.
    if (After.TraceFile != Before.TraceFile && !WriteKey(Service, Location, TraceFileKey, After.TraceFile)) {
        Error = Service.InstallerMessage(Fallback);
        return false;
    }
    // Only keys that changed are written, each through WriteKey, so an emptied one is removed.
    if (After.Trace != Before.Trace && !WriteKey(Service, Location, TraceKey, After.Trace)) {
        Error = Service.InstallerMessage(Fallback);
        return false;
    }
    // iODBC trims a value's blanks as it reads it.
    const TTraceSettings Written = ReadSettings(Service.ODBCInst(), Mode);
    // Compared with the trimmed values: " 1 " reads back as "1" and passes.
    if (Written.Trace != After.Trace.trimmed() || Written.TraceFile != After.TraceFile.trimmed()) {
        Error = QCoreApplication::translate("DSTracing", "The tracing settings do not read back from %1 as saved.")
                    .arg(Change.File());
        return false;
    }
    // The change ends only through Confirm, whose result and Error become the outcome.
    return Change.Confirm(Error);
}

TOutcome SaveTraceSettings(TDataService &Service, TODBCConfigLocation Location, const TTraceSettings &Before,
                           const TTraceSettings &After)
{
    QString Error;
    const bool Done = SaveTraceSettingsSteps(Service, Location, Before, After, Error);
    return TOutcome::From(Done, Error, TraceSettingsFile(Location));
}

QString ExpandTraceFile(const QString &Template, const QString &UserName, const QString &Home)
{
    QString Result;
    // With Home "/home/a", "$H/t-$p-$x.log" gives "/home/a/t-$P-.log": $p is kept upper-cased, the
    // unknown $x vanishes.
    WalkTemplate(
        Template, [&](const QString &Text) { Result += Text; },
        [&](QChar Escape) {
            switch (Escape.unicode()) {
            case '$':
                Result += QLatin1Char('$');
                break;
            case 'U':
                Result += UserName;
                break;
            case 'H':
                Result += Home;
                break;
            case 'P':
            case 'T':
            case 'S':
                // Per-program escapes are written back upper-cased, which CurrentTraceFile relies
                // on when it builds its pattern.
                Result += QLatin1Char('$') + Escape;
                break;
            default:
                break;
            }
        });
    return Result;
}

bool NamesFilePerProgram(const QString &Template)
{
    bool PerProgram = false;
    WalkTemplate(
        Template, [](const QString &) {},
        [&](QChar Escape) {
            // Any one of the three is enough; "$$P" is a dollar and a plain "P", so it does not
            // count.
            PerProgram |= Escape == QLatin1Char('P') || Escape == QLatin1Char('T') || Escape == QLatin1Char('S');
        });
    return PerProgram;
}

QString CurrentTraceFile(const QString &Template)
{
    // unixODBC takes the name as it stands.
    if (!DriverManagerInUse().ExpandsTraceFileEscapes)
        return Template;
    // Error output has no file to show.
    if (Template.compare(StandardError, Qt::CaseInsensitive) == 0)
        return QString();
    const QString Expanded = ExpandTraceFile(Template, UserName(), HomeFolder());
    if (!NamesFilePerProgram(Template))
        return Expanded;
    // Only the file name may vary: the folder is the expanded one as written.
    const QFileInfo Info(Expanded);
    const QString Folder = Info.path();
    // A folder that still holds a per-program escape has no one place to list, so nothing is
    // shown.
    if (NamesFilePerProgram(Folder.contains(QLatin1Char('$')) ? Folder : QString()))
        return QString();
    QString Pattern;
    const QString Name = Info.fileName();
    for (qsizetype Index = 0; Index < Name.size(); ++Index) {
        if (Name[Index] == QLatin1Char('$') && Index + 1 < Name.size()) {
            const QChar Escape = Name[++Index];
            // $T becomes eight digits, a dash and six digits, and $P and $S any run of digits:
            // "trace-$P.log" matches "trace-4711.log".
            Pattern += Escape == QLatin1Char('T') ? QStringLiteral("\\d{8}-\\d{6}") : QStringLiteral("\\d+");
        } else {
            // Every other character is matched literally, so "." and "-" in the name are no
            // pattern signs.
            Pattern += QRegularExpression::escape(QString(Name[Index]));
        }
    }
    // Anchored, so the whole file name must match and "trace-4711.log.old" does not.
    const QRegularExpression Match(QRegularExpression::anchoredPattern(Pattern));
    QString Newest;
    QDateTime NewestTime;
    // Only files, hidden ones included, so a name starting with "." is found too.
    const QFileInfoList Files = QDir(Folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &File : Files) {
        if (!Match.match(File.fileName()).hasMatch())
            continue;
        // The most recently modified match wins; on equal times the first one listed stays.
        if (Newest.isEmpty() || File.lastModified() > NewestTime) {
            Newest = File.filePath();
            NewestTime = File.lastModified();
        }
    }
    return Newest;
}

bool RunningAsRoot()
{
    // The effective uid decides, the one that file permissions are checked against.
    return ::geteuid() == 0;
}

TOutcome PrepareTraceFile(const QString &Path, bool AsRoot)
{
    // Root is skipped (see the header), and an empty path names no file.
    if (AsRoot || Path.isEmpty())
        return {};
    const FileIO::TOwnedFd Made(
        ::open(QFile::encodeName(Path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    // A file that exists already is left as it is and counts as success.
    if (Made.IsValid() || errno == EEXIST)
        return {};
    return TOutcome::Failed(QCoreApplication::translate("DSTracing", "The trace file %1 cannot be created: %2.")
                                .arg(Path, FileIO::ErrorText(errno)),
                            Path);
}

TOutcome ClearTraceFile(const QString &Path, bool AsRoot)
{
    // A missing file counts as cleared.
    if (!QFileInfo::exists(Path))
        return {};
    const QByteArray Name = QFile::encodeName(Path);
    // truncate keeps the inode, owner and mode; as root the file is removed instead.
    if (AsRoot ? ::unlink(Name.constData()) == 0 : ::truncate(Name.constData(), 0) == 0)
        return {};
    return TOutcome::Failed(QCoreApplication::translate("DSTracing", "The trace file %1 cannot be cleared: %2.")
                                .arg(Path, FileIO::ErrorText(errno)),
                            Path);
}

TTraceFileFollower::TTraceFileFollower(QString Path, qint64 TailBytes) : FPath(std::move(Path)), FTailBytes(TailBytes)
{ }

bool TTraceFileFollower::Exists() const
{
    return QFileInfo::exists(FPath);
}

qint64 TTraceFileFollower::Size() const
{
    return QFileInfo(FPath).size();
}

TTraceFileFollower::TChunk TTraceFileFollower::Read(qint64 ChunkBytes)
{
    TChunk Chunk;
    FProblem.clear();
    // OpenPlainFile fills FProblem when it refuses the path, such as a FIFO or device.
    FileIO::TOwnedFd Plain = FileIO::OpenPlainFile(FPath, FProblem);
    // A file that does not exist is no problem to report, only nothing to read.
    if (!Exists())
        FProblem.clear();
    QFile File;
    if (!Plain.IsValid() || !File.open(Plain.Release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        // Having read part of a file that is gone now means the shown text no longer belongs to
        // it.
        if (FOffset > 0)
            Chunk.Restarted = true;
        // -1 stays -1 so that the first successful read still takes only the tail; otherwise 0, so
        // a file that reappears is read from its start.
        FOffset = FOffset < 0 ? -1 : 0;
        return Chunk;
    }
    const qint64 Size = File.size();
    // A file shorter than what was read was cleared or rewritten; the decoder is reset so no half
    // UTF-8 sequence of the old text is joined to the new.
    if (FOffset > Size) {
        Chunk.Restarted = true;
        FOffset = 0;
        FDecoder.resetState();
    }
    if (FOffset < 0) {
        // A 10 MiB file with 8 MiB of tail starts at 2 MiB with Skipped set; a 5 MiB one starts at
        // 0.
        FOffset = Size > FTailBytes ? Size - FTailBytes : 0;
        Chunk.Skipped = FOffset > 0;
    }
    // A failed seek returns an empty chunk and keeps the offset for the next try.
    if (!File.seek(FOffset))
        return Chunk;
    const QByteArray Bytes = File.read(ChunkBytes);
    FOffset += Bytes.size();
    // The decoder holds back a multi-byte sequence cut at the chunk's end and finishes it on the
    // next read.
    Chunk.Text = FDecoder.decode(Bytes);
    // Set when ChunkBytes ended the read before the size seen at opening, for example 256 KiB out
    // of 1 MiB added.
    Chunk.More = FOffset < Size;
    return Chunk;
}
