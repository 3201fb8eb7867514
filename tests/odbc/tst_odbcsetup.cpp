/*
 * Tests TODBCSetup, the client that loads a driver's setup library and calls its ConfigDSN entry
 * point, against fixture libraries steered by environment variables. The fixture appends each call
 * it receives to the record file named by one variable, answers as a mode variable says, and
 * writes a data source when a write variable is set. init builds a fresh TTempODBCEnv before every
 * test run, data rows included, and points the record variable into it. cleanup clears all three
 * variables before dropping the environment, so one row's mode or write request never reaches the
 * next. TODBCInst reads back installer errors and the configuration the fixture wrote.
 */
#include "FixtureRecords.h"
#include "ODBCTestHelpers.h"
#include "TempODBCEnv.h"
#include "odbc/ODBC_Classes.h"

#include <QTest>
#include <memory>

using namespace ODBCTest;

namespace {

// The fixture setup library; it resolves the entry point ConfigDSN needs.
const QString SetupLib = QStringLiteral(FIXTURE_SETUP_LIB);
// A library that loads but does not export ConfigDSNW, so binding falls back to
// CLIFunctionNotLinked.
const QString NoConfigDSNLib = QStringLiteral(FIXTURE_NO_CONFIGDSN_LIB);

}   // namespace

class TestODBCSetup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void setupLibraryReceivesTheCallUnchanged_data();
    void setupLibraryReceivesTheCallUnchanged();
    void answerFollowsTheSetupLibrary_data();
    void answerFollowsTheSetupLibrary();
    void setupLibraryWritesIntoTheRequestedConfiguration_data();
    void setupLibraryWritesIntoTheRequestedConfiguration();
    void libraryThatCannotBeLoadedGivesFalseWithoutRaising_data();
    void libraryThatCannotBeLoadedGivesFalseWithoutRaising();
    void libraryWithoutConfigDSNWRaisesCLIFunctionNotLinked();
    void setupLibraryStaysOpenOnlyForTheSameNameAndClosesWithTheClient();

private:
    // Recreated for every run, so configuration written by one row is never seen by the next.
    std::unique_ptr<TTempODBCEnv> FEnv;
    // Lives inside FEnv's folder and is removed with it.
    QString FRecord;
};

void TestODBCSetup::initTestCase()
{
    // Runs once, before any test loads a library.
    KeepODBCLibrariesLoadedForLeakReports();
}

void TestODBCSetup::init()
{
    FEnv = std::make_unique<TTempODBCEnv>();
    // Stops the run when the temporary environment could not be made; the record path would point
    // nowhere.
    QVERIFY(FEnv->isValid());
    FRecord = FEnv->path() + QStringLiteral("/setup-calls.jsonl");
    // Set before any ConfigDSN call, because the fixture appends each call to this file.
    qputenv("QUORIN_FIXTURE_SETUP_RECORD", FRecord.toUtf8());
}

void TestODBCSetup::cleanup()
{
    // The variables are cleared before FEnv goes, so no fixture loaded later can write into a
    // folder that no longer exists.
    qunsetenv("QUORIN_FIXTURE_SETUP_RECORD");
    qunsetenv("QUORIN_FIXTURE_SETUP_MODE");
    qunsetenv("QUORIN_FIXTURE_SETUP_WRITE");
    FEnv.reset();
}

// Each item reaches the routine 0-terminated, the list closed by one more 0;
// names and values outside ASCII arrive as the same characters.
void TestODBCSetup::setupLibraryReceivesTheCallUnchanged_data()
{
    QTest::addColumn<int>("request");
    QTest::addColumn<quint64>("parent");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("attributes");

    // Three items, each closed by 0, then one more 0 ends the list; the parent value is arbitrary
    // and only has to come back unchanged.
    QTest::newRow("three items") << int(ODBC_ADD_DSN) << quint64(0x1234) << QStringLiteral("B")
                                 << Nuls("DSN=A\0DRIVER=B\0S\0\0");
    // The parent fills 31 bits, and the password holds a character beyond 16 bits.
    QTest::newRow("non-ASCII") << int(ODBC_CONFIG_SYS_DSN) << quint64(0x7fffffff) << QString::fromUtf8("Données")
                               << Nuls("DSN=Zürich\0DRIVER=Données\0PWD=😀\0\0");
    // An empty list is a single 0.
    QTest::newRow("empty list") << int(ODBC_CONFIG_DSN) << quint64(0) << QStringLiteral("B") << Nuls("\0");
}

void TestODBCSetup::setupLibraryReceivesTheCallUnchanged()
{
    QFETCH(int, request);
    QFETCH(quint64, parent);
    QFETCH(QString, driver);
    QFETCH(QString, attributes);

    TODBCSetup Setup;
    Setup.SetLibraryName(SetupLib);
    // With no mode variable set, the fixture answers success.
    QVERIFY(Setup.ConfigDSN(uintptr_t(parent), uint16_t(request), driver, attributes));

    const QList<TFixtureSetupCall> Calls = ReadFixtureSetupCalls(FRecord);
    // Exactly one record line shows that ConfigDSN called the routine once.
    QCOMPARE(Calls.size(), 1);
    QCOMPARE(Calls[0].Request, request);
    QCOMPARE(Calls[0].ParentWindow, parent);
    QCOMPARE(Calls[0].Driver, driver);
    QCOMPARE(Calls[0].Attributes, attributes);
}

// 0 means failure or the user's cancel; a cancel leaves installer error 16
// for the caller to find and keep quiet about.
void TestODBCSetup::answerFollowsTheSetupLibrary_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("errorPosted");

    QTest::newRow("ok") << QByteArray("ok") << true << false;
    QTest::newRow("fail") << QByteArray("fail") << false << false;
    QTest::newRow("cancel") << QByteArray("cancel") << false << true;
}

void TestODBCSetup::answerFollowsTheSetupLibrary()
{
    QFETCH(QByteArray, mode);
    QFETCH(bool, answer);
    QFETCH(bool, errorPosted);

    // Set before the library is loaded and called.
    qputenv("QUORIN_FIXTURE_SETUP_MODE", mode);
    TODBCInst Inst;
    QVERIFY(Inst.SQLSetConfigMode(ODBC_USER_DSN));
    {
        // The client is destroyed at the closing brace, so the installer error is read only after
        // the setup library has been closed.
        TODBCSetup Setup;
        Setup.SetLibraryName(SetupLib);
        QCOMPARE(Setup.ConfigDSN(0, ODBC_ADD_DSN, QStringLiteral("B"), Nuls("DSN=A\0\0")), answer);
    }
    uint32_t Code = 0;
    QString Msg;
    // Record 1 is the first installer error; the call returns true only when one was posted.
    QCOMPARE(Inst.GetInstallerError(1, Code, Msg), errorPosted);
    if (errorPosted) {
        QCOMPARE(Code, ODBC_ERROR_USER_CANCELED);
        QCOMPARE(Msg, QStringLiteral("Setup canceled by the user"));
    }
}

// End-to-end tests of other layers rely on the fixture writing a data source
// where a real setup library would.
void TestODBCSetup::setupLibraryWritesIntoTheRequestedConfiguration_data()
{
    QTest::addColumn<int>("request");
    QTest::addColumn<bool>("system");

    QTest::newRow("ODBC_ADD_DSN") << int(ODBC_ADD_DSN) << false;
    QTest::newRow("ODBC_CONFIG_DSN") << int(ODBC_CONFIG_DSN) << false;
    QTest::newRow("ODBC_ADD_SYS_DSN") << int(ODBC_ADD_SYS_DSN) << true;
    QTest::newRow("ODBC_CONFIG_SYS_DSN") << int(ODBC_CONFIG_SYS_DSN) << true;
}

void TestODBCSetup::setupLibraryWritesIntoTheRequestedConfiguration()
{
    QFETCH(int, request);
    QFETCH(bool, system);

    // Registers the driver named in the attribute list below.
    FEnv->registerSQLiteDriver();
    qputenv("QUORIN_FIXTURE_SETUP_WRITE", "1");
    TODBCSetup Setup;
    Setup.SetLibraryName(SetupLib);
    QVERIFY(Setup.ConfigDSN(0, uint16_t(request), QStringLiteral("SQLite3"),
                            Nuls("DSN=Written\0DRIVER=SQLite3\0Database=/tmp/w.db\0\0")));

    TODBCInst Inst;
    QVERIFY(Inst.SQLSetConfigMode(system ? ODBC_SYSTEM_DSN : ODBC_USER_DSN));
    // The DSN item becomes the section name, and DRIVER is stored as the Driver key, so the
    // section holds exactly these two keys.
    QCOMPARE(Inst.GetParamList(QStringLiteral("Written"), QStringLiteral("odbc.ini")), Nuls("Driver\0Database\0"));
    // The mode is set again before the second read rather than being relied on to last from the
    // first.
    QVERIFY(Inst.SQLSetConfigMode(system ? ODBC_SYSTEM_DSN : ODBC_USER_DSN));
    QCOMPARE(Inst.GetParamValue(QStringLiteral("Written"), QStringLiteral("Database"), QStringLiteral("odbc.ini")),
             QStringLiteral("/tmp/w.db"));
    const QString Other = system ? FEnv->userIni() : FEnv->systemIni();
    // The other configuration file must not mention the data source: the write went only where the
    // request asked.
    QVERIFY(!TTempODBCEnv::readFile(Other).contains("Written"));
}

// The data service falls back to its own editor; nothing may be raised.
void TestODBCSetup::libraryThatCannotBeLoadedGivesFalseWithoutRaising_data()
{
    QTest::addColumn<QString>("library");

    // The file exists but cannot be loaded as a library.
    QTest::newRow("text file named .so") << QStringLiteral(FIXTURE_NOT_A_LIBRARY);
    QTest::newRow("no such file") << QStringLiteral("/nonexistent/quorin/missing-setup.so");
    // An empty name gives nothing to load.
    QTest::newRow("no name set") << QString();
}

void TestODBCSetup::libraryThatCannotBeLoadedGivesFalseWithoutRaising()
{
    QFETCH(QString, library);

    TODBCSetup Setup;
    Setup.SetLibraryName(library);
    bool Answer = true;
    // RaisedMessage yields this text when the call raises nothing; Answer starts as true, so the
    // check below proves ConfigDSN returned false.
    QCOMPARE(RaisedMessage([&] { Answer = Setup.ConfigDSN(0, ODBC_ADD_DSN, QStringLiteral("B"), Nuls("DSN=A\0\0")); }),
             QStringLiteral("<nothing raised>"));
    QVERIFY(!Answer);
    // A failed load leaves no library open.
    QCOMPARE(Setup.GetLibrary(), uint64_t(0));
}

// A library that loads but is no setup library.
void TestODBCSetup::libraryWithoutConfigDSNWRaisesCLIFunctionNotLinked()
{
    TODBCSetup Setup;
    Setup.SetLibraryName(NoConfigDSNLib);
    // Loading succeeds; the entry point bound to CLIFunctionNotLinked raises only once it is
    // called.
    QCOMPARE(RaisedMessage([&] { Setup.ConfigDSN(0, ODBC_ADD_DSN, QStringLiteral("B"), Nuls("DSN=A\0\0")); }),
             QStringLiteral("CLI function is not linked"));
    // The library stays open after the raise.
    QVERIFY(Setup.GetLibrary() != 0);
}

// A setup library is open for one save: the same name keeps it, another
// name or the end of the client closes it.
void TestODBCSetup::setupLibraryStaysOpenOnlyForTheSameNameAndClosesWithTheClient()
{
    auto Setup = std::make_unique<TODBCSetup>();
    Setup->SetLibraryName(SetupLib);
    QVERIFY(Setup->ConfigDSN(0, ODBC_ADD_DSN, QStringLiteral("B"), Nuls("DSN=A\0\0")));
    QVERIFY(IsLoaded(SetupLib));
    // Setting the same name again keeps the open library.
    Setup->SetLibraryName(SetupLib);
    QVERIFY(IsLoaded(SetupLib));

    // Another name closes the old library at once, before any new load.
    Setup->SetLibraryName(NoConfigDSNLib);
    QVERIFY(!IsLoaded(SetupLib));
    QVERIFY(Setup->GetLibrary() != 0);
    QVERIFY(IsLoaded(NoConfigDSNLib));
    // The end of the client closes the library it opened last.
    Setup.reset();
    QVERIFY(!IsLoaded(NoConfigDSNLib));
}

QTEST_GUILESS_MAIN(TestODBCSetup)
#include "tst_odbcsetup.moc"
