#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

// The program's own state folder: $XDG_STATE_HOME/quorin-odbc-admin, by
// default ~/.local/state/quorin-odbc-admin.
QString QuorinStateFolder();
// Backups of the ODBC files, each named after its file with a time stamp
// behind it ("odbc.ini.20250102-030405").
QString BackupFolder();
// Where a damaged file is copied before it is repaired or replaced.
QString DamagedCopyFolder();

struct TConfigBackup
{
    QString Path;
    QDateTime Modified;
    bool Damaged = false;   // holds NUL bytes itself, so it is no cure
};

// The backups of the file at ConfigPath, newest first.
std::vector<TConfigBackup> FindBackups(const QString &ConfigPath);

// Content with every NUL byte taken out; nothing else changes.
QByteArray WithoutNulBytes(const QByteArray &Content);

// The repaired text of the file at Path, for the user to see before it is
// written.
bool ReadRepaired(const QString &Path, QByteArray &Repaired, QString &Error);

// Copies the damaged file into DamagedCopyFolder(), then writes Content in
// its place (a new file renamed over it, with the old one's permissions), so
// the file is never half written. CopyPath receives where the copy went.
bool ReplaceDamagedFile(const QString &Path, const QByteArray &Content, QString &CopyPath,
                        QString &Error);
