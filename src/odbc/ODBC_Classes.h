#pragma once

#include "odbc/DriverManager.h"
#include "odbc/InstallerWrite.h"
#include "odbc/ODBC_DSN.h"
#include "odbc/ProfileReader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// ODBC values the application uses, by their standard names. The platform's
// headers are not used: the libraries are opened at run time.
using SQLHANDLE = void *;
using SQLRETURN = int16_t;

constexpr SQLRETURN SQL_SUCCESS = 0;
constexpr SQLRETURN SQL_SUCCESS_WITH_INFO = 1;
constexpr SQLRETURN SQL_NEED_DATA = 99;
constexpr SQLRETURN SQL_NO_DATA = 100;
constexpr SQLRETURN SQL_ERROR = -1;
constexpr SQLRETURN SQL_INVALID_HANDLE = -2;

constexpr int16_t SQL_HANDLE_ENV = 1;
constexpr int16_t SQL_HANDLE_DBC = 2;
constexpr SQLHANDLE SQL_NULL_HANDLE = nullptr;

constexpr int32_t SQL_ATTR_ODBC_VERSION = 200;
constexpr int32_t SQL_OV_ODBC3 = 3;
constexpr int32_t SQL_ATTR_LOGIN_TIMEOUT = 103;
constexpr uint16_t SQL_DRIVER_NOPROMPT = 0;

// SQLGetInfo types the connection test reports.
constexpr uint16_t SQL_DRIVER_NAME = 6;
constexpr uint16_t SQL_DRIVER_VER = 7;
constexpr uint16_t SQL_DBMS_NAME = 17;
constexpr uint16_t SQL_DBMS_VER = 18;
constexpr uint16_t SQL_DRIVER_ODBC_VER = 77;
constexpr uint16_t SQL_DM_VER = 171;

constexpr uint16_t SQL_FETCH_NEXT = 1;
constexpr uint16_t SQL_FETCH_FIRST = 2;
constexpr uint16_t SQL_FETCH_FIRST_USER = 31;
constexpr uint16_t SQL_FETCH_FIRST_SYSTEM = 32;

// Installer request codes and configuration modes.
constexpr uint16_t ODBC_ADD_DSN = 1;
constexpr uint16_t ODBC_CONFIG_DSN = 2;
constexpr uint16_t ODBC_REMOVE_DSN = 3;
constexpr uint16_t ODBC_ADD_SYS_DSN = 4;
constexpr uint16_t ODBC_CONFIG_SYS_DSN = 5;
constexpr uint16_t ODBC_REMOVE_SYS_DSN = 6;

constexpr uint32_t ODBC_BOTH_DSN = 0;
constexpr uint32_t ODBC_USER_DSN = 1;
constexpr uint32_t ODBC_SYSTEM_DSN = 2;

// Installer error codes that change how an error is reported.
constexpr uint32_t ODBC_ERROR_GENERAL_ERR = 1;
constexpr uint32_t ODBC_ERROR_LOAD_LIB_FAILED = 13;
constexpr uint32_t ODBC_ERROR_USER_CANCELED = 16;

// False for SQL_SUCCESS and SQL_SUCCESS_WITH_INFO, true for every other code.
bool IsODBCError(SQLRETURN Code);

// A driver manager: iODBC or unixODBC, whichever Manager names. Its wide
// entry points take characters of the manager's size.
class TODBCClient : public TODBCLibLoader
{
public:
    explicit TODBCClient(const TDriverManager &Manager = DriverManagerInUse()) : FManager(&Manager) { }
    const TDriverManager &Manager() const { return *FManager; }
    // Frees the environment if it is still there.
    ~TODBCClient() override;
    TODBCClient(const TODBCClient &) = delete;
    TODBCClient &operator=(const TODBCClient &) = delete;

    // The environment InitEnvironment made (null before and after it); the
    // connection test allocates its connection handle on it.
    SQLHANDLE EnvironmentHandle() const { return FEnvironmentHandle; }

    void InitEnvironment();
    void FreeEnvironment();

    SQLRETURN GetErrorMessage(int16_t HandleType, SQLHANDLE Handle, QString &Msg);

    SQLRETURN SQLAllocHandle(int16_t HandleType, SQLHANDLE InputHandle, SQLHANDLE *OutputHandle);
    SQLRETURN SQLFreeHandle(int16_t HandleType, SQLHANDLE Handle);
    SQLRETURN SQLSetEnvAttr(SQLHANDLE Environment, int32_t Attribute, int32_t Value, int32_t StringLength);
    SQLRETURN SQLSetConnectAttr(SQLHANDLE Connection, int32_t Attribute, int32_t Value, int32_t StringLength);
    SQLRETURN SQLDisconnect(SQLHANDLE Connection);
    SQLRETURN SQLDriverConnect(SQLHANDLE Connection, uintptr_t WindowHandle, const QString &ConnectionString);
    // A text answer of SQLGetInfoW (InfoType one of the SQL_DBMS_* and
    // SQL_DRIVER_* text types); Value is empty unless the call succeeded.
    SQLRETURN SQLGetInfo(SQLHANDLE Connection, uint16_t InfoType, QString &Value);
    // True when a driver was delivered.
    bool SQLDrivers(uint16_t Direction, QString &DriverDescription);
    // True when a data source was delivered (SQL_SUCCESS only).
    bool SQLDataSources(uint16_t Direction, QString &ServerName, QString &Description);
    // Whether the library is iODBC's driver manager (it exports
    // iodbc_version); loads it, or raises when it cannot.
    bool IsIODBC();
    // The release of the loaded driver manager: iODBC's iodbc_version
    // ("3.52.9"), or the one its SQL_DM_VER answer names ("2.3" from
    // "03.52.0002.0003"); empty when it tells neither.
    QString DriverManagerVersion();

protected:
    void DoInitLibrary() override;
    QString DefaultLibraryName() override;
    QString DefaultLibraryPath() override;
    QString FallbackLibraryFolder() override;

private:
    // Wide buffers are untyped: their characters are 2 or 4 bytes, as the
    // driver manager has them.
    using _SQLAllocHandle = SQLRETURN (*)(int16_t, SQLHANDLE, SQLHANDLE *);
    using _SQLFreeHandle = SQLRETURN (*)(int16_t, SQLHANDLE);
    // The value travels where the standard signature has a pointer.
    using _SQLSetEnvAttr = SQLRETURN (*)(SQLHANDLE, int32_t, intptr_t, int32_t);
    using _SQLDisconnect = SQLRETURN (*)(SQLHANDLE);
    using _SQLGetDiagRec = SQLRETURN (*)(int16_t, SQLHANDLE, int16_t, void *, int32_t *, void *, int16_t, int16_t *);
    using _SQLDrivers = SQLRETURN (*)(SQLHANDLE, uint16_t, void *, int16_t, int16_t *, void *, int16_t, int16_t *);
    using _SQLDataSources = SQLRETURN (*)(SQLHANDLE, uint16_t, void *, int16_t, int16_t *, void *, int16_t, int16_t *);
    using _SQLSetConnectAttr = SQLRETURN (*)(SQLHANDLE, int32_t, intptr_t, int32_t);
    using _SQLDriverConnect = SQLRETURN (*)(SQLHANDLE, uintptr_t, const void *, int16_t, void *, int16_t, int16_t *,
                                            uint16_t);
    using _SQLGetInfo = SQLRETURN (*)(SQLHANDLE, uint16_t, void *, int16_t, int16_t *);
    using _SQLDriverConnectA = SQLRETURN (*)(SQLHANDLE, uintptr_t, const char *, int16_t, char *, int16_t, int16_t *,
                                             uint16_t);
    using _SQLGetDiagRecA = SQLRETURN (*)(int16_t, SQLHANDLE, int16_t, char *, int32_t *, char *, int16_t, int16_t *);

    // Text that came through a wide call, mended where the driver manager
    // widened 8-bit text byte by byte.
    QString Received(const QString &Text) const;
    SQLRETURN DriverConnectNarrow(SQLHANDLE Connection, uintptr_t WindowHandle, const QString &ConnectionString);

    const TDriverManager *FManager;

    _SQLAllocHandle FSQLAllocHandle = nullptr;
    _SQLFreeHandle FSQLFreeHandle = nullptr;
    _SQLSetEnvAttr FSQLSetEnvAttr = nullptr;
    _SQLDisconnect FSQLDisconnect = nullptr;
    _SQLGetDiagRec FSQLGetDiagRecW = nullptr;
    _SQLDrivers FSQLDriversW = nullptr;
    _SQLDataSources FSQLDataSourcesW = nullptr;
    _SQLSetConnectAttr FSQLSetConnectAttrW = nullptr;
    _SQLDriverConnect FSQLDriverConnectW = nullptr;
    _SQLGetInfo FSQLGetInfoW = nullptr;
    _SQLDriverConnectA FSQLDriverConnect = nullptr;
    _SQLGetDiagRecA FSQLGetDiagRec = nullptr;

    SQLHANDLE FEnvironmentHandle = nullptr;
};

class TInstallerWriterChild;

// The installer library of a driver manager: odbc.ini and odbcinst.ini,
// through its 8-bit (UTF-8) entry points.
class TODBCInst : public TODBCLibLoader, public TProfileReader
{
public:
    explicit TODBCInst(const TDriverManager &Manager = DriverManagerInUse());
    const TDriverManager &Manager() const { return *FManager; }
    ~TODBCInst() override;
    TODBCInst(const TODBCInst &) = delete;
    TODBCInst &operator=(const TODBCInst &) = delete;

    // Every write goes to Program, the writer child (started at the first
    // write, ended with the client), so that a crash of the installer ends
    // only the child. Empty: writes are made in this process.
    void SetWriterProgram(const QString &Program);
    // One write made here, with iODBC's writer fault avoided (see
    // IODBCIniModel.h): what the writer child does for each request.
    TInstallerWriteAnswer ExecuteWrite(const TInstallerWriteRequest &Request);

    bool SQLSetConfigMode(uint32_t Mode) override;
    // Whether the library is iODBC's installer (it exports iodbcinst_version);
    // loads it, or raises when it cannot.
    bool IsIODBC();
    // True when error record iError exists; ErrorCode is left as the
    // installer left it otherwise.
    bool GetInstallerError(uint16_t iError, uint32_t &ErrorCode, QString &Msg);
    // The whole value of Key, continuation keys joined; empty when absent.
    QString GetParamValue(const QString &Section, const QString &Key, const QString &FileName) override;
    // The same for a caller that already holds the section's key list:
    // SectionKeys names the section's keys (its continuation keys at least),
    // and a continuation key it does not name is not read, so a value without
    // one costs a single read. Names match as the installer matches them,
    // ignoring ASCII letter case.
    QString GetParamValue(const QString &Section, const QString &Key, const QString &FileName,
                          const QStringList &SectionKeys) override;
    // The section's key names, each followed by a NUL character.
    QString GetParamList(const QString &Section, const QString &FileName) override;
    bool SQLConfigDataSource(uintptr_t hwndParent, uint16_t fRequest, const QString &Driver, const QString &Attributes);
    bool CheckDSN(const QString &DSN);
    bool CreateDSN(const QString &DSN, const QString &Driver);
    bool RemoveDSN(const QString &DSN);
    // Writes Value under Key of Section in "odbc.ini", longer values spread
    // over continuation keys of 900 bytes each.
    bool SetDNSString(const QString &Section, const QString &Key, const QString &Value);
    // Removes Key and its continuation keys from Section of "odbc.ini".
    bool RemoveDNSString(const QString &Section, const QString &Key);
    // Bytes per key of a long value: a continuation key follows only a chunk
    // of this size.
    static constexpr int LongValueChunkSize = 900;

    // File data sources (".dsn" files). A file name without a "/" is looked
    // for in the file data source folder and ".dsn" is appended unless the
    // name ends in it, so callers pass whole paths to stay independent of
    // that lookup.
    // Key (empty) lists the section's keys, each followed by ";" as iODBC
    // hands them; nullopt when the file cannot be read.
    std::optional<QString> SQLReadFileDSN(const QString &FileName, const QString &Section, const QString &Key);
    // A null Value removes Key; writing rewrites the whole file.
    bool SQLWriteFileDSN(const QString &FileName, const QString &Section, const QString &Key, const QString *Value);
    // Writes one key of the installer's own configuration ("odbcinst.ini")
    // in the selected configuration mode.
    bool WriteInstallerString(const QString &Section, const QString &Key, const QString &Value);
    // Removes Key from Section of "odbcinst.ini", or with an empty Key the
    // whole section, in the selected configuration mode.
    bool RemoveInstallerString(const QString &Section, const QString &Key);
    // The names of the sections of FileName in the selected configuration
    // mode, each followed by a NUL character.
    QString GetSectionList(const QString &FileName) override;
    // The files may have been changed by another process since the library
    // was opened: reads from now on go to the file, never to a cache the
    // installer keeps of earlier reads (unixODBC's). Writes through this
    // client do the same by themselves.
    void ForgetCachedReads();

protected:
    void DoInitLibrary() override;
    QString DefaultLibraryName() override;
    QString DefaultLibraryPath() override;
    QString FallbackLibraryFolder() override;

private:
    const TDriverManager *FManager;
    // Reads pass a default value of their own, which a cache never matches.
    bool FFreshReads = false;
    uint64_t FReadNumber = 0;
    QByteArray NextFreshDefault();

    // What unixODBC leaves to the caller: the library path as Driver and
    // the line of [ODBC Data Sources], when that section is there.
    bool CompleteDSN(const QByteArray &DSN, const QByteArray &Driver);
    bool RemoveDataSourceListEntry(const QByteArray &DSN);
    bool HasDataSourceList();

    using _SQLSetConfigMode = int32_t (*)(uint32_t);
    using _SQLInstallerError = int16_t (*)(uint16_t, uint32_t *, char *, uint16_t, uint16_t *);
    using _SQLGetPrivateProfileString = int32_t (*)(const char *, const char *, const char *, char *, int32_t,
                                                    const char *);
    using _SQLConfigDataSource = int32_t (*)(uintptr_t, uint16_t, const char *, const char *);
    using _SQLValidDSN = int32_t (*)(const char *);
    using _SQLWriteDSNToIni = int32_t (*)(const char *, const char *);
    using _SQLRemoveDSNFromIni = int32_t (*)(const char *);
    using _SQLWritePrivateProfileString = int32_t (*)(const char *, const char *, const char *, const char *);

    _SQLSetConfigMode FSQLSetConfigMode = nullptr;
    _SQLInstallerError FSQLInstallerError = nullptr;
    _SQLGetPrivateProfileString FSQLGetPrivateProfileString = nullptr;
    _SQLConfigDataSource FSQLConfigDataSource = nullptr;
    _SQLValidDSN FSQLValidDSN = nullptr;
    _SQLWriteDSNToIni FSQLWriteDSNToIni = nullptr;
    _SQLRemoveDSNFromIni FSQLRemoveDSNFromIni = nullptr;
    _SQLWritePrivateProfileString FSQLWritePrivateProfileString = nullptr;
    using _SQLReadFileDSN = int32_t (*)(const char *, const char *, const char *, char *, uint16_t, uint16_t *);
    using _SQLWriteFileDSN = int32_t (*)(const char *, const char *, const char *, const char *);
    _SQLReadFileDSN FSQLReadFileDSN = nullptr;
    _SQLWriteFileDSN FSQLWriteFileDSN = nullptr;

    // iODBC falls back to "both" after every installer call, so an operation
    // made of several calls reads the caller's selection once and selects it
    // again before each call; without SQLGetConfigMode there is nothing to
    // select. False when the installer refused the selection.
    using _SQLGetConfigMode = int32_t (*)(uint16_t *);
    _SQLGetConfigMode FSQLGetConfigMode = nullptr;

    // Writes: built as requests and made here or in the writer child.
    bool RunWrite(TInstallerWriteRequest Request);
    TInstallerWriteAnswer RunInWriterChild(const TInstallerWriteRequest &Request);
    // CollectErrors: the library's error records go into the answer (the
    // child's way); otherwise they stay in the library to be read there.
    TInstallerWriteAnswer PerformWrite(const TInstallerWriteRequest &Request, bool CollectErrors);
    TInstallerWriteAnswer WriteDirectly(const TInstallerWriteRequest &Request, bool CollectErrors);
    TInstallerWriteAnswer WriteThroughPaddedCopy(const TInstallerWriteRequest &Request, const QString &Target,
                                                 const QByteArray &Text, int Padding, bool CollectErrors);
    std::vector<TInstallerError> ReadLibraryErrors();
    bool ReadLibraryError(uint16_t iError, uint32_t &ErrorCode, QString &Msg);
    QString FWriterProgram;
    std::unique_ptr<TInstallerWriterChild> FWriter;
    // The error records of the last failed write; they answer
    // GetInstallerError until the next call of the library.
    std::optional<std::vector<TInstallerError>> FWriteErrors;

    std::optional<uint32_t> CurrentConfigMode();
    bool SelectConfigMode(std::optional<uint32_t> Mode);

    // One whole profile string (Entry) or key list (Entry null), read again
    // with a larger buffer as long as the installer fills the buffer.
    // Chunks read until one is empty or, with Listed, until the next
    // continuation key is not in Listed.
    QString ReadParamValue(const QString &Section, const QString &Key, const QString &FileName,
                           const QStringList *Listed);
    QByteArray ReadProfileString(const QByteArray &Section, const char *Entry, const QString &FileName,
                                 std::optional<uint32_t> Mode);
    // Section null lists the file's sections.
    QByteArray ReadProfileString(const char *Section, const char *Entry, const QString &FileName,
                                 std::optional<uint32_t> Mode);
    bool WriteProfileString(const QByteArray &Section, const QByteArray &Entry, const char *Text);
    void RemoveContinuationKeysFrom(const QByteArray &Section, const QByteArray &Key, int Number,
                                    std::optional<uint32_t> Mode);
};

// A driver's setup library and its "ConfigDSNW", which takes characters of
// the size of the driver manager it was built for.
class TODBCSetup : public TODBCLibLoader
{
public:
    explicit TODBCSetup(int WideCharSize = DriverManagerInUse().WideCharSize) : FWideCharSize(WideCharSize) { }

    // False when the library cannot be loaded or the routine answers 0.
    bool ConfigDSN(uintptr_t hwndParent, uint16_t fRequest, const QString &Driver, const QString &Attributes);

protected:
    void DoInitLibrary() override;
    QString DefaultLibraryName() override;
    QString DefaultLibraryPath() override;

private:
    using _ConfigDSN = int32_t (*)(uintptr_t, uint16_t, const void *, const void *);
    _ConfigDSN FConfigDSNW = nullptr;
    int FWideCharSize;
};
