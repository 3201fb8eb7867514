#pragma once

#include "app/CommandLine.h"

#include <cstdio>

// quorin-odbc-admin --list [--user|--system|--drivers|--file-dsn]: one line
// per entry on Out, fields separated by tabs, in the order the page shows
// them:
//   data sources:       name, driver, description
//   drivers:            name, library file, status ("OK", "Not registered",
//                       "Library not found", ...)
//   file data sources:  name, driver, description (for a file that is
//                       no usable data source: why, with no driver)
// Errors on Err. Exit status 0, or 1 when the list could not be read.
int RunList(TListSubject Subject, std::FILE *Out, std::FILE *Err);
