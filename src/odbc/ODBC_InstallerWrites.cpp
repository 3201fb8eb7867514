// The installer client's writes: each one a request, made in this process or
// in the writer child, and kept off iODBC's writer fault (IODBCIniModel.h).

#include "odbc/IODBCIniModel.h"
#include "odbc/InstallerWriterChild.h"
#include "odbc/ODBCPlatform.h"
#include "odbc/ODBC_Classes.h"
#include "odbc/SignalName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// ODBC_ERROR_GENERAL_ERR
constexpr uint32_t GeneralError = 1;
// ReadLibraryErrors asks for error indexes 1 to 8 and stops at the first one that reads nothing.
constexpr uint16_t MostInstallerErrors = 8;

QString Tr(const char *Text)
{
    return QCoreApplication::translate("TODBCInst", Text);
}

// nullopt when the file cannot be opened, so a missing file is told apart from an empty one.
std::optional<QByteArray> ReadWholeFile(const QString &Path)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return std::nullopt;
    return File.readAll();
}

// Points one of iODBC's file variables elsewhere for the life of the object.
class TRedirectedVariable
{
public:
    // The previous value, if any, is saved as bytes for the destructor to restore; a variable that
    // was unset is unset again rather than left empty.
    TRedirectedVariable(const char *Name, const QString &Path) : FName(Name)
    {
        if (const char *Value = ::getenv(Name))
            FOld = QByteArray(Value);
        ::setenv(Name, QFile::encodeName(Path).constData(), 1);
    }
    ~TRedirectedVariable()
    {
        if (FOld)
            ::setenv(FName, FOld->constData(), 1);
        else
            ::unsetenv(FName);
    }
    TRedirectedVariable(const TRedirectedVariable &) = delete;
    TRedirectedVariable &operator=(const TRedirectedVariable &) = delete;

private:
    const char *FName;
    std::optional<QByteArray> FOld;
};

// An answer carrying Message as its single error under the general error code, built without
// calling the library.
TInstallerWriteAnswer Refused(const QString &Message)
{
    TInstallerWriteAnswer Answer;
    Answer.Errors.push_back({GeneralError, Message});
    return Answer;
}

// iODBC reads any file whose name holds one of these as the configured one.
bool NamedLikeAConfigurationFile(const QString &Path)
{
    // Tested on the encoded bytes, so a temporary path such as /tmp/x-odbc.ini-y/copy counts as
    // such a name and the padded-copy write is refused.
    const QByteArray Bytes = QFile::encodeName(Path);
    return Bytes.contains("odbc.ini") || Bytes.contains("ODBC.INI") || Bytes.contains("odbcinst.ini")
        || Bytes.contains("ODBCINST.INI");
}

}   // namespace

TODBCInst::TODBCInst(const TDriverManager &Manager) : FManager(&Manager)
{ }
TODBCInst::~TODBCInst() = default;

// Dropping FWriter makes the next child-side write start the new program.
void TODBCInst::SetWriterProgram(const QString &Program)
{
    FWriter.reset();
    FWriterProgram = Program;
}

// Records the current configuration mode in the request, then either performs the write here
// without collecting library errors or sends it with the installer environment to the writer
// child. FWriteErrors is filled only for a failed answer that has errors; otherwise it stays
// cleared.
bool TODBCInst::RunWrite(TInstallerWriteRequest Request)
{
    LibraryOrRaise();
    Request.Mode = CurrentConfigMode();
    FWriteErrors.reset();
    TInstallerWriteAnswer Answer;
    if (FWriterProgram.isEmpty()) {
        Answer = PerformWrite(Request, false);
    } else {
        Request.Environment = InstallerEnvironment();
        Answer = RunInWriterChild(Request);
        // The call itself ended in the child; here, as after any call, the
        // selection falls back to "both".
        if (FSQLSetConfigMode)
            FSQLSetConfigMode(0);
    }
    if (!Answer.Succeeded && !Answer.Errors.empty())
        FWriteErrors = Answer.Errors;
    // A cache of the installer's would still answer with what the file held
    // before this write.
    ForgetCachedReads();
    return Answer.Succeeded;
}

// Applies the mode carried in the request, if any, before writing, and collects the library's
// errors into the answer, unlike the in-process path of RunWrite.
TInstallerWriteAnswer TODBCInst::ExecuteWrite(const TInstallerWriteRequest &Request)
{
    LibraryOrRaise();
    if (Request.Mode && FSQLSetConfigMode)
        FSQLSetConfigMode(*Request.Mode);
    return PerformWrite(Request, true);
}

TInstallerWriteAnswer TODBCInst::PerformWrite(const TInstallerWriteRequest &Request, bool CollectErrors)
{
    // An empty Target skips both checks and the call is written directly.
    const QString Target = ExistingTargetFile(Request, *FManager);
    if (!Target.isEmpty()) {
        if (const std::optional<QByteArray> Text = ReadWholeFile(Target)) {
            // Both driver managers set out the whole file again on any write
            // and read a header only up to its first "]": such a header
            // would lose the rest of its line, in any section.
            if (const QByteArray Header = IODBCIni::HeaderLosingText(*Text); !Header.isEmpty())
                return Refused(Tr("%1 was not changed: %3 reads its line \"%2\" only up to the first \"]\" "
                                  "and would drop the rest of that line when it writes the file. Correct the "
                                  "line by hand.")
                                   .arg(Target, QString::fromUtf8(Header), FManager->DisplayName()));
            // Only for a driver manager flagged HasWriterHeapFault, and only when PaddingFor asks
            // for at least one line; otherwise the call goes straight to the library.
            if (FManager->HasWriterHeapFault)
                if (const int Padding = PaddingFor(Request, *Text); Padding > 0)
                    return WriteThroughPaddedCopy(Request, Target, *Text, Padding, CollectErrors);
        }
    }
    return WriteDirectly(Request, CollectErrors);
}

TInstallerWriteAnswer TODBCInst::WriteDirectly(const TInstallerWriteRequest &Request, bool CollectErrors)
{
    const char *Section = Request.Section.constData();
    const char *Key = Request.Key ? Request.Key->constData() : nullptr;
    const char *Value = Request.Value ? Request.Value->constData() : nullptr;
    const char *File = Request.FileName.constData();
    // Done stays false when an entry point is not bound, so an unbound function reads as a failed
    // write.
    bool Done = false;
    switch (Request.Kind) {
    case TInstallerWriteKind::ProfileString:
        Done = FSQLWritePrivateProfileString && FSQLWritePrivateProfileString(Section, Key, Value, File) != 0;
        break;
    case TInstallerWriteKind::DSNToIni:
        Done = FSQLWriteDSNToIni && FSQLWriteDSNToIni(Section, Value ? Value : "") != 0;
        break;
    case TInstallerWriteKind::RemoveDSN:
        Done = FSQLRemoveDSNFromIni && FSQLRemoveDSNFromIni(Section) != 0;
        break;
    case TInstallerWriteKind::FileDSN:
        Done = FSQLWriteFileDSN && FSQLWriteFileDSN(File, Section, Key, Value) != 0;
        break;
    }
    TInstallerWriteAnswer Answer;
    Answer.Succeeded = Done;
    // Library errors are read only when collecting; RunWrite's in-process path gets an empty list
    // here, so FWriteErrors stays reset.
    if (!Done && CollectErrors)
        Answer.Errors = ReadLibraryErrors();
    return Answer;
}

TInstallerWriteAnswer TODBCInst::WriteThroughPaddedCopy(const TInstallerWriteRequest &Request, const QString &Target,
                                                        const QByteArray &Text, int Padding, bool CollectErrors)
{
    // The same call on a copy with a few comment lines in front, which
    // iODBC keeps as entries, then the copy without them as the file: the
    // file iODBC itself would have written, reached on a table size it
    // survives.
    const QTemporaryDir Folder(QDir::tempPath() + QStringLiteral("/quorin-write-XXXXXX"));
    // A file DSN write names the copy directly as its file, with a .dsn suffix; the other writes
    // reach it through the redirected iODBC file variable.
    const QString Copy =
        Folder.path()
        + (Request.Kind == TInstallerWriteKind::FileDSN ? QStringLiteral("/copy.dsn") : QStringLiteral("/copy"));
    const QByteArray Lines = IODBCIni::PaddingLines(Padding);
    QFile CopyFile(Copy);
    // Refuses before any library call if the folder failed, the copy path looks like a
    // configuration file name, or the copy was not written in full; the target is untouched in
    // each of these cases.
    if (!Folder.isValid() || NamedLikeAConfigurationFile(Copy) || !CopyFile.open(QIODevice::WriteOnly)
        || CopyFile.write(Lines + Text) != Lines.size() + Text.size() || !CopyFile.flush())
        return Refused(
            Tr("%1 could not be written safely: no working copy could be made in %2.").arg(Target, QDir::tempPath()));
    CopyFile.close();

    TInstallerWriteRequest OnCopy = Request;
    TInstallerWriteAnswer Answer;
    if (Request.Kind == TInstallerWriteKind::FileDSN) {
        OnCopy.FileName = QFile::encodeName(Copy);
        Answer = WriteDirectly(OnCopy, CollectErrors);
    } else {
        // The redirect lasts only for this call: its destructor restores the variable before the
        // copy is read back.
        const TRedirectedVariable Redirect(ODBCPlatform::IODBCFileVariable(WriteRole(Request)), Copy);
        Answer = WriteDirectly(OnCopy, CollectErrors);
    }
    if (!Answer.Succeeded)
        return Answer;
    const std::optional<QByteArray> Written = ReadWholeFile(Copy);
    // The padding lines must still lead the written copy, since exactly Lines.size() bytes are cut
    // from its front.
    if (!Written || !Written->startsWith(Lines))
        return Refused(
            Tr("%1 was not changed: the installer library wrote its working copy in an unexpected way.").arg(Target));
    QString Error;
    if (!RewriteFileKeepingOwner(Target, Written->mid(Lines.size()), Error))
        return Refused(Tr("%1 could not be written: %2").arg(Target, Error));
    // Padded tells the caller the write went through the copy; the library's own answer is
    // otherwise passed on unchanged.
    Answer.Padded = true;
    return Answer;
}

// Starts the child lazily and drops it after any outcome other than an answer, so the next write
// starts a fresh one. The target is read before the run so that a child which stops mid-write can
// be undone: if the file changed, the earlier bytes are written back keeping the owner.
TInstallerWriteAnswer TODBCInst::RunInWriterChild(const TInstallerWriteRequest &Request)
{
    if (!FWriter)
        FWriter = std::make_unique<TInstallerWriterChild>(FWriterProgram, GetLibraryName(), *FManager);
    const QString Target = ExistingTargetFile(Request, *FManager);
    const std::optional<QByteArray> Before = Target.isEmpty() ? std::nullopt : ReadWholeFile(Target);
    const TInstallerWriterChild::TResult Result = FWriter->Run(Request);
    if (Result.Outcome == TInstallerWriterChild::TOutcome::Answered)
        return Result.Answer;
    FWriter.reset();
    if (Result.Outcome == TInstallerWriterChild::TOutcome::NotStarted)
        return Refused(Tr("The program that writes the configuration, %1, could not be started: %2.")
                           .arg(FWriterProgram, Result.Reason));

    const QString File = Target.isEmpty() ? Tr("the configuration file") : Target;
    QString State = Tr("The file is as it was before.");
    // Before is empty when there was no target or it could not be read; then nothing is restored
    // and the file is reported as it was.
    if (Before && ReadWholeFile(Target) != Before) {
        QString Error;
        State = RewriteFileKeepingOwner(Target, *Before, Error)
                  ? Tr("The file was put back as it was before.")
                  : Tr("The file could not be put back (%1); the backup copy taken before this change holds it.")
                        .arg(Error);
    }
    // Before any successful load the stored name is empty, so the default library name is shown
    // instead.
    const QString Library = GetLibraryName().isEmpty() ? DefaultLibraryName() : GetLibraryName();
    if (Result.Outcome == TInstallerWriterChild::TOutcome::Crashed) {
        const QString Name = SignalName(Result.Signal);
        // The message names the signal number and, when known, its name, e.g. "signal 11,
        // SIGSEGV"; the driver manager's display name is passed as %6 but appears in the first
        // sentence.
        return Refused(Tr("The installer library %1 crashed while writing %2 (signal %3%4). This is a fault "
                          "of %6, not of what you entered. %5")
                           .arg(Library, File, QString::number(Result.Signal),
                                Name.isEmpty() ? QString() : QStringLiteral(", ") + Name, State,
                                FManager->DisplayName()));
    }
    return Refused(
        Tr("The installer library %1 did not finish writing %2 (%3). %4").arg(Library, File, Result.Reason, State));
}

std::vector<TInstallerError> TODBCInst::ReadLibraryErrors()
{
    std::vector<TInstallerError> Errors;
    for (uint16_t Index = 1; Index <= MostInstallerErrors; ++Index) {
        TInstallerError Error;
        if (!ReadLibraryError(Index, Error.Code, Error.Message))
            break;
        Errors.push_back(Error);
    }
    return Errors;
}
