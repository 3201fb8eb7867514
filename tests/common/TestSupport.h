#pragma once

#include <QProcessEnvironment>

#include "odbc/Exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace TestSupport {

// The message of the Exception that Action raises, or a marker text.
inline QString RaisedMessage(const std::function<void()> &Action)
{
    try {
        Action();
    } catch (const Exception &E) {
        return E.Message();
    } catch (...) {
        return QStringLiteral("<other exception>");
    }
    return QStringLiteral("<nothing raised>");
}

// Sets an environment variable for one scope; an empty value unsets it. The
// old value (or its absence) comes back at the end of the scope.
class TScopedEnv
{
public:
    TScopedEnv(const char *Name, const QByteArray &Value);
    ~TScopedEnv();
    TScopedEnv(const TScopedEnv &) = delete;
    TScopedEnv &operator=(const TScopedEnv &) = delete;

private:
    QByteArray FName;
    QByteArray FOld;
    bool FWasSet;
};

// Ends the test program (SIGALRM) when the scope lasts longer than Seconds:
// a call that would block for ever (a FIFO opened for reading, a read that
// never ends) fails the test instead of stalling the run.
class THangGuard
{
public:
    explicit THangGuard(unsigned Seconds);
    ~THangGuard();
    THangGuard(const THangGuard &) = delete;
    THangGuard &operator=(const THangGuard &) = delete;
};

// Runs the event loop until a pass over it delivers nothing: every queued
// call, posted event, deferred delete and timer due by then has been
// handled, and the loop has reached its idle point (action updates) at least
// once. A timer due later is not waited for. Fails the test when the loop is
// still busy after ten seconds.
void waitForIdle();

// Puts at Path what a reader of files must never wait on: for Kind "fifo"
// a FIFO (opening it for reading blocks), for "device" a link to /dev/zero
// (reading it never ends). False when it could not be made, or for another
// Kind.
bool MakeSpecialFile(const QString &Path, const QString &Kind);

// The build tree, where the tests' own fake libraries are built.
QString binaryDir();

// The permission bits of Path, or 0xFFFF, which no
// file's bits are, when it cannot be looked at.
unsigned FileMode(const QString &Path);

// A SQLite3 database "data.db" in Folder with one table, so that a
// connection has something real to open; its path.
QString MakeSQLiteDatabase(const QString &Folder);

// A command as a script over ssh runs it: no display, no platform plugin
// chosen, and (when PathFolder is given) nothing on PATH but that folder.
struct TCommandRun
{
    int ExitCode = -1;   // -1: it crashed or did not end within a minute
    QString Out;
    QString Err;
};
TCommandRun RunCommand(const QString &Program, const QStringList &Arguments, const QString &PathFolder = QString());
// Program in Environment, given LimitMs to end (ExitCode -1 after that).
TCommandRun RunProcess(const QString &Program, const QStringList &Arguments, const QProcessEnvironment &Environment,
                       int LimitMs = 60000);

}   // namespace TestSupport
