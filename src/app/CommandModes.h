#pragma once

#include "app/CommandLine.h"

#include <QString>
#include <cstdio>

// Runs every mode of Options but the window, and returns its exit status.
int RunCommand(const TCommandLine &Options, std::FILE *Out, std::FILE *Err);

// "quorin-odbc-admin: <Reason>" and the usage on Err; the usage-error status.
int ReportUsageError(const QString &Reason, std::FILE *Err);

// "Quorin ODBC Administrator 1.0.0" and a line for iODBC: its version, or
// why it could not be loaded.
QString VersionText();
