#pragma once

#include <QByteArray>

// The system odbcinst.ini as Debian's libsqliteodbc and odbc-postgresql
// packages leave it: bare library names, no [ODBC Drivers] list.
inline const QByteArray DebianOdbcinst = "[PostgreSQL ANSI]\n"
                                         "Description=PostgreSQL ODBC driver (ANSI version)\n"
                                         "Driver=psqlodbca.so\n"
                                         "Setup=libodbcpsqlS.so\n"
                                         "Debug=0\n"
                                         "CommLog=1\n"
                                         "UsageCount=1\n"
                                         "\n"
                                         "[PostgreSQL Unicode]\n"
                                         "Description=PostgreSQL ODBC driver (Unicode version)\n"
                                         "Driver=psqlodbcw.so\n"
                                         "Setup=libodbcpsqlS.so\n"
                                         "Debug=0\n"
                                         "CommLog=1\n"
                                         "UsageCount=1\n"
                                         "\n"
                                         "[SQLite]\n"
                                         "Description=SQLite ODBC Driver\n"
                                         "Driver=libsqliteodbc.so\n"
                                         "Setup=libsqliteodbc.so\n"
                                         "UsageCount=1\n"
                                         "\n"
                                         "[SQLite3]\n"
                                         "Description=SQLite3 ODBC Driver\n"
                                         "Driver=libsqlite3odbc.so\n"
                                         "Setup=libsqlite3odbc.so\n"
                                         "UsageCount=1\n";
