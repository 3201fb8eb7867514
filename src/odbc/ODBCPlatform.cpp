#include "odbc/ODBCPlatform.h"

#include <QFile>

#include <pwd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>
#include <QDir>

namespace {

const QString ShippedIODBCFolder = QStringLiteral("/usr/local/iODBC/lib/");
QString &IODBCFolderOverride()
{
    static QString Folder;
    return Folder;
}

} // namespace

namespace ODBCPlatform {

#if defined(Q_OS_MACOS)
QString DriverManagerLibraryName() { return QStringLiteral("libiodbc.dylib"); }
QString DriverManagerLibraryPath() { return ShippedIODBCFolder; }
QString InstallerLibraryName() { return QStringLiteral("libiodbcinst.dylib"); }
QString UserODBCFolder() { return QStringLiteral("Library/ODBC"); }
QString UserODBCFileName() { return QStringLiteral("odbc.ini"); }
QString DefaultFileDSNFolder() { return QStringLiteral("/Library/ODBC/ODBCDataSources"); }
QString BackupFolder()
{
    return QDir::homePath()
           + QStringLiteral("/Library/Application Support/Quorin ODBC Administrator/backups");
}
QString RuntimeFolder()
{
    const QString Folder = qEnvironmentVariable("TMPDIR");
    return QDir::isAbsolutePath(Folder) ? QDir::cleanPath(Folder) : QString();
}
#else
// Debian ships only the versioned names without the -dev package; the system's
// search path finds them, so the first attempt uses the bare name.
QString DriverManagerLibraryName() { return QStringLiteral("libiodbc.so.2"); }
QString DriverManagerLibraryPath() { return QString(); }
QString InstallerLibraryName() { return QStringLiteral("libiodbcinst.so.2"); }
QString UserODBCFolder() { return QString(); }
QString UserODBCFileName() { return QStringLiteral(".odbc.ini"); }
QString DefaultFileDSNFolder() { return QStringLiteral("/etc/ODBCDataSources"); }
QString BackupFolder()
{
    // The XDG rule: a relative XDG_STATE_HOME is to be ignored.
    QString State = qEnvironmentVariable("XDG_STATE_HOME");
    if (State.isEmpty() || !QDir::isAbsolutePath(State))
        State = QDir::homePath() + QStringLiteral("/.local/state");
    return State + QStringLiteral("/quorin-odbc-admin/backups");
}
QString RuntimeFolder()
{
    const QString Folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return QDir::isAbsolutePath(Folder) ? QDir::cleanPath(Folder) : QString();
}
#endif

#if defined(Q_OS_MACOS)
QStringList DriverLibraryFolders()
{
    return {QStringLiteral("/usr/local/lib"), QStringLiteral("/opt/homebrew/lib"),
            QStringLiteral("/Library/ODBC")};
}
#else
QStringList DriverLibraryFolders()
{
    // Debian's driver packages install into the multiarch "odbc" folder.
    QStringList Folders;
#if defined(__x86_64__)
    Folders << QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc") << QStringLiteral("/usr/lib/x86_64-linux-gnu");
#elif defined(__aarch64__)
    Folders << QStringLiteral("/usr/lib/aarch64-linux-gnu/odbc") << QStringLiteral("/usr/lib/aarch64-linux-gnu");
#elif defined(__i386__)
    Folders << QStringLiteral("/usr/lib/i386-linux-gnu/odbc") << QStringLiteral("/usr/lib/i386-linux-gnu");
#endif
    Folders << QStringLiteral("/usr/lib/odbc") << QStringLiteral("/usr/local/lib")
            << QStringLiteral("/usr/local/lib/odbc");
    return Folders;
}
#endif

QString IODBCLibraryFolder()
{
    const QString &Override = IODBCFolderOverride();
    return Override.isEmpty() ? ShippedIODBCFolder : Override;
}

void SetIODBCLibraryFolderForTesting(const QString &Folder)
{
    IODBCFolderOverride() = Folder;
}

} // namespace ODBCPlatform

namespace {

// iODBC takes HOME, and the password database only when HOME is not set.
QString IODBCHomeFolder()
{
    const QByteArray Home = qgetenv("HOME");
    if (!Home.isNull())
        return QFile::decodeName(Home);
    const passwd *Account = ::getpwuid(::getuid());
    return Account && Account->pw_dir ? QFile::decodeName(Account->pw_dir) : QString();
}

struct TRolePlaces
{
    const char *Variable;
    bool UnderHome;      // the usual place is below the home folder
    const char *Usual;   // relative to the home folder, or absolute
};

#if defined(Q_OS_MACOS)
// iODBC 3.52.10 and later on macOS keep the user files only below Library.
const TRolePlaces RolePlaces[] = {
    {"ODBCINI", true, "/Library/ODBC/odbc.ini"},
    {"SYSODBCINI", false, "/Library/ODBC/odbc.ini"},
    {"ODBCINSTINI", true, "/Library/ODBC/odbcinst.ini"},
    {"SYSODBCINSTINI", false, "/Library/ODBC/odbcinst.ini"},
};
#else
const TRolePlaces RolePlaces[] = {
    {"ODBCINI", true, "/.odbc.ini"},
    {"SYSODBCINI", false, "/etc/odbc.ini"},
    {"ODBCINSTINI", true, "/.odbcinst.ini"},
    {"SYSODBCINSTINI", false, "/etc/odbcinst.ini"},
};
#endif

const TRolePlaces &PlacesOf(TConfigFileRole Role) { return RolePlaces[static_cast<int>(Role)]; }

} // namespace

namespace ODBCPlatform {

QStringList ConfigFileCandidates(TConfigFileRole Role)
{
    const TRolePlaces &Places = PlacesOf(Role);
    QStringList Candidates;
    const QByteArray Named = qgetenv(Places.Variable);
    if (!Named.isNull())
        Candidates << QFile::decodeName(Named);
    const QString Usual = QString::fromLatin1(Places.Usual);
    if (!Places.UnderHome)
        Candidates << Usual;
    else if (const QString Home = IODBCHomeFolder(); !Home.isNull())
        Candidates << Home + Usual;
    return Candidates;
}

const char *ConfigFileVariable(TConfigFileRole Role) { return PlacesOf(Role).Variable; }

QString EmptyConfigFile() { return QStringLiteral("/dev/null"); }

void KeepFreedMemory()
{
#if defined(__GLIBC__)
    // Every installer read parses the whole file into fresh allocations and
    // frees them all. By default glibc gives a file buffer over 128 KB its own
    // mapping and returns the freed top of the heap to the system, so the
    // next read faults every page in again: some 170 faults a read at 1,000
    // data sources, a seventh of the time a page takes to fill. The memory
    // kept is what one parse of the largest file needs.
    mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

} // namespace ODBCPlatform
