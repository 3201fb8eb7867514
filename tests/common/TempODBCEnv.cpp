#include "TempODBCEnv.h"

#include "odbc/ODBCPlatform.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cctype>
#include <cstdlib>

namespace {

const char *const Variables[] = {"HOME",        "ODBCINI",    "SYSODBCINI", "ODBCINSTINI",     "SYSODBCINSTINI",
                                 "FILEDSNPATH", "ODBCSYSINI", "ODBCSEARCH", "XDG_CONFIG_HOME", "XDG_STATE_HOME"};

// With QUORIN_CONFIG_HARVEST naming a folder, every odbc.ini and odbcinst.ini
// of up to 4 KB a test writes, or leaves behind, is kept there once (named by
// its content, its temporary folders named /tmp/T) for the reader's
// differential test (scripts/harvest-reader-corpus.sh). The larger ones are
// the tests' long lists, which the test's own hostile files cover.
const QString &HarvestFolder()
{
    static const QString Folder = qEnvironmentVariable("QUORIN_CONFIG_HARVEST");
    return Folder;
}

// Content with every "/tmp/<name>" made "/tmp/T": the same file written by
// two runs of a test is kept once.
QByteArray WithoutTemporaryNames(const QByteArray &Content)
{
    QByteArray Result;
    qsizetype From = 0;
    for (qsizetype At = Content.indexOf("/tmp/"); At >= 0; At = Content.indexOf("/tmp/", From)) {
        Result += Content.mid(From, At - From) + "/tmp/T";
        From = At + 5;
        while (From < Content.size() && Content[From] != '/'
               && !std::isspace(static_cast<unsigned char>(Content[From])))
            ++From;
    }
    return Result + Content.mid(From);
}

void Harvest(const QString &Path, const QByteArray &Written)
{
    const QString &Folder = HarvestFolder();
    if (Folder.isEmpty())
        return;
    const QByteArray Content = WithoutTemporaryNames(Written);
    const QString Name = QFileInfo(Path).fileName();
    const bool Drivers = Name.endsWith(QLatin1String("odbcinst.ini"));
    // A file with a NUL byte is one iODBC never gets (it would loop for ever).
    if (Content.isEmpty() || Content.size() > 4096 || Content.contains('\0')
        || !(Drivers || Name.endsWith(QLatin1String("odbc.ini"))))
        return;
    const QByteArray Hash = QCryptographicHash::hash(Content, QCryptographicHash::Sha1).toHex().left(16);
    QFile Kept(Folder + (Drivers ? QStringLiteral("/odbcinst-") : QStringLiteral("/odbc-")) + QString::fromLatin1(Hash)
               + QStringLiteral(".ini"));
    if (!Kept.exists() && Kept.open(QIODevice::WriteOnly))
        Kept.write(Content);
}

}   // namespace

TTempODBCEnv::TTempODBCEnv()
{
    for (const char *Name : Variables) {
        const char *Old = std::getenv(Name);
        FSaved[Name] = Old ? QByteArray(Old) : QByteArray(1, '\0');
    }
    QDir(FDir.path()).mkpath(QStringLiteral("home"));
    QDir(FDir.path()).mkpath(QStringLiteral("etc"));
    // Others may need to write here too (tests that run a child as nobody).
    QFile::setPermissions(FDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup
                                           | QFileDevice::ExeGroup);
    qputenv("HOME", home().toUtf8());
    qputenv("ODBCINI", userIni().toUtf8());
    qputenv("SYSODBCINI", systemIni().toUtf8());
    // iODBC takes ODBCINSTINI for the user's file, unixODBC for the name of
    // the system's inside ODBCSYSINI: both find the user's in HOME.
    qunsetenv("ODBCINSTINI");
    qputenv("SYSODBCINSTINI", systemInstIni().toUtf8());
    qputenv("ODBCSYSINI", systemFolder().toUtf8());
    qunsetenv("ODBCSEARCH");
    // iODBC's file data sources would otherwise be looked for in the
    // machine's own folder; unixODBC looks in its system folder.
    qputenv("FILEDSNPATH", fileDSNFolder().toUtf8());
    // The program's own settings (window size, column widths) stay here too.
    qputenv("XDG_CONFIG_HOME", FDir.filePath(QStringLiteral("home/.config")).toUtf8());
    // And its backups.
    qputenv("XDG_STATE_HOME", FDir.filePath(QStringLiteral("home/.local/state")).toUtf8());
    writeFile(userIni(), QByteArray());
    writeFile(systemIni(), QByteArray());
    writeFile(userInstIni(), QByteArray());
    writeFile(systemInstIni(), QByteArray());
}

TTempODBCEnv::~TTempODBCEnv()
{
    // Only plain files: a test may leave a pipe in a file's place.
    if (!HarvestFolder().isEmpty())
        for (const QString &Path : {userIni(), systemIni(), userInstIni(), systemInstIni()})
            if (const QFileInfo Info(Path); Info.isFile() && !Info.isSymLink())
                Harvest(Path, readFile(Path));
    for (const auto &[Name, Value] : FSaved) {
        if (Value == QByteArray(1, '\0'))
            qunsetenv(Name.constData());
        else
            qputenv(Name.constData(), Value);
    }
}

QString TTempODBCEnv::home() const
{
    return FDir.filePath(QStringLiteral("home"));
}
QString TTempODBCEnv::userIni() const
{
    return FDir.filePath(QStringLiteral("user-odbc.ini"));
}
QString TTempODBCEnv::systemIni() const
{
    return FDir.filePath(QStringLiteral("etc/odbc.ini"));
}
QString TTempODBCEnv::userInstIni() const
{
    return FDir.filePath(QStringLiteral("home/.odbcinst.ini"));
}
QString TTempODBCEnv::systemInstIni() const
{
    return FDir.filePath(QStringLiteral("etc/odbcinst.ini"));
}
QString TTempODBCEnv::systemFolder() const
{
    return FDir.filePath(QStringLiteral("etc"));
}
QString TTempODBCEnv::fileDSNFolder() const
{
    return FDir.filePath(QStringLiteral("etc/ODBCDataSources"));
}

void TTempODBCEnv::registerDriver(const QString &Name, const QString &DriverFile, const QString &SetupFile,
                                  const QString &Version)
{
    FDriversSection += Name.toUtf8() + " = Installed\n";
    FDriverSections += "\n[" + Name.toUtf8() + "]\n";
    FDriverSections += "Driver = " + DriverFile.toUtf8() + "\n";
    if (!SetupFile.isEmpty())
        FDriverSections += "Setup = " + SetupFile.toUtf8() + "\n";
    if (!Version.isEmpty())
        FDriverSections += "DriverODBCVer = " + Version.toUtf8() + "\n";
    writeFile(systemInstIni(), "[ODBC Drivers]\n" + FDriversSection + FDriverSections);
}

void TTempODBCEnv::registerSQLiteDriver(const QString &Name)
{
    registerDriver(Name, sqliteDriverPath());
}

QString TTempODBCEnv::driverFolder()
{
    const QStringList Folders = ODBCPlatform::DriverLibraryFolders();
    for (const QString &Folder : Folders)
        if (QFile::exists(Folder + QStringLiteral("/libsqlite3odbc.so")))
            return Folder;
    return Folders.value(0);
}

QString TTempODBCEnv::sqliteDriverPath()
{
    return driverFolder() + QStringLiteral("/libsqlite3odbc.so");
}

QString TTempODBCEnv::postgresDriverPath()
{
    return driverFolder() + QStringLiteral("/psqlodbca.so");
}

void TTempODBCEnv::writeFile(const QString &Path, const QByteArray &Content)
{
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(Path));
    File.write(Content);
    Harvest(Path, Content);
}

QByteArray TTempODBCEnv::readFile(const QString &Path)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return QByteArray();
    return File.readAll();
}
