/*
 * Takes a cross-process exclusive lock for changing one configuration file. It resolves the file's
 * real path, picks a lock-file place, and flocks that file, polling until a deadline. It then
 * confirms that the locked file is still the one under that name. A process-wide map of weak
 * pointers to THeld makes repeated Acquire calls for one file share a single lock. The last handle
 * to go unlinks the lock file and releases it. THeld also keeps the file content last left by this
 * run, so ChangedElsewhere can spot writers that ignore the lock.
 */
#include "configfiles/ConfigFileLock.h"

#include "odbc/FileIO.h"
#include "odbc/ODBCPlatform.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <map>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using FileIO::TOwnedFd;

namespace {

constexpr int PollMilliseconds = 10;
// Negative means the real WaitMilliseconds applies; only SetWaitForTesting changes it.
int WaitOverride = -1;

QString Tr(const char *Text)
{
    return QCoreApplication::translate("ConfigFileLock", Text);
}

// The file's real place: links followed, also for a file not made yet.
QString ResolvedPath(const QString &File)
{
    // An existing file resolves fully. For a missing one, a dangling link is followed one step and
    // the folder is canonicalised, so the lock name still matches the place the file will be
    // created.
    QFileInfo Info(File);
    if (const QString Canonical = Info.canonicalFilePath(); !Canonical.isEmpty())
        return Canonical;
    if (Info.isSymLink())
        Info = QFileInfo(Info.symLinkTarget());
    const QString Folder = QFileInfo(Info.absolutePath()).canonicalFilePath();
    return (Folder.isEmpty() ? Info.absolutePath() : Folder) + QLatin1Char('/') + Info.fileName();
}

struct TLockPlace
{
    TOwnedFd Folder;
    QString FolderPath;
    QByteArray Name;
};

// lstat keeps a link from standing in for the folder. The folder must belong to the effective user
// and grant no group or other bits.
bool PrivateRuntimeFolder(const QString &Folder)
{
    struct stat Info
    {
    };
    return !Folder.isEmpty() && ::lstat(QFile::encodeName(Folder).constData(), &Info) == 0 && S_ISDIR(Info.st_mode)
        && Info.st_uid == ::geteuid() && (Info.st_mode & 077) == 0;
}

bool FindLockPlace(const QString &Resolved, TLockPlace &Place, QString &Error)
{
    const QFileInfo Info(Resolved);
    const QByteArray Folder = QFile::encodeName(Info.path());
    // Beside the file when this user may write and search its folder. The name gets one leading
    // dot, so "odbc.ini" and ".odbc.ini" both lock as ".odbc.ini.quorin-lock". If the folder
    // cannot be opened, the private folder is used instead.
    if (::access(Folder.constData(), W_OK | X_OK) == 0) {
        Place.Folder.Reset(::open(Folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        Place.FolderPath = Info.path();
        const QString Name = Info.fileName();
        Place.Name = QFile::encodeName((Name.startsWith(QLatin1Char('.')) ? Name : QLatin1Char('.') + Name)
                                       + QStringLiteral(".quorin-lock"));
        if (Place.Folder.IsValid())
            return true;
    }
    // The runtime folder is used only when it passes the private-folder test; otherwise a per-uid
    // folder under /tmp.
    const QString Runtime = ODBCPlatform::RuntimeFolder();
    const bool UseRuntime = PrivateRuntimeFolder(Runtime);
    FileIO::TPrivateFolder Private;
    QString Problem;
    if (!FileIO::OpenPrivateFolder(UseRuntime ? Runtime : QStringLiteral("/tmp"),
                                   {UseRuntime ? QStringLiteral("quorin-odbc-admin")
                                               : QStringLiteral("quorin-odbc-admin-%1").arg(::geteuid())},
                                   Private, Problem)) {
        Error = Tr("%1 cannot be locked against other runs of this program: %2").arg(Resolved, Problem);
        return false;
    }
    Place.Folder = std::move(Private.Fd);
    Place.FolderPath = Private.Path;
    // Sixteen hex digits of the resolved path's SHA-1 keep two files with one name in different
    // folders from sharing a lock.
    const QByteArray Key =
        QCryptographicHash::hash(QFile::encodeName(Resolved), QCryptographicHash::Sha1).toHex().left(16);
    Place.Name = QFile::encodeName(Info.fileName()) + '-' + Key + ".lock";
    return true;
}

bool SameFile(const struct stat &A, const struct stat &B)
{
    return A.st_dev == B.st_dev && A.st_ino == B.st_ino;
}

// Weak pointers, so an entry never keeps a lock alive; THeld removes its own entry when destroyed.
std::map<QString, std::weak_ptr<TConfigFileLock::THeld>> &HeldLocks()
{
    static std::map<QString, std::weak_ptr<TConfigFileLock::THeld>> Locks;
    return Locks;
}

}   // namespace

struct TConfigFileLock::THeld
{
    QString Resolved;
    TLockPlace Place;
    TOwnedFd Lock;
    // The file's content when the lock was taken, then after each NoteOwnWrite.
    std::optional<QByteArray> Left;

    ~THeld()
    {
        // Removed while still held, so that no run takes a lock on a name
        // that is about to go; a run waiting on it sees the name gone and
        // starts again.
        struct stat Mine
        {
        };
        struct stat Named
        {
        };
        // Unlinked only while the name still refers to the locked file, so a lock file made by a
        // later run is never removed.
        if (::fstat(Lock.Get(), &Mine) == 0
            && ::fstatat(Place.Folder.Get(), Place.Name.constData(), &Named, AT_SYMLINK_NOFOLLOW) == 0
            && SameFile(Mine, Named))
            ::unlinkat(Place.Folder.Get(), Place.Name.constData(), 0);
        // Closing the descriptor releases the flock; it happens after the unlink.
        Lock.Reset();
        HeldLocks().erase(Resolved);
    }
};

namespace {

// Opens and locks the lock file, waiting for another run until Deadline.
// Null with Error set when it cannot.
TOwnedFd TakeLockFile(const TLockPlace &Place, const QString &File, QDeadlineTimer Deadline, QString &Error)
{
    const QString LockPath = Place.FolderPath + QLatin1Char('/') + QFile::decodeName(Place.Name);
    const QString Busy = Tr("%1 is being changed by another program (it holds %2); nothing was changed. "
                            "Try again when it is done.")
                             .arg(File, LockPath);
    // Set only where a lock file created by root should belong to the home folder's owner instead.
    const std::optional<FileIO::TOwner> HomeOwner = FileIO::HomeOwnerFor(LockPath);
    for (;;) {
        // The mode 0600 and O_NOFOLLOW mean a lock file made by another user, or a link, cannot be
        // opened.
        TOwnedFd Lock(::openat(Place.Folder.Get(), Place.Name.constData(),
                               O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
        if (!Lock.IsValid()) {
            // Another user's run made it; it goes when that run is done.
            if (errno == EACCES && !Deadline.hasExpired()) {
                QThread::msleep(PollMilliseconds);
                continue;
            }
            Error = errno == EACCES ? Busy
                                    : Tr("%1 cannot be locked against other runs of this program: %2: %3")
                                          .arg(File, LockPath, FileIO::ErrorText(errno));
            return TOwnedFd();
        }
        struct stat Mine
        {
        };
        if (::fstat(Lock.Get(), &Mine) != 0 || !S_ISREG(Mine.st_mode)) {
            Error = Tr("%1 cannot be locked: %2 is not a plain file.").arg(File, LockPath);
            return TOwnedFd();
        }
        // A lock file root made in a user's folder is given to that user, so the user's own later
        // runs can open it.
        if (HomeOwner && Mine.st_uid == 0)
            (void)::fchown(Lock.Get(), HomeOwner->Uid, HomeOwner->Gid);
        // Non-blocking flock polled every 10 ms against one deadline shared with the open retries.
        // When the deadline passes while another holder keeps the lock, the result is the Busy
        // message.
        while (::flock(Lock.Get(), LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || Deadline.hasExpired()) {
                Error = errno == EWOULDBLOCK ? Busy : Tr("%1 cannot be locked: %2").arg(File, FileIO::ErrorText(errno));
                return TOwnedFd();
            }
            QThread::msleep(PollMilliseconds);
        }
        struct stat Named
        {
        };
        // Locked, but the previous holder may have unlinked the name first. The lock then guards
        // nothing, so the descriptor closes and the loop opens the new name.
        if (::fstatat(Place.Folder.Get(), Place.Name.constData(), &Named, AT_SYMLINK_NOFOLLOW) == 0
            && SameFile(Mine, Named))
            return Lock;
        // The run before removed it on its way out: start again on a new one.
    }
}

}   // namespace

TConfigFileLock::TConfigFileLock(QString File, std::shared_ptr<THeld> Held)
    : FFile(std::move(File)), FHeld(std::move(Held))
{ }

TConfigFileLock::~TConfigFileLock() = default;

std::unique_ptr<TConfigFileLock> TConfigFileLock::Acquire(const QString &File, QString &Error)
{
    const QString Resolved = ResolvedPath(File);
    // A live lock in this process is shared by a new handle without touching the file system, so
    // nesting never waits on itself.
    if (const auto Found = HeldLocks().find(Resolved); Found != HeldLocks().end())
        if (std::shared_ptr<THeld> Held = Found->second.lock())
            return std::unique_ptr<TConfigFileLock>(new TConfigFileLock(File, std::move(Held)));
    struct stat Info
    {
    };
    // A missing file may be locked; only an existing one that is not a regular file is refused.
    if (::stat(QFile::encodeName(Resolved).constData(), &Info) == 0 && !S_ISREG(Info.st_mode)) {
        Error = Tr("%1 is not a plain file; nothing was changed.").arg(File);
        return nullptr;
    }
    auto Held = std::make_shared<THeld>();
    Held->Resolved = Resolved;
    if (!FindLockPlace(Resolved, Held->Place, Error))
        return nullptr;
    const QDeadlineTimer Deadline(WaitOverride >= 0 ? WaitOverride : WaitMilliseconds);
    Held->Lock = TakeLockFile(Held->Place, File, Deadline, Error);
    if (!Held->Lock.IsValid())
        return nullptr;
    // Read under the lock: the file as it is now, not as it was before.
    Held->Left = FileIO::ReadFile(Resolved);
    // Registered only after the lock is held and the content read, so IsHeld never reports a
    // half-taken lock.
    HeldLocks()[Resolved] = Held;
    return std::unique_ptr<TConfigFileLock>(new TConfigFileLock(File, std::move(Held)));
}

QString TConfigFileLock::LockFile() const
{
    return FHeld->Place.FolderPath + QLatin1Char('/') + QFile::decodeName(FHeld->Place.Name);
}

bool TConfigFileLock::ChangedElsewhere() const
{
    // Reads the file again and compares it with what this run last left. Two nullopt results
    // compare equal.
    return FileIO::ReadFile(FHeld->Resolved) != FHeld->Left;
}

void TConfigFileLock::NoteOwnWrite()
{
    // Has to follow each write of this run. Without it, the next ChangedElsewhere would take the
    // run's own write for another program's.
    FHeld->Left = FileIO::ReadFile(FHeld->Resolved);
}

const std::optional<QByteArray> &TConfigFileLock::LeftContent() const
{
    return FHeld->Left;
}

bool TConfigFileLock::IsHeld(const QString &File)
{
    const auto Found = HeldLocks().find(ResolvedPath(File));
    // The path is resolved first, so any path to the same file answers alike.
    return Found != HeldLocks().end() && !Found->second.expired();
}

bool TConfigFileLock::AnyHeld()
{
    return std::any_of(HeldLocks().begin(), HeldLocks().end(),
                       [](const auto &Entry) { return !Entry.second.expired(); });
}

void TConfigFileLock::SetWaitForTesting(int Milliseconds)
{
    WaitOverride = Milliseconds;
}
