/*
 * Replays the iODBC installer and driver-manager calls through entry points looked up with dlsym,
 * counting what a data-source or driver load yields rather than keeping it. The installer is
 * opened for profile reads and the driver manager, with an ODBC 3 environment handle, for
 * enumeration; both stay open until the destructor. Every value goes through ReadValue and
 * ReadProfileString, which select the config mode again before each read and grow the buffer until
 * the text fits. The user loads read the key list of [ODBC Data Sources], then per name its driver
 * name and the section's key list, selecting user mode before each step.
 */
#include "InstallerFloor.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr int16_t HandleEnv = 1;
constexpr int32_t AttrOdbcVersion = 200;
constexpr intptr_t Odbc3 = 3;
constexpr uint16_t FetchNext = 1;
constexpr uint16_t FetchFirst = 2;
constexpr uint16_t FetchFirstUser = 31;
constexpr uint16_t UserMode = 1;
constexpr int16_t TextCapacity = 256;
// The buffer doubles from here; 4096 doubled 14 times reaches the 64 MiB cap below.
constexpr int32_t FirstProfileBufferSize = 4096;
constexpr int32_t LargestProfileBufferSize = 64 * 1024 * 1024;
constexpr const char *DataSourceIniFile = "odbc.ini";
constexpr const char *DataSourceListSection = "ODBC Data Sources";

template <typename T>
T Symbol(void *Library, const char *Name)
{
    // A failed dlopen leaves a null library, so every entry point comes back null and the Open
    // checks answer false.
    return Library ? reinterpret_cast<T>(dlsym(Library, Name)) : nullptr;
}

bool Delivered(int16_t Result)
{
    // ODBC success and success with information both count as delivered.
    return Result == 0 || Result == 1;
}

// The blanks and control characters the service strips from names.
std::string Trimmed(const char *Text)
{
    // Every byte up to 32 counts as blank, so " DS1 \r" becomes "DS1".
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
    // Only a to z are folded, so "description" matches "Description" while other bytes must be
    // equal.
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
               const auto Upper = [](char C) { return C >= 'a' && C <= 'z' ? char(C - 'a' + 'A') : C; };
               return Upper(X) == Upper(Y);
           });
}

bool IsListed(const std::vector<std::string> &Listed, const std::string &Key)
{
    return std::any_of(Listed.begin(), Listed.end(), [&](const std::string &Name) { return SameKey(Name, Key); });
}

std::string ContinuationKey(const std::string &Key, int Number)
{
    // ContinuationKey("Database", 2) gives "Database_2#".
    return Key + "_" + std::to_string(Number) + "#";
}

// Names here are ASCII; the service converts them fully.
std::string Narrowed(const char32_t *Text, int16_t Length)
{
    std::string Name;
    // At most 255 characters are kept, each cut to its low byte; a zero or negative length gives
    // an empty name.
    for (int16_t I = 0; I < std::min(Length, int16_t(TextCapacity - 1)); ++I)
        Name.push_back(static_cast<char>(Text[I]));
    return Name;
}

}   // namespace

TInstallerFloor::~TInstallerFloor()
{
    // The environment is freed before its library is closed, since FFreeHandle lives in that
    // library.
    if (FEnvironment && FFreeHandle)
        FFreeHandle(HandleEnv, FEnvironment);
    if (FInstaller)
        dlclose(FInstaller);
    if (FDriverManager)
        dlclose(FDriverManager);
}

bool TInstallerFloor::OpenInstaller()
{
    if (!FInstaller) {
        // If dlopen fails, FInstaller stays null and the next call tries again.
        FInstaller = dlopen("libiodbcinst.so.2", RTLD_LAZY);
        FSetConfigMode = Symbol<TSetConfigMode>(FInstaller, "SQLSetConfigMode");
        FGetConfigMode = Symbol<TGetConfigMode>(FInstaller, "SQLGetConfigMode");
        FGetProfileString = Symbol<TGetProfileString>(FInstaller, "SQLGetPrivateProfileString");
    }
    return FSetConfigMode && FGetConfigMode && FGetProfileString;
}

bool TInstallerFloor::OpenDriverManager()
{
    if (!FDriverManager) {
        FDriverManager = dlopen("libiodbc.so.2", RTLD_LAZY);
        FFreeHandle = Symbol<TFreeHandle>(FDriverManager, "SQLFreeHandle");
        FDataSources = Symbol<TEnumerate>(FDriverManager, "SQLDataSourcesW");
        FDrivers = Symbol<TEnumerate>(FDriverManager, "SQLDriversW");
        const auto AllocHandle = Symbol<TAllocHandle>(FDriverManager, "SQLAllocHandle");
        const auto SetEnvAttr = Symbol<TSetEnvAttr>(FDriverManager, "SQLSetEnvAttr");
        // The environment exists only if both calls were found and the allocation delivered; the
        // attribute's result is not checked.
        if (AllocHandle && SetEnvAttr && Delivered(AllocHandle(HandleEnv, nullptr, &FEnvironment)))
            SetEnvAttr(FEnvironment, AttrOdbcVersion, Odbc3, 0);
    }
    return FEnvironment && FFreeHandle && FDataSources && FDrivers;
}

bool TInstallerFloor::SelectUserMode()
{
    // Callers must have had OpenInstaller answer true, or FSetConfigMode is null.
    return FSetConfigMode(UserMode) != 0;
}

std::optional<uint16_t> TInstallerFloor::CurrentMode()
{
    uint16_t Mode = 0;
    // The installer answers zero on failure; the empty mode then makes SelectMode select nothing.
    if (FGetConfigMode(&Mode) == 0)
        return std::nullopt;
    return Mode;
}

bool TInstallerFloor::SelectMode(std::optional<uint16_t> Mode)
{
    return !Mode || FSetConfigMode(*Mode) != 0;
}

std::string TInstallerFloor::ReadProfileString(const char *Section, const char *Entry, const char *File,
                                               std::optional<uint16_t> Mode)
{
    for (int32_t Size = FirstProfileBufferSize;; Size *= 2) {
        // iODBC leaves a cut text unterminated, so the buffer starts cleared.
        std::vector<char> Buffer(Size, '\0');
        // The mode is selected again before every attempt, including each retry with a larger
        // buffer.
        if (!SelectMode(Mode))
            return std::string();
        const int32_t Count = FGetProfileString(Section, Entry, "", Buffer.data(), Size, File);
        if (Count <= 0)
            return std::string();
        // A cut value comes back as Size - 1 bytes, a cut key list as Size.
        const int32_t FilledAt = Entry ? Size - 1 : Size;
        if (Count < FilledAt || Size >= LargestProfileBufferSize)
            return std::string(Buffer.data(), std::min(Count, Size));
    }
}

std::string TInstallerFloor::ReadValue(const std::string &Section, const std::string &Key, const char *File,
                                       const std::vector<std::string> *Listed)
{
    const std::optional<uint16_t> Mode = CurrentMode();
    std::string Value;
    for (int Number = 0;; ++Number) {
        const std::string Entry = Number == 0 ? Key : ContinuationKey(Key, Number);
        // With Listed, an unlisted continuation key ends the value without another read of the
        // file; without Listed the loop always ends on one extra empty read.
        if (Number > 0 && Listed && !IsListed(*Listed, Entry))
            return Value;
        const std::string Chunk = ReadProfileString(Section.c_str(), Entry.c_str(), File, Mode);
        if (Chunk.empty())
            return Value;
        Value += Chunk;
    }
}

TInstallerFloor::TKeyList TInstallerFloor::ReadKeyList(const std::string &Section)
{
    const std::optional<uint16_t> Mode = CurrentMode();
    const std::string List = ReadProfileString(Section.c_str(), nullptr, DataSourceIniFile, Mode);
    TKeyList Keys;
    // The key list is a run of null-terminated keys; strlen + 1 steps over each key and its
    // terminator.
    for (const char *Key = List.c_str(); Key < List.c_str() + List.size(); Key += std::strlen(Key) + 1) {
        std::string Trim = Trimmed(Key);
        if (!Trim.empty())
            (Trim.back() == '#' ? Keys.ContinuationKeys : Keys.Keys).push_back(std::move(Trim));
    }
    return Keys;
}

std::vector<std::string> TInstallerFloor::UserDataSourceNames()
{
    if (!OpenInstaller() || !SelectUserMode())
        return {};
    return ReadKeyList(DataSourceListSection).Keys;
}

std::string TInstallerFloor::ReadDriverName(const std::string &DataSource)
{
    // A driver name has no continuation keys.
    const std::vector<std::string> NothingListed;
    if (!SelectUserMode())
        return std::string();
    return ReadValue(DataSourceListSection, DataSource, DataSourceIniFile, &NothingListed);
}

TInstallerFloor::TLoaded TInstallerFloor::LoadUserDataSources()
{
    TLoaded Loaded;
    for (const std::string &Name : UserDataSourceNames()) {
        ++Loaded.DataSources;
        Loaded.DriverNames += !ReadDriverName(Name).empty();
        // User mode is selected again before each key list and each value, as the service does.
        if (!SelectUserMode())
            continue;
        const TKeyList Keys = ReadKeyList(Name);
        for (const std::string &Key : Keys.Keys) {
            if (!SelectUserMode())
                break;
            Loaded.Values += !ReadValue(Name, Key, DataSourceIniFile, &Keys.ContinuationKeys).empty();
        }
    }
    return Loaded;
}

TInstallerFloor::TLoaded TInstallerFloor::LoadUserDescriptions()
{
    TLoaded Loaded;
    for (const std::string &Name : UserDataSourceNames()) {
        ++Loaded.DataSources;
        Loaded.DriverNames += !ReadDriverName(Name).empty();
        if (!SelectUserMode())
            continue;
        const TKeyList Keys = ReadKeyList(Name);
        // The first key matching "Description" in any ASCII case is read; a section without one
        // adds no value.
        const auto Description = std::find_if(Keys.Keys.begin(), Keys.Keys.end(),
                                              [](const std::string &Key) { return SameKey(Key, "Description"); });
        if (Description == Keys.Keys.end() || !SelectUserMode())
            continue;
        Loaded.Values += !ReadValue(Name, *Description, DataSourceIniFile, &Keys.ContinuationKeys).empty();
    }
    return Loaded;
}

int TInstallerFloor::LoadDrivers()
{
    if (!OpenDriverManager())
        return 0;
    int Drivers = 0;
    std::array<char32_t, TextCapacity> Name{};
    std::array<char32_t, TextCapacity> Attributes{};
    int16_t NameLength = 0;
    int16_t AttributesLength = 0;
    uint16_t Direction = FetchFirst;
    // FetchFirst is asked once, then FetchNext; the loop ends on the first result that is not
    // delivered.
    while (Delivered(FDrivers(FEnvironment, Direction, Name.data(), TextCapacity, &NameLength, Attributes.data(),
                              TextCapacity, &AttributesLength))) {
        Direction = FetchNext;
        const std::string Section = Narrowed(Name.data(), NameLength);
        // The service leaves out the section that lists the drivers.
        if (SameKey(Section, "ODBC Drivers") || SameKey(Section, "ODBC Driver"))
            continue;
        if (!OpenInstaller())
            return Drivers;
        // The values are read and dropped; with no Listed each is read until an empty chunk.
        for (const char *Key : {"Driver", "Setup", "DriverODBCVer"})
            ReadValue(Section, Key, "odbcinst.ini");
        ++Drivers;
    }
    return Drivers;
}

int TInstallerFloor::ListUserNamesByEnumeration()
{
    if (!OpenDriverManager())
        return 0;
    std::vector<std::string> Names;
    std::array<char32_t, TextCapacity> Name{};
    std::array<char32_t, TextCapacity> Driver{};
    int16_t NameLength = 0;
    int16_t DriverLength = 0;
    uint16_t Direction = FetchFirstUser;
    // The loop goes on only while the call answers 0.
    while (FDataSources(FEnvironment, Direction, Name.data(), TextCapacity, &NameLength, Driver.data(), TextCapacity,
                        &DriverLength)
           == 0) {
        Direction = FetchNext;
        Names.push_back(Narrowed(Name.data(), NameLength));
    }
    return int(Names.size());
}

int TInstallerFloor::ListUserNamesByKeyList()
{
    // Opens the installer only; the driver manager is never loaded for this count.
    return int(UserDataSourceNames().size());
}
