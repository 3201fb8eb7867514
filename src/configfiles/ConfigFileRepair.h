#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

// Where a damaged file is copied before it is repaired or replaced: beside
// the backup folder (ConfigFiles.h), so that it is never offered as a backup.
QString DamagedCopyFolder();

struct TConfigBackup
{
    QString Path;
    QDateTime Modified;
    bool Damaged = false;   // holds NUL bytes itself, so it is no cure
};

// The backups of the file at ConfigPath (ConfigBackup::BackupsOf), newest first.
std::vector<TConfigBackup> FindBackups(const QString &ConfigPath);

// Content with every NUL byte taken out; nothing else changes.
QByteArray WithoutNulBytes(const QByteArray &Content);

// The file at Path as it is (Damaged) and its repaired text, for the user to
// see before it is written.
bool ReadRepaired(const QString &Path, QByteArray &Damaged, QByteArray &Repaired, QString &Error);

// Writes Content in place of the file at Path (a link's target), through a
// new file renamed over it with the old one's permissions and owner, so the
// file is never half written; read back afterwards.
bool ReplaceFileContent(const QString &Path, const QByteArray &Content, QString &Error);

// Under the file's lock (TConfigFileLock): when the file still holds Expected
// (what the user chose from), keeps it in DamagedCopyFolder() and writes
// Content in its place as ReplaceFileContent does. CopyPath receives where
// the copy went.
bool ReplaceDamagedFile(const QString &Path, const QByteArray &Expected, const QByteArray &Content, QString &CopyPath,
                        QString &Error);
