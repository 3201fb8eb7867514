#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TestSupport {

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

// Runs the event loop until it is about to wait at least once, so that
// idle-time work (action updates) has happened.
void waitForIdle(int Milliseconds = 20);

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
TCommandRun RunCommand(const QString &Program, const QStringList &Arguments,
                       const QString &PathFolder = QString());

} // namespace TestSupport
