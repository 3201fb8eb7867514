/*
 * Runs several writers at once on one user odbc.ini, round after round, each in a process of its
 * own: the real program's --import, or the writer probe's add or remove of a data source. Within a
 * round all writers start before any is waited for, so they meet at the file. Afterwards a
 * TDataService checks that every writer that reported success left its change, that Keep survived,
 * that none failed and that no lock file is left in the test folder.
 */
#include "IniSection.h"
#include "TempODBCEnv.h"

#include "dataservice/DSClasses.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <memory>
#include <vector>

// Several programs changing one odbc.ini at the same moment, round after
// round: the real quorin-odbc-admin importing, and the data service adding
// and removing in processes of their own. Whatever one reports as done is in
// the file at the end, whatever failed says so, and nothing else is lost.

using namespace TestSupport;

namespace {

// The starting file for import and add rows: only Keep, which no writer touches and which must
// still be there at the end.
const QByteArray Keep = "[ODBC Data Sources]\nKeep = SQLite3\n\n[Keep]\nDriver = SQLite3\nDatabase = /srv/keep.db\n";

// A running writer with the data source name it was given, used to match its output.
struct TWriter
{
    QString Name;
    std::unique_ptr<QProcess> Process;
};

// A letter for the writer and a two-digit round: writer 1 in round 3 gives "B03".
QString NameOf(int Writer, int Round)
{
    return QStringLiteral("%1%2").arg(QChar('A' + Writer)).arg(Round, 2, 10, QLatin1Char('0'));
}

// The full file for remove rows: Keep plus a listing and a section for every given name, so each
// remover has a data source to remove.
QByteArray Sections(const QStringList &Names)
{
    QByteArray Text = "[ODBC Data Sources]\nKeep = SQLite3\n";
    for (const QString &Name : Names)
        Text += Name.toUtf8() + " = SQLite3\n";
    Text += "\n[Keep]\nDriver = SQLite3\nDatabase = /srv/keep.db\n";
    for (const QString &Name : Names)
        Text += "\n[" + Name.toUtf8() + "]\nDriver = SQLite3\nDatabase = /srv/" + Name.toUtf8() + ".db\n";
    return Text;
}

// Starts one writer with DISPLAY removed from its environment; an import first writes a template
// holding just that writer's data source.
std::unique_ptr<QProcess> Start(const QString &Command, const QString &Name, const QString &Folder)
{
    auto Process = std::make_unique<QProcess>();
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.remove("DISPLAY");
    Process->setProcessEnvironment(Environment);
    if (Command == QLatin1String("import")) {
        const QString Template = Folder + '/' + Name + ".ini";
        TTempODBCEnv::writeFile(Template, "[" + Name.toUtf8() + "]\nDriver = SQLite3\nDatabase = /srv/" + Name.toUtf8()
                                              + ".db\n");
        Process->start(QUORIN_ADMIN_PROGRAM, {"--import", "--user", Template});
    } else {
        Process->start(QUORIN_WRITER_PROBE, {Command, Name});
    }
    return Process;
}

}   // namespace

class TestConcurrentWrites : public QObject
{
    Q_OBJECT

private slots:
    void writersAtOnceLoseNothing_data();
    void writersAtOnceLoseNothing();
};

void TestConcurrentWrites::writersAtOnceLoseNothing_data()
{
    QTest::addColumn<QString>("command");   // import (the program), add or remove (the data service)
    QTest::addColumn<int>("writers");
    QTest::addColumn<int>("rounds");
    // Each command runs with 2 writers over 8 rounds and with 4 writers over 5.
    for (const char *Command : {"import", "add", "remove"}) {
        QTest::addRow("%s, 2 at once", Command) << QString::fromLatin1(Command) << 2 << 8;
        QTest::addRow("%s, 4 at once", Command) << QString::fromLatin1(Command) << 4 << 5;
    }
}

void TestConcurrentWrites::writersAtOnceLoseNothing()
{
    QFETCH(QString, command);
    QFETCH(int, writers);
    QFETCH(int, rounds);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    const bool Removing = command == QLatin1String("remove");
    QStringList Everyone;
    for (int Round = 1; Round <= rounds; ++Round)
        for (int Writer = 0; Writer < writers; ++Writer)
            Everyone << NameOf(Writer, Round);
    TTempODBCEnv::writeFile(Env.userIni(), Removing ? Sections(Everyone) : Keep);
    const QString Templates = Env.path() + "/templates";
    QVERIFY(QDir().mkpath(Templates));

    QStringList Done;
    QStringList Failed;
    // A new set of writers starts each round; all of a round's processes run at once, and the
    // vector frees them at the end of the round.
    for (int Round = 1; Round <= rounds; ++Round) {
        std::vector<TWriter> Running;
        for (int Writer = 0; Writer < writers; ++Writer) {
            const QString Name = NameOf(Writer, Round);
            Running.push_back({Name, Start(command, Name, Templates)});
        }
        for (TWriter &Writer : Running) {
            // Waits up to 60 seconds for each writer, in the order they were started.
            QVERIFY(Writer.Process->waitForFinished(60000));
            const QString Out = QString::fromUtf8(Writer.Process->readAllStandardOutput());
            const QString Err = QString::fromUtf8(Writer.Process->readAllStandardError());
            // A success must name the writer's data source on stdout.
            if (Writer.Process->exitStatus() == QProcess::NormalExit && Writer.Process->exitCode() == 0) {
                QVERIFY2(Out.contains(Writer.Name), qPrintable(Out));
                Done << Writer.Name;
            } else {
                // A failure is never silent.
                QVERIFY2(Writer.Process->exitStatus() == QProcess::NormalExit && Writer.Process->exitCode() != 0,
                         qPrintable(Writer.Name + ": crashed: " + Err));
                QVERIFY2(Err.contains("error:"), qPrintable(Writer.Name + ": " + Err));
                Failed << Writer.Name + ": " + Err.trimmed();
            }
        }
    }

    // For import and add a done writer's data source must exist; for remove it must be gone.
    TDataService Service;
    QStringList Wrong;
    for (const QString &Name : Done)
        if (Service.DataSourceExists(Name, clUser) == Removing)
            Wrong << Name;
    const bool KeepThere = Service.DataSourceExists(QStringLiteral("Keep"), clUser);
    // The service is released before the checks below, which may end the test early.
    Service.Release();
    QVERIFY2(Wrong.isEmpty(), qPrintable("reported done but not in the file: " + Wrong.join(", ")));
    QVERIFY(KeepThere);
    // Nothing stops one writer while another works: each waits its turn.
    QVERIFY2(Failed.isEmpty(), qPrintable(Failed.join("\n")));
    // Every writer must have succeeded, e.g. 4 writers over 5 rounds make 20.
    QCOMPARE(Done.size(), writers * rounds);
    // Every lock file went with its lock.
    QCOMPARE(QDir(Env.path()).entryList({"*quorin-lock*"}, QDir::Files | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(TestConcurrentWrites)
#include "tst_concurrentwrites.moc"
