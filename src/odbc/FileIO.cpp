/*
 * Handles files at the POSIX level for the program. It provides a descriptor owner, write and read
 * loops that survive EINTR and short transfers, reads that refuse anything but a regular file,
 * files replaced through a temporary beside the target plus a rename, and folders walked one level
 * at a time by descriptor so no link can turn them elsewhere. HomeOwnerFor decides, for root
 * running inside a user's HOME, that what is made there goes to the home's owner.
 * OpenPrivateFolder and GiveToHomeOwner act on that decision, while ReplaceAtomically takes an
 * owner from its caller. TNewFileBeside is used as Create, then optionally GiveTo, then
 * WriteAndClose or CloseUnwritten, then MoveOver; its destructor removes the temporary when
 * MoveOver never succeeded.
 */
#include "odbc/FileIO.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace FileIO {

// A self-move does nothing. Otherwise the old descriptor is closed through Reset, and Other is
// emptied so the descriptor keeps a single owner.
TOwnedFd &TOwnedFd::operator=(TOwnedFd &&Other) noexcept
{
    if (this != &Other) {
        Reset(Other.FFd);
        Other.FFd = -1;
    }
    return *this;
}

// An empty owner closes successfully. FFd is cleared whatever close returned, so the destructor
// never closes it a second time.
bool TOwnedFd::Close()
{
    if (FFd < 0)
        return true;
    const int Result = ::close(FFd);
    FFd = -1;
    return Result == 0;
}

int TOwnedFd::Release()
{
    const int Fd = FFd;
    FFd = -1;
    return Fd;
}

// close errors are dropped here; a caller that must know a write landed uses Close instead.
void TOwnedFd::Reset(int Fd)
{
    if (FFd >= 0)
        ::close(FFd);
    FFd = Fd;
}

QString ErrorText(int Error)
{
    // strerror's text is in the locale's encoding, hence fromLocal8Bit.
    return QString::fromLocal8Bit(std::strerror(Error));
}

// Loops because write may take fewer bytes than asked, and retries the same chunk on EINTR. A
// return of 0 counts as failure so the loop cannot spin. Empty Bytes succeeds without writing.
bool WriteAll(int Fd, const QByteArray &Bytes)
{
    qsizetype Done = 0;
    while (Done < Bytes.size()) {
        const ssize_t Written = ::write(Fd, Bytes.constData() + Done, static_cast<size_t>(Bytes.size() - Done));
        if (Written < 0 && errno == EINTR)
            continue;
        if (Written <= 0)
            return false;
        Done += Written;
    }
    return true;
}

bool ReadAll(int Fd, QByteArray &Bytes)
{
    // The largest qint64 as limit means it reads until end of file.
    return ReadAtMost(Fd, std::numeric_limits<qint64>::max(), Bytes);
}

// Bytes is cleared first. Each read asks for at most 64 KiB and never more than is left under
// Limit, so the result never exceeds Limit. For example, Limit 100001 reads 65536 and then 34465
// bytes, even from a longer file. A 0 return is end of file and gives true early.
bool ReadAtMost(int Fd, qint64 Limit, QByteArray &Bytes)
{
    Bytes.clear();
    char Buffer[65536];
    while (Bytes.size() < Limit) {
        const ssize_t Count = ::read(Fd, Buffer, size_t(std::min<qint64>(sizeof Buffer, Limit - Bytes.size())));
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count < 0)
            return false;
        if (Count == 0)
            return true;
        Bytes.append(Buffer, Count);
    }
    return true;
}

namespace {

// Read-only descriptors that fail on anything but a directory and are closed across exec.
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr mode_t PrivateFolderMode = 0700;

QString Tr(const char *Text)
{
    return QCoreApplication::translate("FileIO", Text);
}

QString ModeText(mode_t Mode)
{
    // Keeps the permission bits only, printed in octal padded to three digits behind a 0: 0755
    // gives "0755", 04755 gives "04755".
    return QStringLiteral("0%1").arg(Mode & 07777, 3, 8, QLatin1Char('0'));
}

bool AcceptedOwner(uid_t Uid, const std::optional<TOwner> &HomeOwner)
{
    // Passes when the effective user owns it, or, for root inside a user's home, when that home's
    // owner does.
    return Uid == ::geteuid() || (HomeOwner && Uid == HomeOwner->Uid);
}

// Makes Name below Parent, or opens it when it is there; never through a
// link. Made tells whether this call made it.
TOwnedFd MakeOrOpenFolder(int Parent, const QString &Path, const QByteArray &Name, bool &Made, QString &Problem)
{
    // mkdirat comes first: a missing folder is made, and an existing one falls through on EEXIST.
    // The 0700 is still narrowed by the umask until FinishMadeFolder sets it exactly.
    Made = ::mkdirat(Parent, Name.constData(), PrivateFolderMode) == 0;
    if (!Made && errno != EEXIST) {
        Problem = Tr("The folder %1 cannot be made: %2.").arg(Path, ErrorText(errno));
        return TOwnedFd();
    }
    // O_NOFOLLOW makes openat fail when Name is a link, including one that appeared after mkdirat.
    TOwnedFd Folder(::openat(Parent, Name.constData(), FolderFlags | O_NOFOLLOW));
    if (Folder.IsValid())
        return Folder;
    // errno is saved before fstatat can change it. The no-follow stat lets the message name a link
    // when there is one.
    const int Error = errno;
    struct stat Info
    {
    };
    if (::fstatat(Parent, Name.constData(), &Info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(Info.st_mode))
        Problem = Tr("%1 is a symbolic link, not a folder.").arg(Path);
    else if (Error == ENOTDIR)
        Problem = Tr("%1 is not a folder.").arg(Path);
    else
        Problem = Tr("The folder %1 cannot be opened: %2.").arg(Path, ErrorText(Error));
    return TOwnedFd();
}

// A folder made here is closed to others whatever the umask, and belongs to
// the home's owner when root made it in that home.
bool FinishMadeFolder(const TOwnedFd &Folder, const QString &Path, const std::optional<TOwner> &HomeOwner,
                      QString &Problem)
{
    // fchmod sets 0700 whatever the umask removed. fchown runs only when HomeOwner is given. errno
    // comes from whichever call failed.
    if (::fchmod(Folder.Get(), PrivateFolderMode) == 0
        && (!HomeOwner || ::fchown(Folder.Get(), HomeOwner->Uid, HomeOwner->Gid) == 0))
        return true;
    Problem = Tr("The folder %1 cannot be set up: %2.").arg(Path, ErrorText(errno));
    return false;
}

// Base as the user named it, links in it followed; parts of it that are
// missing are made without following a link.
TOwnedFd OpenBase(const QString &Base, const std::optional<TOwner> &HomeOwner, QString &Problem)
{
    // Walks up the cleaned path to the deepest part that exists, collecting missing names top
    // first: for /a/b/c with only /a present, Existing is /a and Missing is b, c.
    const QString Clean = QDir::cleanPath(Base);
    QString Existing = Clean;
    QStringList Missing;
    while (!QFileInfo(Existing).exists() && Existing != QLatin1String("/")) {
        Missing.prepend(QFileInfo(Existing).fileName());
        Existing = QFileInfo(Existing).path();
    }
    TOwnedFd Folder(::open(QFile::encodeName(Existing).constData(), FolderFlags));
    if (!Folder.IsValid()) {
        Problem = Tr("The folder %1 cannot be opened: %2.").arg(Existing, ErrorText(errno));
        return TOwnedFd();
    }
    QString Path = Existing;
    for (const QString &Name : Missing) {
        Path = QDir(Path).filePath(Name);
        bool Made = false;
        TOwnedFd Next = MakeOrOpenFolder(Folder.Get(), Path, QFile::encodeName(Name), Made, Problem);
        if (!Next.IsValid() || (Made && !FinishMadeFolder(Next, Path, HomeOwner, Problem)))
            return TOwnedFd();
        // The move closes the parent's descriptor, so only the innermost folder stays open.
        Folder = std::move(Next);
    }
    return Folder;
}

}   // namespace

namespace {

QString KindText(mode_t Mode)
{
    // Names the kind for OpenPlainFile's refusal; kinds not listed get the general wording.
    if (S_ISDIR(Mode))
        return Tr("a folder");
    if (S_ISFIFO(Mode))
        return Tr("a FIFO (named pipe)");
    if (S_ISCHR(Mode) || S_ISBLK(Mode))
        return Tr("a device");
    if (S_ISSOCK(Mode))
        return Tr("a socket");
    return Tr("not a plain file");
}

}   // namespace

TOwnedFd OpenPlainFile(const QString &Path, QString &Error)
{
    // O_NONBLOCK: opening a FIFO without a writer would wait for one.
    TOwnedFd File(::open(QFile::encodeName(Path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!File.IsValid()) {
        Error = Tr("%1 cannot be read: %2.").arg(Path, ErrorText(errno));
        return TOwnedFd();
    }
    struct stat Info
    {
    };
    if (::fstat(File.Get(), &Info) != 0) {
        Error = Tr("%1 cannot be read: %2.").arg(Path, ErrorText(errno));
        return TOwnedFd();
    }
    if (!S_ISREG(Info.st_mode)) {
        Error = Tr("%1 is %2, not a plain file.").arg(Path, KindText(Info.st_mode));
        return TOwnedFd();
    }
    // Blocking reads are restored for the caller; when F_GETFL fails the descriptor stays
    // non-blocking.
    const int Flags = ::fcntl(File.Get(), F_GETFL);
    if (Flags >= 0)
        ::fcntl(File.Get(), F_SETFL, Flags & ~O_NONBLOCK);
    return File;
}

bool ReadPlainFile(const QString &Path, qint64 MaxBytes, QByteArray &Bytes, QString &Error)
{
    const TOwnedFd File = OpenPlainFile(Path, Error);
    if (!File.IsValid())
        return false;
    // One byte more than allowed tells a file that grew past the limit.
    if (!ReadAtMost(File.Get(), MaxBytes + 1, Bytes)) {
        Error = Tr("%1 cannot be read: %2.").arg(Path, ErrorText(errno));
        return false;
    }
    // For example, MaxBytes 1000 on a 1001-byte file reads 1001 bytes and refuses; a 1000-byte
    // file passes. Bytes is emptied on refusal.
    if (Bytes.size() > MaxBytes) {
        Bytes.clear();
        Error = Tr("%1 is larger than %2 bytes, more than this program reads.").arg(Path, QLocale().toString(MaxBytes));
        return false;
    }
    return true;
}

std::optional<QByteArray> ReadFile(const QString &Path)
{
    // The reason is discarded: the caller learns only that no content came back.
    QString Ignored;
    const TOwnedFd File = OpenPlainFile(Path, Ignored);
    QByteArray Bytes;
    if (!File.IsValid() || !ReadAll(File.Get(), Bytes))
        return std::nullopt;
    return Bytes;
}

std::optional<TOwner> HomeOwnerFor(const QString &Path)
{
    // Only for an effective user of root, an absolute HOME other than /, and Path at or below
    // HOME. Home + '/' keeps /home/u from matching /home/u2. A relative Path is resolved against
    // the working folder first.
    if (::geteuid() != 0)
        return std::nullopt;
    const QString Home = QDir::cleanPath(qEnvironmentVariable("HOME"));
    const QString Clean = QDir::cleanPath(QFileInfo(Path).absoluteFilePath());
    if (!QDir::isAbsolutePath(Home) || Home == QLatin1String("/")
        || (Clean != Home && !Clean.startsWith(Home + QLatin1Char('/'))))
        return std::nullopt;
    struct stat Info
    {
    };
    // A home that cannot be stat'ed, or that root owns, gives nullopt.
    if (::stat(QFile::encodeName(Home).constData(), &Info) != 0 || Info.st_uid == 0)
        return std::nullopt;
    return TOwner{Info.st_uid, Info.st_gid};
}

void GiveToHomeOwner(const QString &Path)
{
    const std::optional<TOwner> Owner = HomeOwnerFor(Path);
    if (!Owner)
        return;
    const QString Home = QDir::cleanPath(qEnvironmentVariable("HOME"));
    // Parts is the path after HOME: HOME /home/u and Path /home/u/.config/x/y.conf give .config,
    // x, y.conf; Path equal to HOME gives none.
    const QStringList Parts = QDir::cleanPath(QFileInfo(Path).absoluteFilePath())
                                  .mid(Home.size())
                                  .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    TOwnedFd Folder(::open(QFile::encodeName(Home).constData(), FolderFlags));
    for (qsizetype Index = 0; Index < Parts.size() && Folder.IsValid(); ++Index) {
        const QByteArray Name = QFile::encodeName(Parts.at(Index));
        struct stat Info
        {
        };
        // A link or an entry that cannot be stat'ed ends the walk, and nothing below it is
        // touched.
        if (::fstatat(Folder.Get(), Name.constData(), &Info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(Info.st_mode))
            return;
        // Only entries root owns change hands; the result is ignored so one failure does not stop
        // the walk.
        if (Info.st_uid == ::geteuid())
            (void)::fchownat(Folder.Get(), Name.constData(), Owner->Uid, Owner->Gid, AT_SYMLINK_NOFOLLOW);
        // A non-folder ends the walk; a folder is opened without following a link, and a failed
        // open ends the loop.
        if (!S_ISDIR(Info.st_mode))
            return;
        Folder.Reset(::openat(Folder.Get(), Name.constData(), FolderFlags | O_NOFOLLOW));
    }
}

TNewFileBeside::~TNewFileBeside()
{
    // The descriptor is closed before unlinking. FPath is set only from Create until a successful
    // MoveOver.
    FFd.Reset();
    if (!FPath.isEmpty())
        ::unlink(QFile::encodeName(FPath).constData());
}

bool TNewFileBeside::Create(const QString &Target, mode_t Mode, QString &Error, const QString &Suffix)
{
    FTarget = Target;
    const QFileInfo Info(Target);
    // A dot-named temporary sits in Target's own folder so rename can replace Target in one step:
    // /d/a.ini gives /d/.a.ini-XXXXXX, and Suffix ".dsn" adds that after the X's.
    QByteArray Template =
        QFile::encodeName(Info.path() + QStringLiteral("/.") + Info.fileName() + QStringLiteral("-XXXXXX") + Suffix);
    // mkostemps makes the file with O_EXCL, readable by its owner only.
    const int Fd = ::mkostemps(Template.data(), static_cast<int>(QFile::encodeName(Suffix).size()), O_CLOEXEC);
    if (Fd < 0) {
        Error = Tr("%1 cannot be written: %2").arg(Target, ErrorText(errno));
        return false;
    }
    // FPath is kept before fchmod, so a failed fchmod still leaves the file for the destructor to
    // remove.
    FFd.Reset(Fd);
    FPath = QFile::decodeName(Template);
    if (::fchmod(Fd, Mode) != 0) {
        Error = Tr("%1 cannot be written: %2").arg(Target, ErrorText(errno));
        return false;
    }
    return true;
}

bool TNewFileBeside::WriteAndClose(const QByteArray &Content, QString &Error)
{
    // fsync puts the content on disk before MoveOver renames it into place. A close error also
    // counts, since it can mean the write did not land.
    if (WriteAll(FFd.Get(), Content) && ::fsync(FFd.Get()) == 0 && FFd.Close())
        return true;
    Error = Tr("%1 cannot be written: %2").arg(FTarget, ErrorText(errno));
    return false;
}

bool TNewFileBeside::GiveTo(const TOwner &Owner, QString &Error)
{
    // With the descriptor open, fchown acts on the file itself; after CloseUnwritten, lchown acts
    // on the name without following a link.
    const int Result = FFd.IsValid() ? ::fchown(FFd.Get(), Owner.Uid, Owner.Gid)
                                     : ::lchown(QFile::encodeName(FPath).constData(), Owner.Uid, Owner.Gid);
    if (Result == 0)
        return true;
    Error = Tr("%1 cannot be given to its owner: %2").arg(FTarget, ErrorText(errno));
    return false;
}

bool TNewFileBeside::MoveOver(QString &Error)
{
    // On success FPath is cleared so the destructor leaves the renamed file alone; on failure the
    // destructor removes the temporary.
    FFd.Reset();
    if (::rename(QFile::encodeName(FPath).constData(), QFile::encodeName(FTarget).constData()) != 0) {
        Error = Tr("%1 cannot be written: %2").arg(FTarget, ErrorText(errno));
        return false;
    }
    FPath.clear();
    return true;
}

mode_t NewFileMode(mode_t Mode)
{
    // Only read by setting it: set it back at once.
    const mode_t Mask = ::umask(077);
    ::umask(Mask);
    return Mode & ~Mask;
}

bool ReplaceAtomically(const QString &Path, const QByteArray &Content, mode_t Mode, QString &Error,
                       const std::optional<TOwner> &Owner)
{
    TNewFileBeside File;
    // The steps run in order and stop at the first failure. The owner changes before any content
    // is written, and the content is flushed before rename replaces Path. A failed step leaves
    // Path untouched, and the destructor removes the temporary.
    return File.Create(Path, Mode, Error) && (!Owner || File.GiveTo(*Owner, Error))
        && File.WriteAndClose(Content, Error) && File.MoveOver(Error);
}

bool OpenPrivateFolder(const QString &Base, const QStringList &Names, TPrivateFolder &Folder, QString &Problem)
{
    QString Path = QDir::cleanPath(Base);
    // The home owner is decided for the full final path, so each level root makes inside a user's
    // home goes to that owner.
    const std::optional<TOwner> HomeOwner = HomeOwnerFor(Path + QLatin1Char('/') + Names.join(QLatin1Char('/')));
    TOwnedFd Current = OpenBase(Path, HomeOwner, Problem);
    if (!Current.IsValid())
        return false;
    for (qsizetype Index = 0; Index < Names.size(); ++Index) {
        Path += QLatin1Char('/') + Names.at(Index);
        bool Made = false;
        TOwnedFd Next = MakeOrOpenFolder(Current.Get(), Path, QFile::encodeName(Names.at(Index)), Made, Problem);
        if (!Next.IsValid() || (Made && !FinishMadeFolder(Next, Path, HomeOwner, Problem)))
            return false;
        struct stat Info
        {
        };
        if (::fstat(Next.Get(), &Info) != 0) {
            Problem = Tr("The folder %1 cannot be examined: %2.").arg(Path, ErrorText(errno));
            return false;
        }
        if (!AcceptedOwner(Info.st_uid, HomeOwner)) {
            Problem = Tr("The folder %1 belongs to another user (user id %2).").arg(Path).arg(Info.st_uid);
            return false;
        }
        // Only the last folder must be closed to group and others. For example, a 0755 app holding
        // a 0700 cache passes.
        if (Index + 1 == Names.size() && (Info.st_mode & 077) != 0) {
            Problem = Tr("The folder %1 can be opened by other users (mode %2).").arg(Path, ModeText(Info.st_mode));
            return false;
        }
        Current = std::move(Next);
    }
    // Folder is filled only on success and keeps its earlier contents on any failure.
    Folder.Fd = std::move(Current);
    Folder.Path = Path;
    return true;
}

}   // namespace FileIO
