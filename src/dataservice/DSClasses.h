#pragma once

#include "configfiles/ConfigFileCheck.h"
#include "configfiles/ConfigFiles.h"
#include "configfiles/DamagedFileMask.h"
#include "dataservice/ConfigReader.h"
#include "isolation/ConnectInProcess.h"
#include "isolation/IsolatedChild.h"
#include "odbc/ODBC_Classes.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One driver registered with the driver manager.
struct TODBCDriver
{
    QString Name;
    QString FileName;
    QString SetupFileName;
    QString Version;
    // False for a driver section of an odbcinst.ini that [ODBC Drivers] does
    // not name: iODBC does not list it, the Drivers page shows it greyed.
    bool Registered = true;
    // The odbcinst.ini that holds the section (user first, as iODBC reads).
    TODBCConfigLocation Location = clSystem;
};

// The text before the first "=" of a "key=value" entry, and the text after it.
QString ParamKeyword(const QString &Entry);
QString ParamValue(const QString &Entry);

// A driver's section of an odbcinst.ini, its "key=value" entries in file order.
struct TDriverSection
{
    QString Name;
    TODBCConfigLocation Location = clSystem;
    QStringList Params;

    QString Value(const QString &Key) const;
    void SetValue(const QString &Key, const QString &Value);
};

struct TDriverRegistration;
struct TRegistrationResult;

// One data source. Params holds "key=value" entries in the order read or
// added, values in their quoted connection-string form; the description is
// kept apart.
class TDataSourceName
{
public:
    QString Name;
    TODBCConfigLocation Location = clUser;
    QString Description;
    QString DriverName;
    QStringList Params;

    void Assign(const TDataSourceName &Source);
    void AddParam(const QString &Name, const QString &Value);
};

class TConfigFileLock;
class TDeferredReports;
namespace ChangeJournal {
class TPendingChange;
}

// What a change does when the backup folder cannot be trusted (a link, not
// a folder, another user's, open to others).
enum class TBackupPolicy : uint8_t {
    Ask,      // the window: the user says whether to go on without a backup
    Refuse,   // the command line: nothing is changed
    None      // --no-backup: no copy is taken at all
};

// One action's change of one configuration file, from TDataService::
// BeginFileChange to its end: other runs of the program wait for the file
// meanwhile (TConfigFileLock), and boxes with only OK wait until the lock
// has gone. Keep it to the writes: never across anything that waits for the
// user. Empty (false) when the change could not begin.
class TFileChange
{
public:
    TFileChange();
    TFileChange(TFileChange &&) noexcept;
    TFileChange &operator=(TFileChange &&) noexcept;
    ~TFileChange();

    explicit operator bool() const { return FLock != nullptr; }
    const QString &File() const;
    // Whether a program that does not take the lock changed the file since
    // this run last wrote it (or began).
    bool ChangedElsewhere() const;
    // After the writes: the file still holds what this run left in it, or
    // false with Error naming the file.
    bool Confirm(QString &Error) const;
    // The same, the error shown (once the lock has gone).
    bool Confirm() const;
    // The lock goes now, and waiting boxes are shown.
    void End();

private:
    friend class TDataService;
    std::unique_ptr<TDeferredReports> FMessages;
    std::unique_ptr<TConfigFileLock> FLock;
    // Ends before the lock: no other run may find it meanwhile.
    std::unique_ptr<ChangeJournal::TPendingChange> FPending;
    // The file did not exist when the change began: made by iODBC as this
    // process, it goes to the home's owner when root made it in a home.
    bool FMissingAtStart = false;
};

using TDriverList = std::vector<std::unique_ptr<TODBCDriver>>;
using TDataSourceList = std::vector<std::unique_ptr<TDataSourceName>>;

// How much of each data source a list load reads: every key, or only what a
// list page shows (name, driver, location and description, no Params).
enum class TDataSourceLoad : uint8_t { Full, Description };

// The one way the user interface reads and writes the ODBC catalogue. Both
// access clients exist from first use until Release, which every user action
// ends with.
class TDataService
{
public:
    TDataService();
    ~TDataService();

    TDataService(const TDataService &) = delete;
    TDataService &operator=(const TDataService &) = delete;

    TODBCClient &ODBCClient();
    TODBCInst &ODBCInst();
    void Release();
    // The reads of the list pages (names, driver names, descriptions, the
    // driver list, pooling): answered from one read of each file by the
    // program's reader when the installer library is iODBC's, whose answers
    // the reader gives; by the installer itself otherwise. Writes, and what
    // Configure opens, always go through the installer.
    TProfileReader &ListReads();
    // The reader over the files as the last check found them.
    TConfigReader &FileReader();
    // Whether ListReads answers from the files: known from the driver
    // manager chosen, the installer loaded to know only when a test named
    // another library.
    bool ListsReadFromFiles();
    // Test seam: with false the list pages ask the installer even when it is
    // iODBC's, so that a test can set the two side by side.
    void SetFileReaderForTesting(bool Enabled) { FFileReaderEnabled = Enabled; }
    // Whether each client currently exists (for tests and assertions).
    bool HasODBCClient() const { return FODBCClient != nullptr; }
    bool HasODBCInst() const { return FODBCInst != nullptr; }
    // Test seam: library names given to every client created from now on
    // (empty keeps the client's own default). Lets a test put a fake or a
    // missing library under the service across Release.
    void SetLibraryNamesForTesting(const QString &DriverManager, const QString &Installer);

    // Filled only by LoadDrivers; the driver list frame sorts it in place.
    TDriverList Drivers;
    // While one lives, LoadDrivers reads the drivers once and later calls
    // keep that list: for the start-up, where four pages each need it and
    // nothing writes in between (a read costs some 4 ms a page). Nests.
    class TDriversReadOnce
    {
    public:
        explicit TDriversReadOnce(TDataService &Service);
        ~TDriversReadOnce();
        TDriversReadOnce(const TDriversReadOnce &) = delete;
        TDriversReadOnce &operator=(const TDriversReadOnce &) = delete;

    private:
        TDataService &FService;
    };

    void LoadDrivers();
    // Every driver LoadDrivers lists with its library file (its Driver
    // key), for a page that marks the drivers its rows name. Where the
    // driver manager chosen is iODBC with its own libraries, read from the
    // files without loading either: a start-up page needs no library.
    std::vector<std::pair<QString, QString>> DriverLibraries();
    void LoadDataSources(TODBCConfigLocation Location, TDataSourceList &List,
                         TDataSourceLoad Load = TDataSourceLoad::Full);
    // Names and driver names only: every data source of Location, one row
    // each, in the order the file lists them. The rest costs a file read per
    // key, so a list page fills it in later with LoadDataSourceSummary.
    void LoadDataSourceNames(TODBCConfigLocation Location, TDataSourceList &List);
    // What a list page shows of a record from LoadDataSourceNames: the
    // description, and the driver name when the enumeration did not give it.
    void LoadDataSourceSummary(TDataSourceName &DataSource);
    void LoadUserDataSources(TDataSourceList &List);
    void LoadSystemDataSources(TDataSourceList &List);
    // The description apart in Description, as the editor shows it, or among
    // the other keys in Params where the file has it, so that a section can
    // be written back in its own order.
    enum class TDescriptionPlace : uint8_t { Apart, AmongKeys };
    void LoadDataSourceParams(TDataSourceName &DataSource, TDescriptionPlace Place = TDescriptionPlace::Apart);

    bool SQLSetConfigMode(TODBCConfigLocation Location);
    bool SQLSetConfigMode(uint16_t Request);

    bool SaveDataSourceToSysInfo(const TDataSourceName &DataSource);
    // Writes only what Edited changes in Original, a data source of the same
    // name and location as read: changed and added keys, removed keys, the
    // description. Nothing at all when nothing changed, so the file stays as
    // it was, comments and all.
    bool UpdateDataSource(const TDataSourceName &Original, const TDataSourceName &Edited);
    // The read-back after a write: Location's file holds a section of
    // DataSource's name with its keys and description (description apart
    // or among the keys), in any order. The Driver key, which the installer
    // writes itself, is left out, and so are blanks at either end of a
    // value, which iODBC drops as it reads.
    bool DataSourceReadsBackAs(const TDataSourceName &DataSource);
    // A change of a configuration file cut off before it ended (the
    // program killed while it wrote) is undone: see ChangeJournal in configfiles/ConfigFiles.h.
    // BeginFileChange does so for its file; this for the four files iODBC
    // reads, at start-up. The user is told what was put back.
    void RecoverInterruptedChanges();
    // A section of that name with any key in it, or the name listed in
    // [ODBC Data Sources].
    bool DataSourceExists(const QString &Name, TODBCConfigLocation Location);
    // Begins an action's change of File: waits for other runs of the
    // program (TConfigFileLock), then copies the file into the backup folder
    // (configfiles/ConfigFiles.h) as the backup policy says; the action then reads what it
    // needs again, as the file is now. Empty, with Error, when it cannot
    // begin: nothing was changed. Quiet asks nothing (an unusable backup
    // folder refuses). Nested in a change of the same file, it only nests
    // the lock.
    TFileChange BeginFileChange(const QString &File, QString &Error, bool Quiet = false);
    // The same for Location's odbc.ini, the reason shown when it cannot.
    TFileChange PrepareWrite(TODBCConfigLocation Location);
    void SetBackupPolicy(TBackupPolicy Policy) { FBackupPolicy = Policy; }
    TBackupPolicy BackupPolicy() const { return FBackupPolicy; }
    // Every write of a configuration file goes through here, under the
    // file's lock (the change's, or one for this write alone). When a
    // program that does not take the lock wrote the file since this run
    // last did, Write is not called: false, and the reason is what
    // CheckLastError, InstallerMessage and TakeWriteProblem report.
    bool WriteGuarded(const QString &File, const std::function<bool()> &Write);
    // Why the last write was refused before it reached the installer; empty
    // when it was not. Cleared by taking it.
    QString TakeWriteProblem();
    static QString ChangedElsewhereText(const QString &File);
    // Test seam: called after each write through WriteGuarded, once the write
    // is noted, as if another program wrote the file just then.
    void SetAfterWriteHookForTesting(std::function<void(const QString &File)> Hook);
    // After a successful write of a data source holding a password into the
    // per-user file: the file is made readable by its owner only if others
    // could read it, and the user is told so.
    void ProtectPasswordFile(const TDataSourceName &DataSource);
    bool SaveDataSource(const TDataSourceName &DataSource, uint16_t Request, uintptr_t ParentWindow);
    bool SaveQuorinDataSource(const TDataSourceName &DataSource, uint16_t Request, uintptr_t ParentWindow);
    bool DeleteDataSource(const QString &Name, uint16_t Request);
    QString GetSetupFileName(const QString &DriverName) const;

    // Drivers (see DSDrivers.h). The driver sections of both odbcinst.ini
    // files that iODBC does not list, as unregistered TODBCDriver records.
    void LoadUnregisteredDrivers(TDriverList &List);
    // The configuration whose odbcinst.ini holds Name's section (user
    // first); nullopt when neither does.
    std::optional<TODBCConfigLocation> DriverLocation(const QString &Name);
    // The keys of driver Name's section in Location's odbcinst.ini, false
    // when there is no such section.
    bool LoadDriverSection(const QString &Name, TODBCConfigLocation Location, TDriverSection &Section);
    // What registering Name would write (full library paths found, or why
    // it cannot be registered) and whether the library can work with iODBC
    // (the driver check, run in the connection test's child); writes nothing.
    TDriverRegistration PlanRegistration(const QString &Name, TODBCConfigLocation Location);
    // Writes Plan as its Step(Force) says: "Name = Installed" in
    // [ODBC Drivers] and the full paths it found, after a backup; every
    // other key and section stays as it is. Shows nothing: the caller
    // reports the result.
    TRegistrationResult RegisterDriver(const TDriverRegistration &Plan, bool Force);
    // A new driver: its section and its line in [ODBC Drivers]. Refused
    // (with a message) when the name or a key cannot be written or a driver
    // of that name is in that file already.
    bool AddDriver(const TDriverSection &Section);
    // Only what Edited changes in Original (same name and file).
    bool UpdateDriver(const TDriverSection &Original, const TDriverSection &Edited);
    // The section and its line in [ODBC Drivers]; the file is read back to
    // make sure both are gone.
    bool RemoveDriver(const QString &Name, TODBCConfigLocation Location);
    // What iODBC's registration does to the other driver manager that reads
    // the same files: unixODBC lists [ODBC Drivers] as a driver named "ODBC
    // Drivers". Empty when that other one is not installed or needs the
    // section itself. DriverListNotice says it of the files as they are
    // (empty when neither holds the section); RegistrationSideEffect before
    // Register writes it.
    QString DriverListNotice();
    static QString RegistrationSideEffect();
    // User and system data sources whose driver is Name, as "name (user)".
    QStringList DataSourcesUsingDriver(const QString &Name);

    // The damaged files among those Part is read from, checked now (a file
    // is read again only when it changed). Frames ask before each action and
    // show these instead of calling on.
    std::vector<TFileCondition> DamagedFiles(TCataloguePart Part);

    // While one lives, the files are checked before the first library call
    // and not again. For a run of reads with nothing in between that waits
    // for the user, such as a page filling its rows: checking the four files
    // before each read costs a fifth of the time the reads take. Nests.
    class TSingleCheck
    {
    public:
        explicit TSingleCheck(TDataService &Service);
        ~TSingleCheck();
        TSingleCheck(const TSingleCheck &) = delete;
        TSingleCheck &operator=(const TSingleCheck &) = delete;

    private:
        TDataService &FService;
    };

    bool CheckLastError(bool Quiet);
    // The installer's first error record, for a caller that reports a failed
    // write in a message of its own; Fallback when there is none.
    QString InstallerMessage(const QString &Fallback);
    // CheckLastError for a failed write of Location's file, with what the
    // program knows of why (the file and the rights it needs) added.
    bool CheckLastWriteError(TODBCConfigLocation Location);

    // Test Connection. The attempt runs in a child process (TIsolatedChild),
    // so that a driver that crashes or never returns cannot take the program
    // with it. TestConnection waits for the answer (no user input meanwhile)
    // and raises every failure with its message for the user.
    bool TestConnection(const TDataSourceName &DataSource);
    bool TestConnection(const TDataSourceName &DataSource, TConnectionInfo &Info);
    // The same in two steps, for a caller that shows progress and offers
    // Cancel: start, wait for Finished, then take the answer (raises as above).
    std::unique_ptr<TIsolatedChild> StartConnectionTest(const TDataSourceName &DataSource);
    // The same attempt through Manager, which may be the driver manager not
    // in use: its own child, its own library, its own rules for the driver.
    std::unique_ptr<TIsolatedChild> StartConnectionTest(const TDataSourceName &DataSource,
                                                        const TDriverManager &Manager);
    // The installed driver manager other than the one in use, which Test
    // Connection asks too; null when it is not installed.
    static const TDriverManager *SecondDriverManager();
    // One driver manager's part of the answer: "unixODBC: connected
    // (programs such as pyodbc use this)." or why it did not connect.
    static QString DriverManagerAnswer(const TDriverManager &Manager, bool Connected, const QString &Failure);
    TConnectionInfo ConnectionTestAnswer(const TIsolatedChild &Test, const TDataSourceName &DataSource);
    // "Connection successful" and what the driver told about itself.
    static QString ConnectionSuccessText(const TConnectionInfo &Info);
    // The child program, unless a test names another: where the install puts
    // it (a folder of helper programs, relative to the executable's folder;
    // the executable's own folder in a macOS bundle), else beside the
    // executable, as in the build tree.
    static QString ConnectionTestProgram();
    // The same for an executable in ProgramFolder.
    static QString ConnectionTestProgramFor(const QString &ProgramFolder);
    static void SetConnectionTestProgramForTesting(const QString &Path);
    // The program every installer write runs in, so that a crash of the
    // installer library cannot take the program with it: beside the
    // connection test's child. Empty when it is not there (a test's own
    // folder): writes are then made in this process.
    static QString InstallerWriterProgram();
    static void SetInstallerWriterProgramForTesting(const QString &Path);
    void SetConnectionTestLimitForTesting(int Seconds);

    // A driver that ignores its login time-out still gets this long.
    static constexpr int ConnectionTestLimitSeconds = ::LoginTimeoutSeconds + 10;

    // The texts handed to a setup library and to the driver manager; public so
    // that their exact form can be checked.
    static QString BuildAttributeList(const TDataSourceName &DataSource, uint16_t Request);
    static QString BuildConnectionString(const TDataSourceName &DataSource);

private:
    void LoadDataSourceDescription(TProfileReader &Reads, TDataSourceName &DataSource);
    void ReadMissingDriverName(TProfileReader &Reads, TDataSourceName &DataSource);
    void ReadDataSourceParams(TProfileReader &Reads, TDataSourceName &DataSource, TDescriptionPlace Place);
    // The driver-manager client with its library loaded, without the
    // environment (allocating one reads both odbc.ini files).
    TODBCClient &DriverManager();
    // The driver list read from the files as iODBC's driver manager reads
    // it: when both libraries are iODBC's.
    bool DriversReadFromFiles();
    // Both would read from the files: iODBC chosen, its own libraries.
    bool ChosenIODBCReadFromFiles() const;
    bool CheckLastError(bool Quiet, const QString &Hint);
    TFileChange PrepareDriverWrite(TODBCConfigLocation Location, bool Quiet = false);
    bool WriteDriverKey(TODBCConfigLocation Location, const QString &Section, const QString &Key, const QString *Value);
    QStringList DriverSectionNames(TProfileReader &Reads, TODBCConfigLocation Location);
    bool ReadDriverSection(TProfileReader &Reads, const QString &Name, TODBCConfigLocation Location,
                           TDriverSection &Section);
    // Location's odbcinst.ini holds iODBC's [ODBC Drivers].
    bool HasDriverList(TODBCConfigLocation Location);
    bool WriteValue(const TDataSourceName &DataSource, const QString &Key, const QString &Value);
    bool RemoveValue(const TDataSourceName &DataSource, const QString &Key);
    QString CrashText(int Signal, const QString &DriverName);

    // iODBC never gets a damaged file. Before any library call every damaged
    // file's variable points at an empty file for the rest of the action
    // (allocating the environment alone reads both odbc.ini files, and a NUL
    // byte in one makes that loop for ever); an operation that needs a
    // damaged file raises instead of reading or writing that empty file.
    void GuardConfiguration();
    void RequireSound(TCataloguePart Part);

    TConfigurationCheck FConfigurationCheck;
    // The files as the last guard found them, before it masked any.
    std::vector<TFileCondition> FGuardedConditions;
    int FSingleCheckDepth = 0;
    int FDriversReadOnceDepth = 0;
    bool FDriversReadInScope = false;
    bool FCheckedInSingleCheck = false;
    // Points the driver manager away from damaged files until the next check.
    TDamagedFileMask FMask;

    // Library path (as found) and the driver that names it, for data
    // sources whose Driver key is a path; read when first needed, until the
    // release.
    std::optional<std::vector<std::pair<QString, QString>>> FDriverLibraries;
    std::unique_ptr<TODBCClient> FODBCClient;
    std::unique_ptr<TODBCInst> FODBCInst;
    TConfigReader FFileReader;
    bool FFileReaderEnabled = true;
    // Whether the loaded libraries are iODBC's, known until Release.
    std::optional<bool> FInstallerIsIODBC;
    std::optional<bool> FDriverManagerIsIODBC;
    QString FTestDriverManagerName;
    QString FTestInstallerName;
    int FConnectionTestLimitSeconds = ConnectionTestLimitSeconds;
    TBackupPolicy FBackupPolicy = TBackupPolicy::Ask;
    QString FWriteProblem;
    // What the user agreed to go on without a backup for, until Release.
    QString FNoBackupAgreedFor;
    std::function<void(const QString &)> FAfterWriteHook;
};

// The one data service; empty until the start-up creates it.
extern TDataService *DataService;
