#pragma once

#include <cstdio>

// quorin-odbc-admin --register-drivers [--system|--user]: registers every
// driver section of that odbcinst.ini (system by default) that iODBC does not
// list, as the Drivers page's Register does (full library paths found in the
// driver folders, a backup first), without a window. One line per driver:
//   registered: SQLite3: Driver = /usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so, ...
//   not registered: SQLite: not registered: library libsqliteodbc.so not found in ...
// Exit code 0 when every driver found was registered, 1 when one was not,
// 2 for an unknown option.
bool WantsDriverRegistration(int argc, char *argv[]);
int RunDriverRegistration(int argc, char *argv[], std::FILE *Out);
