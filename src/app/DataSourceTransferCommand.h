#pragma once

#include "app/CommandLine.h"

#include <cstdio>

// Data sources to and from template files without a window, for scripts and
// configuration-management tools:
//   quorin-odbc-admin --export [--user|--system] [--include-passwords] [NAME...] FILE
//   quorin-odbc-admin --import [--user|--system] [--replace] [--no-backup] FILE
// One line per data source on Out ("exported: Sales", "imported: Sales (new)"),
// errors on Err. Exit status 0 when everything was done, 1 when anything
// failed (an import then leaves the file as it was).
int RunDataSourceTransfer(const TCommandLine &Options, std::FILE *Out, std::FILE *Err);
