#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The four files a driver manager reads its configuration from.
enum class TConfigFileRole : uint8_t { UserDataSources, SystemDataSources, UserDrivers, SystemDrivers };

// The driver managers the program can work over.
enum class TDriverManagerKind : uint8_t { IODBC, UnixODBC };

// Every name that differs between macOS and Linux lives here and nowhere else.
namespace ODBCPlatform {

// File name of Kind's driver manager library.
QString DriverManagerLibraryName(TDriverManagerKind Kind);
// Folder placed in front of the driver manager's name on the first load
// attempt (empty, or ending in "/").
QString DriverManagerLibraryPath(TDriverManagerKind Kind);
// File name of Kind's installer library.
QString InstallerLibraryName(TDriverManagerKind Kind);
// The folder tried as the second load attempt of Kind's libraries (ending
// in "/"): where a self-built or Homebrew copy is installed.
QString LibraryFallbackFolder(TDriverManagerKind Kind);

// The iODBC library folder, tried as the second load attempt of iODBC's
// libraries and of setup libraries. "/usr/local/iODBC/lib/" unless a test
// has pointed it elsewhere.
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

// The folder of file data sources Kind uses when the configuration names
// none: iODBC's built-in folder; unixODBC's "ODBCDataSources" in the folder
// of its system files.
QString DefaultFileDSNFolder(TDriverManagerKind Kind);

// unixODBC's system folder when ODBCSYSINI names none (where it was built
// to look: /etc on Debian, the Homebrew prefix's etc on macOS).
QString UnixODBCSystemFolder();

// The folders a driver package puts its libraries in, looked through in this
// order when odbcinst.ini names a driver or setup library by its bare file
// name (which iODBC itself does not look for).
QStringList DriverLibraryFolders();
// The folder built into unixODBC's driver manager, where it looks for a
// bare driver library name after the system's library search.
QString UnixODBCDriverFolder();
// The folders the system's library search looks through for a bare name:
// LD_LIBRARY_PATH (DYLD_LIBRARY_PATH on macOS), then the standard ones.
QStringList SystemLibraryFolders();

// The files Kind tries for Role, in the order it tries them: the one its
// environment variables name first, then the platform's usual place. The
// driver manager reads the first of them it may read.
QStringList ConfigFileCandidates(TDriverManagerKind Kind, TConfigFileRole Role);
// The environment variables that move Role's file for Kind ("ODBCINI", ...).
QStringList ConfigFileVariables(TDriverManagerKind Kind, TConfigFileRole Role);
// iODBC's variable that names Role's file alone, which can point iODBC at
// another file for that role only.
const char *IODBCFileVariable(TConfigFileRole Role);
// A file that always reads as empty; pointing a role's variable at it keeps
// iODBC away from that role's own file.
QString EmptyConfigFile();

// Keeps memory the process frees instead of handing it back to the system
// at once (glibc only; elsewhere nothing to do).
void KeepFreedMemory();

}   // namespace ODBCPlatform
