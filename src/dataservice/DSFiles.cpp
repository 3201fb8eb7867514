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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>

namespace {

const QString StampFormat = QStringLiteral("yyyyMMdd-HHmmss-zzz");
constexpr qsizetype StampLength = 19;

bool Writable(const QString &Path)
{
    return ::access(QFile::encodeName(Path).constData(), W_OK) == 0;
}

QString BackupPrefix(const QString &File)
{
    const QString Absolute = QFileInfo(File).absoluteFilePath();
    return QString::fromLatin1(QUrl::toPercentEncoding(Absolute)) + QLatin1Char('.');
}

bool MakePrivateFolder(const QString &Folder, QString &Error)
{
    if (!QDir().mkpath(Folder)) {
        Error = QCoreApplication::translate("DSFiles", "The folder %1 cannot be created.").arg(Folder);
        return false;
    }
    ::chmod(QFile::encodeName(Folder).constData(), 0700);
    return true;
}

// Written with O_EXCL and mode 0600 from the start, so no other user can
// open the copy even for a moment.
bool WritePrivateFile(const QString &Path, const QByteArray &Bytes)
{
    const int Descriptor = ::open(QFile::encodeName(Path).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (Descriptor < 0)
        return false;
    QFile Out;
    const bool Written = Out.open(Descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)
                         && Out.write(Bytes) == Bytes.size() && Out.flush();
    Out.close();
    if (!Written)
        QFile::remove(Path);
    return Written;
}

void DropOldBackups(const QString &File)
{
    const QStringList Copies = DSBackup::BackupsOf(File);
    for (qsizetype I = DSBackup::MaxBackupsPerFile; I < Copies.size(); ++I)
        QFile::remove(Copies.at(I));
}

} // namespace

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
    const QString Target = Info.exists() ? File : Info.absolutePath();
    if (Writable(Target))
        return QString();
    QString Text = Info.exists()
                       ? QCoreApplication::translate("DSFiles", "The file %1 cannot be written by this user.").arg(File)
                       : QCoreApplication::translate("DSFiles", "The file %1 cannot be created: the folder is not writable "
                                        "by this user.").arg(File);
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

bool BackUp(const QString &File, QString &Error)
{
    QFile In(File);
    if (!In.exists())
        return true;
    if (!In.open(QIODevice::ReadOnly)) {
        Error = QCoreApplication::translate("DSFiles", "%1 cannot be read, so no backup of it can be made.").arg(File);
        return false;
    }
    const QByteArray Bytes = In.readAll();
    const QStringList Copies = BackupsOf(File);
    if (!Copies.isEmpty()) {
        QFile Newest(Copies.first());
        if (Newest.open(QIODevice::ReadOnly) && Newest.readAll() == Bytes)
            return true;
    }
    const QString Folder = ODBCPlatform::BackupFolder();
    if (!MakePrivateFolder(Folder, Error))
        return false;
    const QString Stamp =
        QDateTime::currentDateTime().toString(StampFormat);
    QString Path = Folder + QLatin1Char('/') + BackupPrefix(File) + Stamp;
    // Two copies within one millisecond get a counter rather than clashing.
    for (int Counter = 1; QFileInfo::exists(Path); ++Counter)
        Path = Folder + QLatin1Char('/') + BackupPrefix(File) + Stamp + QLatin1Char('-')
               + QString::number(Counter);
    if (!WritePrivateFile(Path, Bytes)) {
        Error = QCoreApplication::translate("DSFiles", "No backup of %1 could be written to %2.").arg(File, Folder);
        return false;
    }
    DropOldBackups(File);
    return true;
}

QStringList BackupsOf(const QString &File)
{
    const QString Folder = ODBCPlatform::BackupFolder();
    const QString Prefix = BackupPrefix(File);
    QStringList Names = QDir(Folder).entryList({Prefix + QLatin1Char('*')}, QDir::Files, QDir::Name);
    // "<stamp>" or "<stamp>-<counter>": the stamp sorts as text, the counter
    // as a number.
    const auto Key = [&Prefix](const QString &Name) {
        const QString Rest = Name.mid(Prefix.size());
        return std::make_pair(Rest.left(StampLength), Rest.mid(StampLength + 1).toInt());
    };
    std::sort(Names.begin(), Names.end(),
              [&Key](const QString &A, const QString &B) { return Key(A) > Key(B); });
    QStringList Paths;
    for (const QString &Name : Names)
        Paths.append(Folder + QLatin1Char('/') + Name);
    return Paths;
}

} // namespace DSBackup
