// quorin-odbc-admin --register-drivers as a script runs it, on the
// odbcinst.ini that Debian 12's libsqliteodbc and odbc-postgresql packages
// write: the real program, the real iODBC, the real drivers, no display.

#include "DebianOdbcinst.h"
#include "IniSection.h"
#include "PgServer.h"
#include "TempODBCEnv.h"
#include "TestSupport.h"
#include "dataservice/DSClasses.h"
#include "odbc/Exception.h"

#include <QProcess>
#include <QtTest>

using TestSupport::ReadSection;
using TestSupport::TIniSection;

namespace {

const QStringList DriverSections{"PostgreSQL ANSI", "PostgreSQL Unicode", "SQLite", "SQLite3"};
const QString OdbcFolder = TTempODBCEnv::driverFolder() + QLatin1Char('/');

struct TRun
{
    int ExitCode = -1;
    QStringList Out;
    QStringList Err;
};

// No display and no QT_QPA_PLATFORM: the command must not need a GUI.
TRun RunAdmin(const QStringList &Arguments)
{
    const TestSupport::TCommandRun Command = TestSupport::RunCommand(QStringLiteral(QUORIN_ADMIN_PROGRAM), Arguments);
    return {Command.ExitCode, Command.Out.split('\n', Qt::SkipEmptyParts), Command.Err.split('\n', Qt::SkipEmptyParts)};
}

// Section as the original file holds it, with Changes applied.
TIniSection Expected(const QString &Original, const QString &Section, const QMap<QString, QString> &Changes)
{
    TIniSection Keys = ReadSection(Original, Section);
    for (auto &[Key, Value] : Keys)
        if (Changes.contains(Key))
            Value = Changes.value(Key);
    return Keys;
}

QString Outcome(const QString &Driver, const QStringList &Params)
{
    TDataSourceName DataSource;
    DataSource.Name = "Registered";
    DataSource.DriverName = Driver;
    DataSource.Params = Params;
    TDataService Service;
    QString Result;
    try {
        Result = Service.TestConnection(DataSource) ? QStringLiteral("(connected)") : QStringLiteral("(false)");
    } catch (const Exception &Error) {
        Result = Error.Message();
    }
    Service.Release();
    return Result;
}

}   // namespace

class TestDriverRegistration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // Exit 0: SQLite3 and PostgreSQL ANSI registered with full paths and
    // connecting, SQLite (no library) and PostgreSQL Unicode (2-byte wide
    // characters) skipped with their reasons, every other key as it was.
    // Forcing PostgreSQL Unicode registers it; forcing SQLite cannot and is
    // an error that leaves the file as it was.
    void debianFileRegistersWhatCanWork();

private:
    std::unique_ptr<TPgServer> FServer;
};

void TestDriverRegistration::initTestCase()
{
    TDataService::SetConnectionTestProgramForTesting(CONNECTION_TEST_PROGRAM);
    FServer = std::make_unique<TPgServer>();
    QString Reason;
    QVERIFY2(FServer->Start(Reason), qPrintable(Reason));
}

void TestDriverRegistration::cleanupTestCase()
{
    FServer.reset();
}

void TestDriverRegistration::debianFileRegistersWhatCanWork()
{
    TTempODBCEnv Env;
    const QString File = Env.systemInstIni();
    const QString Original = Env.path() + "/original-odbcinst.ini";
    TTempODBCEnv::writeFile(File, DebianOdbcinst);
    TTempODBCEnv::writeFile(Original, DebianOdbcinst);

    const TRun Run = RunAdmin({"--register-drivers"});
    QCOMPARE(Run.ExitCode, 0);
    QCOMPARE(Run.Err, QStringList());
    QCOMPARE(Run.Out.size(), 4);
    QCOMPARE(Run.Out[0], "registered: PostgreSQL ANSI: Driver = " + OdbcFolder
                             + "psqlodbca.so (setup library libodbcpsqlS.so not found; Setup left as it is)");
    QCOMPARE(Run.Out[1], QString("skipped: PostgreSQL Unicode: Built for 2-byte wide characters: use psqlodbca.so"));
    QVERIFY2(Run.Out[2].startsWith("skipped: SQLite: library libsqliteodbc.so not found in " + OdbcFolder.chopped(1)),
             qPrintable(Run.Out[2]));
    QCOMPARE(Run.Out[3], "registered: SQLite3: Driver = " + OdbcFolder + "libsqlite3odbc.so, Setup = " + OdbcFolder
                             + "libsqlite3odbc.so");

    QCOMPARE(ReadSection(File, "ODBC Drivers"),
             (TIniSection{{"PostgreSQL ANSI", "Installed"}, {"SQLite3", "Installed"}}));
    const QMap<QString, QMap<QString, QString>> Changes{
        {"PostgreSQL ANSI", {{"Driver", OdbcFolder + "psqlodbca.so"}}},
        {"SQLite3", {{"Driver", OdbcFolder + "libsqlite3odbc.so"}, {"Setup", OdbcFolder + "libsqlite3odbc.so"}}}};
    for (const QString &Section : DriverSections)
        QCOMPARE(ReadSection(File, Section), Expected(Original, Section, Changes.value(Section)));

    // Registered means usable: both connect through iODBC by name.
    QCOMPARE(Outcome("SQLite3", {"Database=" + TestSupport::MakeSQLiteDatabase(Env.path())}), QString("(connected)"));
    QCOMPARE(Outcome("PostgreSQL ANSI", {"Servername=" + TPgServer::Host(), "Port=" + QString::number(FServer->Port()),
                                         "Database=" + TPgServer::Database(), "UID=" + TPgServer::User()}),
             QString("(connected)"));

    // Forcing a driver without a library cannot write anything.
    const QByteArray Before = TTempODBCEnv::readFile(File);
    const TRun NoLibrary = RunAdmin({"--register-drivers", "--force", "SQLite"});
    QCOMPARE(NoLibrary.ExitCode, 1);
    QCOMPARE(NoLibrary.Err.size(), 1);
    QVERIFY2(NoLibrary.Err[0].startsWith("error: SQLite: cannot be registered even when forced: library "
                                         "libsqliteodbc.so not found"),
             qPrintable(NoLibrary.Err[0]));
    QCOMPARE(NoLibrary.Out,
             QStringList{"skipped: PostgreSQL Unicode: Built for 2-byte wide characters: use psqlodbca.so"});
    QCOMPARE(TTempODBCEnv::readFile(File), Before);

    const TRun Forced = RunAdmin({"--register-drivers", "--force", "PostgreSQL Unicode"});
    QCOMPARE(Forced.ExitCode, 0);
    QCOMPARE(Forced.Err, QStringList());
    QCOMPARE(Forced.Out.size(), 2);
    QCOMPARE(Forced.Out[0], "registered: PostgreSQL Unicode: Driver = " + OdbcFolder
                                + "psqlodbcw.so (setup library libodbcpsqlS.so not found; Setup left as it is; "
                                  "forced although: Built for 2-byte wide characters: use psqlodbca.so)");
    QVERIFY(Forced.Out[1].startsWith("skipped: SQLite: library libsqliteodbc.so not found"));
    QCOMPARE(
        ReadSection(File, "ODBC Drivers"),
        (TIniSection{{"PostgreSQL ANSI", "Installed"}, {"SQLite3", "Installed"}, {"PostgreSQL Unicode", "Installed"}}));
    QCOMPARE(ReadSection(File, "PostgreSQL Unicode"),
             Expected(Original, "PostgreSQL Unicode", {{"Driver", OdbcFolder + "psqlodbcw.so"}}));
    // Registered on purpose, it is still refused by Test Connection, with the reason.
    QVERIFY(Outcome("PostgreSQL Unicode", {"Servername=" + TPgServer::Host()})
                .startsWith("Built for 2-byte wide characters: use psqlodbca.so"));
}

QTEST_GUILESS_MAIN(TestDriverRegistration)
#include "tst_driverregistration.moc"
