#pragma once

#include "dataservice/DSClasses.h"
#include "dataservice/Outcome.h"

#include <QString>
#include <memory>
#include <vector>

// File data sources: ".dsn" files in one folder, each holding its keys in an
// [ODBC] section, read and written through the installer library and
// connected with FILEDSN=<path>.

// The folder iODBC reads file data sources from: FILEDSNPATH when set (then
// nothing written to odbcinst.ini changes it), else FileDSNPath of the
// [ODBC] section of odbcinst.ini (the user's file first, then the system's),
// else iODBC's built-in folder.
struct TFileDSNFolder
{
    QString Path;
    bool FixedByEnvironment = false;
};

// One ".dsn" file of the folder. Problem is empty for a usable file data
// source and says why otherwise (unreadable, not text, no [ODBC] section).
struct TFileDataSource
{
    QString Name;       // the file name without ".dsn"
    QString FileName;   // the whole path
    QString DriverName;
    QString Description;
    QString Problem;
};

using TFileDataSourceList = std::vector<std::unique_ptr<TFileDataSource>>;

// The section every file data source keeps its keys in.
inline const QString FileDSNSection = QStringLiteral("ODBC");

TFileDSNFolder GetFileDSNFolder(TDataService &Service);
// Writes Folder as FileDSNPath into the [ODBC] section of the user's
// odbcinst.ini, the file iODBC reads first (the system's under unixODBC,
// whose installer writes no other); the outcome says why it failed.
TOutcome SetFileDSNFolder(TDataService &Service, const QString &Folder);

// What keeps Folder from taking new files, as the message naming it; empty
// when files can be written there. Missing tells that it does not exist.
QString FindFileDSNFolderProblem(const QString &Folder, bool &Missing);
// Creates Folder with its parents; the message says why not otherwise.
TOutcome CreateFileDSNFolder(const QString &Folder);

// "<Folder>/<Name>.dsn"; a name already ending in ".dsn" (any case) keeps it,
// as iODBC names the file.
QString FileDSNPath(const QString &Folder, const QString &Name);
bool FileDataSourceExists(const QString &Folder, const QString &Name);

// Every ".dsn" file of Folder; a missing folder lists none.
void LoadFileDataSources(TDataService &Service, const QString &Folder, TFileDataSourceList &List);
// Name, driver, description and the other keys of a file data source, values
// in their connection-string form as for the data sources of odbc.ini. False
// when the file cannot be read as one; the outcome says why.
TOutcome LoadFileDataSourceParams(TDataService &Service, const QString &FileName, TDataSourceName &Record);

// Writes After into Folder. With Before (the record as loaded) only what
// changed is written and keys no longer there are removed, so a save without
// changes leaves the file untouched; a new name renames the file first.
// Without Before a new file is made whole beside the target and then moved
// over it, so a failed write leaves nothing half-written. A file holding a
// password is readable by its owner only. The outcome says why it failed.
TOutcome SaveFileDataSource(TDataService &Service, const QString &Folder, const TDataSourceName *Before,
                            const TDataSourceName &After);
TOutcome DeleteFileDataSource(const QString &FileName);
