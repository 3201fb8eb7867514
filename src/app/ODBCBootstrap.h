#pragma once

#include <QString>

// Makes sure the user's own ODBC data-source file exists before any window
// does, so the installer library has a user-level file to read and write.
// Runs once at start-up; every failure is silent.
void EnsureUserODBCFile();

// The same for an explicit layout below the home folder: Folder relative to
// HOME (empty: the file sits in HOME itself) and the file's name inside it.
void EnsureUserODBCFile(const QString &Folder, const QString &FileName);
