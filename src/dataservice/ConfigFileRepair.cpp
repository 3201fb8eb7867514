#include "dataservice/ConfigFileRepair.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

const QString ProgramFolderName = QStringLiteral("quorin-odbc-admin");

bool IsStampSeparator(QChar Character)
{
    return Character == QLatin1Char('.') || Character == QLatin1Char('-')
        || Character == QLatin1Char('_');
}

// "odbc.ini.20250102-030405" for "odbc.ini": the name, a separator, then a
// stamp that starts with a digit. A backup of ".odbc.ini" may drop the dot.
bool IsBackupName(const QString &Candidate, const QString &FileName)
{
    for (const QString &Name : {FileName, FileName.startsWith(QLatin1Char('.')) ? FileName.mid(1)
                                                                              : FileName}) {
        if (Candidate.size() > Name.size() + 1 && Candidate.startsWith(Name)
            && IsStampSeparator(Candidate[Name.size()]) && Candidate[Name.size() + 1].isDigit())
            return true;
    }
    return false;
}

bool ReadWhole(const QString &Path, QByteArray &Content, QString &Error)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("%1 cannot be read: %2").arg(Path, File.errorString());
        return false;
    }
    Content = File.readAll();
    if (File.error() != QFileDevice::NoError) {
        Error = QStringLiteral("%1 cannot be read: %2").arg(Path, File.errorString());
        return false;
    }
    return true;
}

bool KeepDamagedCopy(const QString &Path, QString &CopyPath, QString &Error)
{
    const QString Folder = DamagedCopyFolder();
    if (!QDir().mkpath(Folder)) {
        Error = QStringLiteral("The folder %1 cannot be made.").arg(Folder);
        return false;
    }
    const QString Stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    CopyPath = Folder + QLatin1Char('/') + QFileInfo(Path).fileName() + QLatin1Char('.') + Stamp;
    if (!QFile::copy(Path, CopyPath)) {
        Error = QStringLiteral("The damaged file could not be kept as %1; nothing was changed.")
                    .arg(CopyPath);
        return false;
    }
    return true;
}

} // namespace

QString QuorinStateFolder()
{
    QString Base = qEnvironmentVariable("XDG_STATE_HOME");
    // The XDG rule: a relative path is to be ignored.
    if (Base.isEmpty() || QDir::isRelativePath(Base))
        Base = qEnvironmentVariable("HOME") + QStringLiteral("/.local/state");
    return Base + QLatin1Char('/') + ProgramFolderName;
}

QString BackupFolder() { return QuorinStateFolder() + QStringLiteral("/backups"); }
QString DamagedCopyFolder() { return QuorinStateFolder() + QStringLiteral("/damaged"); }

std::vector<TConfigBackup> FindBackups(const QString &ConfigPath)
{
    const QString FileName = QFileInfo(ConfigPath).fileName();
    std::vector<TConfigBackup> Backups;
    const QFileInfoList Entries =
        QDir(BackupFolder()).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &Entry : Entries) {
        if (!IsBackupName(Entry.fileName(), FileName))
            continue;
        QByteArray Content;
        QString Ignored;
        const bool Read = ReadWhole(Entry.filePath(), Content, Ignored);
        Backups.push_back({Entry.filePath(), Entry.lastModified(), !Read || Content.contains('\0')});
    }
    std::sort(Backups.begin(), Backups.end(), [](const TConfigBackup &A, const TConfigBackup &B) {
        return A.Modified != B.Modified ? A.Modified > B.Modified : A.Path > B.Path;
    });
    return Backups;
}

QByteArray WithoutNulBytes(const QByteArray &Content)
{
    QByteArray Result = Content;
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

bool ReplaceDamagedFile(const QString &Path, const QByteArray &Content, QString &CopyPath,
                        QString &Error)
{
    // A link stays a link: its target is what iODBC reads.
    const QFileInfo Info(Path);
    const QString Target = Info.isSymLink() ? Info.canonicalFilePath() : Path;
    if (!KeepDamagedCopy(Target, CopyPath, Error))
        return false;
    // QSaveFile gives the new file the old one's permissions.
    QSaveFile File(Target);
    if (!File.open(QIODevice::WriteOnly) || File.write(Content) != Content.size()) {
        Error = QStringLiteral("%1 cannot be written: %2").arg(Path, File.errorString());
        return false;
    }
    if (!File.commit()) {
        Error = QStringLiteral("%1 cannot be written: %2").arg(Path, File.errorString());
        return false;
    }
    return true;
}
