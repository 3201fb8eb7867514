#include "InstallerFloor.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr int16_t HandleEnv = 1;
constexpr int32_t AttrOdbcVersion = 200;
constexpr intptr_t Odbc3 = 3;
constexpr uint16_t FetchNext = 1;
constexpr uint16_t FetchFirst = 2;
constexpr uint16_t FetchFirstUser = 31;
constexpr uint16_t UserMode = 1;
constexpr int16_t TextCapacity = 256;
constexpr int32_t ProfileBufferSize = 4096;
constexpr size_t LongValueChunkSize = 900;

template <typename T>
T Symbol(void *Library, const char *Name)
{
    return Library ? reinterpret_cast<T>(dlsym(Library, Name)) : nullptr;
}

bool Delivered(int16_t Result)
{
    return Result == 0 || Result == 1;
}

// The blanks and control characters the service strips from key names.
std::string Trimmed(const char *Text)
{
    std::string Key(Text);
    const auto Blank = [](char C) { return static_cast<unsigned char>(C) <= 32; };
    while (!Key.empty() && Blank(Key.back()))
        Key.pop_back();
    size_t First = 0;
    while (First < Key.size() && Blank(Key[First]))
        ++First;
    return Key.substr(First);
}

// The installer's key match: ASCII letters in any case.
bool SameKey(const std::string &A, const std::string &B)
{
    return A.size() == B.size()
        && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
               const auto Upper = [](char C) { return C >= 'a' && C <= 'z' ? char(C - 'a' + 'A') : C; };
               return Upper(X) == Upper(Y);
           });
}

bool IsListed(const std::vector<std::string> &Listed, const std::string &Key)
{
    return std::any_of(Listed.begin(), Listed.end(), [&](const std::string &Name) { return SameKey(Name, Key); });
}

} // namespace

TInstallerFloor::TInstallerFloor()
    : FDriverManager(dlopen("libiodbc.so.2", RTLD_LAZY)), FInstaller(dlopen("libiodbcinst.so.2", RTLD_LAZY))
{
    FAllocHandle = Symbol<TAllocHandle>(FDriverManager, "SQLAllocHandle");
    FFreeHandle = Symbol<TFreeHandle>(FDriverManager, "SQLFreeHandle");
    FDataSources = Symbol<TEnumerate>(FDriverManager, "SQLDataSourcesW");
    FDrivers = Symbol<TEnumerate>(FDriverManager, "SQLDriversW");
    FSetConfigMode = Symbol<TSetConfigMode>(FInstaller, "SQLSetConfigMode");
    FGetConfigMode = Symbol<TGetConfigMode>(FInstaller, "SQLGetConfigMode");
    FGetProfileString = Symbol<TGetProfileString>(FInstaller, "SQLGetPrivateProfileString");
    const auto SetEnvAttr = Symbol<TSetEnvAttr>(FDriverManager, "SQLSetEnvAttr");
    if (FAllocHandle && SetEnvAttr && Delivered(FAllocHandle(HandleEnv, nullptr, &FEnvironment)))
        SetEnvAttr(FEnvironment, AttrOdbcVersion, Odbc3, 0);
}

TInstallerFloor::~TInstallerFloor()
{
    if (FEnvironment && FFreeHandle)
        FFreeHandle(HandleEnv, FEnvironment);
    if (FInstaller)
        dlclose(FInstaller);
    if (FDriverManager)
        dlclose(FDriverManager);
}

std::string TInstallerFloor::ReadValue(const std::string &Section, const std::string &Key, const char *File,
                                       const std::vector<std::string> *Listed)
{
    uint16_t Mode = 0;
    FGetConfigMode(&Mode);
    std::string Value;
    for (int Number = 0;; ++Number) {
        const std::string Entry = Number == 0 ? Key : Key + "_" + std::to_string(Number) + "#";
        if (Number > 0 && Listed && !IsListed(*Listed, Entry))
            return Value;
        std::vector<char> Chunk(ProfileBufferSize, '\0');
        FSetConfigMode(Mode);
        const int32_t Count =
            FGetProfileString(Section.c_str(), Entry.c_str(), "", Chunk.data(), ProfileBufferSize, File);
        if (Count <= 0)
            return Value;
        Value.append(Chunk.data(), Count);
    }
}

std::string TInstallerFloor::ReadKeyList(const std::string &Section)
{
    uint16_t Mode = 0;
    FGetConfigMode(&Mode);
    std::vector<char> List(ProfileBufferSize, '\0');
    FSetConfigMode(Mode);
    const int32_t Count =
        FGetProfileString(Section.c_str(), nullptr, "", List.data(), ProfileBufferSize, "odbc.ini");
    return Count > 0 ? std::string(List.data(), Count) : std::string();
}

bool TInstallerFloor::NextUserDataSource(uint16_t &Direction, std::string &Section)
{
    std::array<char32_t, TextCapacity> Name{};
    std::array<char32_t, TextCapacity> Driver{};
    int16_t NameLength = 0;
    int16_t DriverLength = 0;
    if (FDataSources(FEnvironment, Direction, Name.data(), TextCapacity, &NameLength, Driver.data(),
                     TextCapacity, &DriverLength)
        != 0)
        return false;
    Direction = FetchNext;
    // Data-source names here are ASCII; the service converts them fully.
    Section.clear();
    for (int16_t I = 0; I < NameLength; ++I)
        Section.push_back(static_cast<char>(Name[I]));
    return true;
}

TInstallerFloor::TLoaded TInstallerFloor::LoadUserDataSources()
{
    TLoaded Loaded;
    uint16_t Direction = FetchFirstUser;
    std::string Section;
    while (NextUserDataSource(Direction, Section)) {
        ++Loaded.DataSources;
        FSetConfigMode(UserMode);
        const std::string List = ReadKeyList(Section);
        std::vector<std::string> Keys;
        std::vector<std::string> ContinuationKeys;
        for (const char *Key = List.c_str(); Key < List.c_str() + List.size(); Key += std::strlen(Key) + 1) {
            std::string Trim = Trimmed(Key);
            if (!Trim.empty())
                (Trim.back() == '#' ? ContinuationKeys : Keys).push_back(std::move(Trim));
        }
        for (const std::string &Key : Keys) {
            FSetConfigMode(UserMode);
            Loaded.Values += !ReadValue(Section, Key, "odbc.ini", &ContinuationKeys).empty();
        }
    }
    return Loaded;
}

TInstallerFloor::TLoaded TInstallerFloor::LoadUserDescriptions()
{
    const std::vector<std::string> NothingListed;
    TLoaded Loaded;
    uint16_t Direction = FetchFirstUser;
    std::string Section;
    while (NextUserDataSource(Direction, Section)) {
        ++Loaded.DataSources;
        FSetConfigMode(UserMode);
        std::string Description = ReadValue(Section, "Description", "odbc.ini", &NothingListed);
        if (Description.size() >= LongValueChunkSize) {
            FSetConfigMode(UserMode);
            Description = ReadValue(Section, "Description", "odbc.ini");
        }
        Loaded.Values += !Description.empty();
    }
    return Loaded;
}

int TInstallerFloor::LoadDrivers()
{
    int Drivers = 0;
    std::array<char32_t, TextCapacity> Name{};
    std::array<char32_t, TextCapacity> Attributes{};
    int16_t NameLength = 0;
    int16_t AttributesLength = 0;
    uint16_t Direction = FetchFirst;
    while (Delivered(FDrivers(FEnvironment, Direction, Name.data(), TextCapacity, &NameLength,
                              Attributes.data(), TextCapacity, &AttributesLength))) {
        Direction = FetchNext;
        std::string Section;
        for (int16_t I = 0; I < NameLength; ++I)
            Section.push_back(static_cast<char>(Name[I]));
        // The service leaves out the section that lists the drivers.
        if (SameKey(Section, "ODBC Drivers") || SameKey(Section, "ODBC Driver"))
            continue;
        for (const char *Key : {"Driver", "Setup", "DriverODBCVer"})
            ReadValue(Section, Key, "odbcinst.ini");
        ++Drivers;
    }
    return Drivers;
}
