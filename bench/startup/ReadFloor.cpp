/*
 * Times the iODBC installer reads of the user page through libiodbcinst loaded at run time, with
 * no widget. The constructor resolves two entry points, and IsValid must hold before ReadUserPage
 * is called. ReadUserPage points the installer's file variables at a configuration for its own
 * duration, reads the data source list, then for each name its driver, its key list and its
 * Description, and returns the elapsed seconds.
 */
#include "ReadFloor.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {

constexpr unsigned short UserMode = 1;
// Room for the key list of a thousand names in one read.
constexpr int BufferSize = 256 * 1024;

// Only these variables are taken from Environment; a name absent there keeps the process's own
// value.
const char *const FileVariables[] = {"HOME", "ODBCINI", "SYSODBCINI", "ODBCINSTINI", "SYSODBCINSTINI"};

// Sets the iODBC file variables to the configuration's for as long as it
// lives, and puts back what was there.
class TScopedFileVariables
{
public:
    // The old value is saved before any change, so the destructor restores it or unsets a variable
    // that was absent.
    explicit TScopedFileVariables(const std::vector<std::string> &Environment)
    {
        for (const char *Name : FileVariables) {
            const char *Old = std::getenv(Name);
            FSaved.push_back({Name, Old ? Old : "", Old != nullptr});
            const std::string Prefix = std::string(Name) + "=";
            for (const std::string &Entry : Environment)
                if (Entry.compare(0, Prefix.size(), Prefix) == 0)
                    ::setenv(Name, Entry.c_str() + Prefix.size(), 1);
        }
    }
    ~TScopedFileVariables()
    {
        for (const TSaved &Saved : FSaved) {
            if (Saved.Present)
                ::setenv(Saved.Name, Saved.Value.c_str(), 1);
            else
                ::unsetenv(Saved.Name);
        }
    }
    TScopedFileVariables(const TScopedFileVariables &) = delete;
    TScopedFileVariables &operator=(const TScopedFileVariables &) = delete;

private:
    struct TSaved
    {
        const char *Name;
        std::string Value;
        bool Present;
    };
    std::vector<TSaved> FSaved;
};

} // namespace

// When the library cannot be loaded, both entry points stay null and IsValid returns false.
TReadFloor::TReadFloor() : FInstaller(dlopen("libiodbcinst.so.2", RTLD_NOW)), FBuffer(BufferSize)
{
    if (!FInstaller)
        return;
    FSetConfigMode = reinterpret_cast<TSetConfigMode>(dlsym(FInstaller, "SQLSetConfigMode"));
    FGetProfileString = reinterpret_cast<TGetProfileString>(dlsym(FInstaller, "SQLGetPrivateProfileString"));
}

TReadFloor::~TReadFloor()
{
    if (FInstaller)
        dlclose(FInstaller);
}

bool TReadFloor::IsValid() const
{
    return FSetConfigMode && FGetProfileString;
}

std::string TReadFloor::Read(const char *Section, const char *Entry)
{
    // The installer falls back to "both" after every call.
    FSetConfigMode(UserMode);
    // With a null Entry the result is every key of Section, each ended by a NUL; Count is the
    // number of bytes written.
    const int Count = FGetProfileString(Section, Entry, "", FBuffer.data(), BufferSize, "odbc.ini");
    return Count > 0 ? std::string(FBuffer.data(), static_cast<size_t>(Count)) : std::string();
}

double TReadFloor::ReadUserPage(const std::vector<std::string> &Environment, int &Described)
{
    const TScopedFileVariables Variables(Environment);
    Described = 0;
    const auto Start = std::chrono::steady_clock::now();
    const std::string Names = Read("ODBC Data Sources", nullptr);
    // Steps name by name through the NUL-separated list: for "DS0\0DS1\0", Name starts at 0, then
    // 4, and stops at 8; an empty name is skipped.
    for (const char *Name = Names.c_str(); Name < Names.c_str() + Names.size();
         Name += std::strlen(Name) + 1) {
        if (!*Name)
            continue;
        Read("ODBC Data Sources", Name);
        Read(Name, nullptr);
        Described += !Read(Name, "Description").empty();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}
