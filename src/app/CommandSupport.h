#pragma once

#include "dataservice/DSClasses.h"
#include "dataservice/Report.h"

#include <QString>
#include <cstdio>

// What every mode without a window shares.
namespace CommandSupport {

// Line and a line break, as UTF-8.
void PrintLine(std::FILE *Stream, const QString &Line);

// Fields joined by tabs, each with its tabs and line breaks turned into
// spaces so that one entry stays one line.
QString TabSeparated(const QStringList &Fields);

}   // namespace CommandSupport

// For the life of a command: what the data service reports goes to Err as
// "Caption: text", and a question is answered No. The previous reporter
// comes back however the command ends.
class TCommandMessages
{
public:
    explicit TCommandMessages(std::FILE *Err);
    ~TCommandMessages();
    TCommandMessages(const TCommandMessages &) = delete;
    TCommandMessages &operator=(const TCommandMessages &) = delete;

private:
    TReporterScope FScope;
};

// The data service of one command, set as the program's service while it
// lives and released at its end. With no one to ask, a backup folder that
// cannot be trusted refuses a write, unless NoBackup (--no-backup) says to
// write without a copy.
class TCommandService
{
public:
    explicit TCommandService(bool NoBackup = false);
    ~TCommandService();
    TCommandService(const TCommandService &) = delete;
    TCommandService &operator=(const TCommandService &) = delete;

    TDataService &operator*() { return FService; }
    TDataService *operator->() { return &FService; }

private:
    TDataService FService;
    TDataService *FPrevious;
};
