#pragma once

#include "dataservice/DSClasses.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// Data-source templates: the odbc.ini form that iODBC reads and that
// unixODBC's "odbcinst -i -s -f" installs from:
//
//   [Sales]
//   Driver      = PostgreSQL ANSI
//   Description = Sales figures
//   Servername  = db.example.com
//
// Driver names the driver as odbcinst.ini lists it (the installer puts the
// library path in the written section itself). Values stand whole on one
// line, however long; the installer splits them into continuation keys when
// it writes them.
namespace DSTemplate {

// One data source of a template, with the line its section starts on.
struct TTemplateDataSource
{
    TDataSourceName Record;   // Location is left to the importer
    int Line = 0;
};

// Reads a template strictly: every line is a "[section]", a "key = value"
// inside a section, a comment (";" or "#") or blank; every section names
// its Driver; no section twice. False, with Error naming the line, for
// anything else; nothing is read in part.
bool ParseTemplate(const QByteArray &Text, std::vector<TTemplateDataSource> &DataSources, QString &Error);
// The file must be a plain file of at most MaxTemplateBytes.
bool ReadTemplateFile(const QString &Path, std::vector<TTemplateDataSource> &DataSources, QString &Error);
constexpr qint64 MaxTemplateBytes = 16 * 1024 * 1024;

// The template text of Records. Password values (PWD, Password in any case)
// are left out unless IncludePasswords; the library path a record holds as
// its Driver key is replaced by its driver's name.
QByteArray FormatTemplate(const std::vector<const TDataSourceName *> &Records, bool IncludePasswords);
// Whether any of Records holds a password the template would carry.
bool TemplateHoldsPassword(const std::vector<const TDataSourceName *> &Records, bool IncludePasswords);

// Reads the data sources named in Names (all of Location when empty) with
// every key. False, with Error, when a name is not there.
bool LoadForExport(TDataService &Service, TODBCConfigLocation Location, const QStringList &Names,
                   TDataSourceList &Records, QString &Error);

// What an import did, for its caller to show, and to turn back as one step:
// the sections written and, for each one it replaced, the data source as it
// was before.
struct TImportOutcome
{
    bool Succeeded = false;
    QString Error;
    QStringList Written;
    std::vector<TDataSourceName> ReplacedOriginals;
    // After a failure: the file was put back as it was before the import.
    bool Restored = false;
};

// Why a record cannot be imported into Location, before anything is
// written (empty when it can): a driver that is not installed, a name or key
// the file cannot hold.
QString FindImportProblem(TDataService &Service, const TDataSourceName &Record);

// Writes Records into Location's odbc.ini through the installer, all or
// nothing, under the file's lock (TDataService::BeginFileChange), everything
// read again as the file is then. A data source of the same name is replaced
// only when ReplaceExisting; otherwise the import is refused before anything
// is written. A backup is taken first; when any write fails the file is put
// back exactly as it was, from the content read at the start, unless a
// program that does not take the lock changed it meanwhile: then it is left
// as it is and the error says so. Succeeded only when the file holds every
// record at the end.
TImportOutcome ImportDataSources(TDataService &Service, const std::vector<TDataSourceName> &Records,
                                 TODBCConfigLocation Location, bool ReplaceExisting);

// "<Name> (copy)", or "<Name> (copy 2)" and on, the first that names no data
// source in Location.
QString FreeCopyName(TDataService &Service, const QString &Name, TODBCConfigLocation Location);

}   // namespace DSTemplate
