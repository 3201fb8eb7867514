#pragma once

#include "dataservice/DSClasses.h"

#include <QStringList>
#include <cstdio>

// quorin-odbc-admin --register-drivers: registers, without a window, every
// driver section of Location's odbcinst.ini that iODBC does not list and whose
// library can work with iODBC, as the Drivers page's Register All does (full
// library paths found in the driver folders, a backup first). One line per
// driver on Out:
//   registered: SQLite3: Driver = /usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so, ...
//   skipped: SQLite: library libsqliteodbc.so not found in ...
//   skipped: PostgreSQL Unicode: Built for 2-byte wide characters: use psqlodbca.so
// A driver named in ForceNames is registered despite its skip reason, unless
// it has no library to name. Errors go to Err as "error: ...".
// Exit code 0 when nothing failed (skips are not failures), 1 when a write
// failed, a forced driver could not be registered or a forced name is no
// driver section of that file.
// NoBackup: write even when no backup copy can be taken (--no-backup).
int RunDriverRegistration(TODBCConfigLocation Location, const QStringList &ForceNames, std::FILE *Out, std::FILE *Err,
                          bool NoBackup = false);
