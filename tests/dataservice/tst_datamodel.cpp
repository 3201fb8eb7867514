/*
 * Tests the data model and how the data service holds its client libraries. It checks the defaults
 * of a new data source record, the ordered parameters that AddParam and Assign produce, the
 * NUL-separated attribute list sent to a setup library for each request, and the
 * semicolon-separated connection string used by the connection test. Other tests load, release and
 * reload the driver manager and installer libraries, confirm that the driver list stays across a
 * release, that destroying the service unloads both libraries, and that the global service starts
 * empty.
 */
#include "DSTestSupport.h"
#include "PerDriverManager.h"
#include "TempODBCEnv.h"
#include "dataservice/DSClasses.h"

#include <QtTest>

using DSTest::ShowNuls;

namespace {

const QChar Nul(u'\0');

// Lets table rows write NULs as "|", which a C string cannot hold in its middle.
QString Nuls(const char *Text)
{
    // "|" stands for NUL in the tables, which keeps them readable.
    return QString::fromUtf8(Text).replace(QLatin1Char('|'), Nul);
}

// Builds a record with every field except Location set, which keeps its default.
TDataSourceName Record(const QString &Name, const QString &Driver, const QStringList &Params,
                       const QString &Description)
{
    TDataSourceName DataSource;
    DataSource.Name = Name;
    DataSource.DriverName = Driver;
    DataSource.Params = Params;
    DataSource.Description = Description;
    return DataSource;
}

}   // namespace

class TestDataModel : public QObject
{
    Q_OBJECT

private slots:
    // A record about to be added starts as a user data source with nothing in it.
    void newDataSourceIsAnEmptyUserRecord();
    // AddParam never merges: the parameter list is ordered and takes duplicates.
    void addParamAppendsKeyEqualsValue_data();
    void addParamAppendsKeyEqualsValue();
    // Assign replaces the parameters instead of merging them.
    void assignCopiesEveryFieldAndReplacesParams();
    // What a setup library receives decides what it writes: exact items, order and NULs.
    void attributeListHoldsExactlyTheQualifyingItems_data();
    void attributeListHoldsExactlyTheQualifyingItems();
    // The connection test connects through the driver, never through a named data source.
    void connectionStringNamesOnlyTheDriverAndEntries_data();
    void connectionStringNamesOnlyTheDriverAndEntries();
    // The program holds no iODBC library between user actions.
    void releaseClosesBothLibrariesAndTheNextActionOpensThem();
    // Release frees the environment; the next use sets up a new one.
    void clientAfterReleaseGetsAFreshEnvironment();
    // The driver list outlives the per-action clients.
    void releaseKeepsTheDriverList();
    // Destroying the service unloads what an unfinished action left open.
    void destroyingTheServiceReleasesTheClients();
    // The global is set only by the start-up.
    void globalServiceIsEmptyUntilStartUp();
};

void TestDataModel::newDataSourceIsAnEmptyUserRecord()
{
    // A default-constructed record, with no setter called.
    const TDataSourceName DataSource;
    QCOMPARE(DataSource.Location, clUser);
    QVERIFY(DataSource.Name.isEmpty());
    QVERIFY(DataSource.Description.isEmpty());
    QVERIFY(DataSource.DriverName.isEmpty());
    QVERIFY(DataSource.Params.isEmpty());
}

void TestDataModel::addParamAppendsKeyEqualsValue_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("one entry") << QStringList{"Database"} << QStringList{"/tmp/a.db"}
                               << QStringList{"Database=/tmp/a.db"};
    QTest::newRow("empty value") << QStringList{"Empty"} << QStringList{""} << QStringList{"Empty="};
    // Both entries are kept, in the order they were added.
    QTest::newRow("same key twice") << QStringList{"K", "K"} << QStringList{"1", "2"} << QStringList{"K=1", "K=2"};
    // Only the key and the first "=" are added; a value that contains "=" is not split.
    QTest::newRow("value with equals kept as given")
        << QStringList{"Opt"} << QStringList{"a=b"} << QStringList{"Opt=a=b"};
}

void TestDataModel::addParamAppendsKeyEqualsValue()
{
    QFETCH(QStringList, keys);
    QFETCH(QStringList, values);
    QFETCH(QStringList, expected);
    TDataSourceName DataSource;
    for (int I = 0; I < keys.size(); ++I)
        DataSource.AddParam(keys[I], values[I]);
    QCOMPARE(DataSource.Params, expected);
}

void TestDataModel::assignCopiesEveryFieldAndReplacesParams()
{
    TDataSourceName Source = Record("src", "Drv", {"A=1", "B=2", "C=3"}, "desc");
    Source.Location = clSystem;
    TDataSourceName Target = Record("dst", "Other", {"1=1", "2=2", "3=3", "4=4", "5=5"}, "old");
    // Every field of Target is overwritten, and its five parameters become Source's three.
    Target.Assign(Source);
    QCOMPARE(Target.Name, QStringLiteral("src"));
    QCOMPARE(Target.Location, clSystem);
    QCOMPARE(Target.Description, QStringLiteral("desc"));
    QCOMPARE(Target.DriverName, QStringLiteral("Drv"));
    QCOMPARE(Target.Params, (QStringList{"A=1", "B=2", "C=3"}));
    Source.Params.append("D=4");
    // Changing Source afterwards leaves Target's list at 3, so the two do not share the list.
    QCOMPARE(Target.Params.size(), 3);
}

void TestDataModel::attributeListHoldsExactlyTheQualifyingItems_data()
{
    QTest::addColumn<int>("request");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("expected");
    // The Driver entry must never be passed on, because DRIVER comes from the record's driver
    // name.
    const QStringList Loaded{"S=1", "Driver=/usr/lib/x.so"};
    QTest::newRow("configure: name, driver, entries, no repeated Driver")
        << 2 << Loaded << "" << Nuls("DSN=A|DRIVER=B|S=1||");
    QTest::newRow("configure system with description last")
        << 5 << Loaded << "d" << Nuls("DSN=A|DRIVER=B|S=1|Description=d||");
    // Request 1 is add, which sends only the driver, and the description for the system form (4).
    QTest::newRow("add: driver only, entries never sent") << 1 << Loaded << "" << Nuls("DRIVER=B||");
    QTest::newRow("add system with description") << 4 << Loaded << "d" << Nuls("DRIVER=B|Description=d||");
    // "dSn=" inside the value excludes the whole entry, whatever its case.
    QTest::newRow("entry whose value holds dsn= in any case is left out")
        << 2 << QStringList{"Opt=x;dSn=y", "K=v"} << "" << Nuls("DSN=A|DRIVER=B|K=v||");
    QTest::newRow("entry whose key ends in driver is left out")
        << 2 << QStringList{"MyDriver=x", "K=v"} << "" << Nuls("DSN=A|DRIVER=B|K=v||");
    // A Unicode-aware upper-casing would turn "Drıver" into "DRIVER" and drop the entry;
    // upper-casing ASCII letters only keeps it.
    QTest::newRow("only ASCII letters are upper-cased: dotless i qualifies")
        << 2 << QStringList{"Dr\u0131ver=x"} << "" << Nuls("DSN=A|DRIVER=B|Dr\u0131ver=x||");
    QTest::newRow("quoted values pass as held")
        << 2 << QStringList{"Q=\"a;b\""} << "\"x=y\"" << Nuls("DSN=A|DRIVER=B|Q=\"a;b\"|Description=\"x=y\"||");
    // Request 3 is remove, which yields an empty string.
    QTest::newRow("remove requests have no list") << 3 << Loaded << "d" << QString();
}

void TestDataModel::attributeListHoldsExactlyTheQualifyingItems()
{
    QFETCH(int, request);
    QFETCH(QStringList, params);
    QFETCH(QString, description);
    QFETCH(QString, expected);
    const TDataSourceName DataSource = Record("A", "B", params, description);
    // The request number is passed as a 16-bit value.
    const QString Actual = TDataService::BuildAttributeList(DataSource, uint16_t(request));
    QCOMPARE(ShowNuls(Actual), ShowNuls(expected));
}

void TestDataModel::connectionStringNamesOnlyTheDriverAndEntries_data()
{
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("expected");
    // Each entry is followed by ";", so "E=1" becomes "E=1;" after "DRIVER=B;".
    QTest::newRow("Driver and DSN entries are dropped") << QStringList{"E=1", "Driver=/x.so", "DSN=old"} << ""
                                                        << "DRIVER=B;E=1;";
    QTest::newRow("no entries") << QStringList{} << ""
                                << "DRIVER=B;";
    QTest::newRow("description goes last") << QStringList{"Database=/tmp/t.db"} << "my db"
                                           << "DRIVER=B;Database=/tmp/t.db;Description=my db;";
    // The driver name is written without braces, and a quoted value is passed as it is held.
    QTest::newRow("quoted values as held, driver name not braced") << QStringList{"Pwd=\"a;b\""} << ""
                                                                   << "DRIVER=B;Pwd=\"a;b\";";
}

void TestDataModel::connectionStringNamesOnlyTheDriverAndEntries()
{
    QFETCH(QStringList, params);
    QFETCH(QString, description);
    QFETCH(QString, expected);
    QCOMPARE(TDataService::BuildConnectionString(Record("A", "B", params, description)), expected);
}

void TestDataModel::releaseClosesBothLibrariesAndTheNextActionOpensThem()
{
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    // Before any service exists, neither library is loaded.
    QVERIFY(!DSTest::IsLoaded(DriverManagerInUse().DriverManagerLibrary()));
    QVERIFY(!DSTest::IsLoaded(DriverManagerInUse().InstallerLibrary()));
    TDataService Service;
    QVERIFY(!Service.HasODBCClient() && !Service.HasODBCInst());

    // Two rounds show that the libraries load again after a release.
    for (int Action = 0; Action < 2; ++Action) {
        Service.LoadDrivers();
        // unixODBC's drivers are read through its installer alone.
        Service.ODBCClient();
        QVERIFY(Service.HasODBCClient() && Service.HasODBCInst());
        QVERIFY(DSTest::IsLoaded(DriverManagerInUse().DriverManagerLibrary()));
        QVERIFY(DSTest::IsLoaded(DriverManagerInUse().InstallerLibrary()));
        Service.Release();
        QVERIFY(!Service.HasODBCClient() && !Service.HasODBCInst());
        QVERIFY(!DSTest::IsLoaded(DriverManagerInUse().DriverManagerLibrary()));
        QVERIFY(!DSTest::IsLoaded(DriverManagerInUse().InstallerLibrary()));
    }
    // A second Release with nothing loaded leaves the service empty.
    Service.Release();
    QVERIFY(!Service.HasODBCClient() && !Service.HasODBCInst());
}

void TestDataModel::clientAfterReleaseGetsAFreshEnvironment()
{
    TTempODBCEnv Env;
    const QString RecordFile = Env.path() + "/calls.txt";
    DSTest::TScopedEnv Recording("QUORIN_FAKE_RECORD", RecordFile.toUtf8());
    TDataService Service;
    Service.SetLibraryNamesForTesting(FIXTURE_FAKE_DM_LIB, FIXTURE_FAKE_INST_LIB);

    // The first call creates the environment; the second call reuses it, since the log shows only
    // one allocation before the free.
    QVERIFY(Service.ODBCClient().EnvironmentHandle() != nullptr);
    Service.ODBCClient();
    Service.Release();
    // Release unloads the fake library itself, not just its handles.
    QVERIFY(!DSTest::IsLoaded(FIXTURE_FAKE_DM_LIB));
    QVERIFY(Service.ODBCClient().EnvironmentHandle() != nullptr);
    QCOMPARE(DSTest::ReadLines(RecordFile),
             (QStringList{"SQLAllocHandle 1 null -> env#1", "SQLSetEnvAttr env#1 200 3", "SQLFreeHandle 1 env#1",
                          // a fresh load of the library, so its numbering starts again
                          "SQLAllocHandle 1 null -> env#1", "SQLSetEnvAttr env#1 200 3"}));
}

void TestDataModel::releaseKeepsTheDriverList()
{
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TDataService Service;
    Service.LoadDrivers();
    Service.Release();
    // The driver list loaded before Release is still complete.
    QCOMPARE(Service.Drivers.size(), size_t(1));
    QCOMPARE(Service.Drivers.front()->Name, QStringLiteral("SQLite3"));
    // Looking up a setup file works on the kept list without reloading, and gives an empty name
    // here.
    QCOMPARE(Service.GetSetupFileName("sqlite3"), QString());
}

void TestDataModel::destroyingTheServiceReleasesTheClients()
{
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    {
        TDataService Service;
        Service.LoadDrivers();
        Service.ODBCClient();
        QVERIFY(DSTest::IsLoaded(DriverManagerInUse().DriverManagerLibrary()));
    }
    QVERIFY(!DSTest::IsLoaded(DriverManagerInUse().DriverManagerLibrary()));
    QVERIFY(!DSTest::IsLoaded(DriverManagerInUse().InstallerLibrary()));
}

void TestDataModel::globalServiceIsEmptyUntilStartUp()
{
    // Only the program's start-up sets the global, which never runs in a test.
    QCOMPARE(DataService, nullptr);
}

QUORIN_TEST_MAIN_PER_DRIVER_MANAGER(TestDataModel)
#include "tst_datamodel.moc"
