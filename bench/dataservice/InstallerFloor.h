#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The floor the data service is measured against: the same iODBC calls in
// the same order, made straight through the libraries' entry points with
// plain C buffers, and nothing else. What the service costs beyond it is the
// price of its own work (records, text conversion, quoting, the clients).
// Like the service, it opens each library on first use: loading data sources
// needs only the installer.
class TInstallerFloor
{
public:
    TInstallerFloor() = default;
    ~TInstallerFloor();
    TInstallerFloor(const TInstallerFloor &) = delete;
    TInstallerFloor &operator=(const TInstallerFloor &) = delete;

    struct TLoaded
    {
        int DataSources = 0;
        int DriverNames = 0;   // non-empty driver names read
        int Values = 0;        // non-empty values read
    };
    // LoadDataSources(clUser): the names from the key list of
    // [ODBC Data Sources], and per data source its driver name (the name's
    // value there), the section's key list and then each key, with the
    // continuation keys the key list names.
    TLoaded LoadUserDataSources();
    // LoadDataSources(clUser, Description), a list page's load: the names,
    // and per data source its driver name, the section's key list and the
    // "Description" key if the list has one, with the continuation keys the
    // key list names.
    TLoaded LoadUserDescriptions();
    // LoadDrivers: enumeration, and per driver its three keys of odbcinst.ini.
    int LoadDrivers();
    // The user data-source names alone, through the driver manager's
    // enumeration (FETCH_FIRST_USER, then NEXT) or through the key list of
    // [ODBC Data Sources]; each answers how many names it got.
    int ListUserNamesByEnumeration();
    int ListUserNamesByKeyList();

private:
    struct TKeyList
    {
        std::vector<std::string> Keys;
        std::vector<std::string> ContinuationKeys;
    };

    bool OpenInstaller();
    bool OpenDriverManager();
    bool SelectUserMode();
    // The installer client's mode handling: the mode in force read once per
    // value or key list, and selected again before every read.
    std::optional<uint16_t> CurrentMode();
    bool SelectMode(std::optional<uint16_t> Mode);
    // One value or key list, read again into a buffer twice the size while
    // the installer fills the buffer.
    std::string ReadProfileString(const char *Section, const char *Entry, const char *File,
                                  std::optional<uint16_t> Mode);
    // A value: chunks read until one is empty or, with Listed, until the next
    // continuation key is not in Listed.
    std::string ReadValue(const std::string &Section, const std::string &Key, const char *File,
                          const std::vector<std::string> *Listed = nullptr);
    TKeyList ReadKeyList(const std::string &Section);
    std::vector<std::string> UserDataSourceNames();
    std::string ReadDriverName(const std::string &DataSource);

    void *FDriverManager = nullptr;
    void *FInstaller = nullptr;
    void *FEnvironment = nullptr;

    using TAllocHandle = int16_t (*)(int16_t, void *, void **);
    using TFreeHandle = int16_t (*)(int16_t, void *);
    using TSetEnvAttr = int16_t (*)(void *, int32_t, intptr_t, int32_t);
    using TEnumerate = int16_t (*)(void *, uint16_t, char32_t *, int16_t, int16_t *, char32_t *, int16_t, int16_t *);
    using TSetConfigMode = int32_t (*)(uint16_t);
    using TGetConfigMode = int32_t (*)(uint16_t *);
    using TGetProfileString = int32_t (*)(const char *, const char *, const char *, char *, int32_t, const char *);

    TFreeHandle FFreeHandle = nullptr;
    TEnumerate FDataSources = nullptr;
    TEnumerate FDrivers = nullptr;
    TSetConfigMode FSetConfigMode = nullptr;
    TGetConfigMode FGetConfigMode = nullptr;
    TGetProfileString FGetProfileString = nullptr;
};
