/*
 * Tests TODBCClient, the wrapper that loads an ODBC driver manager library and forwards its calls.
 * Each test gets a fresh TTempODBCEnv from init() that cleanup() destroys, so registered drivers
 * and ini files never carry over between tests. Tests use either the system iODBC (no library name
 * set) or the fake driver manager, which is steered through environment variables set with
 * TScopedEnv before InitEnvironment. Most tests follow InitEnvironment, work on handles, then
 * FreeEnvironment. The helpers walk an enumeration until a call fails and flag any text that final
 * call left behind.
 */
#include "ODBCTestHelpers.h"
#include "TempODBCEnv.h"
#include "odbc/ODBC_Classes.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <memory>
#include <set>

using namespace ODBCTest;

namespace {

const QString FakeDM = QStringLiteral(FIXTURE_FAKE_DM_LIB);
const QString FakeDMWithoutConnectAttr = QStringLiteral(FIXTURE_FAKE_DM_NO_CONNECT_ATTR_LIB);
// A library name no search is meant to find, so every entry of a client set to it has to fail
// while loading.
const QString MissingDM = QStringLiteral("libquorin-missing-dm.so.2");

using TNamePair = QPair<QString, QString>;
using TNameList = QList<TNamePair>;

// Fetches with SQL_FETCH_FIRST, then SQL_FETCH_NEXT until a call returns false. After the loop
// Name still holds what the failing call wrote. Anything non-empty there adds a marker entry, so
// the list comparison fails and shows the leftover.
QStringList AllDrivers(TODBCClient &Client)
{
    QStringList Names;
    QString Name;
    for (bool Found = Client.SQLDrivers(SQL_FETCH_FIRST, Name); Found; Found = Client.SQLDrivers(SQL_FETCH_NEXT, Name))
        Names.append(Name);
    // The list ends with empty text.
    if (!Name.isEmpty())
        Names.append(QStringLiteral("<end of list not empty>"));
    return Names;
}

// FirstDirection picks the list, e.g. SQL_FETCH_FIRST_USER or SQL_FETCH_FIRST_SYSTEM; later calls
// always use SQL_FETCH_NEXT. A leftover name or description after the last call adds the marker
// pair.
TNameList AllDataSources(TODBCClient &Client, uint16_t FirstDirection)
{
    TNameList Found;
    QString Name;
    QString Description;
    for (bool More = Client.SQLDataSources(FirstDirection, Name, Description); More;
         More = Client.SQLDataSources(SQL_FETCH_NEXT, Name, Description))
        Found.append({Name, Description});
    if (!Name.isEmpty() || !Description.isEmpty())
        Found.append({QStringLiteral("<end of list not empty>"), QString()});
    return Found;
}

// Repeats A to Z, e.g. Length 28 gives "ABC…XYZAB". The fake's diagnostic is expected to follow
// this pattern, so a cut message is this same text at a shorter length.
QString Alphabet(int Length)
{
    QString Text;
    for (int I = 0; I < Length; ++I)
        Text += QChar(u'A' + I % 26);
    return Text;
}

// Connects through a fresh connection handle, returns the connect result and
// the first diagnostic, and cleans up.
SQLRETURN ConnectOnce(TODBCClient &Client, const QString &ConnectionString, QString &Message)
{
    // If allocation fails, SQL_INVALID_HANDLE is returned and Message stays untouched, so the
    // caller sees an error with whatever text Message already held.
    SQLHANDLE Connection = nullptr;
    if (IsODBCError(Client.SQLAllocHandle(SQL_HANDLE_DBC, Client.EnvironmentHandle(), &Connection)))
        return SQL_INVALID_HANDLE;
    // The result is ignored; the login timeout only keeps a connect to an unreachable server, such
    // as the closed-port row, from waiting without limit.
    Client.SQLSetConnectAttr(Connection, SQL_ATTR_LOGIN_TIMEOUT, 15, 0);
    const SQLRETURN Result = Client.SQLDriverConnect(Connection, 0, ConnectionString);
    // The diagnostic is read before the handle is freed, because freeing the handle drops its
    // records. Disconnect runs only after a successful connect.
    if (IsODBCError(Result))
        Client.GetErrorMessage(SQL_HANDLE_DBC, Connection, Message);
    else
        Client.SQLDisconnect(Connection);
    Client.SQLFreeHandle(SQL_HANDLE_DBC, Connection);
    return Result;
}

}   // namespace

// Every slot with a _data partner runs once per row, each with a fresh environment from init().
class TestODBCClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void isODBCErrorAcceptsOnlySuccessAndSuccessWithInfo_data();
    void isODBCErrorAcceptsOnlySuccessAndSuccessWithInfo();
    void loadsTheSystemDriverManagerByItsBareName();
    void findsTheDriverManagerInTheFallbackFolder();
    void initEnvironmentKeepsOneEnvironmentUntilFreed();
    void initEnvironmentAfterFreeAllocatesANewEnvironment();
    void missingDriverManagerRaisesCantBeLoaded_data();
    void missingDriverManagerRaisesCantBeLoaded();
    void failedEnvironmentSetupRaisesTheResultAndLeavesNoEnvironment_data();
    void failedEnvironmentSetupRaisesTheResultAndLeavesNoEnvironment();
    void missingEntryPointRaisesOnlyWhenCalled();
    void enumeratesTheRegisteredDrivers_data();
    void enumeratesTheRegisteredDrivers();
    void driverNameLongerThan255CharactersComesBackWhole_data();
    void driverNameLongerThan255CharactersComesBackWhole();
    void enumeratesUserAndSystemDataSources_data();
    void enumeratesUserAndSystemDataSources();
    void dataSourceAnsweredWithInfoEndsTheList_data();
    void dataSourceAnsweredWithInfoEndsTheList();
    void getErrorMessageReadsTheFirstRecordUpTo8191Characters_data();
    void getErrorMessageReadsTheFirstRecordUpTo8191Characters();
    void getErrorMessageWithoutDiagnosticsAnswersNoData();
    void connectsAndDisconnectsThroughTheSQLiteDriver();
    void failedConnectionGivesTheDriverManagersMessage_data();
    void failedConnectionGivesTheDriverManagersMessage();
    void driverConnectPassesTheLengthInCharacters_data();
    void driverConnectPassesTheLengthInCharacters();

private:
    // Replaced before each test and reset after it; tests reach the ini paths and driver
    // registration through it.
    std::unique_ptr<TTempODBCEnv> FEnv;
};

void TestODBCClient::initTestCase()
{
    // Runs once, before any test creates a client.
    KeepODBCLibrariesLoadedForLeakReports();
}

void TestODBCClient::init()
{
    FEnv = std::make_unique<TTempODBCEnv>();
    // A QVERIFY failure in init() fails the test that follows, so no test runs on a broken
    // temporary environment.
    QVERIFY(FEnv->isValid());
}

void TestODBCClient::cleanup()
{
    // Runs after failing tests too, so a test's ini files never leak into the next one.
    FEnv.reset();
}

// Callers rely on this test alone to tell failure from success.
void TestODBCClient::isODBCErrorAcceptsOnlySuccessAndSuccessWithInfo_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("error");

    // The numbers are the ODBC return codes. Only 0 and 1 pass, so SQL_NO_DATA (100) and
    // SQL_NEED_DATA (99) count as failures as well.
    QTest::newRow("SQL_SUCCESS") << 0 << false;
    QTest::newRow("SQL_SUCCESS_WITH_INFO") << 1 << false;
    QTest::newRow("SQL_NEED_DATA") << 99 << true;
    QTest::newRow("SQL_NO_DATA") << 100 << true;
    QTest::newRow("SQL_ERROR") << -1 << true;
    QTest::newRow("SQL_INVALID_HANDLE") << -2 << true;
}

void TestODBCClient::isODBCErrorAcceptsOnlySuccessAndSuccessWithInfo()
{
    QFETCH(int, code);
    QFETCH(bool, error);

    QCOMPARE(IsODBCError(SQLRETURN(code)), error);
}

// Debian has only the versioned file; the name kept is the one asked for.
void TestODBCClient::loadsTheSystemDriverManagerByItsBareName()
{
    TODBCClient Client;
    QVERIFY(Client.GetLibrary() != 0);
    QCOMPARE(Client.GetLibraryName(), QStringLiteral("libiodbc.so.2"));
}

// A driver manager only in the iODBC folder is opened by the second attempt.
void TestODBCClient::findsTheDriverManagerInTheFallbackFolder()
{
    // The fake library is copied under a new name into the fallback folder, so only the second
    // lookup can find it.
    const TFallbackFolder Fallback;
    QVERIFY(Fallback.place(FakeDM, QStringLiteral("libquorin-fallback-dm.so.2")));
    TODBCClient Client;
    Client.SetLibraryName(QStringLiteral("libquorin-fallback-dm.so.2"));
    Client.InitEnvironment();
    QVERIFY(Client.EnvironmentHandle());
    // The kept name stays the bare name asked for, not the folder where it was found.
    QCOMPARE(Client.GetLibraryName(), QStringLiteral("libquorin-fallback-dm.so.2"));
    Client.FreeEnvironment();
}

// The data service calls InitEnvironment freely; it must not leak handles.
void TestODBCClient::initEnvironmentKeepsOneEnvironmentUntilFreed()
{
    TODBCClient Client;
    Client.InitEnvironment();
    const SQLHANDLE First = Client.EnvironmentHandle();
    QVERIFY(First);
    // A second InitEnvironment must hand back the same handle and allocate nothing.
    Client.InitEnvironment();
    QCOMPARE(Client.EnvironmentHandle(), First);
    Client.FreeEnvironment();
    QVERIFY(!Client.EnvironmentHandle());
    // Freeing twice leaves the handle null and raises nothing.
    Client.FreeEnvironment();
    QVERIFY(!Client.EnvironmentHandle());
    Client.InitEnvironment();
    QVERIFY(Client.EnvironmentHandle());
    Client.FreeEnvironment();
}

// The fake driver manager numbers its handles, so a new allocation shows.
void TestODBCClient::initEnvironmentAfterFreeAllocatesANewEnvironment()
{
    TODBCClient Client;
    Client.SetLibraryName(FakeDM);
    Client.InitEnvironment();
    const SQLHANDLE First = Client.EnvironmentHandle();
    Client.InitEnvironment();
    QCOMPARE(Client.EnvironmentHandle(), First);
    Client.FreeEnvironment();
    Client.InitEnvironment();
    QVERIFY(Client.EnvironmentHandle());
    // With a driver manager that reuses addresses, a freed and reallocated handle could compare
    // equal, so only the fake can show a new allocation.
    QVERIFY(Client.EnvironmentHandle() != First);
    Client.FreeEnvironment();
}

// Every entry of the client names the library the user has to install.
void TestODBCClient::missingDriverManagerRaisesCantBeLoaded_data()
{
    QTest::addColumn<int>("operation");

    const char *Names[] = {"InitEnvironment", "SQLDrivers",      "SQLDataSources", "GetErrorMessage",
                           "SQLAllocHandle",  "SQLFreeHandle",   "SQLSetEnvAttr",  "SQLSetConnectAttr",
                           "SQLDisconnect",   "SQLDriverConnect"};
    for (int I = 0; I < int(std::size(Names)); ++I)
        QTest::newRow(Names[I]) << I;
}

void TestODBCClient::missingDriverManagerRaisesCantBeLoaded()
{
    QFETCH(int, operation);

    TODBCClient Client;
    Client.SetLibraryName(MissingDM);
    QString Text;
    SQLHANDLE Handle = nullptr;
    // Handles are null and Text is shared by every lambda; the test expects the load failure
    // before any of these arguments is used.
    const std::function<void()> Operations[] = {
        [&] { Client.InitEnvironment(); },
        [&] { Client.SQLDrivers(SQL_FETCH_FIRST, Text); },
        [&] { Client.SQLDataSources(SQL_FETCH_FIRST, Text, Text); },
        [&] { Client.GetErrorMessage(SQL_HANDLE_ENV, nullptr, Text); },
        [&] { Client.SQLAllocHandle(SQL_HANDLE_ENV, nullptr, &Handle); },
        [&] { Client.SQLFreeHandle(SQL_HANDLE_ENV, nullptr); },
        [&] { Client.SQLSetEnvAttr(nullptr, SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3, 0); },
        [&] { Client.SQLSetConnectAttr(nullptr, SQL_ATTR_LOGIN_TIMEOUT, 15, 0); },
        [&] { Client.SQLDisconnect(nullptr); },
        [&] { Client.SQLDriverConnect(nullptr, 0, QStringLiteral("DRIVER=x;")); },
    };
    // The message is the configured library name followed by " can't be loaded". No environment
    // may be left behind.
    QCOMPARE(RaisedMessage(Operations[operation]), MissingDM + QStringLiteral(" can't be loaded"));
    QVERIFY(!Client.EnvironmentHandle());
}

// Both steps of the setup report their own result; a half-made environment
// is freed so that the next InitEnvironment starts afresh.
void TestODBCClient::failedEnvironmentSetupRaisesTheResultAndLeavesNoEnvironment_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<QString>("message");

    // mode picks the setup step the fake fails, result is the code it returns, and the message
    // repeats that code, e.g. "Error 100" for SQL_NO_DATA.
    QTest::newRow("allocation, SQL_ERROR")
        << QByteArray("env-alloc-fails") << QByteArray("-1") << "Can't initialize SQL environment. Error -1";
    QTest::newRow("allocation, SQL_INVALID_HANDLE")
        << QByteArray("env-alloc-fails") << QByteArray("-2") << "Can't initialize SQL environment. Error -2";
    QTest::newRow("ODBC 3 behaviour, SQL_ERROR")
        << QByteArray("setenv-fails") << QByteArray("-1") << "Can't initialize SQL environment. Error -1";
    QTest::newRow("ODBC 3 behaviour, SQL_NO_DATA")
        << QByteArray("setenv-fails") << QByteArray("100") << "Can't initialize SQL environment. Error 100";
}

void TestODBCClient::failedEnvironmentSetupRaisesTheResultAndLeavesNoEnvironment()
{
    QFETCH(QByteArray, mode);
    QFETCH(QByteArray, result);
    QFETCH(QString, message);

    TODBCClient Client;
    Client.SetLibraryName(FakeDM);
    {
        // The variables exist only inside this block, so the InitEnvironment after it runs the
        // fake normally. Success there shows the failed setup left nothing that blocks a fresh
        // start.
        const TScopedEnv Failing("QUORIN_FAKE_DM_MODE", mode);
        const TScopedEnv Result("QUORIN_FAKE_DM_RESULT", result);
        QCOMPARE(RaisedMessage([&] { Client.InitEnvironment(); }), message);
        QVERIFY(!Client.EnvironmentHandle());
    }
    Client.InitEnvironment();
    QVERIFY(Client.EnvironmentHandle());
    Client.FreeEnvironment();
}

// This build of the fake driver manager lacks SQLSetConnectAttrW: loading and
// the other entries still work.
void TestODBCClient::missingEntryPointRaisesOnlyWhenCalled()
{
    TODBCClient Client;
    Client.SetLibraryName(FakeDMWithoutConnectAttr);
    Client.InitEnvironment();
    SQLHANDLE Connection = nullptr;
    QCOMPARE(Client.SQLAllocHandle(SQL_HANDLE_DBC, Client.EnvironmentHandle(), &Connection), SQL_SUCCESS);
    // Only the call to the missing entry raises; allocating, disconnecting and freeing on the same
    // connection still return SQL_SUCCESS.
    QCOMPARE(RaisedMessage([&] { Client.SQLSetConnectAttr(Connection, SQL_ATTR_LOGIN_TIMEOUT, 15, 0); }),
             QStringLiteral("CLI function is not linked"));
    QCOMPARE(Client.SQLDisconnect(Connection), SQL_SUCCESS);
    QCOMPARE(Client.SQLFreeHandle(SQL_HANDLE_DBC, Connection), SQL_SUCCESS);
    Client.FreeEnvironment();
}

// Enumerating with a driver installed crashed iODBC when no attribute
// buffer was passed; the list must also end cleanly with no driver at all.
void TestODBCClient::enumeratesTheRegisteredDrivers_data()
{
    QTest::addColumn<QStringList>("drivers");

    QTest::newRow("none") << QStringList();
    QTest::newRow("SQLite3") << QStringList{QStringLiteral("SQLite3")};
    QTest::newRow("SQLite3 and PostgreSQL")
        << QStringList{QStringLiteral("SQLite3"), QStringLiteral("PostgreSQL ANSI")};
    QTest::newRow("non-ASCII name") << QStringList{QString::fromUtf8("Données SQLite")};
}

void TestODBCClient::enumeratesTheRegisteredDrivers()
{
    QFETCH(QStringList, drivers);

    // Names starting with "PostgreSQL" are registered against the PostgreSQL driver file, all
    // others against SQLite.
    for (const QString &Driver : drivers) {
        FEnv->registerDriver(Driver, Driver.startsWith(QLatin1String("PostgreSQL")) ? TTempODBCEnv::postgresDriverPath()
                                                                                    : TTempODBCEnv::sqliteDriverPath());
    }
    TODBCClient Client;
    Client.InitEnvironment();
    QStringList Found = AllDrivers(Client);
    // Both lists are sorted because the test does not check the order of enumeration.
    Found.sort();
    drivers.sort();
    QCOMPARE(Found, drivers);
    Client.FreeEnvironment();
}

// iODBC reports the full length of a name it had to cut; only what the
// buffer holds may be read.
void TestODBCClient::driverNameLongerThan255CharactersComesBackWhole_data()
{
    QTest::addColumn<bool>("realDriverManager");

    QTest::newRow("real iODBC") << true;
    QTest::newRow("answered with SQL_SUCCESS_WITH_INFO") << false;
}

void TestODBCClient::driverNameLongerThan255CharactersComesBackWhole()
{
    QFETCH(bool, realDriverManager);

    const QString LongName(300, QLatin1Char('D'));
    // Set in both rows; the real-iODBC row also registers the 300-character name in the temporary
    // environment, while the other row loads the fake.
    const TScopedEnv Drivers("QUORIN_FAKE_DM_DRIVERS", LongName.toUtf8() + ",Fake Driver");
    TODBCClient Client;
    if (realDriverManager)
        FEnv->registerDriver(LongName, TTempODBCEnv::sqliteDriverPath());
    else
        Client.SetLibraryName(FakeDM);
    Client.InitEnvironment();
    QString Name;
    QVERIFY(Client.SQLDrivers(SQL_FETCH_FIRST, Name));
    // The buffer holds the longest name iODBC can list (4,095 bytes).
    QCOMPARE(Name, LongName);
    Client.FreeEnvironment();
}

// User and system lists come from their own files; the description is the
// driver's name.
void TestODBCClient::enumeratesUserAndSystemDataSources_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<TNameList>("expected");

    const QString SQLite = QStringLiteral("SQLite3");
    // Directions are stored as int in the data table and cast back to uint16_t when used.
    QTest::newRow("user") << int(SQL_FETCH_FIRST_USER)
                          << TNameList{{QStringLiteral("UserOne"), SQLite}, {QString::fromUtf8("Zürich"), SQLite}};
    QTest::newRow("system") << int(SQL_FETCH_FIRST_SYSTEM) << TNameList{{QStringLiteral("SystemOne"), SQLite}};
}

void TestODBCClient::enumeratesUserAndSystemDataSources()
{
    QFETCH(int, direction);
    QFETCH(TNameList, expected);

    FEnv->registerSQLiteDriver();
    // The user file holds two data sources, one of them non-ASCII, and the system file holds one,
    // so each direction must return only its own file's entries.
    TTempODBCEnv::writeFile(FEnv->userIni(), "[ODBC Data Sources]\nUserOne = SQLite3\nZürich = SQLite3\n\n"
                                             "[UserOne]\nDriver = SQLite3\n\n[Zürich]\nDriver = SQLite3\n");
    TTempODBCEnv::writeFile(FEnv->systemIni(), "[ODBC Data Sources]\nSystemOne = SQLite3\n\n"
                                               "[SystemOne]\nDriver = SQLite3\n");
    TODBCClient Client;
    Client.InitEnvironment();
    QCOMPARE(AllDataSources(Client, uint16_t(direction)), expected);
    Client.FreeEnvironment();
}

// A name cut to the buffer would show a data source that does not exist;
// the list stops there instead, unlike the driver list.
// A name of 300 characters fits whole; one longer than iODBC can list (it
// enumerates through 4,096 bytes) comes back cut, and a cut name ends the list
// rather than showing a data source under a name that does not exist.
void TestODBCClient::dataSourceAnsweredWithInfoEndsTheList_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("listedWhole");

    QTest::newRow("300 characters") << 300 << true;
    QTest::newRow("4,095 characters") << 4095 << true;
    QTest::newRow("5,000 characters") << 5000 << false;
}

void TestODBCClient::dataSourceAnsweredWithInfoEndsTheList()
{
    QFETCH(int, length);
    QFETCH(bool, listedWhole);

    const QByteArray LongName(length, 'S');
    // Three comma-separated name=driver pairs with the long one in the middle. At 5,000 characters
    // the list must end after FakeDS1, so FakeDS3 is never reached.
    const TScopedEnv DataSources("QUORIN_FAKE_DM_DSNS",
                                 "FakeDS1=Fake Driver," + LongName + "=Fake Driver,FakeDS3=Fake Driver");
    TODBCClient Client;
    Client.SetLibraryName(FakeDM);
    Client.InitEnvironment();
    const QString Driver = QStringLiteral("Fake Driver");
    TNameList Expected{{QStringLiteral("FakeDS1"), Driver}};
    if (listedWhole)
        Expected << TNamePair{QString::fromLatin1(LongName), Driver} << TNamePair{QStringLiteral("FakeDS3"), Driver};
    QCOMPARE(AllDataSources(Client, SQL_FETCH_FIRST_USER), Expected);
    Client.FreeEnvironment();
}

// A longer message is cut to what the 8192-character buffer holds.
void TestODBCClient::getErrorMessageReadsTheFirstRecordUpTo8191Characters_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");

    // 8191 letters plus the terminator fill the 8192-character buffer exactly. At 8192 or more the
    // call answers SQL_SUCCESS_WITH_INFO with the first 8191 letters.
    QTest::newRow("short") << 5 << int(SQL_SUCCESS) << QStringLiteral("ABCDE");
    QTest::newRow("just fits") << 8191 << int(SQL_SUCCESS) << Alphabet(8191);
    QTest::newRow("one too long") << 8192 << int(SQL_SUCCESS_WITH_INFO) << Alphabet(8191);
    QTest::newRow("10000 characters") << 10000 << int(SQL_SUCCESS_WITH_INFO) << Alphabet(8191);
    // Length 0 means the fake has no record: SQL_NO_DATA, and the text is cleared.
    QTest::newRow("no record") << 0 << int(SQL_NO_DATA) << QString();
}

void TestODBCClient::getErrorMessageReadsTheFirstRecordUpTo8191Characters()
{
    QFETCH(int, length);
    QFETCH(int, result);
    QFETCH(QString, message);

    const TScopedEnv Length("QUORIN_FAKE_DM_DIAG_LENGTH", QByteArray::number(length));
    TODBCClient Client;
    Client.SetLibraryName(FakeDM);
    Client.InitEnvironment();
    // Preset so the comparison shows GetErrorMessage overwrites or clears the output in every
    // case.
    QString Msg = QStringLiteral("left over");
    QCOMPARE(int(Client.GetErrorMessage(SQL_HANDLE_ENV, Client.EnvironmentHandle(), Msg)), result);
    QCOMPARE(Msg, message);
    Client.FreeEnvironment();
}

// The connection test shows "Unknown error." on exactly this answer.
void TestODBCClient::getErrorMessageWithoutDiagnosticsAnswersNoData()
{
    TODBCClient Client;
    Client.InitEnvironment();
    QString Msg = QStringLiteral("left over");
    QCOMPARE(Client.GetErrorMessage(SQL_HANDLE_ENV, Client.EnvironmentHandle(), Msg), SQL_NO_DATA);
    QVERIFY(Msg.isEmpty());
    Client.FreeEnvironment();
}

// The connection test's own sequence against a real driver; the database
// file appears only if the driver received the whole string.
void TestODBCClient::connectsAndDisconnectsThroughTheSQLiteDriver()
{
    FEnv->registerSQLiteDriver();
    // The database file sits inside the temporary environment, so a file left from an earlier run
    // cannot exist.
    const QString Database = FEnv->path() + QStringLiteral("/connect-test.db");
    TODBCClient Client;
    Client.InitEnvironment();
    QString Message;
    const SQLRETURN Result = ConnectOnce(Client, QStringLiteral("DRIVER=SQLite3;Database=%1;").arg(Database), Message);
    QVERIFY2(!IsODBCError(Result), qPrintable(Message));
    QVERIFY(QFileInfo::exists(Database));
    Client.FreeEnvironment();
}

// What the user reads after a failed test comes from the driver manager or
// the driver, through the first diagnostic record.
void TestODBCClient::failedConnectionGivesTheDriverManagersMessage_data()
{
    QTest::addColumn<QString>("connectionString");
    QTest::addColumn<QString>("expectedPart");

    // The first row's text comes from iODBC itself. The second expects port 1 to be closed, so the
    // text comes from the PostgreSQL driver.
    QTest::newRow("unknown driver") << QStringLiteral("DRIVER=NoSuchDriver;Database=x;")
                                    << QStringLiteral("[iODBC][Driver Manager]");
    QTest::newRow("PostgreSQL on a closed port")
        << QStringLiteral("DRIVER=PostgreSQL ANSI;Server=127.0.0.1;Port=1;Database=x;UID=x;")
        << QStringLiteral("connection to server");
}

void TestODBCClient::failedConnectionGivesTheDriverManagersMessage()
{
    QFETCH(QString, connectionString);
    QFETCH(QString, expectedPart);

    // Registered for both rows; the unknown-driver row never reaches it.
    FEnv->registerDriver(QStringLiteral("PostgreSQL ANSI"), TTempODBCEnv::postgresDriverPath());
    TODBCClient Client;
    Client.InitEnvironment();
    QString Message;
    QVERIFY(IsODBCError(ConnectOnce(Client, connectionString, Message)));
    QVERIFY2(Message.contains(expectedPart), qPrintable(Message));
    Client.FreeEnvironment();
}

// StringLength1 counts 4-byte characters, never UTF-8 bytes.
void TestODBCClient::driverConnectPassesTheLengthInCharacters_data()
{
    QTest::addColumn<QString>("connectionString");
    QTest::addColumn<int>("characters");

    QTest::newRow("ASCII") << QStringLiteral("DRIVER=X;") << 9;
    // "äöü" makes 17 characters from 20 UTF-8 bytes. The emoji row is 6 characters, while
    // QString::size() gives 7 and UTF-8 needs 9 bytes.
    QTest::newRow("two-byte letters") << QString::fromUtf8("DRIVER=X;PWD=äöü;") << 17;
    QTest::newRow("outside the BMP") << QString::fromUtf8("DSN=😀;") << 6;
    QTest::newRow("empty") << QString() << 0;
}

void TestODBCClient::driverConnectPassesTheLengthInCharacters()
{
    QFETCH(QString, connectionString);
    QFETCH(int, characters);

    const QString Record = FEnv->path() + QStringLiteral("/connect.txt");
    // The fake writes each call it receives as a line in this file.
    const TScopedEnv Recording("QUORIN_FAKE_RECORD", Record.toUtf8());
    TODBCClient Client;
    Client.SetLibraryName(FakeDM);
    Client.InitEnvironment();
    SQLHANDLE Connection = nullptr;
    QCOMPARE(Client.SQLAllocHandle(SQL_HANDLE_DBC, Client.EnvironmentHandle(), &Connection), SQL_SUCCESS);
    QCOMPARE(Client.SQLDriverConnect(Connection, 0, connectionString), SQL_SUCCESS);
    Client.SQLDisconnect(Connection);
    Client.SQLFreeHandle(SQL_HANDLE_DBC, Connection);
    Client.FreeEnvironment();
    // "SQLDriverConnectW dbc#N <window> <StringLength1> <text> <completion>"
    const QStringList Connects = QString::fromUtf8(TTempODBCEnv::readFile(Record))
                                     .split(QLatin1Char('\n'))
                                     .filter(QRegularExpression(QStringLiteral("^SQLDriverConnectW ")));
    // Exactly one connect line must appear, so a retried or missing call also fails here.
    QCOMPARE(Connects.size(), 1);
    // Dropping the first three space-separated fields leaves length, text and completion. The
    // trailing " 0" is the completion value passed above. The empty row gives "0  0".
    const QString Rest = Connects.first().section(QLatin1Char(' '), 3);
    QCOMPARE(Rest, QString::number(characters) + QLatin1Char(' ') + connectionString + QStringLiteral(" 0"));
}

QTEST_GUILESS_MAIN(TestODBCClient)
#include "tst_odbcclient.moc"
