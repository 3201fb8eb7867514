#pragma once

#include "odbc/ODBCPlatform.h"

#include <QString>
#include <QStringList>
#include <optional>

// Whose settings a program reads when both odbcinst.ini files (or both
// odbc.ini files) hold them.
enum class TSettingsOrder : uint8_t {
    UserKeyFirst,         // iODBC: key by key, the user's file first
    SystemSectionFirst,   // unixODBC: the first file holding the section, system first, whole
};

// The rules of one driver manager: where its files are, what it lists, where
// it reads tracing and pooling, and which of its faults the program keeps it
// off. Everything that differs between iODBC and unixODBC is here, so that
// the pages ask one object instead of telling the two apart themselves.
// Verified facts behind each rule: platform notes (iODBC), docs/unixodbc.md.
struct TDriverManager
{
    TDriverManagerKind Kind;
    // The word of the command line and the settings: "iodbc", "unixodbc".
    const char *Id;
    // "iODBC", "unixODBC".
    const char *Name;
    // Bytes of one character of its wide ("W") entry points.
    int WideCharSize;

    // Libraries (file names from ODBCPlatform).
    QString DriverManagerLibrary() const { return ODBCPlatform::DriverManagerLibraryName(Kind); }
    QString DriverManagerLibraryPath() const { return ODBCPlatform::DriverManagerLibraryPath(Kind); }
    QString InstallerLibrary() const { return ODBCPlatform::InstallerLibraryName(Kind); }
    QString LibraryFallbackFolder() const { return ODBCPlatform::LibraryFallbackFolder(Kind); }
    // Both libraries can be opened now.
    bool IsInstalled() const;

    // Files.
    QStringList ConfigFileCandidates(TConfigFileRole Role) const
    {
        return ODBCPlatform::ConfigFileCandidates(Kind, Role);
    }
    QStringList ConfigFileVariables(TConfigFileRole Role) const
    {
        return ODBCPlatform::ConfigFileVariables(Kind, Role);
    }
    // The variable that points the library at another file for Role alone,
    // used to keep it off a damaged file; null when there is none.
    const char *FileVariable(TConfigFileRole Role) const;
    QString DefaultFileDSNFolder() const { return ODBCPlatform::DefaultFileDSNFolder(Kind); }
    // The environment variable that names the file data source folder; null
    // when the driver manager reads none.
    const char *FileDSNFolderVariable;

    // Drivers. iODBC lists only the drivers named in [ODBC Drivers];
    // unixODBC every section of odbcinst.ini but [ODBC].
    bool NeedsDriverRegistration;
    // Its driver enumeration (SQLDrivers) delivers every driver; unixODBC's
    // stops after 1,024 bytes of names.
    bool EnumeratesAllDrivers;
    // Its installer reads and writes the user's odbcinst.ini apart from the
    // system's, by configuration mode. unixODBC's reads both as one (the
    // system file's section of a name hides the user file's) and writes
    // every file whose name holds "odbcinst" into the system one.
    bool KeepsDriverFilesApart;
    bool IsDriverSection(const QString &Section) const;
    // Where it finds a library named by a bare file name, in its order;
    // empty when it hands a bare name to the loader without looking.
    QStringList BareLibraryFolders() const;
    // The library FileName names as this driver manager finds it: a bare
    // name looked for in BareLibraryFolders(); anything else, and a bare
    // name found nowhere, as it stands.
    QString ResolveLibrary(const QString &FileName) const;

    // Data sources. iODBC lists the names of [ODBC Data Sources] and needs
    // each data source there; unixODBC lists the sections of odbc.ini.
    bool NeedsDataSourceList;
    // A section of odbc.ini that holds settings, never a data source.
    bool IsSettingsSection(const QString &Section) const;
    // SQLRemoveDSNFromIni also removes the name from [ODBC Data Sources].
    bool RemovesDataSourceListEntry;
    // SQLWriteDSNToIni writes the driver's library path as Driver (iODBC
    // looks it up); unixODBC writes the name it is given.
    bool WritesLibraryPath;

    // Tracing: Trace and TraceFile in [ODBC] of TraceIniFile.
    const char *TraceIniFile;
    TSettingsOrder TraceOrder;
    // Where its trace goes when TraceFile names no file.
    const char *DefaultTraceFile;
    // What "on" is written as.
    const char *TraceOnValue;
    // It replaces $U, $H, $P, $T in TraceFile, and takes "stderr".
    bool ExpandsTraceFileEscapes;

    // Pooling. unixODBC pools for every program when Pooling in [ODBC] of
    // odbcinst.ini says so; iODBC only for a program that asks.
    bool HasPoolingSwitch;
    // CPProbe per driver and Retry Wait in [ODBC Connection Pooling]
    // (iODBC's; unixODBC reads neither as iODBC does).
    bool HasPoolingProbe;
    TSettingsOrder PoolingOrder;

    // Faults the program keeps it off.
    // A NUL byte makes it loop for ever: a damaged file is hidden from it.
    bool HangsOnNulBytes;
    // iODBC 3.52.9's writer overflows its heap at some table sizes
    // (IODBCIniModel.h): writes go through a padded copy there.
    bool HasWriterHeapFault;
    // Longest line it reads whole, in bytes (0: no limit). A longer one is
    // cut, and cut for good at its next write.
    int LongestLine;
    // It answers value reads from a cache of its own that does not see
    // changes made by another process.
    bool CachesReads;
    // A key or section list cut to the buffer keeps only whole names: a list
    // is whole only when it leaves this much room (0: a cut list fills the
    // buffer, which tells).
    int ListRoom;
    // It converts between its narrow and wide sides byte by byte, so text
    // that is not ASCII must reach it on the side the driver speaks.
    bool ConvertsBytewise;
    // A driver built for 2-byte wide characters cannot work with it.
    bool RefusesTwoByteDrivers;

    // Who uses it, for the answer of Test Connection.
    const char *UsedBy;

    // Text for people: "iODBC", "unixODBC".
    QString DisplayName() const { return QString::fromLatin1(Name); }

    static const TDriverManager &Of(TDriverManagerKind Kind);
    // The kind an Id names ("iodbc", "unixodbc", any letter case).
    static std::optional<TDriverManagerKind> FromId(const QString &Id);
    static const TDriverManager &Other(TDriverManagerKind Kind);
};

// The driver manager the program works over: iODBC until chosen otherwise.
const TDriverManager &DriverManagerInUse();
void UseDriverManager(TDriverManagerKind Kind);
// iODBC where it is installed, else unixODBC where it is, else iODBC.
TDriverManagerKind DefaultDriverManager();
