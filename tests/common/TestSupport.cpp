#include "TestSupport.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

TScopedEnv::TScopedEnv(const char *Name, const QByteArray &Value)
    : FName(Name), FOld(qgetenv(Name)), FWasSet(qEnvironmentVariableIsSet(Name))
{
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

THangGuard::THangGuard(unsigned Seconds) { ::alarm(Seconds); }

THangGuard::~THangGuard() { ::alarm(0); }

void waitForIdle(int Milliseconds)
{
    QEventLoop Loop;
    QTimer::singleShot(Milliseconds, &Loop, &QEventLoop::quit);
    Loop.exec();
}

QString binaryDir()
{
    return QString::fromLocal8Bit(qgetenv("QUORIN_TEST_BINARY_DIR"));
}

unsigned FileMode(const QString &Path)
{
    struct stat Status = {};
    return ::stat(QFile::encodeName(Path).constData(), &Status) == 0 ? (Status.st_mode & 07777) : 0xFFFF;
}

QString MakeSQLiteDatabase(const QString &Folder)
{
    const QString Path = Folder + QStringLiteral("/data.db");
    QProcess Sqlite;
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

TCommandRun RunProcess(const QString &Program, const QStringList &Arguments,
                       const QProcessEnvironment &Environment, int LimitMs)
{
    QProcess Child;
    Child.setProcessEnvironment(Environment);
    Child.start(Program, Arguments);
    TCommandRun Run;
    if (!Child.waitForFinished(LimitMs)) {
        Child.kill();
        Child.waitForFinished();
        return Run;
    }
    Run.ExitCode = Child.exitStatus() == QProcess::NormalExit ? Child.exitCode() : -1;
    Run.Out = QString::fromUtf8(Child.readAllStandardOutput());
    Run.Err = QString::fromUtf8(Child.readAllStandardError());
    return Run;
}

} // namespace TestSupport
