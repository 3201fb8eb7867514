#pragma once

#include "odbc/Exception.h"
#include "odbc/ODBCWide.h"

#include <QRecursiveMutex>
#include <QString>
#include <cstdint>

using CLIFunctionAddress = void (*)();

// Opens one shared library on demand by file name, lets the subclass bind its
// entry points right after each open, and closes it when the name changes or
// the loader goes away.
class TODBCLibLoader
{
public:
    TODBCLibLoader();
    virtual ~TODBCLibLoader();

    TODBCLibLoader(const TODBCLibLoader &) = delete;
    TODBCLibLoader &operator=(const TODBCLibLoader &) = delete;

    // The open library's handle, loading it first if needed; 0 when it
    // cannot be opened.
    uint64_t GetLibrary();
    QString GetLibraryName() const;
    void SetLibraryName(const QString &Value);

    // The first Len elements of Buf as text; empty for Len <= 0 (Buf unread).
    QString UBufToString(const UCS4Char *Buf, int32_t Len) const;

protected:
    virtual void DoInitLibrary() = 0;
    virtual QString DefaultLibraryName() = 0;
    virtual QString DefaultLibraryPath() = 0;
    // The folder of the second load attempt: iODBC's library folder unless
    // the subclass knows better.
    virtual QString FallbackLibraryFolder();

    // Opens the library or raises "<name> can't be loaded", naming the file
    // that was tried when no load has succeeded yet.
    uint64_t LibraryOrRaise();
    // The plain lookup: null when the library does not export Name, for
    // entry points whose absence their operation checks itself.
    static CLIFunctionAddress FindFunction(uint64_t Library, const char *Name);

private:
    void DoLoadLibrary();
    void DoFreeLibrary();

    uint64_t FLibrary = 0;
    QString FLibraryName;
    mutable QRecursiveMutex FLock;
};

// The entry point Name of Library, or CLIFunctionNotLinked when the library
// does not export it, so a bound field is never empty.
CLIFunctionAddress GetCLIFunction(uint64_t Library, const char *Name);
// Raises "CLI function is not linked" whatever it is called with.
[[noreturn]] void CLIFunctionNotLinked();

// Calls an entry point bound with GetCLIFunction. A field bound to
// CLIFunctionNotLinked is recognised and that routine called without the
// arguments, rather than through a pointer of the wrong type.
template <typename TFunction, typename... TArgs>
auto CallCLIFunction(TFunction Function, TArgs... Args)
{
    if (reinterpret_cast<CLIFunctionAddress>(Function) == &CLIFunctionNotLinked)
        CLIFunctionNotLinked();
    return Function(Args...);
}

// Binds Field to the entry point Name through GetCLIFunction.
template <typename TFunction>
void BindCLIFunction(TFunction &Field, uint64_t Library, const char *Name)
{
    Field = reinterpret_cast<TFunction>(GetCLIFunction(Library, Name));
}
