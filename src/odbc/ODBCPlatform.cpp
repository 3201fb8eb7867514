#include "odbc/ODBCPlatform.h"

#include <QFile>

#include <pwd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <QDir>
#include <unistd.h>

namespace {

const QString ShippedIODBCFolder = QStringLiteral("/usr/local/iODBC/lib/");
QString &IODBCFolderOverride()
{
    static QString Folder;
    return Folder;
}

}   // namespace

namespace ODBCPlatform {

#if defined(Q_OS_MACOS)
// unixODBC comes from Homebrew, whose prefix differs between the two kinds
// of Mac.
#if defined(__aarch64__)
const QString HomebrewPrefix = QStringLiteral("/opt/homebrew");
#else
const QString HomebrewPrefix = QStringLiteral("/usr/local");
#endif
QString DriverManagerLibraryName(TDriverManagerKind Kind)
{
    return Kind == TDriverManagerKind::IODBC ? QStringLiteral("libiodbc.dylib") : QStringLiteral("libodbc.2.dylib");
}
QString DriverManagerLibraryPath(TDriverManagerKind Kind)
{
    return Kind == TDriverManagerKind::IODBC ? ShippedIODBCFolder : QString();
}
QString InstallerLibraryName(TDriverManagerKind Kind)
{
    return Kind == TDriverManagerKind::IODBC ? QStringLiteral("libiodbcinst.dylib")
                                             : QStringLiteral("libodbcinst.2.dylib");
}
QString UnixODBCFallbackFolder()
{
    return HomebrewPrefix + QStringLiteral("/lib/");
}
QString UnixODBCSystemFolder()
{
    return HomebrewPrefix + QStringLiteral("/etc");
}
QString UnixODBCDriverFolder()
{
    return HomebrewPrefix + QStringLiteral("/lib");
}
QString UserODBCFolder()
{
    return QStringLiteral("Library/ODBC");
}
QString UserODBCFileName()
{
    return QStringLiteral("odbc.ini");
}
QString IODBCFileDSNFolder()
{
    return QStringLiteral("/Library/ODBC/ODBCDataSources");
}
QString BackupFolder()
{
    return QDir::homePath() + QStringLiteral("/Library/Application Support/Quorin ODBC Administrator/backups");
}
QString RuntimeFolder()
{
    const QString Folder = qEnvironmentVariable("TMPDIR");
    return QDir::isAbsolutePath(Folder) ? QDir::cleanPath(Folder) : QString();
}
#else
// Debian ships only the versioned names without the -dev package; the system's
// search path finds them, so the first attempt uses the bare name.
QString DriverManagerLibraryName(TDriverManagerKind Kind)
{
    return Kind == TDriverManagerKind::IODBC ? QStringLiteral("libiodbc.so.2") : QStringLiteral("libodbc.so.2");
}
QString DriverManagerLibraryPath(TDriverManagerKind)
{
    return QString();
}
QString InstallerLibraryName(TDriverManagerKind Kind)
{
    return Kind == TDriverManagerKind::IODBC ? QStringLiteral("libiodbcinst.so.2") : QStringLiteral("libodbcinst.so.2");
}
// A unixODBC built from its sources installs into /usr/local.
QString UnixODBCFallbackFolder()
{
    return QStringLiteral("/usr/local/lib/");
}
QString UnixODBCSystemFolder()
{
    return QStringLiteral("/etc");
}
QString UserODBCFolder()
{
    return QString();
}
QString UserODBCFileName()
{
    return QStringLiteral(".odbc.ini");
}
QString IODBCFileDSNFolder()
{
    return QStringLiteral("/etc/ODBCDataSources");
}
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
    return {QStringLiteral("/usr/local/lib"), QStringLiteral("/opt/homebrew/lib"), QStringLiteral("/Library/ODBC")};
}
QStringList SystemLibraryFolders()
{
    QStringList Folders = qEnvironmentVariable("DYLD_LIBRARY_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    Folders << QStringLiteral("/usr/local/lib") << QStringLiteral("/usr/lib");
    return Folders;
}
#else
namespace {
// A function, not a static object: the tests' own static objects ask for
// the folders before this file's statics would exist.
const char *Multiarch()
{
#if defined(__x86_64__)
    return "x86_64-linux-gnu";
#elif defined(__aarch64__)
    return "aarch64-linux-gnu";
#elif defined(__i386__)
    return "i386-linux-gnu";
#else
    return nullptr;
#endif
}
QString MultiarchFolder(const QString &Base)
{
    return Multiarch() ? Base + QLatin1Char('/') + QLatin1String(Multiarch()) : Base;
}
}   // namespace

QStringList DriverLibraryFolders()
{
    // Debian's driver packages install into the multiarch "odbc" folder.
    QStringList Folders;
    if (Multiarch())
        Folders << MultiarchFolder(QStringLiteral("/usr/lib")) + QStringLiteral("/odbc")
                << MultiarchFolder(QStringLiteral("/usr/lib"));
    Folders << QStringLiteral("/usr/lib/odbc") << QStringLiteral("/usr/local/lib")
            << QStringLiteral("/usr/local/lib/odbc");
    return Folders;
}

QString UnixODBCDriverFolder()
{
    return MultiarchFolder(QStringLiteral("/usr/lib")) + QStringLiteral("/odbc");
}

QStringList SystemLibraryFolders()
{
    // The loader's order: LD_LIBRARY_PATH, its cache (the folders of
    // ld.so.conf, /usr/local/lib first on Debian), then the standard folders.
    QStringList Folders = qEnvironmentVariable("LD_LIBRARY_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    Folders << QStringLiteral("/usr/local/lib");
    if (Multiarch())
        Folders << MultiarchFolder(QStringLiteral("/usr/local/lib")) << MultiarchFolder(QStringLiteral("/lib"))
                << MultiarchFolder(QStringLiteral("/usr/lib"));
    Folders << QStringLiteral("/lib") << QStringLiteral("/usr/lib");
    return Folders;
}
#endif

QString LibraryFallbackFolder(TDriverManagerKind Kind)
{
    return Kind == TDriverManagerKind::IODBC ? IODBCLibraryFolder() : UnixODBCFallbackFolder();
}

QString DefaultFileDSNFolder(TDriverManagerKind Kind)
{
    if (Kind == TDriverManagerKind::IODBC)
        return IODBCFileDSNFolder();
    const QString System = qEnvironmentVariable("ODBCSYSINI");
    return (System.isEmpty() ? UnixODBCSystemFolder() : System) + QStringLiteral("/ODBCDataSources");
}

QString IODBCLibraryFolder()
{
    const QString &Override = IODBCFolderOverride();
    return Override.isEmpty() ? ShippedIODBCFolder : Override;
}

void SetIODBCLibraryFolderForTesting(const QString &Folder)
{
    IODBCFolderOverride() = Folder;
}

}   // namespace ODBCPlatform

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

// unixODBC finds the user's data sources below the home folder of the
// password database, whatever HOME says.
QString AccountHomeFolder()
{
    const passwd *Account = ::getpwuid(::getuid());
    return Account && Account->pw_dir ? QFile::decodeName(Account->pw_dir) : QStringLiteral("/home");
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

const TRolePlaces &PlacesOf(TConfigFileRole Role)
{
    return RolePlaces[static_cast<int>(Role)];
}

QStringList IODBCCandidates(TConfigFileRole Role)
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

// unixODBC builds each name once and takes it whether it exists or not.
QString UnixODBCFile(TConfigFileRole Role)
{
    const QString SystemFolder = qEnvironmentVariableIsSet("ODBCSYSINI") ? qEnvironmentVariable("ODBCSYSINI")
                                                                         : ODBCPlatform::UnixODBCSystemFolder();
    switch (Role) {
    case TConfigFileRole::UserDataSources:
        return qEnvironmentVariableIsEmpty("ODBCINI") ? AccountHomeFolder() + QStringLiteral("/.odbc.ini")
                                                      : qEnvironmentVariable("ODBCINI");
    case TConfigFileRole::SystemDataSources:
        return SystemFolder + QStringLiteral("/odbc.ini");
    case TConfigFileRole::UserDrivers:
        return (qEnvironmentVariableIsSet("HOME") ? qEnvironmentVariable("HOME") : QStringLiteral("/home"))
             + QStringLiteral("/.odbcinst.ini");
    case TConfigFileRole::SystemDrivers: {
        // ODBCINSTINI is a name inside that folder, never a path of its own.
        const QString Name = qEnvironmentVariableIsSet("ODBCINSTINI") ? qEnvironmentVariable("ODBCINSTINI")
                                                                      : QStringLiteral("odbcinst.ini");
        return SystemFolder + QLatin1Char('/') + Name;
    }
    }
    return QString();
}

}   // namespace

namespace ODBCPlatform {

QStringList ConfigFileCandidates(TDriverManagerKind Kind, TConfigFileRole Role)
{
    return Kind == TDriverManagerKind::IODBC ? IODBCCandidates(Role) : QStringList{UnixODBCFile(Role)};
}

QStringList ConfigFileVariables(TDriverManagerKind Kind, TConfigFileRole Role)
{
    if (Kind == TDriverManagerKind::IODBC)
        return {QString::fromLatin1(PlacesOf(Role).Variable)};
    switch (Role) {
    case TConfigFileRole::UserDataSources:
        return {QStringLiteral("ODBCINI")};
    case TConfigFileRole::SystemDataSources:
        return {QStringLiteral("ODBCSYSINI")};
    case TConfigFileRole::UserDrivers:
        return {QStringLiteral("HOME")};
    case TConfigFileRole::SystemDrivers:
        return {QStringLiteral("ODBCSYSINI"), QStringLiteral("ODBCINSTINI")};
    }
    return {};
}

const char *IODBCFileVariable(TConfigFileRole Role)
{
    return PlacesOf(Role).Variable;
}

QString EmptyConfigFile()
{
    return QStringLiteral("/dev/null");
}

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

}   // namespace ODBCPlatform
