#include "odbc/ODBCLibraryProbe.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

namespace {

class TLibraryHandle
{
public:
    explicit TLibraryHandle(void *Handle) : FHandle(Handle) { }
    ~TLibraryHandle()
    {
        if (FHandle)
            ::dlclose(FHandle);
    }
    TLibraryHandle(const TLibraryHandle &) = delete;
    TLibraryHandle &operator=(const TLibraryHandle &) = delete;
    void *Get() const { return FHandle; }

private:
    void *FHandle;
};

// dlsym also answers with what the library's own dependencies export (a
// driver linked against another driver manager would seem to have its
// entry points), so only a symbol defined in the file itself counts.
bool DefinedIn(void *Address, const QString &CanonicalPath)
{
    Dl_info Info = {};
    if (::dladdr(Address, &Info) == 0 || !Info.dli_fname)
        return false;
    return QFileInfo(QFile::decodeName(Info.dli_fname)).canonicalFilePath() == CanonicalPath;
}

}   // namespace

TLibraryProbe ProbeLibrary(const QString &Path, const QStringList &Symbols)
{
    TLibraryProbe Probe;
    // RTLD_NOW: a symbol the library needs and nothing provides shows now,
    // not in the middle of the first call the driver manager makes.
    const TLibraryHandle Library(::dlopen(QFile::encodeName(Path).constData(), RTLD_NOW | RTLD_LOCAL));
    if (!Library.Get()) {
        const char *Error = ::dlerror();
        Probe.Error =
            Error ? QString::fromLocal8Bit(Error) : QCoreApplication::translate("ODBCLibraryProbe", "unknown reason");
        return Probe;
    }
    Probe.Loaded = true;
    const QString Canonical = QFileInfo(Path).canonicalFilePath();
    for (const QString &Symbol : Symbols)
        if (void *Address = ::dlsym(Library.Get(), Symbol.toLatin1().constData());
            Address && DefinedIn(Address, Canonical))
            Probe.Found << Symbol;
    return Probe;
}
