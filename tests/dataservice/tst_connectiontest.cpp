#include "dataservice/DSClasses.h"
#include "DSTestSupport.h"
#include "PgServer.h"
#include "TempODBCEnv.h"

#include <QtTest>

namespace {

const QString Connected = QStringLiteral("(connected)");

// "(connected)" when the test connected, else the text it raised.
QString Outcome(TDataService &Service, const TDataSourceName &DataSource)
{
    try {
        return Service.TestConnection(DataSource) ? Connected : QStringLiteral("(false)");
    } catch (const Exception &Error) {
        return Error.Message();
    }
}

TDataSourceName Record(const QString &Driver, const QStringList &Params)
{
    TDataSourceName DataSource;
    DataSource.Name = "Unsaved";
    DataSource.DriverName = Driver;
    DataSource.Params = Params;
    return DataSource;
}

} // namespace

class TestConnectionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // A record that was never saved connects through its driver with the editor's values.
    void testConnectionReachesARealDatabase_data();
    void testConnectionReachesARealDatabase();
    // A failed connection raises the driver's or driver manager's own words for the user.
    void testConnectionRaisesTheDiagnostic_data();
    void testConnectionRaisesTheDiagnostic();
    // Whatever step fails, the connection handle is freed, and a made connection closed first.
    void testConnectionLeavesNoHandleBehind_data();
    void testConnectionLeavesNoHandleBehind();
    // A driver manager that cannot be loaded is reported by its own text.
    void testConnectionPassesOnAMissingDriverManager();

private:
    std::unique_ptr<TPgServer> FServer;
};

void TestConnectionTest::initTestCase()
{
    FServer = std::make_unique<TPgServer>();
    QString Reason;
    QVERIFY2(FServer->Start(Reason), qPrintable(Reason));
}

void TestConnectionTest::cleanupTestCase()
{
    FServer.reset();
}

void TestConnectionTest::testConnectionReachesARealDatabase_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QStringList>("params");
    QTest::newRow("SQLite3 database file")
        << "SQLite3" << TTempODBCEnv::sqliteDriverPath() << QStringList{"Database=@dir/test.db"};
    QTest::newRow("PostgreSQL server")
        << "PostgreSQL ANSI" << TTempODBCEnv::postgresDriverPath()
        << QStringList{"Servername=" + TPgServer::Host(), "Port=@port", "Database=" + TPgServer::Database(),
                       "UID=" + TPgServer::User()};
}

void TestConnectionTest::testConnectionReachesARealDatabase()
{
    QFETCH(QString, driver);
    QFETCH(QString, library);
    QFETCH(QStringList, params);
    TTempODBCEnv Env;
    Env.registerDriver(driver, library);
    params.replaceInStrings("@dir", Env.path());
    params.replaceInStrings("@port", QString::number(FServer->Port()));
    TDataService Service;
    QCOMPARE(Outcome(Service, Record(driver, params)), Connected);
    Service.Release();
    if (driver == "SQLite3")
        QVERIFY(QFile::exists(Env.path() + "/test.db"));
}

void TestConnectionTest::testConnectionRaisesTheDiagnostic_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QStringList>("expectedParts");
    QTest::newRow("PostgreSQL on a closed port")
        << "PostgreSQL ANSI" << TTempODBCEnv::postgresDriverPath()
        << QStringList{"Servername=127.0.0.1", "Port=@closed", "Database=postgres", "UID=postgres"}
        << QStringList{"connection to server at", "@closed", "failed"};
    QTest::newRow("driver library missing")
        << "Ghost" << "/nonexistent/libghost.so" << QStringList{"Database=x"}
        << QStringList{"[iODBC][Driver Manager]", "/nonexistent/libghost.so: cannot open shared object file"};
}

void TestConnectionTest::testConnectionRaisesTheDiagnostic()
{
    QFETCH(QString, driver);
    QFETCH(QString, library);
    QFETCH(QStringList, params);
    QFETCH(QStringList, expectedParts);
    const QString ClosedPort = QString::number(TPgServer::FreeLoopbackPort());
    params.replaceInStrings("@closed", ClosedPort);
    expectedParts.replaceInStrings("@closed", ClosedPort);
    TTempODBCEnv Env;
    Env.registerDriver(driver, library);
    TDataService Service;
    const QString Message = Outcome(Service, Record(driver, params));
    Service.Release();
    for (const QString &Part : expectedParts)
        QVERIFY2(Message.contains(Part), qPrintable(Message));
    QVERIFY2(!Message.contains(QChar(u'\0')), qPrintable(DSTest::ShowNuls(Message)));
}

void TestConnectionTest::testConnectionLeavesNoHandleBehind_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("calls");
    const QString Alloc = "SQLAllocHandle 2 env#1 -> dbc#2";
    const QString Attr = "SQLSetConnectAttrW dbc#2 103 15";
    const QString Connect = "SQLDriverConnectW dbc#2 0 13 DRIVER=B;E=1; 0";
    const QString Diag = "SQLGetDiagRecW 2 dbc#2 1";
    const QString Free = "SQLFreeHandle 2 dbc#2";
    QTest::newRow("connected: closed, then freed")
        << QByteArray("ok") << Connected
        << QStringList{Alloc, Attr, Connect, "SQLDisconnect dbc#2", Free};
    QTest::newRow("login time-out refused")
        << QByteArray("attr-fails") << "fake: login timeout refused" << QStringList{Alloc, Attr, Diag, Free};
    QTest::newRow("connection refused with a diagnostic")
        << QByteArray("connect-fails") << "fake: server not reachable"
        << QStringList{Alloc, Attr, Connect, Diag, Free};
    QTest::newRow("connection refused without a diagnostic")
        << QByteArray("connect-fails-silently") << "Unknown error."
        << QStringList{Alloc, Attr, Connect, Diag, Free};
    QTest::newRow("no handle allocated: nothing to free")
        << QByteArray("alloc-fails") << "Unknown error."
        << QStringList{"SQLAllocHandle 2 env#1 -> null", "SQLSetConnectAttrW null 103 15",
                       "SQLGetDiagRecW 2 null 1"};
}

void TestConnectionTest::testConnectionLeavesNoHandleBehind()
{
    QFETCH(QByteArray, mode);
    QFETCH(QString, outcome);
    QFETCH(QStringList, calls);
    QTemporaryDir Dir;
    const QString RecordFile = Dir.filePath("calls.txt");
    DSTest::TScopedEnv Recording("QUORIN_FAKE_RECORD", RecordFile.toUtf8());
    DSTest::TScopedEnv Mode("QUORIN_FAKE_DM_MODE", mode);
    TDataService Service;
    Service.SetLibraryNamesForTesting(FIXTURE_FAKE_DM_LIB, FIXTURE_FAKE_INST_LIB);
    QCOMPARE(Outcome(Service, Record("B", {"E=1", "Driver=/x.so", "DSN=old"})), outcome);
    QStringList Made = DSTest::ReadLines(RecordFile);
    // The environment's own set-up, which every use of the client has.
    QCOMPARE(Made.mid(0, 2), (QStringList{"SQLAllocHandle 1 null -> env#1", "SQLSetEnvAttr env#1 200 3"}));
    QCOMPARE(Made.mid(2), calls);
}

void TestConnectionTest::testConnectionPassesOnAMissingDriverManager()
{
    TDataService Service;
    Service.SetLibraryNamesForTesting("/nonexistent/libiodbc.so.2", QString());
    const QString Message = Outcome(Service, Record("B", {}));
    QVERIFY2(Message.endsWith(" can't be loaded"), qPrintable(Message));
}

QTEST_GUILESS_MAIN(TestConnectionTest)
#include "tst_connectiontest.moc"
