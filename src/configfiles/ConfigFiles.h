#pragma once

#include "odbc/FileIO.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// Which configuration a list, record or operation addresses.
enum TODBCConfigLocation : uint8_t { clSystem = 0, clUser = 1 };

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
// named after the whole path of its file (percent-encoded), the time it was
// taken in UTC and a sequence number counted per file, e.g.
// "%2Fhome%2Fann%2F.odbc.ini.20261217-101530-123Z-000042". They are ordered
// by that number, so a clock set back (daylight saving time ending) never
// makes the newest copy look oldest; copies named by older releases in local
// time ("...odbc.ini.20261217-101530-123") count as older than all of these.
// The newest MaxBackupsPerFile of each file are kept. Copies are made inside
// the folder opened once, with O_EXCL and without following a link, so
// nothing swapped in meanwhile can send them elsewhere.
namespace ConfigBackup {

constexpr int MaxBackupsPerFile = 20;

// Why copies cannot be kept in the backup folder; empty when they can.
QString FolderProblem();
QString FolderPath();
// Copies File unless it is missing or the newest copy already holds the same
// bytes. False, with Error set, when the copy could not be made. CopyPath,
// when given, receives the copy that holds File's bytes now (empty when File
// is missing).
bool BackUp(const QString &File, QString &Error, QString *CopyPath = nullptr);
// The copies of File, newest first (full paths); none when the folder is
// missing or cannot be trusted.
QStringList BackupsOf(const QString &File);

}   // namespace ConfigBackup

// Changes under way, so that one cut off (the program killed, the machine
// stopped, iODBC's writer child ended mid-write, which can leave the file
// empty or cut) is found and undone. When a change begins, after its backup,
// a note naming the file and the backup copy that holds it as it was is
// made in the program's state folder ("journal", beside "backups"); it goes
// again when the change ends, before the file's lock. A note found under the
// file's lock (no other run is changing it then) belongs to a change that was
// cut off: the file is put back as that copy holds it, and how the cut-off
// change left it is kept as a backup copy first. No note without a backup
// (--no-backup, or no usable backup folder): nothing to put back from.
namespace ChangeJournal {

class TPendingChange
{
public:
    // Notes a change of File beginning; Before is the backup copy holding
    // File as it is now, empty when File does not exist. Invalid (no note)
    // when the note cannot be made; the change goes on without it.
    TPendingChange(const QString &File, const QString &Before);
    ~TPendingChange();
    TPendingChange(const TPendingChange &) = delete;
    TPendingChange &operator=(const TPendingChange &) = delete;

private:
    QString FNote;
};

// Under File's lock: when a cut-off change of File left its note, puts File
// back and removes the note. The message for the user (empty when there was
// nothing to do); Restored tells whether the file was changed.
QString RecoverFile(const QString &File, bool &Restored);
// The files with a note left behind, for a check at start-up.
QStringList FilesWithNotes();

}   // namespace ChangeJournal
