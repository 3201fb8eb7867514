// A unixODBC program of the smallest kind: it opens unixODBC's driver
// manager (libodbc.so.2) or installer (libodbcinst.so.2) and makes the calls
// its command names, with nothing of the administrator in between. Tests use
// it to see what unixODBC itself reads from the files the program wrote, and
// to find unixODBC's own behaviour.
//
//   quorin_unixodbc_probe drivers                   SQLDriversW, one name a line
//   quorin_unixodbc_probe dsns user|system          SQLDataSourcesW: name TAB driver
//   quorin_unixodbc_probe connect CONNSTR           SQLDriverConnectW, then disconnect
//   quorin_unixodbc_probe pooled CONNSTR FILE       connect, disconnect, then "kept open"
//                                                   when the process still holds FILE open
//                                                   (the connection went into the pool)
//   quorin_unixodbc_probe get user|system|both SECTION KEY FILE
//                                                   SQLGetPrivateProfileString
//   quorin_unixodbc_probe keys user|system|both SECTION FILE   the key list
//   quorin_unixodbc_probe sections user|system|both FILE       the section list
//   quorin_unixodbc_probe write user|system SECTION KEY VALUE FILE
//                                                   SQLWritePrivateProfileString
//                                                   ("-" as KEY or VALUE: null)
//   quorin_unixodbc_probe writedsn user|system NAME DRIVER     SQLWriteDSNToIni
//   quorin_unixodbc_probe removedsn user|system NAME           SQLRemoveDSNFromIni
//   quorin_unixodbc_probe readfiledsn FILE SECTION KEY         SQLReadFileDSN ("-": null)
//   quorin_unixodbc_probe writefiledsn FILE SECTION KEY VALUE  SQLWriteFileDSN
//   quorin_unixodbc_probe widesize                  bytes per character of SQLDriversW
//
// Exit codes: 0 done, 3 the call failed (the installer's or driver
// manager's message on standard error), 2 usage or library error.
#include "Utf8Append.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Handle = void *;
using Return = int16_t;
using Char16 = char16_t;

// Only these two return codes count as success; every other code counts as failure, including 100,
// which the listing loops below treat as the normal end of the list.
constexpr Return Success = 0;
constexpr Return SuccessWithInfo = 1;
bool Failed(Return Code)
{
    return Code != Success && Code != SuccessWithInfo;
}

// RTLD_NOW resolves every symbol of the library at load, so a library that cannot be fully bound
// fails here with dlerror's text on standard error, and the caller exits 2.
void *Open(const char *Name)
{
    void *Library = dlopen(Name, RTLD_NOW);
    if (!Library)
        std::fprintf(stderr, "%s\n", dlerror());
    return Library;
}

// Gives a null pointer when the library has no such symbol.
template <typename T>
T Find(void *Library, const char *Name)
{
    return reinterpret_cast<T>(dlsym(Library, Name));
}

// A lead byte sets how many continuation bytes follow and keeps only its payload bits; for example
// "é" (0xC3 0xA9) gives 0xC3 & 0x1F = 0x03, then (0x03 << 6) | 0x29 = 0xE9. Code points from
// 0x10000 up become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving 0xD83D and 0xDE00. A
// stray continuation byte is kept as a code unit of its own, and a sequence cut short by the
// terminating NUL stops there.
std::u16string Wide(const char *Text)
{
    // The probe's commands are ASCII or UTF-8 that a test wrote; this is a
    // plain UTF-8 to UTF-16 conversion.
    std::u16string Out;
    const auto *P = reinterpret_cast<const unsigned char *>(Text);
    while (*P) {
        uint32_t C = *P++;
        int More = 0;
        if (C >= 0xF0) {
            C &= 0x07;
            More = 3;
        } else if (C >= 0xE0) {
            C &= 0x0F;
            More = 2;
        } else if (C >= 0xC0) {
            C &= 0x1F;
            More = 1;
        }
        // Checking *P keeps a truncated sequence from reading past the end of the string.
        for (; More > 0 && *P; --More)
            C = (C << 6) | (*P++ & 0x3F);
        if (C >= 0x10000) {
            C -= 0x10000;
            Out.push_back(Char16(0xD800 | (C >> 10)));
            Out.push_back(Char16(0xDC00 | (C & 0x3FF)));
        } else {
            Out.push_back(Char16(C));
        }
    }
    return Out;
}

// Length is in UTF-16 units. A high surrogate followed by a low one is joined back into one code
// point (0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600); a lone surrogate is passed to
// AppendUtf8 unchanged.
std::string Narrow(const Char16 *Text, int Length)
{
    std::string Out;
    for (int I = 0; I < Length; ++I) {
        uint32_t C = Text[I];
        if (C >= 0xD800 && C < 0xDC00 && I + 1 < Length && Text[I + 1] >= 0xDC00 && Text[I + 1] < 0xE000)
            C = 0x10000 + ((C - 0xD800) << 10) + (Text[++I] - 0xDC00);
        AppendUtf8(Out, C);
    }
    return Out;
}

// ---------------------------------------------------------------------------
// Driver manager

struct TManager
{
    // Holds the driver manager and one environment handle, allocated in Load and used by every
    // command.
    void *Library = nullptr;
    Return (*AllocHandle)(int16_t, Handle, Handle *) = nullptr;
    Return (*FreeHandle)(int16_t, Handle) = nullptr;
    Return (*SetEnvAttr)(Handle, int32_t, intptr_t, int32_t) = nullptr;
    Return (*DriversW)(Handle, uint16_t, Char16 *, int16_t, int16_t *, Char16 *, int16_t, int16_t *) = nullptr;
    Return (*DataSourcesW)(Handle, uint16_t, Char16 *, int16_t, int16_t *, Char16 *, int16_t, int16_t *) = nullptr;
    Return (*DriverConnectW)(Handle, void *, const Char16 *, int16_t, Char16 *, int16_t, int16_t *, uint16_t) = nullptr;
    Return (*Disconnect)(Handle) = nullptr;
    Return (*GetDiagRecW)(int16_t, Handle, int16_t, Char16 *, int32_t *, Char16 *, int16_t, int16_t *) = nullptr;
    Handle Environment = nullptr;

    bool Load()
    {
        Library = Open("libodbc.so.2");
        if (!Library)
            return false;
        AllocHandle = Find<decltype(AllocHandle)>(Library, "SQLAllocHandle");
        FreeHandle = Find<decltype(FreeHandle)>(Library, "SQLFreeHandle");
        SetEnvAttr = Find<decltype(SetEnvAttr)>(Library, "SQLSetEnvAttr");
        DriversW = Find<decltype(DriversW)>(Library, "SQLDriversW");
        DataSourcesW = Find<decltype(DataSourcesW)>(Library, "SQLDataSourcesW");
        DriverConnectW = Find<decltype(DriverConnectW)>(Library, "SQLDriverConnectW");
        Disconnect = Find<decltype(Disconnect)>(Library, "SQLDisconnect");
        GetDiagRecW = Find<decltype(GetDiagRecW)>(Library, "SQLGetDiagRecW");
        // The environment must exist and have its version attribute set before any other
        // driver-manager call on it.
        if (Failed(AllocHandle(1, nullptr, &Environment)))
            return false;
        return !Failed(SetEnvAttr(Environment, 200, 3, 0));   // ODBC 3
    }

    // Only the first diagnostic record is printed. The reported length is capped at 1023 so that a
    // message longer than the buffer is never read past its end.
    void PrintDiagnostic(int16_t Type, Handle H)
    {
        Char16 State[6] = {};
        Char16 Message[1024] = {};
        int32_t Native = 0;
        int16_t Length = 0;
        if (!Failed(GetDiagRecW(Type, H, 1, State, &Native, Message, 1024, &Length)))
            std::fprintf(stderr, "%s\n", Narrow(Message, std::min<int>(Length, 1023)).c_str());
    }

    // The first call passes Direction 2 and every later call passes 1, so the driver manager walks
    // its list from the start. A return of 100 ends the list and exits 0; any other failure exits
    // 3.
    int Drivers()
    {
        Char16 Name[1024];
        Char16 Attributes[1024];
        int16_t NameLength = 0;
        int16_t AttributesLength = 0;
        for (uint16_t Direction = 2;; Direction = 1) {
            const Return R =
                DriversW(Environment, Direction, Name, 1024, &NameLength, Attributes, 1024, &AttributesLength);
            if (Failed(R))
                return R == 100 ? 0 : 3;
            std::printf("%s\n", Narrow(Name, std::min<int>(NameLength, 1023)).c_str());
        }
    }

    // Same walk as Drivers, except the first call passes 32 for the system list and 31 for the
    // user list; each line is the name and driver separated by a tab.
    int DataSources(bool System)
    {
        Char16 Name[1024];
        Char16 Driver[1024];
        int16_t NameLength = 0;
        int16_t DriverLength = 0;
        for (uint16_t Direction = System ? 32 : 31;; Direction = 1) {
            const Return R = DataSourcesW(Environment, Direction, Name, 1024, &NameLength, Driver, 1024, &DriverLength);
            if (Failed(R))
                return R == 100 ? 0 : 3;
            std::printf("%s\t%s\n", Narrow(Name, std::min<int>(NameLength, 1023)).c_str(),
                        Narrow(Driver, std::min<int>(DriverLength, 1023)).c_str());
        }
    }

    // Each pass allocates a fresh connection handle, connects, prints "connected", disconnects and
    // frees the handle. On failure the diagnostic is read from the connection handle before it is
    // freed, and the exit code is 3. Both callers pass 1 for Times.
    int Connect(const char *ConnectionString, int Times)
    {
        const std::u16string Text = Wide(ConnectionString);
        for (int I = 0; I < Times; ++I) {
            Handle Connection = nullptr;
            if (Failed(AllocHandle(2, Environment, &Connection)))
                return 3;
            int16_t Out = 0;
            const Return R =
                DriverConnectW(Connection, nullptr, Text.c_str(), int16_t(Text.size()), nullptr, 0, &Out, 0);
            if (Failed(R)) {
                PrintDiagnostic(2, Connection);
                FreeHandle(2, Connection);
                return 3;
            }
            std::printf("connected\n");
            Disconnect(Connection);
            FreeHandle(2, Connection);
        }
        return 0;
    }

    // Raw holds 4096 bytes, enough for the 1024 characters passed as the length even at four bytes
    // a character.
    int WideSize()
    {
        // Two bytes a character when the first name's second byte is 0 and
        // its third is the second letter.
        unsigned char Raw[4096] = {};
        int16_t Length = 0;
        int16_t AttributesLength = 0;
        Char16 Attributes[256];
        const Return R = DriversW(Environment, 2, reinterpret_cast<Char16 *>(Raw), 1024, &Length, Attributes, 256,
                                  &AttributesLength);
        if (Failed(R))
            return 3;
        // The check reads bytes in little-endian order. For a first driver named "SQLite3",
        // two-byte characters lay out as 'S',0,'Q',0, so Raw[2] is 'Q' and the result is 2.
        // Four-byte characters lay out as 'S',0,0,0,'Q', so Raw[2] is 0, Raw[4] is 'Q' and the
        // result is 4. A one-letter name gives 0.
        std::printf("%d\n", Raw[1] == 0 && Raw[2] != 0 ? 2 : Raw[2] == 0 && Raw[4] != 0 ? 4 : 0);
        return 0;
    }
};

// ---------------------------------------------------------------------------
// Installer

struct TInstaller
{
    void *Library = nullptr;
    int (*SetConfigMode)(uint16_t) = nullptr;
    int (*GetPrivateProfileString)(const char *, const char *, const char *, char *, int, const char *) = nullptr;
    int (*WritePrivateProfileString)(const char *, const char *, const char *, const char *) = nullptr;
    int (*WriteDSNToIni)(const char *, const char *) = nullptr;
    int (*RemoveDSNFromIni)(const char *) = nullptr;
    int (*ReadFileDSN)(const char *, const char *, const char *, char *, uint16_t, uint16_t *) = nullptr;
    int (*WriteFileDSN)(const char *, const char *, const char *, const char *) = nullptr;
    int16_t (*InstallerError)(uint16_t, uint32_t *, char *, uint16_t, uint16_t *) = nullptr;

    // Succeeds only when the library loads and every symbol is found, so no command can call a
    // null pointer from here.
    bool Load()
    {
        Library = Open("libodbcinst.so.2");
        if (!Library)
            return false;
        SetConfigMode = Find<decltype(SetConfigMode)>(Library, "SQLSetConfigMode");
        GetPrivateProfileString = Find<decltype(GetPrivateProfileString)>(Library, "SQLGetPrivateProfileString");
        WritePrivateProfileString = Find<decltype(WritePrivateProfileString)>(Library, "SQLWritePrivateProfileString");
        WriteDSNToIni = Find<decltype(WriteDSNToIni)>(Library, "SQLWriteDSNToIni");
        RemoveDSNFromIni = Find<decltype(RemoveDSNFromIni)>(Library, "SQLRemoveDSNFromIni");
        ReadFileDSN = Find<decltype(ReadFileDSN)>(Library, "SQLReadFileDSN");
        WriteFileDSN = Find<decltype(WriteFileDSN)>(Library, "SQLWriteFileDSN");
        InstallerError = Find<decltype(InstallerError)>(Library, "SQLInstallerError");
        return SetConfigMode && GetPrivateProfileString && WritePrivateProfileString && WriteDSNToIni
            && RemoveDSNFromIni && ReadFileDSN && WriteFileDSN && InstallerError;
    }

    // "user" maps to 1, "system" to 2 and "both" to 0. Any other word maps to the sentinel 99 and
    // is refused without calling the installer; a refused mode makes the callers exit 2.
    bool Mode(const char *Name)
    {
        const uint16_t Value = std::strcmp(Name, "user") == 0   ? 1
                             : std::strcmp(Name, "system") == 0 ? 2
                             : std::strcmp(Name, "both") == 0   ? 0
                                                                : 99;
        return Value != 99 && SetConfigMode(Value);
    }

    // Prints the first installer error record only when it can be read, and returns 3 in every
    // case, so callers can return its result directly.
    int Failure()
    {
        char Message[1024] = {};
        uint32_t Code = 0;
        uint16_t Length = 0;
        if (InstallerError(1, &Code, Message, sizeof Message, &Length) == 0)
            std::fprintf(stderr, "installer error %u: %s\n", Code, Message);
        return 3;
    }

    // Bytes as they came, NULs shown as "|", then the count on a line.
    static void PrintList(const char *Buffer, int Count)
    {
        // List results separate entries with NULs, so "A|B||" shows both names and the
        // terminators, and the count printed after them shows how many bytes the installer
        // reported.
        for (int I = 0; I < Count; ++I)
            std::putchar(Buffer[I] ? Buffer[I] : '|');
        std::printf("\n%d\n", Count);
    }

    // A null Key asks for the key list of Section, and a null Section as well asks for the section
    // list. A negative count is treated as failure.
    int Get(const char *Section, const char *Key, const char *File)
    {
        std::vector<char> Buffer(BufferSize(), '\0');
        const int Count = GetPrivateProfileString(Section, Key, "", Buffer.data(), int(Buffer.size()), File);
        if (Count < 0)
            return Failure();
        PrintList(Buffer.data(), Count);
        return 0;
    }

    // QUORIN_PROBE_BUFFER sets the size of the read buffer (default 65536),
    // to see what the installer does with a text longer than the buffer.
    static size_t BufferSize()
    {
        // The value is read with strtoul, so text that is not a number gives a buffer of 0 bytes.
        const char *Size = std::getenv("QUORIN_PROBE_BUFFER");
        return Size ? std::strtoul(Size, nullptr, 10) : 65536;
    }

    static const char *NullIfDash(const char *Text) { return std::strcmp(Text, "-") == 0 ? nullptr : Text; }
};

// File is first resolved with realpath, so a file that does not exist gives false. Each
// /proc/self/fd link is then compared with that resolved path.
bool HoldsOpen(const char *File)
{
    char Wanted[PATH_MAX];
    if (!realpath(File, Wanted))
        return false;
    DIR *Folder = opendir("/proc/self/fd");
    bool Found = false;
    while (dirent *Entry = Folder ? readdir(Folder) : nullptr) {
        char Link[PATH_MAX];
        const std::string Path = std::string("/proc/self/fd/") + Entry->d_name;
        // readlink does not write a terminating NUL, so one byte is left free and the terminator
        // is set by hand.
        const ssize_t Length = readlink(Path.c_str(), Link, sizeof Link - 1);
        if (Length > 0) {
            Link[Length] = 0;
            Found = Found || std::strcmp(Link, Wanted) == 0;
        }
    }
    if (Folder)
        closedir(Folder);
    return Found;
}

int Usage()
{
    std::fputs("usage: see the head of UnixODBCProbe.cpp\n", stderr);
    return 2;
}

// Each command matches only with its exact argument count; any other shape prints the usage and
// exits 2.
int RunManager(int argc, char *argv[])
{
    TManager Manager;
    if (!Manager.Load())
        return 2;
    const std::string Command = argv[1];
    if (Command == "drivers" && argc == 2)
        return Manager.Drivers();
    // Any word other than "system" lists the user data sources.
    if (Command == "dsns" && argc == 3)
        return Manager.DataSources(std::strcmp(argv[2], "system") == 0);
    if (Command == "connect" && argc == 3)
        return Manager.Connect(argv[2], 1);
    // After the connection is disconnected, the file named on the command line still being open in
    // this process shows that the connection was kept in the pool rather than closed.
    if (Command == "pooled" && argc == 4) {
        if (const int Result = Manager.Connect(argv[2], 1))
            return Result;
        std::printf("%s\n", HoldsOpen(argv[3]) ? "kept open" : "closed");
        return 0;
    }
    if (Command == "widesize" && argc == 2)
        return Manager.WideSize();
    return Usage();
}

int RunInstaller(int argc, char *argv[])
{
    TInstaller Installer;
    if (!Installer.Load())
        return 2;
    // Unlike the manager commands, most installer commands first set the config mode named in
    // argv[2]; readfiledsn and writefiledsn take a file name and never set a mode.
    const std::string Command = argv[1];
    if (Command == "get" && argc == 6)
        return Installer.Mode(argv[2]) ? Installer.Get(argv[3], argv[4], argv[5]) : Usage();
    if (Command == "keys" && argc == 5)
        return Installer.Mode(argv[2]) ? Installer.Get(argv[3], nullptr, argv[4]) : Usage();
    if (Command == "sections" && argc == 4)
        return Installer.Mode(argv[2]) ? Installer.Get(nullptr, nullptr, argv[3]) : Usage();
    if (Command == "write" && argc == 7) {
        if (!Installer.Mode(argv[2]))
            return Usage();
        return Installer.WritePrivateProfileString(argv[3], TInstaller::NullIfDash(argv[4]),
                                                   TInstaller::NullIfDash(argv[5]), argv[6])
                 ? 0
                 : Installer.Failure();
    }
    if (Command == "writedsn" && argc == 5) {
        if (!Installer.Mode(argv[2]))
            return Usage();
        return Installer.WriteDSNToIni(argv[3], argv[4]) ? 0 : Installer.Failure();
    }
    if (Command == "removedsn" && argc == 4) {
        if (!Installer.Mode(argv[2]))
            return Usage();
        return Installer.RemoveDSNFromIni(argv[3]) ? 0 : Installer.Failure();
    }
    if (Command == "readfiledsn" && argc == 5) {
        // 65535 is the largest size that fits the uint16_t length argument; 65536 would wrap to 0.
        std::vector<char> Buffer(65535, '\0');
        uint16_t Length = 0;
        if (!Installer.ReadFileDSN(argv[2], argv[3], TInstaller::NullIfDash(argv[4]), Buffer.data(),
                                   uint16_t(Buffer.size()), &Length))
            return Installer.Failure();
        TInstaller::PrintList(Buffer.data(), Length);
        return 0;
    }
    if (Command == "writefiledsn" && argc == 6)
        return Installer.WriteFileDSN(argv[2], argv[3], TInstaller::NullIfDash(argv[4]),
                                      TInstaller::NullIfDash(argv[5]))
                 ? 0
                 : Installer.Failure();
    return Usage();
}

}   // namespace

// Manager commands load only libodbc.so.2. Every other word, unknown ones included, goes to the
// installer side, which loads libodbcinst.so.2 before it matches the command, so an unknown
// command still exits 2 when that library is missing.
int main(int argc, char *argv[])
{
    if (argc < 2)
        return Usage();
    const std::string Command = argv[1];
    if (Command == "drivers" || Command == "dsns" || Command == "connect" || Command == "pooled"
        || Command == "widesize")
        return RunManager(argc, argv);
    return RunInstaller(argc, argv);
}
