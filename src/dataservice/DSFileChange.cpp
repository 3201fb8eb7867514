// How an action changes a configuration file: under its lock, after a
// backup, every write checked against what this run last left in the file.

#include "dataservice/DSClasses.h"

#include "configfiles/ConfigFileLock.h"
#include "configfiles/ConfigFiles.h"
#include "dataservice/Report.h"
#include "odbc/FileIO.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString Tr(const char *Text)
{
    return QCoreApplication::translate("DSFileChange", Text);
}

bool UserAllowsNoBackup(const QString &File, const QString &Problem)
{
    return Report({Tr("Backup"),
                   Tr("%1\n\nNo backup of %2 can be made there. Change the file without a backup?").arg(Problem, File),
                   TSeverity::Warning, true});
}

}   // namespace

TFileChange::TFileChange() = default;
TFileChange::TFileChange(TFileChange &&) noexcept = default;
TFileChange &TFileChange::operator=(TFileChange &&Other) noexcept
{
    End();
    FMessages = std::move(Other.FMessages);
    FLock = std::move(Other.FLock);
    FPending = std::move(Other.FPending);
    FMissingAtStart = Other.FMissingAtStart;
    return *this;
}
// The lock goes before the messages that waited for it are shown.
TFileChange::~TFileChange()
{
    End();
}

const QString &TFileChange::File() const
{
    return FLock->File();
}

bool TFileChange::ChangedElsewhere() const
{
    return FLock && FLock->ChangedElsewhere();
}

bool TFileChange::Confirm(QString &Error) const
{
    if (!FLock->ChangedElsewhere())
        return true;
    Error = Tr("%1 was changed by another program while this one was writing it, so the change may "
               "not be in it. Look at the file and try again.")
                .arg(FLock->File());
    return false;
}

bool TFileChange::Confirm() const
{
    QString Error;
    if (Confirm(Error))
        return true;
    ReportError(Error);
    return false;
}

void TFileChange::End()
{
    if (FLock && FMissingAtStart)
        FileIO::GiveToHomeOwner(FLock->File());
    FMissingAtStart = false;
    FPending.reset();
    FLock.reset();
    FMessages.reset();
}

namespace {

void TellRecovered(const QString &Message)
{
    if (!Message.isEmpty())
        Report({Tr("Information"), Message, TSeverity::Information, false});
}

}   // namespace

void TDataService::RecoverInterruptedChanges()
{
    const QStringList Noted = ChangeJournal::FilesWithNotes();
    if (Noted.isEmpty())
        return;
    // Only the files iODBC reads are put back unasked; a file data source is
    // when it is next changed.
    for (const TConfigFileRole Role : {TConfigFileRole::UserDataSources, TConfigFileRole::SystemDataSources,
                                       TConfigFileRole::UserDrivers, TConfigFileRole::SystemDrivers}) {
        const QString File = ConfigurationFile(Role).Path;
        if (!Noted.contains(QFileInfo(File).absoluteFilePath()))
            continue;
        QString Error;
        std::unique_ptr<TConfigFileLock> Lock = TConfigFileLock::Acquire(File, Error);
        if (!Lock)
            continue;
        bool Restored = false;
        const QString Message = ChangeJournal::RecoverFile(File, Restored);
        Lock.reset();
        TellRecovered(Message);
    }
}

TFileChange TDataService::BeginFileChange(const QString &File, QString &Error, bool Quiet)
{
    const bool Nested = TConfigFileLock::IsHeld(File);
    bool TakeBackup = !Nested && FBackupPolicy != TBackupPolicy::None;
    // Asked before the lock is taken, since the question waits for the user,
    // and once an action: its other files go on as the user said.
    if (TakeBackup && QFileInfo::exists(File)) {
        if (const QString Problem = ConfigBackup::FolderProblem(); !Problem.isEmpty()) {
            if (FBackupPolicy == TBackupPolicy::Refuse || Quiet) {
                Error =
                    Tr("%1 Nothing was changed; give --no-backup to change %2 without a backup.").arg(Problem, File);
                return TFileChange();
            }
            if (FNoBackupAgreedFor != Problem) {
                // Never asked while another file of the action is locked.
                if (TConfigFileLock::AnyHeld() || !UserAllowsNoBackup(File, Problem)) {
                    Error = Tr("%1 Nothing was changed.").arg(Problem);
                    return TFileChange();
                }
                FNoBackupAgreedFor = Problem;
            }
            TakeBackup = false;
        }
    }
    TFileChange Change;
    Change.FMessages = std::make_unique<TDeferredReports>();
    Change.FLock = TConfigFileLock::Acquire(File, Error);
    if (!Change.FLock)
        return TFileChange();
    // What the action reads from here on is the file as it is now, not what
    // an installer cache kept from before another program changed it.
    if (FODBCInst)
        FODBCInst->ForgetCachedReads();
    if (Nested)
        return Change;
    bool Restored = false;
    TellRecovered(ChangeJournal::RecoverFile(File, Restored));
    if (Restored)
        Change.FLock->NoteOwnWrite();
    Change.FMissingAtStart = !QFileInfo::exists(File);
    QString Before;
    if (TakeBackup && !ConfigBackup::BackUp(File, Error, &Before)) {
        Error += Tr(" Nothing was changed.");
        return TFileChange();
    }
    if (TakeBackup)
        Change.FPending = std::make_unique<ChangeJournal::TPendingChange>(File, Before);
    return Change;
}

TFileChange TDataService::PrepareWrite(TODBCConfigLocation Location)
{
    QString Error;
    TFileChange Change = BeginFileChange(DataSourceFilePath(Location), Error);
    if (!Change)
        Report({Tr("Error"), Error, TSeverity::Error, false});
    return Change;
}

TFileChange TDataService::PrepareDriverWrite(TODBCConfigLocation Location, bool Quiet)
{
    QString Error;
    TFileChange Change = BeginFileChange(DriverFilePath(Location), Error, Quiet);
    if (!Change && !Quiet)
        ReportError(Error);
    return Change;
}

bool TDataService::WriteGuarded(const QString &File, const std::function<bool()> &Write)
{
    FWriteProblem.clear();
    const std::unique_ptr<TConfigFileLock> Lock = TConfigFileLock::Acquire(File, FWriteProblem);
    if (!Lock)
        return false;
    if (Lock->ChangedElsewhere()) {
        FWriteProblem = ChangedElsewhereText(File);
        return false;
    }
    const bool Written = Write();
    // The file is read again before the next read of this run, even within
    // a single check.
    FCheckedInSingleCheck = false;
    Lock->NoteOwnWrite();
    if (FAfterWriteHook)
        FAfterWriteHook(File);
    return Written;
}

QString TDataService::TakeWriteProblem()
{
    QString Problem;
    Problem.swap(FWriteProblem);
    return Problem;
}

QString TDataService::ChangedElsewhereText(const QString &File)
{
    return Tr("%1 was changed by another program while this one was changing it. This program "
              "stopped so as not to write over that change; what it wrote before may be in the "
              "file. Look at the file and try again.")
        .arg(File);
}

void TDataService::SetAfterWriteHookForTesting(std::function<void(const QString &File)> Hook)
{
    FAfterWriteHook = std::move(Hook);
}
