#pragma once

#include "TestSupport.h"

// Small helpers shared by the access-layer tests.

#include "odbc/Exception.h"
#include "odbc/ODBCPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <functional>

namespace ODBCTest {

// The whole literal, embedded NULs included, as UTF-8 text.
template <size_t N>
QString Nuls(const char (&Text)[N])
{
    return QString::fromUtf8(Text, N - 1);
}

using TestSupport::RaisedMessage;

// LeakSanitizer names the library a leak comes from only while it is still
// loaded, and iODBC and its drivers are closed again after every use. Under
// the sanitizer the tests keep them loaded, so that the leaks inside them can
// be told apart (and suppressed) from leaks of the program.
inline void KeepODBCLibrariesLoadedForLeakReports()
{
#if defined(__SANITIZE_ADDRESS__)
    for (const char *Library :
         {"libiodbc.so.2", "libiodbcinst.so.2", "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so",
          "/usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so"})
        dlopen(Library, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
#endif
}

// Whether the process has the library at FileName loaded right now.
inline bool IsLoaded(const QString &FileName)
{
    void *Handle = dlopen(FileName.toUtf8().constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (!Handle)
        return false;
    dlclose(Handle);
    return true;
}

// A temporary folder standing in for /usr/local/iODBC/lib/ while it lives.
class TFallbackFolder
{
public:
    TFallbackFolder() { ODBCPlatform::SetIODBCLibraryFolderForTesting(path()); }
    ~TFallbackFolder() { ODBCPlatform::SetIODBCLibraryFolderForTesting(QString()); }
    TFallbackFolder(const TFallbackFolder &) = delete;
    TFallbackFolder &operator=(const TFallbackFolder &) = delete;

    QString path() const { return FDir.path() + QLatin1Char('/'); }
    // Copies Library into the folder under RelativeName (subfolders made).
    bool place(const QString &Library, const QString &RelativeName) const
    {
        const QString Target = path() + RelativeName;
        QDir().mkpath(QFileInfo(Target).path());
        return QFile::copy(Library, Target);
    }

private:
    QTemporaryDir FDir;
};

}   // namespace ODBCTest

namespace ODBCTest {

using TScopedEnv = TestSupport::TScopedEnv;

}   // namespace ODBCTest
