#pragma once

#include "dataservice/DSClasses.h"
#include "dataservice/DSFileIO.h"

#include <QString>
#include <QStringList>

// The odbc.ini files the data-source pages change, where iODBC finds them
// (ConfigFileCheck.h resolves them as iODBC does).
QString DataSourceFilePath(TODBCConfigLocation Location);

// The odbcinst.ini files the Drivers page changes.
QString DriverFilePath(TODBCConfigLocation Location);

// What a user can be told when a write of Location's file failed and the
// installer's own message says nothing of why: the file (or the folder it
// would be made in) is not writable by this user, and the system file needs
// administrator rights. Empty when the file looks writable.
QString DescribeWriteProblem(TODBCConfigLocation Location);
// The same for Location's odbcinst.ini.
QString DescribeDriverWriteProblem(TODBCConfigLocation Location);

// The program's own folders beside ODBCPlatform::BackupFolder() ("backups",
// "damaged"), opened as FileIO::OpenPrivateFolder does: a link, a file, a
// folder of another user or one that others may open is refused with the
// reason, and a missing one is made, readable by its owner only.
bool OpenStateFolder(const QString &Leaf, FileIO::TPrivateFolder &Folder, QString &Problem);

// Copies of the configuration files, taken before the program changes them,
// in ODBCPlatform::BackupFolder(), readable by their owner only. A copy is
// named after the whole path of its file (percent-encoded) and the time it
// was taken, e.g. "%2Fhome%2Fann%2F.odbc.ini.20261217-101530-123"; the newest
// MaxBackupsPerFile of each file are kept. Copies are made inside the folder
// opened once, with O_EXCL and without following a link, so nothing swapped
// in meanwhile can send them elsewhere.
namespace DSBackup {

constexpr int MaxBackupsPerFile = 20;

// Why copies cannot be kept in the backup folder; empty when they can.
QString FolderProblem();
// Copies File unless it is missing or the newest copy already holds the same
// bytes. False, with Error set, when the copy could not be made.
bool BackUp(const QString &File, QString &Error);
// The copies of File, newest first (full paths); none when the folder is
// missing or cannot be trusted.
QStringList BackupsOf(const QString &File);

} // namespace DSBackup
