// The access layer over the real unixODBC (libodbc.so.2, libodbcinst.so.2),
// with quorin_unixodbc_probe as the unixODBC program that says what unixODBC
// itself makes of the files. docs/unixodbc.md has the facts behind each case.
#include "ODBCTestHelpers.h"
#include "TempODBCEnv.h"
#include "TestSupport.h"
#include "odbc/ODBC_Classes.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

const TDriverManager &UnixODBC = TDriverManager::Of(TDriverManagerKind::UnixODBC);

using TProbeRun = TestSupport::TCommandRun;

// One call through unixODBC, in a process of its own.
TProbeRun Probe(const QStringList &Arguments, const QByteArray &BufferSize = QByteArray())
{
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    if (!BufferSize.isEmpty())
        Environment.insert(QStringLiteral("QUORIN_PROBE_BUFFER"), QString::fromLatin1(BufferSize));
    return TestSupport::RunProcess(QStringLiteral(QUORIN_UNIXODBC_PROBE), Arguments, Environment, 30000);
}

QStringList Lines(const QString &Text)
{
    return Text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int LongestLine(const QByteArray &Text)
{
    int Longest = 0;
    for (const QByteArray &Line : Text.split('\n'))
        Longest = std::max(Longest, int(Line.size()));
    return Longest;
}

QByteArray Letters(int Count)
{
    QByteArray Text;
    for (int I = 0; I < Count; ++I)
        Text += char('a' + I % 26);
    return Text;
}

const QString SQLiteDriverFolder = QFileInfo(TTempODBCEnv::sqliteDriverPath()).absolutePath();

}   // namespace

class TestUnixODBC : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // The file the program resolves for each role is the one unixODBC
    // reads: a section written there is what a unixODBC program lists.
    void filesAreWhereUnixODBCReadsThem_data();
    void filesAreWhereUnixODBCReadsThem();

    // unixODBC cuts a list at the last whole name that fits its buffer (the
    // probe shows it); the installer client still reads every name.
    void listsAreReadWhole_data();
    void listsAreReadWhole();

    // unixODBC answers a value read from its own cache, blind to another
    // process's write; after a write of its own (in the writer child) or
    // being told, the client reads the file.
    void readsSeeWritesOfOtherProcesses_data();
    void readsSeeWritesOfOtherProcesses();

    // unixODBC reads at most 999 bytes of a line: long values are written in
    // continuation keys short enough for it, whatever the key's length, and
    // a unixODBC program reads each line whole.
    void longValuesStayWithinUnixODBCsLines_data();
    void longValuesStayWithinUnixODBCsLines();

    // A data source written through unixODBC's installer names its driver's
    // library by full path (a bare name resolved as unixODBC does), keeps
    // [ODBC Data Sources] up to date where it is and does not create it,
    // and connects from a unixODBC program.
    void dataSourceServesBothDriverManagers_data();
    void dataSourceServesBothDriverManagers();

    // The driver manager through its 2-byte wide entry points: its release,
    // names and messages that are not ASCII, and text that reaches an
    // 8-bit driver as typed.
    void clientSpeaksTwoByteWideText_data();
    void clientSpeaksTwoByteWideText();
    void driverManagerTellsItsRelease();

private:
    TODBCInst Installer() { return TODBCInst(UnixODBC); }
};

void TestUnixODBC::initTestCase()
{
    if (!UnixODBC.IsInstalled())
        QSKIP("unixODBC (libodbc2, libodbcinst2) is not installed");
    QVERIFY(QFileInfo(QStringLiteral(QUORIN_UNIXODBC_PROBE)).isExecutable());
}

void TestUnixODBC::filesAreWhereUnixODBCReadsThem_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QByteArray>("odbcinstini");   // ODBCINSTINI for the case (empty: unset)
    QTest::addColumn<QStringList>("probe");

    QTest::newRow("user data sources: ODBCINI")
        << int(TConfigFileRole::UserDataSources) << QByteArray() << QStringList{"dsns", "user"};
    QTest::newRow("system data sources: ODBCSYSINI/odbc.ini")
        << int(TConfigFileRole::SystemDataSources) << QByteArray() << QStringList{"dsns", "system"};
    QTest::newRow("user drivers: HOME/.odbcinst.ini")
        << int(TConfigFileRole::UserDrivers) << QByteArray() << QStringList{"drivers"};
    QTest::newRow("system drivers: ODBCSYSINI/odbcinst.ini")
        << int(TConfigFileRole::SystemDrivers) << QByteArray() << QStringList{"drivers"};
    QTest::newRow("system drivers: ODBCINSTINI names a file in ODBCSYSINI")
        << int(TConfigFileRole::SystemDrivers) << QByteArray("other-odbcinst.ini") << QStringList{"drivers"};
}

void TestUnixODBC::filesAreWhereUnixODBCReadsThem()
{
    QFETCH(int, role);
    QFETCH(QByteArray, odbcinstini);
    QFETCH(QStringList, probe);
    TTempODBCEnv Env;
    TestSupport::TScopedEnv InstIni("ODBCINSTINI", odbcinstini);
    const QStringList Candidates = UnixODBC.ConfigFileCandidates(TConfigFileRole(role));
    QCOMPARE(Candidates.size(), 1);
    QVERIFY2(Candidates.first().startsWith(Env.path()), qPrintable(Candidates.first()));
    const QString Section = QStringLiteral("Here%1").arg(role);
    TTempODBCEnv::writeFile(Candidates.first(), "[" + Section.toUtf8() + "]\nDriver = SQLite3\n");

    const TProbeRun Run = Probe(probe);
    QCOMPARE(Run.ExitCode, 0);
    QVERIFY2(Run.Out.contains(Section), qPrintable(Run.Out));
    // Nothing of the machine's own files.
    QVERIFY2(!Run.Out.contains(QLatin1String("PostgreSQL")), qPrintable(Run.Out));
}

void TestUnixODBC::listsAreReadWhole_data()
{
    QTest::addColumn<bool>("sections");
    QTest::addColumn<int>("count");

    // Names of 8 bytes and their NULs: 800 and 1,000 names fill 7,200 and
    // 9,000 bytes, well over a first buffer of 4,096.
    QTest::newRow("key list of 800 keys") << false << 800;
    QTest::newRow("section list of 1,000 sections") << true << 1000;
    QTest::newRow("key list that fits") << false << 20;
}

void TestUnixODBC::listsAreReadWhole()
{
    QFETCH(bool, sections);
    QFETCH(int, count);
    TTempODBCEnv Env;
    QByteArray Content = sections ? QByteArray() : QByteArray("[Many]\n");
    for (int I = 0; I < count; ++I)
        Content += sections ? QStringLiteral("[Sect%1]\nK = v\n").arg(I, 4, 10, QLatin1Char('0')).toUtf8()
                            : QStringLiteral("Keyy%1 = v\n").arg(I, 4, 10, QLatin1Char('0')).toUtf8();
    TTempODBCEnv::writeFile(Env.userIni(), Content);

    // The fault: with a 4,096-byte buffer unixODBC hands back only the whole
    // names that fit, and a count that does not say so.
    const QStringList ProbeArguments =
        sections ? QStringList{"sections", "user", "odbc.ini"} : QStringList{"keys", "user", "Many", "odbc.ini"};
    const TProbeRun Cut = Probe(ProbeArguments, "4096");
    QCOMPARE(Cut.ExitCode, 0);
    const int CutCount = Lines(Cut.Out).constLast().toInt();
    QVERIFY(CutCount < 4096);
    if (count * 9 > 4096)
        QVERIFY2(CutCount < count * 9, qPrintable(Cut.Out.right(40)));

    TODBCInst Inst = Installer();
    QVERIFY(Inst.SQLSetConfigMode(ODBC_USER_DSN));
    const QString List = sections ? Inst.GetSectionList(QStringLiteral("odbc.ini"))
                                  : Inst.GetParamList(QStringLiteral("Many"), QStringLiteral("odbc.ini"));
    const QStringList Names = List.split(QChar(0), Qt::SkipEmptyParts);
    QCOMPARE(Names.size(), count);
    QCOMPARE(Names.constLast(), sections ? QStringLiteral("Sect%1").arg(count - 1, 4, 10, QLatin1Char('0'))
                                         : QStringLiteral("Keyy%1").arg(count - 1, 4, 10, QLatin1Char('0')));
}

void TestUnixODBC::readsSeeWritesOfOtherProcesses_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("expected");

    QTest::newRow("another program wrote: the cache answers") << "other"
                                                              << "old";
    QTest::newRow("another program wrote, client told") << "other-told"
                                                        << "new";
    QTest::newRow("the writer child wrote") << "writer"
                                            << "new";
}

void TestUnixODBC::readsSeeWritesOfOtherProcesses()
{
    QFETCH(QString, how);
    QFETCH(QString, expected);
    TTempODBCEnv Env;
    TTempODBCEnv::writeFile(Env.userIni(), "[A]\nK = old\n");
    TODBCInst Inst = Installer();
    if (how == QLatin1String("writer"))
        Inst.SetWriterProgram(QStringLiteral(QUORIN_INSTALLER_WRITER));
    QVERIFY(Inst.SQLSetConfigMode(ODBC_USER_DSN));
    QCOMPARE(Inst.GetParamValue("A", "K", "odbc.ini"), QStringLiteral("old"));

    if (how == QLatin1String("writer")) {
        QVERIFY(Inst.SQLSetConfigMode(ODBC_USER_DSN));
        QVERIFY(Inst.SetDNSString("A", "K", "new"));
    } else {
        QCOMPARE(Probe({"write", "user", "A", "K", "new", "odbc.ini"}).ExitCode, 0);
    }
    QVERIFY(TTempODBCEnv::readFile(Env.userIni()).contains("K=new"));
    if (how == QLatin1String("other-told"))
        Inst.ForgetCachedReads();
    QVERIFY(Inst.SQLSetConfigMode(ODBC_USER_DSN));
    QCOMPARE(Inst.GetParamValue("A", "K", "odbc.ini"), expected);
    // An absent key still reads as absent when the cache is passed by.
    QVERIFY(Inst.SQLSetConfigMode(ODBC_USER_DSN));
    QCOMPARE(Inst.GetParamValue("A", "Missing", "odbc.ini"), QString());
}

void TestUnixODBC::longValuesStayWithinUnixODBCsLines_data()
{
    QTest::addColumn<int>("keyLength");
    QTest::addColumn<int>("valueLength");

    QTest::newRow("short key, 5,000 bytes") << 3 << 5000;
    QTest::newRow("120-byte key, 2,500 bytes") << 120 << 2500;
    QTest::newRow("400-byte key, 1,200 bytes") << 400 << 1200;
    QTest::newRow("exactly one chunk") << 8 << 900;
}

void TestUnixODBC::longValuesStayWithinUnixODBCsLines()
{
    QFETCH(int, keyLength);
    QFETCH(int, valueLength);
    TTempODBCEnv Env;
    TTempODBCEnv::writeFile(Env.userIni(), "[Long]\nDriver = SQLite3\n");
    const QString Key = QString::fromLatin1(QByteArray(keyLength, 'K'));
    const QString Value = QString::fromLatin1(Letters(valueLength));
    TODBCInst Inst = Installer();
    QVERIFY(Inst.SQLSetConfigMode(ODBC_USER_DSN));
    QVERIFY(Inst.SetDNSString("Long", Key, Value));

    const QByteArray File = TTempODBCEnv::readFile(Env.userIni());
    QVERIFY2(LongestLine(File) <= UnixODBC.LongestLine, qPrintable(QString::number(LongestLine(File))));
    QVERIFY(Inst.SQLSetConfigMode(ODBC_USER_DSN));
    QCOMPARE(Inst.GetParamValue("Long", Key, "odbc.ini"), Value);
    // unixODBC itself lists the key and its continuation keys, nothing cut off.
    const TProbeRun Keys = Probe({"keys", "user", "Long", "odbc.ini"});
    QCOMPARE(Keys.ExitCode, 0);
    for (const QString &Listed : Lines(Keys.Out).first().split(QLatin1Char('|'), Qt::SkipEmptyParts))
        QVERIFY2(Listed == QLatin1String("Driver") || Listed.startsWith(Key), qPrintable(Listed.left(40)));
}

void TestUnixODBC::dataSourceServesBothDriverManagers_data()
{
    QTest::addColumn<QByteArray>("userFile");
    QTest::addColumn<bool>("listed");

    QTest::newRow("file with [ODBC Data Sources]") << QByteArray("[ODBC Data Sources]\nOld = SQLite3\n\n[Old]\n"
                                                                 "Driver = SQLite3\n")
                                                   << true;
    QTest::newRow("file without it") << QByteArray("[Old]\nDriver = SQLite3\n") << false;
}

void TestUnixODBC::dataSourceServesBothDriverManagers()
{
    QFETCH(QByteArray, userFile);
    QFETCH(bool, listed);
    TTempODBCEnv Env;
    // Debian's own registration: a bare library name, no [ODBC Drivers].
    TTempODBCEnv::writeFile(Env.systemInstIni(), "[SQLite3]\nDriver = libsqlite3odbc.so\n");
    TTempODBCEnv::writeFile(Env.userIni(), userFile);
    const QString Database = TestSupport::MakeSQLiteDatabase(Env.path());

    TODBCInst Inst = Installer();
    QVERIFY(Inst.SQLSetConfigMode(ODBC_USER_DSN));
    QVERIFY(Inst.CreateDSN("Sales", "SQLite3"));
    QVERIFY(Inst.SQLSetConfigMode(ODBC_USER_DSN));
    QVERIFY(Inst.SetDNSString("Sales", "Database", Database));

    QVERIFY(Inst.SQLSetConfigMode(ODBC_USER_DSN));
    QCOMPARE(Inst.GetParamValue("Sales", "Driver", "odbc.ini"), TTempODBCEnv::sqliteDriverPath());
    QVERIFY(Inst.SQLSetConfigMode(ODBC_USER_DSN));
    QCOMPARE(Inst.GetParamValue("ODBC Data Sources", "Sales", "odbc.ini"),
             listed ? QStringLiteral("SQLite3") : QString());
    QCOMPARE(TTempODBCEnv::readFile(Env.userIni()).contains("[ODBC Data Sources]"), listed);
    const TProbeRun Connected = Probe({"connect", "DSN=Sales"});
    QVERIFY2(Connected.ExitCode == 0, qPrintable(Connected.Err));

    QVERIFY(Inst.SQLSetConfigMode(ODBC_USER_DSN));
    QVERIFY(Inst.RemoveDSN("Sales"));
    const QByteArray After = TTempODBCEnv::readFile(Env.userIni());
    QVERIFY2(!After.contains("Sales"), After.constData());
    QCOMPARE(After.contains("Old"), true);
}

void TestUnixODBC::clientSpeaksTwoByteWideText_data()
{
    QTest::addColumn<QString>("driverName");
    QTest::addColumn<QString>("databaseName");

    QTest::newRow("ASCII") << "SQLite3"
                           << "plain.db";
    QTest::newRow("accents in both") << QString::fromUtf8("Pilote \xC3\xA9t\xC3\xA9")
                                     << QString::fromUtf8("caf\xC3\xA9.db");
    QTest::newRow("emoji in the database name") << "SQLite3" << QString::fromUtf8("\xE2\x82\xAC\xF0\x9F\x98\x80.db");
}

void TestUnixODBC::clientSpeaksTwoByteWideText()
{
    QFETCH(QString, driverName);
    QFETCH(QString, databaseName);
    TTempODBCEnv Env;
    TTempODBCEnv::writeFile(Env.systemInstIni(), "[" + driverName.toUtf8() + "]\nDriver = "
                                                     + TTempODBCEnv::sqliteDriverPath().toUtf8() + "\n");
    TODBCClient Client(UnixODBC);
    Client.InitEnvironment();

    QString Name;
    QVERIFY(Client.SQLDrivers(SQL_FETCH_FIRST, Name));
    QCOMPARE(Name, driverName);
    QVERIFY(!Client.SQLDrivers(SQL_FETCH_NEXT, Name));

    // The SQLite3 driver has no wide entry points: the file it creates has
    // the name as typed only if the text reached it unchanged.
    const QString Database = Env.path() + QLatin1Char('/') + databaseName;
    SQLHANDLE Connection = nullptr;
    QCOMPARE(Client.SQLAllocHandle(SQL_HANDLE_DBC, Client.EnvironmentHandle(), &Connection), SQL_SUCCESS);
    const SQLRETURN Result =
        Client.SQLDriverConnect(Connection, 0, QStringLiteral("DRIVER={%1};Database=%2;").arg(driverName, Database));
    QString Message;
    if (IsODBCError(Result))
        Client.GetErrorMessage(SQL_HANDLE_DBC, Connection, Message);
    QVERIFY2(!IsODBCError(Result), qPrintable(Message));
    QString DriverFile;
    QVERIFY(!IsODBCError(Client.SQLGetInfo(Connection, SQL_DRIVER_NAME, DriverFile)));
    QCOMPARE(DriverFile, QStringLiteral("sqlite3odbc.so"));   // as the driver names itself
    Client.SQLDisconnect(Connection);
    Client.SQLFreeHandle(SQL_HANDLE_DBC, Connection);
    QVERIFY2(QFileInfo::exists(Database), qPrintable(QDir(Env.path()).entryList().join(", ")));

    // A driver that is not there: the driver manager's message names it as
    // it was given, through its wide diagnostics.
    QCOMPARE(Client.SQLAllocHandle(SQL_HANDLE_DBC, Client.EnvironmentHandle(), &Connection), SQL_SUCCESS);
    const QString Missing = driverName + QStringLiteral(" gone");
    QVERIFY(IsODBCError(Client.SQLDriverConnect(Connection, 0, QStringLiteral("DRIVER={%1};").arg(Missing))));
    QVERIFY(!IsODBCError(Client.GetErrorMessage(SQL_HANDLE_DBC, Connection, Message)));
    QVERIFY2(Message.contains(Missing), qPrintable(Message));
    Client.SQLFreeHandle(SQL_HANDLE_DBC, Connection);
    Client.FreeEnvironment();
}

void TestUnixODBC::driverManagerTellsItsRelease()
{
    TTempODBCEnv Env;
    TODBCClient Client(UnixODBC);
    const QString Version = Client.DriverManagerVersion();
    // Debian 12: 2.3.11, which SQL_DM_VER gives as 2.3.
    QVERIFY2(QRegularExpression(QStringLiteral("^2\\.\\d+$")).match(Version).hasMatch(), qPrintable(Version));
    QCOMPARE(Client.GetLibraryName(), UnixODBC.DriverManagerLibrary());
    // Asked without an environment, it leaves none behind.
    QVERIFY(!Client.EnvironmentHandle());
}

QTEST_GUILESS_MAIN(TestUnixODBC)
#include "tst_unixodbc.moc"
