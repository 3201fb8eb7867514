#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The four files iODBC reads its configuration from.
enum class TConfigFileRole : uint8_t { UserDataSources, SystemDataSources, UserDrivers, SystemDrivers };

// Every name that differs between macOS and Linux lives here and nowhere else.
namespace ODBCPlatform {

// File name of the iODBC driver manager library.
QString DriverManagerLibraryName();
// Folder placed in front of the driver manager's name on the first load
// attempt (empty, or ending in "/").
QString DriverManagerLibraryPath();
// File name of the iODBC installer library.
QString InstallerLibraryName();

// The iODBC library folder, tried as the second load attempt of every loader.
// "/usr/local/iODBC/lib/" unless a test has pointed it elsewhere.
QString IODBCLibraryFolder();
// Test seam only: an empty text restores the shipped folder.
void SetIODBCLibraryFolderForTesting(const QString &Folder);

// The per-user ODBC folder relative to the home folder ("Library/ODBC" on
// macOS, empty on Linux where the file sits in the home folder itself), and
// the file name inside it ("odbc.ini" on macOS, ".odbc.ini" on Linux).
QString UserODBCFolder();
QString UserODBCFileName();

// Where the program keeps its backups of the configuration files, relative
// to the home folder unless XDG_STATE_HOME names the state folder (Linux):
// "$XDG_STATE_HOME/quorin-odbc-admin/backups" or
// "~/.local/state/quorin-odbc-admin/backups"; on macOS
// "~/Library/Application Support/Quorin ODBC Administrator/backups".
QString BackupFolder();

// A folder of this user's own for files that last as long as a run (lock
// files): XDG_RUNTIME_DIR on Linux, the per-user TMPDIR on macOS; empty when
// there is none.
QString RuntimeFolder();

// The folder of file data sources iODBC uses when neither FILEDSNPATH nor
// FileDSNPath in odbcinst.ini names one.
QString DefaultFileDSNFolder();

// The folders a driver package puts its libraries in, looked through in this
// order when odbcinst.ini names a driver or setup library by its bare file
// name (which iODBC itself does not look for).
QStringList DriverLibraryFolders();

// The files iODBC tries for Role, in the order it tries them: the one its
// environment variable names first, then the platform's usual place. iODBC
// reads the first of them it may read.
QStringList ConfigFileCandidates(TConfigFileRole Role);
// The environment variable that names Role's file ("ODBCINI", ...).
const char *ConfigFileVariable(TConfigFileRole Role);
// A file that always reads as empty; pointing a role's variable at it keeps
// iODBC away from that role's own file.
QString EmptyConfigFile();

// Keeps memory the process frees instead of handing it back to the system
// at once (glibc only; elsewhere nothing to do).
void KeepFreedMemory();

} // namespace ODBCPlatform
