#include "InstallerFloor.h"

#include <dlfcn.h>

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

std::string TInstallerFloor::ReadValue(const std::string &Section, const std::string &Key, const char *File)
{
    uint16_t Mode = 0;
    FGetConfigMode(&Mode);
    std::string Value;
    for (int Number = 0;; ++Number) {
        const std::string Entry = Number == 0 ? Key : Key + "_" + std::to_string(Number) + "#";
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

TInstallerFloor::TLoaded TInstallerFloor::LoadUserDataSources()
{
    TLoaded Loaded;
    std::array<char32_t, TextCapacity> Name{};
    std::array<char32_t, TextCapacity> Driver{};
    int16_t NameLength = 0;
    int16_t DriverLength = 0;
    uint16_t Direction = FetchFirstUser;
    while (FDataSources(FEnvironment, Direction, Name.data(), TextCapacity, &NameLength, Driver.data(),
                        TextCapacity, &DriverLength)
           == 0) {
        Direction = FetchNext;
        ++Loaded.DataSources;
        // Data-source names here are ASCII; the service converts them fully.
        std::string Section;
        for (int16_t I = 0; I < NameLength; ++I)
            Section.push_back(static_cast<char>(Name[I]));
        FSetConfigMode(UserMode);
        const std::string Keys = ReadKeyList(Section);
        for (const char *Key = Keys.c_str(); Key < Keys.c_str() + Keys.size(); Key += std::strlen(Key) + 1) {
            const std::string Trim = Trimmed(Key);
            if (Trim.empty() || Trim.back() == '#')
                continue;
            FSetConfigMode(UserMode);
            Loaded.Values += !ReadValue(Section, Trim, "odbc.ini").empty();
        }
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
        for (const char *Key : {"Driver", "Setup", "DriverODBCVer"})
            ReadValue(Section, Key, "odbcinst.ini");
        ++Drivers;
    }
    return Drivers;
}
