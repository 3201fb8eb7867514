/*
 * Keeps private, timestamped copies of the ODBC configuration files and tells users why a
 * configuration file cannot be written. A copy is made only inside a folder descriptor opened once
 * through OpenStateFolder, and every name is created, read or removed relative to that descriptor.
 * BackUp reads the whole file, skips the copy when the newest existing copy holds the same bytes,
 * writes a new one with WritePrivateCopy, then trims the older copies. CopiesIn supplies the
 * newest-first order that both the duplicate check and the trimming depend on.
 */
#include "dataservice/DSFiles.h"

#include "dataservice/ConfigFileCheck.h"
#include "odbc/ODBCPlatform.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <utility>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>

namespace {

const QString StampFormat = QStringLiteral("yyyyMMdd-HHmmss-zzz");
// The length of a stamp written with StampFormat: 8 date digits, a dash, 6 time digits, a dash and
// 3 millisecond digits make 19 characters.
constexpr qsizetype StampLength = 19;

// access() checks against the real user and group of the process, not the effective ones.
bool Writable(const QString &Path)
{
    return ::access(QFile::encodeName(Path).constData(), W_OK) == 0;
}

// Percent-encoding turns each '/' of the absolute path into "%2F", so one flat folder can hold the
// copies of files from any folder; the trailing dot separates the path from the stamp.
QString BackupPrefix(const QString &File)
{
    const QString Absolute = QFileInfo(File).absoluteFilePath();
    return QString::fromLatin1(QUrl::toPercentEncoding(Absolute)) + QLatin1Char('.');
}

// The names in the open folder that start with Prefix, newest first:
// "<stamp>" or "<stamp>-<counter>", the stamp sorted as text, the counter as
// a number.
QStringList CopiesIn(int Folder, const QString &Prefix)
{
    QStringList Names;
    // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate is
    // passed to keep the caller's Folder open.
    DIR *Listing = ::fdopendir(::dup(Folder));
    if (!Listing)
        return Names;
    // The copy of the descriptor shares its position with the folder's own.
    ::rewinddir(Listing);
    while (const dirent *Entry = ::readdir(Listing)) {
        const QString Name = QFile::decodeName(Entry->d_name);
        if (Name.startsWith(Prefix))
            Names.append(Name);
    }
    ::closedir(Listing);
    // The part after the stamp and its dash is the counter; a name without one gives toInt() of an
    // empty string, 0, so "<stamp>" sorts just below "<stamp>-1". Because the stamp is fixed-width
    // and zero-padded, text order is time order, while the number makes "-10" come before "-9" in
    // the newest-first order.
    const auto Key = [&Prefix](const QString &Name) {
        const QString Rest = Name.mid(Prefix.size());
        return std::make_pair(Rest.left(StampLength), Rest.mid(StampLength + 1).toInt());
    };
    std::sort(Names.begin(), Names.end(), [&Key](const QString &A, const QString &B) { return Key(A) > Key(B); });
    return Names;
}

bool HoldsBytes(int Folder, const QString &Name, const QByteArray &Bytes)
{
    // O_NOFOLLOW makes a link at the name fail to open, so it counts as not holding the bytes;
    // O_NONBLOCK keeps a FIFO at the name from blocking the open.
    const FileIO::TOwnedFd Copy(::openat(Folder, QFile::encodeName(Name).constData(),
                                         O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    QByteArray Held;
    return Copy.IsValid() && FileIO::ReadAll(Copy.Get(), Held) && Held == Bytes;
}

// Written with O_EXCL and mode 0600 from the start, so no other user can
// open the copy even for a moment, and no link at the name is followed. A
// copy of a file of the home's owner goes to that owner; a copy of any other
// file (the system's, made by root) stays root's.
// Two copies within one millisecond get a counter rather than clashing.
bool WritePrivateCopy(const FileIO::TPrivateFolder &Folder, const QString &Stamp, const QByteArray &Bytes,
                      const QString &File)
{
    QByteArray Encoded = QFile::encodeName(Stamp);
    FileIO::TOwnedFd Copy;
    // The first try uses the bare stamp, and each EEXIST moves to the next counter: Stamp,
    // Stamp-1, Stamp-2 and so on, up to 999 names in all. Any other error ends the loop at once.
    for (int Counter = 1; Counter < 1000; ++Counter) {
        Copy.Reset(::openat(Folder.Fd.Get(), Encoded.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (Copy.IsValid() || errno != EEXIST)
            break;
        Encoded = QFile::encodeName(Stamp + QLatin1Char('-') + QString::number(Counter));
    }
    if (!Copy.IsValid())
        return false;
    // fsync makes sure the bytes are on disk before the copy counts as written.
    bool Written = FileIO::WriteAll(Copy.Get(), Bytes) && ::fsync(Copy.Get()) == 0;
    struct stat Original {};
    const std::optional<FileIO::TOwner> HomeOwner = FileIO::HomeOwnerFor(Folder.Path);
    // The copy is handed to the home's owner only when the original file belongs to that owner;
    // otherwise it keeps the process's owner.
    if (Written && HomeOwner && ::stat(QFile::encodeName(File).constData(), &Original) == 0
        && Original.st_uid == HomeOwner->Uid)
        Written = ::fchown(Copy.Get(), HomeOwner->Uid, HomeOwner->Gid) == 0;
    Written = Copy.Close() && Written;
    // A copy that failed at any step is removed, so a partial copy never stays behind as the
    // newest one.
    if (!Written)
        ::unlinkat(Folder.Fd.Get(), Encoded.constData(), 0);
    return Written;
}

void DropOldBackups(int Folder, const QString &File)
{
    const QStringList Copies = CopiesIn(Folder, BackupPrefix(File));
    // Copies are newest first, so everything from index MaxBackupsPerFile on is the oldest
    // surplus; with 21 copies only index 20 is removed.
    for (qsizetype I = DSBackup::MaxBackupsPerFile; I < Copies.size(); ++I)
        ::unlinkat(Folder, QFile::encodeName(Copies.at(I)).constData(), 0);
}

} // namespace

bool OpenStateFolder(const QString &Leaf, FileIO::TPrivateFolder &Folder, QString &Problem)
{
    // The state folders sit beside the backup folder. The grandparent of the backup folder is
    // opened, and the program folder and then Leaf are walked below it.
    const QFileInfo Backups(ODBCPlatform::BackupFolder());
    const QFileInfo Program(Backups.path());
    return FileIO::OpenPrivateFolder(Program.path(), {Program.fileName(), Leaf}, Folder, Problem);
}

QString DataSourceFilePath(TODBCConfigLocation Location)
{
    return ConfigurationFile(Location == clSystem ? TConfigFileRole::SystemDataSources
                                                  : TConfigFileRole::UserDataSources)
        .Path;
}

QString DriverFilePath(TODBCConfigLocation Location)
{
    return ConfigurationFile(Location == clSystem ? TConfigFileRole::SystemDrivers
                                                  : TConfigFileRole::UserDrivers)
        .Path;
}

namespace {

QString DescribeFileWriteProblem(const QString &File, const QString &SystemText)
{
    const QFileInfo Info(File);
    // A file that does not exist yet is judged by whether its folder can be written, since that is
    // where it would be created.
    const QString Target = Info.exists() ? File : Info.absolutePath();
    if (Writable(Target))
        return QString();
    QString Text = Info.exists()
                       ? QCoreApplication::translate("DSFiles", "The file %1 cannot be written by this user.").arg(File)
                       : QCoreApplication::translate("DSFiles", "The file %1 cannot be created: the folder is not writable "
                                        "by this user.").arg(File);
    // SystemText starts with a space so it reads as a second sentence after Text.
    return Text + SystemText;
}

} // namespace

QString DescribeWriteProblem(TODBCConfigLocation Location)
{
    return DescribeFileWriteProblem(
        DataSourceFilePath(Location),
        Location == clSystem ? QCoreApplication::translate("DSFiles", " Changing system data sources needs administrator rights.")
                             : QString());
}

QString DescribeDriverWriteProblem(TODBCConfigLocation Location)
{
    return DescribeFileWriteProblem(
        DriverFilePath(Location),
        Location == clSystem ? QCoreApplication::translate("DSFiles", " Changing system drivers needs administrator rights.")
                             : QString());
}

namespace DSBackup {

namespace {

const QString BackupsLeaf = QStringLiteral("backups");

} // namespace

QString FolderProblem()
{
    FileIO::TPrivateFolder Folder;
    QString Problem;
    // Only the message is wanted; it is empty when the folder opened.
    OpenStateFolder(BackupsLeaf, Folder, Problem);
    return Problem;
}

bool BackUp(const QString &File, QString &Error)
{
    QFile In(File);
    // A missing file has nothing to lose, so there is nothing to back up and this counts as
    // success.
    if (!In.exists())
        return true;
    if (!In.open(QIODevice::ReadOnly)) {
        Error = QCoreApplication::translate("DSFiles", "%1 cannot be read, so no backup of it can be made.").arg(File);
        return false;
    }
    const QByteArray Bytes = In.readAll();
    FileIO::TPrivateFolder Folder;
    QString Problem;
    if (!OpenStateFolder(BackupsLeaf, Folder, Problem)) {
        Error = QCoreApplication::translate("DSFiles", "No backup of %1 can be made: %2").arg(File, Problem);
        return false;
    }
    const QString Prefix = BackupPrefix(File);
    const QStringList Copies = CopiesIn(Folder.Fd.Get(), Prefix);
    // The newest copy alone is compared, so saving the same bytes again makes no new copy.
    if (!Copies.isEmpty() && HoldsBytes(Folder.Fd.Get(), Copies.first(), Bytes))
        return true;
    // The local time, in StampFormat, goes after the encoded path.
    const QString Stamp = Prefix + QDateTime::currentDateTime().toString(StampFormat);
    if (!WritePrivateCopy(Folder, Stamp, Bytes, File)) {
        Error = QCoreApplication::translate("DSFiles", "No backup of %1 could be written to %2.").arg(File, Folder.Path);
        return false;
    }
    DropOldBackups(Folder.Fd.Get(), File);
    return true;
}

QStringList BackupsOf(const QString &File)
{
    FileIO::TPrivateFolder Folder;
    QString Problem;
    struct stat Info {};
    // When the backup folder does not exist, lstat fails and the list is empty before
    // OpenStateFolder is tried.
    if (::lstat(QFile::encodeName(ODBCPlatform::BackupFolder()).constData(), &Info) != 0
        || !OpenStateFolder(BackupsLeaf, Folder, Problem))
        return {};
    QStringList Paths;
    for (const QString &Name : CopiesIn(Folder.Fd.Get(), BackupPrefix(File)))
        Paths.append(Folder.Path + QLatin1Char('/') + Name);
    return Paths;
}

} // namespace DSBackup
