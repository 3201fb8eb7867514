/*
 * Lists and repairs the ODBC configuration files. Backups are listed with a damaged flag when they
 * cannot be read or hold NUL bytes. A repair reads a file and drops its NUL bytes. A replacement
 * first copies the damaged file (its link target, if it is a link) into an owner-only folder under
 * a time-stamped name, then writes the new content through a QSaveFile. The copy must succeed
 * first, so a failed copy leaves the file unchanged.
 */
#include "dataservice/ConfigFileRepair.h"

#include "dataservice/DSFiles.h"
#include "odbc/ODBCPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <QCoreApplication>

namespace {

// Both a failed open and an error after readAll return false, with a translated message naming the
// path.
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

bool KeepDamagedCopy(const QString &Path, QString &CopyPath, QString &Error)
{
    const QString Folder = DamagedCopyFolder();
    // Permissions are set even when the folder already existed, and a failure in either step stops
    // before anything is copied.
    if (!QDir().mkpath(Folder) || !QFile::setPermissions(Folder, QFileDevice::ReadOwner
                                                                  | QFileDevice::WriteOwner
                                                                  | QFileDevice::ExeOwner)) {
        Error = QCoreApplication::translate("ConfigFileRepair", "The folder %1 cannot be made.").arg(Folder);
        return false;
    }
    // Milliseconds in the stamp keep two copies made in the same second apart; QFile::copy does
    // not overwrite an existing file, so a name clash fails the copy.
    const QString Stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    CopyPath = Folder + QLatin1Char('/') + QFileInfo(Path).fileName() + QLatin1Char('.') + Stamp;
    if (!QFile::copy(Path, CopyPath)) {
        Error = QCoreApplication::translate("ConfigFileRepair", "The damaged file could not be kept as %1; nothing was changed.")
                    .arg(CopyPath);
        return false;
    }
    return true;
}

} // namespace

QString DamagedCopyFolder()
{
    // The damaged copies go in a sibling folder named damaged, under the same parent as the backup
    // folder.
    return QFileInfo(ODBCPlatform::BackupFolder()).path() + QStringLiteral("/damaged");
}

std::vector<TConfigBackup> FindBackups(const QString &ConfigPath)
{
    std::vector<TConfigBackup> Backups;
    for (const QString &Path : DSBackup::BackupsOf(ConfigPath)) {
        QByteArray Content;
        QString Ignored;
        const bool Read = ReadWhole(Path, Content, Ignored);
        // The error text is dropped: an unreadable backup stays in the list, flagged damaged like
        // one holding a NUL byte.
        Backups.push_back({Path, QFileInfo(Path).lastModified(), !Read || Content.contains('\0')});
    }
    return Backups;
}

QByteArray WithoutNulBytes(const QByteArray &Content)
{
    QByteArray Result = Content;
    // Only NUL bytes are removed; every other byte keeps its order, so content without NULs comes
    // back equal.
    Result.removeIf([](char Byte) { return Byte == '\0'; });
    return Result;
}

bool ReadRepaired(const QString &Path, QByteArray &Repaired, QString &Error)
{
    QByteArray Content;
    if (!ReadWhole(Path, Content, Error))
        return false;
    Repaired = WithoutNulBytes(Content);
    return true;
}

bool ReplaceFileContent(const QString &Path, const QByteArray &Content, QString &Error)
{
    // A link stays a link: its target is what iODBC reads.
    const QFileInfo Info(Path);
    // QSaveFile renames a new file over its target, so writing to the link path would turn the
    // link into a plain file.
    const QString Target = Info.isSymLink() ? Info.canonicalFilePath() : Path;
    // QSaveFile gives the new file the old one's permissions.
    QSaveFile File(Target);
    // A short write counts as failure; without commit the QSaveFile discards its temporary file
    // and the original stays untouched.
    if (!File.open(QIODevice::WriteOnly) || File.write(Content) != Content.size()) {
        Error = QCoreApplication::translate("ConfigFileRepair", "%1 cannot be written: %2").arg(Path, File.errorString());
        return false;
    }
    if (!File.commit()) {
        Error = QCoreApplication::translate("ConfigFileRepair", "%1 cannot be written: %2").arg(Path, File.errorString());
        return false;
    }
    return true;
}

bool ReplaceDamagedFile(const QString &Path, const QByteArray &Content, QString &CopyPath,
                        QString &Error)
{
    const QFileInfo Info(Path);
    // Resolved here as well, so the kept copy holds the damaged content itself, not the link;
    // ReplaceFileContent resolves Path again on its own.
    const QString Target = Info.isSymLink() ? Info.canonicalFilePath() : Path;
    if (!KeepDamagedCopy(Target, CopyPath, Error))
        return false;
    return ReplaceFileContent(Path, Content, Error);
}
