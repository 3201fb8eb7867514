#include "odbc/ODBCPlatform.h"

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
#else
// Debian ships only the versioned names without the -dev package; the system's
// search path finds them, so the first attempt uses the bare name.
QString DriverManagerLibraryName() { return QStringLiteral("libiodbc.so.2"); }
QString DriverManagerLibraryPath() { return QString(); }
QString InstallerLibraryName() { return QStringLiteral("libiodbcinst.so.2"); }
QString UserODBCFolder() { return QString(); }
QString UserODBCFileName() { return QStringLiteral(".odbc.ini"); }
QString DefaultFileDSNFolder() { return QStringLiteral("/etc/ODBCDataSources"); }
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
