/*
 * Repairs a configuration file damaged by NUL bytes, or replaces it with content the user chose,
 * after keeping the damaged bytes aside. ReadRepaired reads the file and strips its NUL bytes so
 * the user can compare the two. ReplaceDamagedFile then takes the file's lock and checks that the
 * file still holds what was read. It writes a private copy into the "damaged" state folder, and
 * only then calls ReplaceFileContent, which writes the link's target atomically and reads it back.
 * FindBackups lists the file's backups and marks each unreadable one, or one holding NUL bytes, as
 * damaged.
 */
#include "configfiles/ConfigFileRepair.h"

#include "configfiles/ConfigFileLock.h"
#include "configfiles/ConfigFiles.h"
#include "odbc/FileIO.h"
#include "odbc/ODBCPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QCoreApplication>
#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads all of Path into Content. A failed open and a read error both fill Error with the file's
// error text and return false, so a read that fails midway is not taken as the whole file.
bool ReadWhole(const QString &Path, QByteArray &Content, QString &Error)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        Error = QCoreApplication::translate("ConfigFileRepair", "%1 cannot be read: %2").arg(Path, File.errorString());
        return false;
    }
    Content = File.readAll();
    if (File.error() != QFileDevice::NoError) {
        Error = QCoreApplication::translate("ConfigFileRepair", "%1 cannot be read: %2").arg(Path, File.errorString());
        return false;
    }
    return true;
}

QString Tr(const char *Text)
{
    return QCoreApplication::translate("ConfigFileRepair", Text);
}

// Made with O_EXCL, readable by its owner only, inside the folder opened once;
// a copy of the home owner's own file goes to that owner.
bool KeepDamagedCopy(const QString &Path, const QByteArray &Damaged, QString &CopyPath, QString &Error)
{
    FileIO::TPrivateFolder Folder;
    QString Problem;
    if (!OpenStateFolder(QStringLiteral("damaged"), Folder, Problem)) {
        Error = Tr("The damaged file cannot be kept: %1 Nothing was changed.").arg(Problem);
        return false;
    }
    // The name is the file's own name, a dot and the local time to the millisecond. Two copies in
    // the same millisecond collide, O_EXCL then fails, and the repair stops rather than overwrite
    // the earlier copy.
    const QString Name = QFileInfo(Path).fileName() + QLatin1Char('.')
                       + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    CopyPath = Folder.Path + QLatin1Char('/') + Name;
    const QByteArray Encoded = QFile::encodeName(Name);
    FileIO::TOwnedFd Copy(
        ::openat(Folder.Fd.Get(), Encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    const bool Opened = Copy.IsValid();
    // The copy counts as kept only once every byte is written and flushed with fsync, because the
    // original is replaced right after this returns.
    bool Kept = Opened && FileIO::WriteAll(Copy.Get(), Damaged) && ::fsync(Copy.Get()) == 0;
    struct stat Original
    {
    };
    const std::optional<FileIO::TOwner> HomeOwner = FileIO::HomeOwnerFor(Folder.Path);
    // stat follows Path to the file itself. If it fails, the chown step is skipped and the copy
    // still counts as kept.
    if (Kept && HomeOwner && ::stat(QFile::encodeName(Path).constData(), &Original) == 0
        && Original.st_uid == HomeOwner->Uid)
        Kept = ::fchown(Copy.Get(), HomeOwner->Uid, HomeOwner->Gid) == 0;
    // Close runs first, even after a failure, so the descriptor is always released; a failed close
    // also makes the copy count as not kept.
    Kept = Copy.Close() && Kept;
    if (!Kept) {
        // Only a name this call created is removed. If openat failed, the name may belong to
        // another copy and is left alone.
        if (Opened)
            ::unlinkat(Folder.Fd.Get(), Encoded.constData(), 0);
        Error = Tr("The damaged file could not be kept as %1; nothing was changed.").arg(CopyPath);
        return false;
    }
    return true;
}

// A link stays a link: its target is what iODBC reads.
QString RealFile(const QString &Path)
{
    const QFileInfo Info(Path);
    // canonicalFilePath resolves every link in the chain; for a link whose target is missing it
    // gives an empty string.
    return Info.isSymLink() ? Info.canonicalFilePath() : Path;
}

}   // namespace

QString DamagedCopyFolder()
{
    // The folder shares its parent with the backup folder: a backup folder X/Y gives X/damaged.
    return QFileInfo(ODBCPlatform::BackupFolder()).path() + QStringLiteral("/damaged");
}

std::vector<TConfigBackup> FindBackups(const QString &ConfigPath)
{
    std::vector<TConfigBackup> Backups;
    for (const QString &Path : ConfigBackup::BackupsOf(ConfigPath)) {
        QByteArray Content;
        QString Ignored;
        const bool Read = ReadWhole(Path, Content, Ignored);
        // A backup that cannot be read is marked damaged too, so it is never offered as a cure;
        // the read error itself is dropped. The order is that of BackupsOf, newest first.
        Backups.push_back({Path, QFileInfo(Path).lastModified(), !Read || Content.contains('\0')});
    }
    return Backups;
}

QByteArray WithoutNulBytes(const QByteArray &Content)
{
    QByteArray Result = Content;
    // removeIf shrinks the copy in place: the bytes a, NUL, b, NUL give ab.
    Result.removeIf([](char Byte) { return Byte == '\0'; });
    return Result;
}

// Damaged keeps the exact bytes read; ReplaceDamagedFile later compares the file against them to
// see whether anything wrote it in between.
bool ReadRepaired(const QString &Path, QByteArray &Damaged, QByteArray &Repaired, QString &Error)
{
    if (!ReadWhole(Path, Damaged, Error))
        return false;
    Repaired = WithoutNulBytes(Damaged);
    return true;
}

bool ReplaceFileContent(const QString &Path, const QByteArray &Content, QString &Error)
{
    const QString Target = RealFile(Path);
    struct stat Old
    {
    };
    // The target's mode and owner are read before writing. If stat fails (a dangling link gives an
    // empty Target), nothing is written.
    if (::stat(QFile::encodeName(Target).constData(), &Old) != 0) {
        Error = Tr("%1 cannot be written: %2").arg(Path, FileIO::ErrorText(errno));
        return false;
    }
    // The new file keeps the old one's permissions, and its owner when root
    // replaces another user's file.
    std::optional<FileIO::TOwner> Owner;
    if (::geteuid() == 0 && (Old.st_uid != 0 || Old.st_gid != 0))
        Owner = FileIO::TOwner{Old.st_uid, Old.st_gid};
    // Masking with 07777 keeps the permission bits, setuid, setgid and sticky included, and drops
    // the file-type bits.
    if (!FileIO::ReplaceAtomically(Target, Content, Old.st_mode & 07777, Error, Owner))
        return false;
    // The whole content is compared. A write by another process after the rename shows as a
    // mismatch and is reported as a failure, even though this content was written.
    if (FileIO::ReadFile(Target) == Content)
        return true;
    Error = Tr("%1 does not read back as written: another program may have written it at the same time.").arg(Path);
    return false;
}

bool ReplaceDamagedFile(const QString &Path, const QByteArray &Expected, const QByteArray &Content, QString &CopyPath,
                        QString &Error)
{
    // The lock is held until return, across the check, the copy and the write.
    const std::unique_ptr<TConfigFileLock> Lock = TConfigFileLock::Acquire(Path, Error);
    if (!Lock)
        return false;
    // What the user chose from must still be what is there.
    if (FileIO::ReadFile(RealFile(Path)) != Expected) {
        Error =
            Tr("%1 was changed by another program since it was read; nothing was changed. Look at it again.").arg(Path);
        return false;
    }
    // The copy holds Expected, the bytes just checked, rather than a fresh read.
    if (!KeepDamagedCopy(RealFile(Path), Expected, CopyPath, Error))
        return false;
    const bool Replaced = ReplaceFileContent(Path, Content, Error);
    // This is called even when the replace failed, before the lock is released on return.
    Lock->NoteOwnWrite();
    return Replaced;
}
