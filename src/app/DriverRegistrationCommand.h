#pragma once

#include "dataservice/DSClasses.h"

#include <QStringList>
#include <cstdio>

// quorin-odbc-admin --register-drivers [--system|--user] [--force NAME]...:
// registers every driver section of that odbcinst.ini that iODBC does not
// list, as the Drivers page's Register does (full library paths found in the
// driver folders, a backup first), without a window. One line per driver:
//   registered: SQLite3: Driver = /usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so, ...
// Exit status 0 when every driver found was registered, 1 when one was not.
int RunDriverRegistration(TODBCConfigLocation Location, const QStringList &ForceNames, std::FILE *Out,
                          std::FILE *Err);
