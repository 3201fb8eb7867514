// Changes the ODBC configuration through the data service in a process of its
// own, so that tests can run several at once, or as another user:
//   quorin_writer_probe add <name>     adds <name> to the user odbc.ini as a page
//                                      does: under the file's change, then read back
//   quorin_writer_probe remove <name>  removes it the same way
//   quorin_writer_probe hold <file>    takes <file>'s lock, prints "held: <lock
//                                      file>", and keeps it until stdin ends
//                                      (QUORIN_PROBE_LOCK_WAIT_MS: how long it waits)
// Prints "added: <name>" or "removed: <name>" and exits 0 only when the change
// is in the file; every failure exits 1 with "error: ..." on stderr.
#include "configfiles/ConfigFileLock.h"
#include "dataservice/DSClasses.h"
#include "dataservice/DSRules.h"
#include "dataservice/Report.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

int Fail(const QString &Text)
{
    std::fputs(("error: " + Text + '\n').toUtf8().constData(), stderr);
    return 1;
}

int Done(const QString &Text)
{
    std::fputs((Text + '\n').toUtf8().constData(), stdout);
    return 0;
}

int Add(TDataService &Service, const QString &Name)
{
    const TFileChange Change = Service.PrepareWrite(clUser);
    if (!Change)
        return 1;
    TDataSourceName Record;
    Record.Name = Name;
    Record.Location = clUser;
    Record.DriverName = QStringLiteral("SQLite3");
    Record.AddParam(QStringLiteral("Database"), QStringLiteral("/srv/") + Name + QStringLiteral(".db"));
    if (!Service.SaveDataSourceToSysInfo(Record))
        return Fail(Service.InstallerMessage(QStringLiteral("the installer refused the write")));
    if (!Service.DataSourceReadsBackAs(Record))
        return Fail(Name + QStringLiteral(" does not read back"));
    QString Error;
    return Change.Confirm(Error) ? Done(QStringLiteral("added: ") + Name) : Fail(Error);
}

int Remove(TDataService &Service, const QString &Name)
{
    const TFileChange Change = Service.PrepareWrite(clUser);
    if (!Change)
        return 1;
    if (!Service.DeleteDataSource(Name, RemoveRequest(clUser)))
        return Fail(Service.InstallerMessage(QStringLiteral("the installer refused the removal")));
    if (Service.DataSourceExists(Name, clUser))
        return Fail(Name + QStringLiteral(" is still there"));
    QString Error;
    return Change.Confirm(Error) ? Done(QStringLiteral("removed: ") + Name) : Fail(Error);
}

int Hold(const QString &File)
{
    if (qEnvironmentVariableIsSet("QUORIN_PROBE_LOCK_WAIT_MS"))
        TConfigFileLock::SetWaitForTesting(qEnvironmentVariableIntValue("QUORIN_PROBE_LOCK_WAIT_MS"));
    QString Error;
    const std::unique_ptr<TConfigFileLock> Lock = TConfigFileLock::Acquire(File, Error);
    if (!Lock)
        return Fail(Error);
    Done(QStringLiteral("held: ") + Lock->LockFile());
    std::fflush(stdout);
    std::string Line;
    while (std::getline(std::cin, Line)) { }
    return 0;
}

}   // namespace

int main(int argc, char *argv[])
{
    QCoreApplication Application(argc, argv);
    const QStringList Arguments = Application.arguments();
    if (Arguments.size() != 3)
        return Fail(QStringLiteral("usage: quorin_writer_probe add|remove <name> | hold <file>"));
    const QString &Command = Arguments.at(1);
    if (Command == QLatin1String("hold"))
        return Hold(Arguments.at(2));
    const TReporterScope Reports([](const TReport &Report) {
        std::fputs(("error: " + Report.Text + '\n').toUtf8().constData(), stderr);
        return false;
    });
    TDataService Service;
    Service.SetBackupPolicy(TBackupPolicy::Refuse);
    int Result = 1;
    try {
        Result = Command == QLatin1String("add")    ? Add(Service, Arguments.at(2))
               : Command == QLatin1String("remove") ? Remove(Service, Arguments.at(2))
                                                    : Fail(QStringLiteral("unknown command ") + Command);
        Service.Release();
    } catch (const std::exception &Failure) {
        Result = Fail(QString::fromLocal8Bit(Failure.what()));
    }
    return Result;
}
