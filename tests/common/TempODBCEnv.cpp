#include "TempODBCEnv.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace {

const char *const Variables[] = {"HOME",        "ODBCINI",       "SYSODBCINI",
                                 "ODBCINSTINI", "SYSODBCINSTINI", "FILEDSNPATH",
                                 "ODBCSYSINI",  "ODBCSEARCH",     "XDG_CONFIG_HOME",
                                 "XDG_STATE_HOME"};

} // namespace

TTempODBCEnv::TTempODBCEnv()
{
    for (const char *Name : Variables) {
        const char *Old = std::getenv(Name);
        FSaved[Name] = Old ? QByteArray(Old) : QByteArray(1, '\0');
    }
    QDir(FDir.path()).mkpath(QStringLiteral("home"));
    QDir(FDir.path()).mkpath(QStringLiteral("etc"));
    // Others may need to write here too (tests that run a child as nobody).
    QFile::setPermissions(FDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                           | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                           | QFileDevice::ExeOther | QFileDevice::ReadGroup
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
    for (const auto &[Name, Value] : FSaved) {
        if (Value == QByteArray(1, '\0'))
            qunsetenv(Name.constData());
        else
            qputenv(Name.constData(), Value);
    }
}

QString TTempODBCEnv::home() const { return FDir.filePath(QStringLiteral("home")); }
QString TTempODBCEnv::userIni() const { return FDir.filePath(QStringLiteral("user-odbc.ini")); }
QString TTempODBCEnv::systemIni() const { return FDir.filePath(QStringLiteral("etc/odbc.ini")); }
QString TTempODBCEnv::userInstIni() const { return FDir.filePath(QStringLiteral("home/.odbcinst.ini")); }
QString TTempODBCEnv::systemInstIni() const { return FDir.filePath(QStringLiteral("etc/odbcinst.ini")); }
QString TTempODBCEnv::systemFolder() const { return FDir.filePath(QStringLiteral("etc")); }
QString TTempODBCEnv::fileDSNFolder() const { return FDir.filePath(QStringLiteral("etc/ODBCDataSources")); }

void TTempODBCEnv::registerDriver(const QString &Name, const QString &DriverFile,
                                  const QString &SetupFile, const QString &Version)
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

QString TTempODBCEnv::sqliteDriverPath()
{
    return QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");
}

QString TTempODBCEnv::postgresDriverPath()
{
    return QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so");
}

void TTempODBCEnv::writeFile(const QString &Path, const QByteArray &Content)
{
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(Path));
    File.write(Content);
}

QByteArray TTempODBCEnv::readFile(const QString &Path)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return QByteArray();
    return File.readAll();
}
