// Makes one write straight through iODBC's installer library, with nothing
// of the program in between, so that tests can see what iODBC itself does
// with a file: crash (the process ends with a signal), fail (exit 3) or
// write (exit 0). The file is whatever ODBCINI names.
//
//   quorin_iodbc_write_probe dsn NAME DRIVER         SQLWriteDSNToIni, user mode
//   quorin_iodbc_write_probe key SECTION KEY VALUE   SQLWritePrivateProfileString
//   quorin_iodbc_write_probe remove SECTION          the same, removing the section
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

namespace {

using SetConfigMode = int (*)(unsigned short);
using WriteDSNToIni = int (*)(const char *, const char *);
using WritePrivateProfileString = int (*)(const char *, const char *, const char *, const char *);

constexpr unsigned short UserMode = 1;

}   // namespace

int main(int argc, char *argv[])
{
    void *Library = dlopen("libiodbcinst.so.2", RTLD_NOW);
    if (!Library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    const auto SetMode = reinterpret_cast<SetConfigMode>(dlsym(Library, "SQLSetConfigMode"));
    const auto WriteDSN = reinterpret_cast<WriteDSNToIni>(dlsym(Library, "SQLWriteDSNToIni"));
    const auto WriteKey = reinterpret_cast<WritePrivateProfileString>(dlsym(Library, "SQLWritePrivateProfileString"));
    if (!SetMode || !WriteDSN || !WriteKey)
        return 2;
    SetMode(UserMode);
    if (argc == 4 && std::strcmp(argv[1], "dsn") == 0)
        return WriteDSN(argv[2], argv[3]) ? 0 : 3;
    if (argc == 5 && std::strcmp(argv[1], "key") == 0)
        return WriteKey(argv[2], argv[3], argv[4], "odbc.ini") ? 0 : 3;
    if (argc == 3 && std::strcmp(argv[1], "remove") == 0)
        return WriteKey(argv[2], nullptr, nullptr, "odbc.ini") ? 0 : 3;
    std::fputs("usage: quorin_iodbc_write_probe dsn NAME DRIVER | key SECTION KEY VALUE | remove SECTION\n", stderr);
    return 2;
}
