/*
 * Opens one shared library with dlopen on first demand and keeps its handle as an integer,
 * FLibrary, under a recursive mutex, so that LibraryOrRaise can call GetLibrary and GetLibraryName
 * while already holding the lock. Loading tries DefaultLibraryPath plus DefaultLibraryName, then
 * the same with FallbackLibraryFolder in front, and after a successful open calls the subclass's
 * DoInitLibrary to bind entry points. FindFunction and GetCLIFunction both look symbols up with
 * dlsym; only GetCLIFunction substitutes CLIFunctionNotLinked for a missing one.
 */
#include "odbc/ODBC_DSN.h"

#include "odbc/ODBCPlatform.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <dlfcn.h>

namespace {

void *OpenLibrary(const QString &FileName)
{
    // An empty name would make dlopen hand back the program itself.
    if (FileName.isEmpty())
        return nullptr;
    return dlopen(FileName.toUtf8().constData(), RTLD_LAZY);
}

void *AsHandle(uint64_t Library)
{
    // Handles are kept as uint64_t; going back through uintptr_t returns the exact pointer dlopen
    // gave.
    return reinterpret_cast<void *>(static_cast<uintptr_t>(Library));
}

}   // namespace

TODBCLibLoader::TODBCLibLoader() = default;

TODBCLibLoader::~TODBCLibLoader()
{
    QMutexLocker Lock(&FLock);
    DoFreeLibrary();
}

uint64_t TODBCLibLoader::GetLibrary()
{
    QMutexLocker Lock(&FLock);
    DoLoadLibrary();
    return FLibrary;
}

QString TODBCLibLoader::GetLibraryName() const
{
    QMutexLocker Lock(&FLock);
    return FLibraryName;
}

void TODBCLibLoader::SetLibraryName(const QString &Value)
{
    QMutexLocker Lock(&FLock);
    if (Value == FLibraryName)
        return;
    // The open library is closed when the name changes, so FLibrary is 0 and the next GetLibrary
    // opens it again.
    DoFreeLibrary();
    FLibraryName = Value;
}

QString TODBCLibLoader::UBufToString(const UCS4Char *Buf, int32_t Len) const
{
    if (Len <= 0)
        return QString();
    return PUCS4CharToWideString(Buf, Len);
}

uint64_t TODBCLibLoader::LibraryOrRaise()
{
    QMutexLocker Lock(&FLock);
    const uint64_t Library = GetLibrary();
    if (Library == 0) {
        // Before any successful load the name is empty; say which file was
        // looked for instead of a message without a name.
        QString Name = GetLibraryName();
        if (Name.isEmpty())
            Name = DefaultLibraryPath() + DefaultLibraryName();
        throw Exception(QCoreApplication::translate("ODBC_DSN", "%1 can't be loaded").arg(Name));
    }
    return Library;
}

CLIFunctionAddress TODBCLibLoader::FindFunction(uint64_t Library, const char *Name)
{
    if (Library == 0)
        return nullptr;
    return reinterpret_cast<CLIFunctionAddress>(dlsym(AsHandle(Library), Name));
}

void TODBCLibLoader::DoLoadLibrary()
{
    if (FLibrary != 0)
        return;
    const QString FullName = DefaultLibraryPath() + DefaultLibraryName();
    if (FullName.isEmpty())
        return;
    void *Handle = OpenLibrary(FullName);
    if (!Handle)
        Handle = OpenLibrary(FallbackLibraryFolder() + FullName);
    if (!Handle)
        return;
    FLibrary = reinterpret_cast<uintptr_t>(Handle);
    // The name asked for, not the folder where the second attempt found it.
    FLibraryName = FullName;
    // DoInitLibrary runs with the lock held and FLibrary already set, so a GetLibrary call from it
    // returns this handle instead of loading again.
    DoInitLibrary();
}

QString TODBCLibLoader::FallbackLibraryFolder()
{
    return ODBCPlatform::IODBCLibraryFolder();
}

void TODBCLibLoader::DoFreeLibrary()
{
    if (FLibrary == 0)
        return;
    dlclose(AsHandle(FLibrary));
    FLibrary = 0;
}

CLIFunctionAddress GetCLIFunction(uint64_t Library, const char *Name)
{
    // A null handle would make dlsym search every loaded library.
    if (Library == 0)
        return &CLIFunctionNotLinked;
    if (auto Function = reinterpret_cast<CLIFunctionAddress>(dlsym(AsHandle(Library), Name)))
        return Function;
    return &CLIFunctionNotLinked;
}

void CLIFunctionNotLinked()
{
    throw Exception(QCoreApplication::translate("ODBC_DSN", "CLI function is not linked"));
}
