/*
 * Implements the shared test helpers: scoped environment variables, an alarm-based hang guard, an
 * event-loop idle wait, special files, file modes, a SQLite fixture and child-process runs.
 * TScopedEnv and THangGuard undo in their destructors what their constructors did, so each guards
 * exactly the scope it lives in. waitForIdle repeats passes of a private event-filter probe until
 * a pass delivers nothing to other objects. RunCommand only shapes the environment and leaves
 * timeout and exit-code handling to RunProcess.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

// FWasSet is taken apart from FOld because qgetenv returns empty both for an unset variable and
// for one set to empty, and the destructor must tell the two apart.
TScopedEnv::TScopedEnv(const char *Name, const QByteArray &Value)
    : FName(Name), FOld(qgetenv(Name)), FWasSet(qEnvironmentVariableIsSet(Name))
{
    // An empty Value always unsets, so this class cannot leave a variable set to the empty string.
    if (Value.isEmpty())
        qunsetenv(Name);
    else
        qputenv(Name, Value);
}

TScopedEnv::~TScopedEnv()
{
    if (FWasSet)
        qputenv(FName.constData(), FOld);
    else
        qunsetenv(FName.constData());
}

// alarm replaces any pending alarm, and the destructor's alarm(0) cancels whatever is pending, so
// nesting two guards loses the outer one's limit.
THangGuard::THangGuard(unsigned Seconds)
{
    ::alarm(Seconds);
}

THangGuard::~THangGuard()
{
    ::alarm(0);
}

namespace {

// Counts the events the application delivers to anything but itself; its
// own zero timer ends each pass over the event loop.
class TIdleProbe final : public QObject
{
public:
    TIdleProbe() { QCoreApplication::instance()->installEventFilter(this); }
    ~TIdleProbe() override { QCoreApplication::instance()->removeEventFilter(this); }

    // One pass: everything due now is delivered, and the loop reaches the
    // point where it would wait (where idle-time work runs). The number of
    // other events it delivered.
    int Pass()
    {
        FOthers = 0;
        FWoken = false;
        // The probe's own timer event sets FWoken and ends the pass; WaitForMoreEvents lets
        // processEvents block until something arrives instead of spinning.
        const int Timer = startTimer(0);
        while (!FWoken)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        killTimer(Timer);
        // Deferred deletes are flushed here by hand; their delivery also passes the filter, so a
        // pass that deleted objects counts as busy and another pass follows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return FOthers;
    }

protected:
    // Returning false never swallows an event; only events for the probe itself, such as its
    // timer, stay out of the count.
    bool eventFilter(QObject *Watched, QEvent *) override
    {
        if (Watched != this)
            ++FOthers;
        return false;
    }
    void timerEvent(QTimerEvent *) override { FWoken = true; }

private:
    int FOthers = 0;
    bool FWoken = false;
};

}   // namespace

void waitForIdle()
{
    constexpr int LimitMilliseconds = 10000;
    TIdleProbe Probe;
    QDeadlineTimer Deadline(LimitMilliseconds);
    // The deadline is checked only after a busy pass, so an idle first pass returns at once
    // whatever the time.
    while (Probe.Pass() > 0) {
        if (Deadline.hasExpired()) {
            QTest::qFail("the event loop is still busy after 10 s", __FILE__, __LINE__);
            return;
        }
    }
}

bool MakeSpecialFile(const QString &Path, const QString &Kind)
{
    if (Kind == QLatin1String("fifo"))
        return ::mkfifo(QFile::encodeName(Path).constData(), 0600) == 0;
    // A symbolic link stands in for the device: reading Path through it reads /dev/zero, which
    // never ends.
    if (Kind == QLatin1String("device"))
        return QFile::link(QStringLiteral("/dev/zero"), Path);
    return false;
}

QString binaryDir()
{
    return QString::fromLocal8Bit(qgetenv("QUORIN_TEST_BINARY_DIR"));
}

unsigned FileMode(const QString &Path)
{
    struct stat Status = {};
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits, so
    // 0xFFFF lies outside every possible result.
    return ::stat(QFile::encodeName(Path).constData(), &Status) == 0 ? (Status.st_mode & 07777) : 0xFFFF;
}

QString MakeSQLiteDatabase(const QString &Folder)
{
    const QString Path = Folder + QStringLiteral("/data.db");
    QProcess Sqlite;
    // The sqlite3 shell creates the file when it opens it and runs the statement; its exit code is
    // not looked at.
    Sqlite.start(QStringLiteral("sqlite3"), {Path, QStringLiteral("CREATE TABLE t (x INTEGER);")});
    Sqlite.waitForFinished();
    return Path;
}

TCommandRun RunCommand(const QString &Program, const QStringList &Arguments, const QString &PathFolder)
{
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    for (const char *Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        Environment.remove(QLatin1String(Name));
    if (!PathFolder.isEmpty())
        Environment.insert(QStringLiteral("PATH"), PathFolder);
    return RunProcess(Program, Arguments, Environment);
}

TCommandRun RunProcess(const QString &Program, const QStringList &Arguments, const QProcessEnvironment &Environment,
                       int LimitMs)
{
    QProcess Child;
    Child.setProcessEnvironment(Environment);
    Child.start(Program, Arguments);
    TCommandRun Run;
    // On timeout the child is killed and reaped, and Run is returned untouched: ExitCode -1 with
    // empty Out and Err.
    if (!Child.waitForFinished(LimitMs)) {
        Child.kill();
        Child.waitForFinished();
        return Run;
    }
    // A crash also gives -1; a normal exit code is never -1.
    Run.ExitCode = Child.exitStatus() == QProcess::NormalExit ? Child.exitCode() : -1;
    Run.Out = QString::fromUtf8(Child.readAllStandardOutput());
    Run.Err = QString::fromUtf8(Child.readAllStandardError());
    return Run;
}

}   // namespace TestSupport
