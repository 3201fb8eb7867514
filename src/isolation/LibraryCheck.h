#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class TIsolatedChild;

// A library named without a folder ("libsqlite3odbc.so"), which the loader
// or the driver manager looks for in its folders.
bool IsBareFileName(const QString &FileName);
// The library FileName names: a name with a "/" as it stands when that file
// exists; a bare name where the driver manager in use finds it (for one that
// does not look, iODBC, in ODBCPlatform::DriverLibraryFolders()). Empty when
// there is no such file.
QString FindDriverLibrary(const QString &FileName);

// What a library file tells without being loaded.
struct TLibraryFile
{
    bool Exists = false;
    bool IsELF = false;
    QStringList Needed;   // DT_NEEDED entries of its dynamic section
};
// Reads Path's ELF header and dynamic section (32 and 64 bit, either byte
// order); anything else leaves IsELF false.
TLibraryFile ReadLibraryFile(const QString &Path);

// Waits until a check's child has finished; Cancel on it ends the check. A
// window shows a progress box with Cancel meanwhile. Without one, the wait
// takes no user input (a command line has none to take).
using TCheckWaiter = std::function<void(TIsolatedChild &Child)>;

// A library loaded in the child program Program (the connection test's),
// within LimitSeconds, and which of Symbols it exports: a library that
// crashes or hangs in its constructors takes only the child with it.
struct TLoadResult
{
    bool Loaded = false;
    bool Cancelled = false;
    QString Reason;   // the loader's words, or how the child ended
    QStringList Found;
};
TLoadResult LoadInChild(const QString &Program, const QString &Library, const QStringList &Symbols, int LimitSeconds,
                        const TCheckWaiter &Wait = {});
