/*
 * Tests the Test Connection path, where a data source record that was never saved becomes a
 * connection string, is connected through its driver in a child program, and comes back as success
 * text or as an exception's message. Before any test runs, the fixture points the service at the
 * built child program and starts one PostgreSQL server that the whole case shares. Rows use real
 * SQLite and PostgreSQL drivers under each installed driver manager, and a fake driver manager
 * that logs every call it receives. Further tests cover drivers that crash, hang or print, a
 * driver built for 2-byte wide characters, cancelling, finding the child program, and the wire
 * format the child answers in.
 */
#include "DSTestSupport.h"
#include "InstallLayout.h"
#include "PgServer.h"
#include "TempODBCEnv.h"
#include "dataservice/DSClasses.h"
#include "isolation/ConnectionWire.h"
#include "odbc/DriverManager.h"

#include <QtTest>

namespace {

// Marker that Outcome returns on success, so table rows can hold the expected result as one string
// whether the test connected or failed.
const QString Connected = QStringLiteral("(connected)");

// "(connected)" when the test connected, else the text it raised.
QString Outcome(TDataService &Service, const TDataSourceName &DataSource)
{
    try {
        // A false return that throws nothing gives "(false)", a separate string from Connected, so
        // a quiet failure cannot pass a comparison with Connected.
        return Service.TestConnection(DataSource) ? Connected : QStringLiteral("(false)");
    } catch (const Exception &Error) {
        // The exception's message becomes the outcome, so rows can check the diagnostic's own
        // words.
        return Error.Message();
    }
}

// The name is always "Unsaved" and the description and location keep their defaults; only the
// driver and the parameters vary between tests.
TDataSourceName Record(const QString &Driver, const QStringList &Params)
{
    TDataSourceName DataSource;
    DataSource.Name = "Unsaved";
    DataSource.DriverName = Driver;
    DataSource.Params = Params;
    return DataSource;
}

}   // namespace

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
    // The real psqlodbcw.so, built for 2-byte wide characters: Test
    // Connection says so and tries nothing; connected anyway, its answer
    // (UTF-16 read as 4-byte characters) is shown as far as it can be read,
    // never as empty boxes.
    void twoByteWideDriverIsRefusedWithTheReason();
    void unreadableDiagnosticIsShownAsFarAsItCanBeRead();
    // A driver that crashes, hangs or prints takes only the child with it; the
    // program answers with what happened and the driver's library.
    void testConnectionSurvivesABrokenDriver_data();
    void testConnectionSurvivesABrokenDriver();
    // Cancel ends a driver that never returns at once, child and all, and the
    // password was never where other users can read it (command line, environment).
    void cancelEndsAHangingDriverThatNeverSawThePasswordInPublic();
    // The installed program starts the child from the install's helper folder,
    // the program in the build tree the one beside it; with neither there, the
    // error names the installed place.
    void childProgramIsFoundInstalledOrBesideTheProgram_data();
    void childProgramIsFoundInstalledOrBesideTheProgram();
    // Only a whole answer of this version counts; anything else is refused.
    void wireMessageIsTakenOnlyWhole_data();
    void wireMessageIsTakenOnlyWhole();

private:
    // Server shared by every test; created and started in initTestCase and destroyed in
    // cleanupTestCase.
    std::unique_ptr<TPgServer> FServer;
};

void TestConnectionTest::initTestCase()
{
    // Must be set before any test starts a connection-test child; CONNECTION_TEST_PROGRAM is a
    // build-time define naming the child program.
    TDataService::SetConnectionTestProgramForTesting(CONNECTION_TEST_PROGRAM);
    FServer = std::make_unique<TPgServer>();
    QString Reason;
    // If the server cannot start, Reason says why, and Qt skips the whole case after an
    // initTestCase failure.
    QVERIFY2(FServer->Start(Reason), qPrintable(Reason));
}

void TestConnectionTest::cleanupTestCase()
{
    // Destroys the server once the last test has run.
    FServer.reset();
}

void TestConnectionTest::testConnectionReachesARealDatabase_data()
{
    QTest::addColumn<int>("manager");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("dbms");
    // Each driver manager gets its own SQLite and PostgreSQL rows; a manager not installed on the
    // machine is skipped, so a machine with neither manager produces no rows.
    for (const TDriverManagerKind Kind : {TDriverManagerKind::IODBC, TDriverManagerKind::UnixODBC}) {
        const TDriverManager &Manager = TDriverManager::Of(Kind);
        if (!Manager.IsInstalled())
            continue;
        // "@dir" is replaced at run time with the temporary ODBC folder, which only exists once
        // the test has made it.
        QTest::addRow("SQLite3 database file, %s", Manager.Name)
            << int(Kind) << "SQLite3" << TTempODBCEnv::sqliteDriverPath() << QStringList{"Database=@dir/test.db"}
            << "SQLite";
        // "@port" is filled in from the running server, whose port is only known after Start.
        QTest::addRow("PostgreSQL server, %s", Manager.Name)
            << int(Kind) << "PostgreSQL ANSI" << TTempODBCEnv::postgresDriverPath()
            << QStringList{"Servername=" + TPgServer::Host(), "Port=@port", "Database=" + TPgServer::Database(),
                           "UID=" + TPgServer::User()}
            << "PostgreSQL";
    }
}

void TestConnectionTest::testConnectionReachesARealDatabase()
{
    QFETCH(int, manager);
    QFETCH(QString, driver);
    QFETCH(QString, library);
    QFETCH(QStringList, params);
    // Put back for the next test, also when this one fails.
    const std::unique_ptr<void, void (*)(void *)> Restore(this,
                                                          [](void *) { UseDriverManager(TDriverManagerKind::IODBC); });
    // The manager column is stored as an int because the table holds plain values; it is cast back
    // to the enum here.
    UseDriverManager(TDriverManagerKind(manager));
    TTempODBCEnv Env;
    Env.registerDriver(driver, library);
    params.replaceInStrings("@dir", Env.path());
    params.replaceInStrings("@port", QString::number(FServer->Port()));
    QFETCH(QString, dbms);
    TDataService Service;
    // First checks the overload without Info; the second call below gathers the details from a new
    // connection.
    QCOMPARE(Outcome(Service, Record(driver, params)), Connected);
    TConnectionInfo Info;
    QVERIFY(Service.TestConnection(Record(driver, params), Info));
    // Info is examined only after Release, so its strings must hold without the libraries being
    // loaded.
    Service.Release();
    QCOMPARE(Info.DBMSName, dbms);
    QVERIFY2(!Info.DBMSVersion.isEmpty() && !Info.DriverName.isEmpty() && !Info.DriverVersion.isEmpty(),
             qPrintable(TDataService::ConnectionSuccessText(Info)));
    // The driver must report an ODBC 3.x version, such as "03.51".
    QVERIFY2(Info.DriverODBCVersion.startsWith("03."), qPrintable(Info.DriverODBCVersion));
    const QString Answer = TDataService::ConnectionSuccessText(Info);
    // The success text starts with a fixed heading line and names the DBMS and its version joined
    // by one space, for example "SQLite" followed by a space and Info.DBMSVersion.
    QVERIFY2(Answer.startsWith("Connection successful\n") && Answer.contains(dbms + ' ' + Info.DBMSVersion),
             qPrintable(Answer));
    // The SQLite driver creates the file on connect, so its presence shows that the substituted
    // @dir reached the driver.
    if (driver == "SQLite3")
        QVERIFY(QFile::exists(Env.path() + "/test.db"));
}

void TestConnectionTest::testConnectionRaisesTheDiagnostic_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QStringList>("expectedParts");
    // "@closed" is replaced in both the parameters and the expected parts, so the message must
    // name the exact port that was tried.
    QTest::newRow("PostgreSQL on a closed port")
        << "PostgreSQL ANSI" << TTempODBCEnv::postgresDriverPath()
        << QStringList{"Servername=127.0.0.1", "Port=@closed", "Database=postgres", "UID=postgres"}
        << QStringList{"connection to server at", "@closed", "failed"};
    // The expected "[iODBC][Driver Manager]" prefix relies on iODBC being the manager in use,
    // which is the default that the other test puts back.
    QTest::newRow("driver library missing")
        << "Ghost"
        << "/nonexistent/libghost.so" << QStringList{"Database=x"}
        << QStringList{"[iODBC][Driver Manager]", "/nonexistent/libghost.so: cannot open shared object file"};
}

void TestConnectionTest::testConnectionRaisesTheDiagnostic()
{
    QFETCH(QString, driver);
    QFETCH(QString, library);
    QFETCH(QStringList, params);
    QFETCH(QStringList, expectedParts);
    // A free loopback port with nothing listening on it, so the connect fails with a refusal.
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
    // No NUL character may remain in the message; on failure, ShowNuls makes any NULs visible in
    // the output.
    QVERIFY2(!Message.contains(QChar(u'\0')), qPrintable(DSTest::ShowNuls(Message)));
}

void TestConnectionTest::testConnectionLeavesNoHandleBehind_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("calls");
    // Lines as the fake manager logs them: handle type 2 is a connection handle and 1 is the
    // environment, and handles are numbered in the order they are made.
    const QString Alloc = "SQLAllocHandle 2 env#1 -> dbc#2";
    // ODBC attribute 103 is the login time-out, here set to 15 seconds.
    const QString Attr = "SQLSetConnectAttrW dbc#2 103 15";
    // The 13 is the length of "DRIVER=B;E=1;", the string built after the record's Driver and DSN
    // entries are dropped.
    const QString Connect = "SQLDriverConnectW dbc#2 0 13 DRIVER=B;E=1; 0";
    const QString Diag = "SQLGetDiagRecW 2 dbc#2 1";
    const QString Free = "SQLFreeHandle 2 dbc#2";
    // On success, the five SQLGetInfoW calls ask in turn for the DBMS name, DBMS version, driver
    // name, driver version and driver ODBC version, then the connection is closed before its
    // handle is freed.
    QTest::newRow("connected: closed, then freed") << QByteArray("ok") << Connected
                                                   << QStringList{Alloc,
                                                                  Attr,
                                                                  Connect,
                                                                  "SQLGetInfoW dbc#2 17",
                                                                  "SQLGetInfoW dbc#2 18",
                                                                  "SQLGetInfoW dbc#2 6",
                                                                  "SQLGetInfoW dbc#2 7",
                                                                  "SQLGetInfoW dbc#2 77",
                                                                  "SQLDisconnect dbc#2",
                                                                  Free};
    // When the time-out attribute fails, no connect is attempted; the diagnostic is read and the
    // handle is still freed.
    QTest::newRow("login time-out refused")
        << QByteArray("attr-fails") << "fake: login timeout refused" << QStringList{Alloc, Attr, Diag, Free};
    QTest::newRow("connection refused with a diagnostic")
        << QByteArray("connect-fails") << "fake: server not reachable" << QStringList{Alloc, Attr, Connect, Diag, Free};
    // With no diagnostic record to read, the message falls back to "Unknown error.".
    QTest::newRow("connection refused without a diagnostic")
        << QByteArray("connect-fails-silently") << "Unknown error." << QStringList{Alloc, Attr, Connect, Diag, Free};
    // Allocation yields no handle: the log shows the attribute and diagnostic calls still made
    // with a null handle, and no SQLFreeHandle for the connection.
    QTest::newRow("no handle allocated: nothing to free")
        << QByteArray("alloc-fails") << "Unknown error."
        << QStringList{"SQLAllocHandle 2 env#1 -> null", "SQLSetConnectAttrW null 103 15", "SQLGetDiagRecW 2 null 1"};
}

void TestConnectionTest::testConnectionLeavesNoHandleBehind()
{
    QFETCH(QByteArray, mode);
    QFETCH(QString, outcome);
    QFETCH(QStringList, calls);
    QTemporaryDir Dir;
    const QString RecordFile = Dir.filePath("calls.txt");
    // The fake manager reads these variables to learn where to log each call and which step to
    // fail.
    DSTest::TScopedEnv Recording("QUORIN_FAKE_RECORD", RecordFile.toUtf8());
    DSTest::TScopedEnv Mode("QUORIN_FAKE_DM_MODE", mode);
    TDataService Service;
    // Uses the fake manager and fake installer libraries in place of the real ones.
    Service.SetLibraryNamesForTesting(FIXTURE_FAKE_DM_LIB, FIXTURE_FAKE_INST_LIB);
    // The Driver and DSN entries must not reach the connect string, as the Connect line above
    // shows.
    QCOMPARE(Outcome(Service, Record("B", {"E=1", "Driver=/x.so", "DSN=old"})), outcome);
    QStringList Made = DSTest::ReadLines(RecordFile);
    // Before the child starts, the program reads which library the driver
    // names, to check it; the installer alone, no driver manager call.
    const QStringList LibraryLookup{"SQLGetConfigMode", "SQLSetConfigMode 0",
                                    "SQLGetPrivateProfileString B Driver odbcinst.ini mode 0", "SQLSetConfigMode 0",
                                    "SQLGetPrivateProfileString B Driver_1# odbcinst.ini mode 0"};
    // These installer-only lines come first; they are checked and then cut off, so the rest of the
    // log starts with the child's calls.
    QCOMPARE(Made.mid(0, LibraryLookup.size()), LibraryLookup);
    Made = Made.mid(LibraryLookup.size());
    // The environment's own set-up and, since the test runs in a child that
    // ends with it, its release: every use of the client has both.
    QCOMPARE(Made.mid(0, 2), (QStringList{"SQLAllocHandle 1 null -> env#1", "SQLSetEnvAttr env#1 200 3"}));
    // The environment is freed last, after the connection calls expected by the row.
    QCOMPARE(Made.mid(2), calls + QStringList{"SQLFreeHandle 1 env#1"});
}

namespace {

// Every character a message box can draw: no surrogate halves, no
// unassigned code points, no control characters besides line breaks.
bool AllReadable(const QString &Text)
{
    // toUcs4 merges valid surrogate pairs into one code point, so any surrogate still seen here is
    // an unpaired half.
    for (const uint CodePoint : Text.toUcs4()) {
        // Line breaks and tabs are control characters, but a message box shows them, so they are
        // allowed.
        if (CodePoint == '\n' || CodePoint == '\t')
            continue;
        const QChar::Category Category = QChar::category(char32_t(CodePoint));
        // A code point above 0x10FFFF, a lone surrogate, an unassigned code point or another
        // control character each make the text unreadable.
        if (CodePoint > 0x10FFFF || QChar::isSurrogate(CodePoint) || Category == QChar::Other_NotAssigned
            || Category == QChar::Other_Control)
            return false;
    }
    return true;
}

}   // namespace

void TestConnectionTest::twoByteWideDriverIsRefusedWithTheReason()
{
    TTempODBCEnv Env;
    // The wide-character build is taken from the folder that holds the ANSI PostgreSQL driver.
    const QString Unicode = QFileInfo(TTempODBCEnv::postgresDriverPath()).dir().filePath("psqlodbcw.so");
    Env.registerDriver("PostgreSQL Unicode", Unicode);
    // Were it tried, it would reach for the server of PGHOST.
    const QString Socket = Env.path() + "/socket";
    // An empty socket folder, so a connection attempt that did happen would find no server.
    QVERIFY(QDir().mkpath(Socket));
    DSTest::TScopedEnv Host("PGHOST", Socket.toUtf8());
    TDataService Service;
    // Port 1 stands for a port where no server answers.
    const QString Message = Outcome(Service, Record("PostgreSQL Unicode", {"Servername=127.0.0.1", "Port=1"}));
    Service.Release();
    // The message names the ANSI library to use instead and states that nothing was attempted.
    QVERIFY2(
        Message.startsWith("Built for 2-byte wide characters: use psqlodbca.so\n\n"
                           "The driver \"PostgreSQL Unicode\" cannot work with iODBC, so no connection was tried."),
        qPrintable(Message));
    // The ANSI build of the same driver is not refused.
    Env.registerDriver("PostgreSQL ANSI", TTempODBCEnv::postgresDriverPath());
    // The same Service is used again after Release, with the ANSI build now registered.
    const QString Ansi = Outcome(Service, Record("PostgreSQL ANSI", {"Servername=127.0.0.1", "Port=1"}));
    Service.Release();
    // The ANSI build does reach libpq and fails on port 1, which shows the refusal applies only to
    // the wide build.
    QVERIFY2(Ansi.contains("connection to server at \"127.0.0.1\", port 1 failed"), qPrintable(Ansi));
}

void TestConnectionTest::unreadableDiagnosticIsShownAsFarAsItCanBeRead()
{
    TTempODBCEnv Env;
    const QString Unicode = QFileInfo(TTempODBCEnv::postgresDriverPath()).dir().filePath("psqlodbcw.so");
    Env.registerDriver("PostgreSQL Unicode", Unicode);
    // It reads the connection string as "D" and falls back on libpq's
    // defaults: a socket folder where no server listens.
    const QString Socket = Env.path() + "/socket";
    QVERIFY(QDir().mkpath(Socket));
    DSTest::TScopedEnv Host("PGHOST", Socket.toUtf8());
    QString Message;
    try {
        TConnectionInfo Info;
        // Calls ConnectGuarded directly, not TestConnection, so the wide driver is connected
        // despite the refusal checked in the test above.
        ConnectGuarded(TDataService::BuildConnectionString(Record("PostgreSQL Unicode", {})), QString(), Info);
    } catch (const Exception &Error) {
        Message = Error.Message();
    }
    // Nothing in the driver's answer could be read, so the message only reports how many
    // characters there were.
    QVERIFY2(Message.startsWith("The message could not be read: none of its "), qPrintable(Message));
    QVERIFY2(Message.endsWith(" character(s) is valid text."), qPrintable(Message));
    // The substitute text itself must contain nothing that a message box cannot draw.
    QVERIFY(AllReadable(Message));
}

void TestConnectionTest::testConnectionPassesOnAMissingDriverManager()
{
    TDataService Service;
    // A manager library path that does not exist, and no installer library.
    Service.SetLibraryNamesForTesting("/nonexistent/libiodbc.so.2", QString());
    const QString Message = Outcome(Service, Record("B", {}));
    // Only the ending is fixed; the start of the message depends on the library name.
    QVERIFY2(Message.endsWith(" can't be loaded"), qPrintable(Message));
}

void TestConnectionTest::testConnectionSurvivesABrokenDriver_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("expected");
    // The fixture path macros are string literals, joined at compile time into the expected
    // message.
    QTest::newRow("aborts") << FIXTURE_DRIVER_ABORT_LIB
                            << "The driver crashed while connecting (signal 6, SIGABRT).\n"
                               "Driver library: " FIXTURE_DRIVER_ABORT_LIB;
    QTest::newRow("segfaults") << FIXTURE_DRIVER_SEGFAULT_LIB
                               << "The driver crashed while connecting (signal 11, SIGSEGV).\n"
                                  "Driver library: " FIXTURE_DRIVER_SEGFAULT_LIB;
    // The 2 seconds comes from the limit that the test sets below.
    QTest::newRow("ignores its login time-out")
        << FIXTURE_DRIVER_HANG_LIB << "The driver did not answer within 2 seconds.";
    // Output the driver writes to standard output does not spoil the child's answer; the fixture's
    // own values come back as success text.
    QTest::newRow("prints to standard output")
        << FIXTURE_DRIVER_STDOUT_LIB
        << "Connection successful\n\nDatabase: Fixture DBMS 01.02.0003\n"
           "Driver: fixturedriver.so 04.05.0006\nODBC version of the driver: 03.51";
}

void TestConnectionTest::testConnectionSurvivesABrokenDriver()
{
    QFETCH(QString, library);
    QFETCH(QString, expected);
    TTempODBCEnv Env;
    Env.registerDriver("Broken", library);
    TDataService Service;
    // The hanging driver's 60 seconds need not be waited for.
    Service.SetConnectionTestLimitForTesting(2);
    QString Answer;
    try {
        TConnectionInfo Info;
        Service.TestConnection(Record("Broken", {"Database=x"}), Info);
        Answer = TDataService::ConnectionSuccessText(Info);
    } catch (const Exception &Error) {
        Answer = Error.Message();
    }
    Service.Release();
    QCOMPARE(Answer, expected);
}

void TestConnectionTest::cancelEndsAHangingDriverThatNeverSawThePasswordInPublic()
{
    // A distinctive password, so finding it as a substring cannot happen by chance.
    const QByteArray Password = "Secret-4711-password";
    TTempODBCEnv Env;
    Env.registerDriver("Hanging", FIXTURE_DRIVER_HANG_LIB);
    TDataService Service;
    const std::unique_ptr<TIsolatedChild> Test =
        Service.StartConnectionTest(Record("Hanging", {"UID=me", "PWD=" + QString::fromLatin1(Password)}));
    // The child has a process id within 5 seconds, or the test fails.
    QVERIFY(QTest::qWaitFor([&] { return Test->ChildProcessId() > 0; }, 5000));
    const QString Proc = "/proc/" + QString::number(Test->ChildProcessId());
    // Give the child time to read its request and reach the driver.
    QTest::qWait(300);
    // The hanging driver has not returned, so Cancel below acts on a child that is still running.
    QVERIFY(!Test->IsFinished());
    const QByteArray CommandLine = TTempODBCEnv::readFile(Proc + "/cmdline");
    const QByteArray Environment = TTempODBCEnv::readFile(Proc + "/environ");
    // The command line must name the child program, which shows the /proc read found the right
    // process.
    QVERIFY2(CommandLine.contains("quorin-odbc-connection-test"), CommandLine.constData());
    // ODBCINI being present shows the environment was read, so the missing password below means
    // something.
    QVERIFY(Environment.contains("ODBCINI="));
    QVERIFY(!CommandLine.contains(Password));
    QVERIFY(!Environment.contains(Password));

    QElapsedTimer Clock;
    Clock.start();
    Test->Cancel();
    QVERIFY(Test->IsFinished());
    // Cancel must end the child well under a second, without waiting for the driver.
    QVERIFY2(Clock.elapsed() < 1000, qPrintable(QString::number(Clock.elapsed())));
    QCOMPARE(Test->Outcome(), TChildOutcome::Cancelled);
    // The /proc entry is gone, so the child is no longer running.
    QVERIFY(!QFile::exists(Proc));
}

void TestConnectionTest::childProgramIsFoundInstalledOrBesideTheProgram_data()
{
    QTest::addColumn<bool>("Installed");
    QTest::addColumn<bool>("Beside");
    QTest::addColumn<bool>("ExpectInstalled");
    // Four combinations: installed only, beside the program only, both (the installed one wins)
    // and neither (the installed path is still returned).
    QTest::newRow("installed tree") << true << false << true;
    QTest::newRow("build tree") << false << true << false;
    QTest::newRow("both: the installed one") << true << true << true;
    QTest::newRow("neither: the installed place") << false << false << true;
}

void TestConnectionTest::childProgramIsFoundInstalledOrBesideTheProgram()
{
    QFETCH(bool, Installed);
    QFETCH(bool, Beside);
    QFETCH(bool, ExpectInstalled);
    QTemporaryDir Root;
    QVERIFY(Root.isValid());
    const QString ProgramFolder = Root.filePath("bin");
    // cleanPath turns the helper folder, given relative to the program folder, into a plain path
    // that compares equal to the returned one.
    const QString HelperFolder = QDir::cleanPath(ProgramFolder + "/" QUORIN_HELPER_FOLDER_FROM_PROGRAM);
    const QString InstalledChild = HelperFolder + "/quorin-odbc-connection-test";
    const QString BesideChild = ProgramFolder + "/quorin-odbc-connection-test";
    QVERIFY(QDir().mkpath(ProgramFolder) && QDir().mkpath(HelperFolder));
    // Creates an empty file; the lookup only needs the file to exist.
    const auto Place = [](const QString &Path) {
        QFile File(Path);
        return File.open(QIODevice::WriteOnly);
    };
    // Creates the file only when the row asks for it; the "||" skips Place otherwise.
    QVERIFY(!Installed || Place(InstalledChild));
    QVERIFY(!Beside || Place(BesideChild));
    QCOMPARE(TDataService::ConnectionTestProgramFor(ProgramFolder), ExpectInstalled ? InstalledChild : BesideChild);
}

void TestConnectionTest::wireMessageIsTakenOnlyWhole_data()
{
    using namespace ConnectionWire;
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("taken");
    // A Failed message with one field containing a non-ASCII character, so the round trip also
    // covers text encoding.
    const QByteArray Whole = Encode({TKind::Failed, {QStringLiteral("n\u00e4h")}});
    QByteArray OtherVersion = Whole;
    // Byte 4 holds the version; raising it by one makes a version the decoder must not accept.
    OtherVersion[4] = char(Version + 1);
    QByteArray LengthTooLong = Whole;
    // Raising byte 8 makes a length claim one byte more than the data holds.
    LengthTooLong[8] = char(LengthTooLong[8] + 1);
    QTest::newRow("whole") << Whole << true;
    QTest::newRow("cut short") << Whole.chopped(1) << false;
    QTest::newRow("with bytes after it") << Whole + "x" << false;
    QTest::newRow("other version") << OtherVersion << false;
    QTest::newRow("field longer than the message") << LengthTooLong << false;
    // Encodes a Connected message with a single field, a count that does not fit that kind.
    QTest::newRow("kind with another field count") << Encode({TKind::Connected, {QStringLiteral("only one")}}) << false;
    QTest::newRow("empty") << QByteArray() << false;
    // Plain text a driver prints is not a message.
    QTest::newRow("driver chatter") << QByteArray("fixture driver: connecting...\n") << false;
}

void TestConnectionTest::wireMessageIsTakenOnlyWhole()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, taken);
    const std::optional<ConnectionWire::TMessage> Message = ConnectionWire::Decode(data);
    QCOMPARE(Message.has_value(), taken);
    // The decoded field must equal the encoded text exactly, ä included.
    if (taken)
        QCOMPARE(Message->Fields, QStringList{QStringLiteral("n\u00e4h")});
}

QTEST_GUILESS_MAIN(TestConnectionTest)
#include "tst_connectiontest.moc"
