#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The floor the data service is measured against: the same iODBC calls in
// the same order, made straight through the libraries' entry points with
// plain C buffers, and nothing else. What the service costs beyond it is the
// price of its own work (records, text conversion, quoting, the clients).
class TInstallerFloor
{
public:
    TInstallerFloor();
    ~TInstallerFloor();
    TInstallerFloor(const TInstallerFloor &) = delete;
    TInstallerFloor &operator=(const TInstallerFloor &) = delete;

    bool IsValid() const { return FDriverManager && FInstaller && FEnvironment; }

    struct TLoaded
    {
        int DataSources = 0;
        int Values = 0;   // non-empty values read
    };
    // LoadDataSources(clUser): enumeration, and per data source a mode
    // selection and the key list, then per key a mode selection and the value
    // with the continuation keys the key list names.
    TLoaded LoadUserDataSources();
    // LoadDataSources(clUser, Description), a list page's load: enumeration,
    // and per data source a mode selection and the "Description" key alone;
    // only a description filling a whole chunk is read again in full.
    TLoaded LoadUserDescriptions();
    // LoadDrivers: enumeration, and per driver its three keys of odbcinst.ini.
    int LoadDrivers();

private:
    // The installer client's value read: the caller's mode read once and
    // selected again before every chunk, chunks read until one is empty or,
    // with Listed, until the next continuation key is not in Listed.
    std::string ReadValue(const std::string &Section, const std::string &Key, const char *File,
                          const std::vector<std::string> *Listed = nullptr);
    // The next enumerated user data source's name; false at the end.
    bool NextUserDataSource(uint16_t &Direction, std::string &Section);
    std::string ReadKeyList(const std::string &Section);

    void *FDriverManager = nullptr;
    void *FInstaller = nullptr;
    void *FEnvironment = nullptr;

    using TAllocHandle = int16_t (*)(int16_t, void *, void **);
    using TFreeHandle = int16_t (*)(int16_t, void *);
    using TSetEnvAttr = int16_t (*)(void *, int32_t, intptr_t, int32_t);
    using TEnumerate = int16_t (*)(void *, uint16_t, char32_t *, int16_t, int16_t *, char32_t *, int16_t,
                                   int16_t *);
    using TSetConfigMode = int32_t (*)(uint16_t);
    using TGetConfigMode = int32_t (*)(uint16_t *);
    using TGetProfileString = int32_t (*)(const char *, const char *, const char *, char *, int32_t,
                                          const char *);

    TAllocHandle FAllocHandle = nullptr;
    TFreeHandle FFreeHandle = nullptr;
    TEnumerate FDataSources = nullptr;
    TEnumerate FDrivers = nullptr;
    TSetConfigMode FSetConfigMode = nullptr;
    TGetConfigMode FGetConfigMode = nullptr;
    TGetProfileString FGetProfileString = nullptr;
};
