// An installer library for tests that passes every call on to the real
// libiodbcinst.so.2, except one key write it refuses: the first
// SQLWritePrivateProfileString into the section named by env
// QUORIN_FAIL_WRITE_SECTION with the key named by QUORIN_FAIL_WRITE_KEY after
// the library was loaded. It then posts an installer error with the text
// "Disk full while writing <key>" (code 11) and answers 0. A real installer
// cannot be made to fail on one chosen key, and a save that fails half-way
// is what the restore of a configured data source has to survive.

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void *RealInstaller()
{
    static void *Library = dlopen("libiodbcinst.so.2", RTLD_NOW | RTLD_GLOBAL);
    return Library;
}

template <class TFunction> TFunction Real(const char *Name)
{
    return reinterpret_cast<TFunction>(dlsym(RealInstaller(), Name));
}

bool Equals(const char *Text, const char *Variable)
{
    const char *Wanted = std::getenv(Variable);
    return Text && Wanted && std::strcmp(Text, Wanted) == 0;
}

bool FailedOnce = false;

} // namespace

EXPORT int SQLSetConfigMode(unsigned short Mode)
{
    return Real<int (*)(unsigned short)>("SQLSetConfigMode")(Mode);
}

EXPORT int SQLGetConfigMode(unsigned short *Mode)
{
    return Real<int (*)(unsigned short *)>("SQLGetConfigMode")(Mode);
}

EXPORT short SQLInstallerError(unsigned short Index, unsigned int *Code, char *Message,
                               unsigned short MessageMax, unsigned short *MessageLength)
{
    using TFunction = short (*)(unsigned short, unsigned int *, char *, unsigned short,
                                unsigned short *);
    return Real<TFunction>("SQLInstallerError")(Index, Code, Message, MessageMax, MessageLength);
}

EXPORT int SQLGetPrivateProfileString(const char *Section, const char *Key, const char *Default,
                                      char *Buffer, int BufferSize, const char *FileName)
{
    using TFunction = int (*)(const char *, const char *, const char *, char *, int, const char *);
    return Real<TFunction>("SQLGetPrivateProfileString")(Section, Key, Default, Buffer, BufferSize,
                                                         FileName);
}

EXPORT int SQLConfigDataSource(void *Window, unsigned short Request, const char *Driver,
                               const char *Attributes)
{
    using TFunction = int (*)(void *, unsigned short, const char *, const char *);
    return Real<TFunction>("SQLConfigDataSource")(Window, Request, Driver, Attributes);
}

EXPORT int SQLValidDSN(const char *Name)
{
    return Real<int (*)(const char *)>("SQLValidDSN")(Name);
}

EXPORT int SQLWriteDSNToIni(const char *Name, const char *Driver)
{
    return Real<int (*)(const char *, const char *)>("SQLWriteDSNToIni")(Name, Driver);
}

EXPORT int SQLRemoveDSNFromIni(const char *Name)
{
    return Real<int (*)(const char *)>("SQLRemoveDSNFromIni")(Name);
}

EXPORT int SQLWritePrivateProfileString(const char *Section, const char *Key, const char *Value,
                                        const char *FileName)
{
    if (!FailedOnce && Equals(Section, "QUORIN_FAIL_WRITE_SECTION")
        && Equals(Key, "QUORIN_FAIL_WRITE_KEY")) {
        FailedOnce = true;
        // iODBC keeps the pointer, not the text: the message must outlive the call.
        static std::string Message;
        Message = std::string("Disk full while writing ") + Key;
        Real<short (*)(unsigned int, const char *)>("SQLPostInstallerError")(11, Message.c_str());
        return 0;
    }
    using TFunction = int (*)(const char *, const char *, const char *, const char *);
    return Real<TFunction>("SQLWritePrivateProfileString")(Section, Key, Value, FileName);
}
