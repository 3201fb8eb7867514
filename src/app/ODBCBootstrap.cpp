#include "app/ODBCBootstrap.h"

#include "odbc/FileIO.h"
#include "odbc/ODBCPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where the user's ODBC file was looked for; kept for the life of the program.
QString UserODBCFolderPath;

using FileIO::TOwnedFd;

constexpr int DirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr int NewFileFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
// The file will hold passwords (PWD) typed into data sources: its owner
// alone may read it.
constexpr mode_t NewFileMode = 0600;

QString HomeFolder()
{
    const QString Home = qEnvironmentVariable("HOME");
    return (Home.isEmpty() ? QDir::tempPath() : Home) + QLatin1Char('/');
}

void CreateAsProcessUser(const QString &Folder, const QString &FileName)
{
    const QString Home = HomeFolder();
    UserODBCFolderPath = Folder.isEmpty() ? Home : Home + QLatin1Char('/') + Folder;
    if (!QFileInfo(UserODBCFolderPath).isDir())
        ::mkdir(QFile::encodeName(UserODBCFolderPath).constData(), 0777);   // one level only
    const QString FilePath = UserODBCFolderPath + QLatin1Char('/') + FileName;
    // O_EXCL: an existing file is never opened, let alone changed.
    TOwnedFd File(::open(QFile::encodeName(FilePath).constData(), NewFileFlags, NewFileMode));
}

// Opens a folder below Parent that must be a real folder (not a symbolic
// link) owned by Owner.
TOwnedFd OpenOwnedFolder(const TOwnedFd &Parent, const QByteArray &Name, uid_t Owner)
{
    TOwnedFd Folder(::openat(Parent.Get(), Name.constData(), DirectoryFlags | O_NOFOLLOW));
    struct stat Info
    {
    };
    if (!Folder.IsValid() || ::fstat(Folder.Get(), &Info) != 0 || Info.st_uid != Owner)
        return TOwnedFd();
    return Folder;
}

// The per-user folder, created here and given to the home folder's owner.
// Invalid when it already existed: then nothing further is created, as the
// file belongs with a folder made now.
TOwnedFd CreateOwnedFolder(TOwnedFd Home, const QString &Folder, const struct stat &HomeInfo)
{
    if (Folder.isEmpty())
        return Home;
    const QStringList Parts = Folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    TOwnedFd Parent = std::move(Home);
    for (qsizetype I = 0; I + 1 < Parts.size() && Parent.IsValid(); ++I)
        Parent = OpenOwnedFolder(Parent, QFile::encodeName(Parts[I]), HomeInfo.st_uid);
    const QByteArray Last = QFile::encodeName(Parts.last());
    if (!Parent.IsValid() || ::mkdirat(Parent.Get(), Last.constData(), 0777) != 0)
        return TOwnedFd();
    TOwnedFd Created(::openat(Parent.Get(), Last.constData(), DirectoryFlags | O_NOFOLLOW));
    if (!Created.IsValid() || ::fchown(Created.Get(), HomeInfo.st_uid, HomeInfo.st_gid) != 0)
        return TOwnedFd();
    return Created;
}

// Running as root, the folder and file must belong to the user whose home this
// is. That user is the owner of the home folder as the file system records it,
// checked here, rather than a login name taken from the last part of HOME,
// which nothing vouches for. Nothing runs through a shell, and no symbolic
// link below the home folder is followed, so a link planted there cannot turn
// root's writes onto another file.
void CreateAsHomeOwner(const QString &Folder, const QString &FileName)
{
    const QString Home = qEnvironmentVariable("HOME");
    if (Home.isEmpty())
        return;
    TOwnedFd HomeFolder(::open(QFile::encodeName(Home).constData(), DirectoryFlags));
    struct stat HomeInfo
    {
    };
    if (!HomeFolder.IsValid() || ::fstat(HomeFolder.Get(), &HomeInfo) != 0)
        return;
    const TOwnedFd UserFolder = CreateOwnedFolder(std::move(HomeFolder), Folder, HomeInfo);
    if (!UserFolder.IsValid())
        return;
    const TOwnedFd File(
        ::openat(UserFolder.Get(), QFile::encodeName(FileName).constData(), NewFileFlags | O_NOFOLLOW, NewFileMode));
    // A file root made and could not hand over would lock the home's owner
    // out of their own data sources: better none at all.
    if (File.IsValid() && ::fchown(File.Get(), HomeInfo.st_uid, HomeInfo.st_gid) != 0)
        ::unlinkat(UserFolder.Get(), QFile::encodeName(FileName).constData(), 0);
}

}   // namespace

void EnsureUserODBCFile()
{
    EnsureUserODBCFile(ODBCPlatform::UserODBCFolder(), ODBCPlatform::UserODBCFileName());
}

void EnsureUserODBCFile(const QString &Folder, const QString &FileName)
{
    if (::getuid() == 0)
        CreateAsHomeOwner(Folder, FileName);
    else
        CreateAsProcessUser(Folder, FileName);
}
