/*
 * Tests how TDataService fills its catalogue from temporary ODBC configuration files: the driver
 * list from odbcinst.ini, data source lists from the user or system odbc.ini, description-only
 * list loads, and the keys of a single data source. Each test follows the same path. It builds a
 * TTempODBCEnv, writes raw ini bytes into one or more of its files, creates a fresh TDataService,
 * calls a Load method and compares the resulting records. Release() is called between loads that
 * must see new file contents. The TDriversReadOnce scope changes that: it keeps the first
 * successful driver list until the scope ends. Expected results for drivers split over two
 * odbcinst.ini files depend on DriverManagerInUse().
 */
#include "PerDriverManager.h"
#include "TempODBCEnv.h"
#include "dataservice/DSClasses.h"
#include "odbc/Exception.h"

#include <QtTest>

namespace {

// Drivers as iODBC lists them: only names in "[ODBC Drivers]" are
// enumerated, so the driver-list section's own name can come up as a driver.
const QByteArray DriverIni = R"([ODBC Drivers]
SQLite3 = Installed
NoVersion = Installed
EmptyVersion = Installed
ODBC Drivers = Installed
odbc driver = Installed
ODBC DRIVERS = Installed
ODBC Drivers Extra = Installed

[SQLite3]
Driver = /usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so
Setup = /opt/sqlite/setup.so
DriverODBCVer = 03.00

[NoVersion]
Driver = /opt/nover/driver.so

[EmptyVersion]
Driver = /opt/empty/driver.so
DriverODBCVer =

[ODBC Drivers Extra]
Driver = /opt/extra/driver.so
DriverODBCVer = 02.50
)";

// Returns the first driver whose name matches exactly, or nullptr when none does. The pointer
// stays owned by Service.Drivers and must not outlive that list.
const TODBCDriver *FindDriver(const TDataService &Service, const QString &Name)
{
    for (const auto &Driver : Service.Drivers) {
        if (Driver->Name == Name)
            return Driver.get();
    }
    return nullptr;
}

// Data sources whose descriptions a list page must show as a full load gives
// them: quoted, in any letter case of the key, long ones in the 900-byte
// layout (Long, 2000 bytes; Full, exactly one chunk; CutCharacter, a chunk
// ending inside a character), missing and empty ones.
QByteArray DescribedDataSourcesIni(const QByteArray &Prefix)
{
    // 900 bytes is one description chunk, so Long, Full and CutCharacter sit exactly on chunk
    // boundaries.
    const QByteArray Chunk(900, 'c');
    // Each entry pairs a section name with the raw key lines of its body. CutCharacter ends its
    // first chunk with the lead byte of a two-byte UTF-8 character, and the continuation key opens
    // with the second byte. The join therefore gives 899 'a' followed by "é" and "z".
    const QByteArray Sections[][2] = {
        {"Plain", "Description = plain text\nDatabase = /d/plain.db\n"},
        {"Upper", "Driver = SQLite3\nDESCRIPTION = upper key\n"},
        {"Lower", "description = lower key\n"},
        {"Quoted", "Description = a;b=\"c\"\n"},
        {"AlreadyQuoted", "Description = \"x;y\"\n"},
        {"Missing", "Database = /d/missing.db\n"},
        {"Empty", "Description =\nDatabase = /d/empty.db\n"},
        {"Long", "Description = " + Chunk + "\nDescription_1# = " + QByteArray(900, 'd')
                     + "\nDescription_2# = " + QByteArray(200, 'e') + "\nDatabase = /d/long.db\n"},
        {"Full", "Description = " + Chunk + "\nTimeout = 1000\n"},
        {"CutCharacter", "Description = " + QByteArray(899, 'a') + "\xc3\nDescription_1# = \xa9z\n"},
        {"Utf8", "Description = Gr\xc3\xbc\xc3\x9f\xc3\xa9\n"},
        // Written by another tool: a short first chunk, then continuation keys.
        {"ShortChunks", "Description = short \nDescription_1# = and \nDescription_2# = whole\n"},
    };
    // Every section is also listed under "[ODBC Data Sources]" with driver SQLite3, so the list
    // and the sections always name the same 12 data sources.
    QByteArray List = "[ODBC Data Sources]\n";
    QByteArray Body;
    for (const auto &[Name, Keys] : Sections) {
        // The prefix keeps user and system names apart, so a load that read the wrong file would
        // show "U-" or "S-" names that do not belong to that page.
        List += Prefix + Name + " = SQLite3\n";
        Body += "\n[" + Prefix + Name + "]\n" + Keys;
    }
    // The list section comes first and all data source sections follow it, in the order of
    // Sections.
    return List + Body;
}

// Keeps the list's order, so comparing two results of Names also checks that both loads ordered
// their records alike.
QStringList Names(const TDataSourceList &List)
{
    QStringList Result;
    for (const auto &DataSource : List)
        Result.append(DataSource->Name);
    return Result;
}

}   // namespace

// Each slot builds its own environment and service, so no file contents or cached lists carry over
// between tests.
class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    // Each listed driver carries its library, setup library and ODBC version from odbcinst.ini.
    void loadDriversReadsEachDriversSection_data();
    void loadDriversReadsEachDriversSection();
    // The driver-list section is not a driver, whatever its letter case.
    void loadDriversLeavesOutTheDriverListSection();
    // A reload replaces the list instead of adding to it.
    void loadDriversRefillsTheList();
    // Within a read-once scope the first list read is kept (a failed read
    // keeps nothing); after the scope the drivers are read again.
    void driversReadOnceKeepTheFirstList();
    // Each page lists only the data sources of its own configuration, with their keys.
    void loadDataSourcesListsTheLocationsDataSources_data();
    void loadDataSourcesListsTheLocationsDataSources();
    // A list page loads only what it shows, and shows what a full load reads.
    void descriptionLoadMatchesTheFullLoad_data();
    void descriptionLoadMatchesTheFullLoad();
    // In the "both" mode a driver's keys come from whichever odbcinst.ini has
    // them, while its key list comes from one file only: every key is read.
    void loadDriversReadsKeysSplitOverBothDriverFiles();
    // The record holds values as the file holds them (a save writes them back
    // unchanged) and keeps the description apart.
    void loadDataSourceParamsFillsDescriptionAndEntries_data();
    void loadDataSourceParamsFillsDescriptionAndEntries();
    // Loading appends: the caller decides whether the record starts empty.
    void loadDataSourceParamsTwiceListsEveryEntryTwice();
    // A name present in both files is read from the record's own location.
    void loadDataSourceParamsReadsTheRecordsLocation_data();
    void loadDataSourceParamsReadsTheRecordsLocation();
};

// "##.##" is the version the loader reports when DriverODBCVer is absent or has an empty value.
// The missing Setup key likewise gives an empty SetupFileName.
void TestCatalogue::loadDriversReadsEachDriversSection_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("setupFileName");
    QTest::addColumn<QString>("version");
    QTest::newRow("all keys") << "SQLite3"
                              << "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so"
                              << "/opt/sqlite/setup.so"
                              << "03.00";
    QTest::newRow("no version key") << "NoVersion"
                                    << "/opt/nover/driver.so"
                                    << ""
                                    << "##.##";
    QTest::newRow("empty version") << "EmptyVersion"
                                   << "/opt/empty/driver.so"
                                   << ""
                                   << "##.##";
    // The name starts with "ODBC Drivers" but is longer, so it must still count as a driver. Only
    // the section name itself is left out.
    QTest::newRow("name merely beginning with the section name") << "ODBC Drivers Extra"
                                                                 << "/opt/extra/driver.so"
                                                                 << ""
                                                                 << "02.50";
}

void TestCatalogue::loadDriversReadsEachDriversSection()
{
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    QFETCH(QString, setupFileName);
    QFETCH(QString, version);
    TTempODBCEnv Env;
    // Only the system odbcinst.ini gets the drivers; the user one stays as the environment made
    // it.
    TTempODBCEnv::writeFile(Env.systemInstIni(), DriverIni);
    TDataService Service;
    Service.LoadDrivers();
    const TODBCDriver *Driver = FindDriver(Service, name);
    QVERIFY2(Driver, qPrintable(name));
    QCOMPARE(Driver->FileName, fileName);
    QCOMPARE(Driver->SetupFileName, setupFileName);
    QCOMPARE(Driver->Version, version);
}

void TestCatalogue::loadDriversLeavesOutTheDriverListSection()
{
    TTempODBCEnv Env;
    TTempODBCEnv::writeFile(Env.systemInstIni(), DriverIni);
    TDataService Service;
    Service.LoadDrivers();
    QStringList Listed;
    for (const auto &Driver : Service.Drivers)
        Listed.append(Driver->Name);
    Listed.sort();
    // The three letter-case variants of "ODBC Drivers" are all left out. The list is sorted first
    // because the load order is not asserted here.
    QCOMPARE(Listed, (QStringList{"EmptyVersion", "NoVersion", "ODBC Drivers Extra", "SQLite3"}));
}

void TestCatalogue::loadDriversRefillsTheList()
{
    TTempODBCEnv Env;
    Env.registerSQLiteDriver("First");
    TDataService Service;
    Service.LoadDrivers();
    // Release lets the next LoadDrivers read the file again. Exactly one driver afterwards shows
    // that "First" was dropped rather than kept alongside "Second".
    Service.Release();
    TTempODBCEnv::writeFile(Env.systemInstIni(), "[ODBC Drivers]\nSecond = Installed\n\n[Second]\nDriver = /x.so\n");
    Service.LoadDrivers();
    QCOMPARE(Service.Drivers.size(), size_t(1));
    QCOMPARE(Service.Drivers.front()->Name, QStringLiteral("Second"));
}

void TestCatalogue::driversReadOnceKeepTheFirstList()
{
    TTempODBCEnv Env;
    // The explicit length of 16 keeps the trailing NUL byte, which the plain char-pointer
    // constructor would drop. That byte makes the file damaged, so the first load throws.
    TTempODBCEnv::writeFile(Env.systemInstIni(), QByteArray("[ODBC Drivers]\n\0", 16));
    TDataService Service;
    {
        const TDataService::TDriversReadOnce ReadOnce(Service);
        // The throwing load must not count as the read-once result; otherwise the later load could
        // not see "First".
        QVERIFY_THROWS_EXCEPTION(Exception, Service.LoadDrivers());
        Service.Release();
        // The damaged bytes are emptied out before registering, so the next read succeeds.
        TTempODBCEnv::writeFile(Env.systemInstIni(), QByteArray());
        Env.registerSQLiteDriver("First");
        Service.LoadDrivers();
        Service.Release();
        QCOMPARE(Service.Drivers.size(), size_t(1));
        Env.registerSQLiteDriver("Second");
        Service.LoadDrivers();
        Service.Release();
        // Inside the scope the later registration of "Second" is ignored: the first successful
        // list of one driver is kept.
        QCOMPARE(Service.Drivers.size(), size_t(1));
        QCOMPARE(Service.Drivers.front()->Name, QStringLiteral("First"));
    }
    // Once the scope has ended the file is read again and both registered drivers appear.
    Service.LoadDrivers();
    Service.Release();
    QCOMPARE(Service.Drivers.size(), size_t(2));
}

void TestCatalogue::loadDataSourcesListsTheLocationsDataSources_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("firstParams");
    // Locations travel as int because the test columns hold plain ints; the test casts them back
    // to TODBCConfigLocation.
    QTest::newRow("user") << int(clUser) << QStringList{"UserOne", "UserTwo"} << "Database=/u/one.db";
    QTest::newRow("system") << int(clSystem) << QStringList{"SysOne"} << "Database=/s/one.db";
}

void TestCatalogue::loadDataSourcesListsTheLocationsDataSources()
{
    QFETCH(int, location);
    QFETCH(QStringList, names);
    QFETCH(QString, firstParams);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    // UserTwo has no Database key and SysOne has no Driver key. The check that every DriverName is
    // "SQLite3" shows the name is taken from the "[ODBC Data Sources]" list entry, not from the
    // section.
    TTempODBCEnv::writeFile(Env.userIni(), "[ODBC Data Sources]\nUserOne = SQLite3\nUserTwo = SQLite3\n\n"
                                           "[UserOne]\nDriver = SQLite3\nDescription = first\n"
                                           "Database = /u/one.db\n\n"
                                           "[UserTwo]\nDriver = SQLite3\n");
    TTempODBCEnv::writeFile(Env.systemIni(), "[ODBC Data Sources]\nSysOne = SQLite3\n\n"
                                             "[SysOne]\nDatabase = /s/one.db\n");
    TDataService Service;
    TDataSourceList List;
    // A stale record placed beforehand must be gone after the load, since the expected names list
    // only the file's data sources.
    List.push_back(std::make_unique<TDataSourceName>());   // replaced, not kept
    Service.LoadDataSources(TODBCConfigLocation(location), List);
    QStringList Listed = Names(List);
    Listed.sort();
    QCOMPARE(Listed, names);
    for (const auto &DataSource : List) {
        QCOMPARE(int(DataSource->Location), location);
        QCOMPARE(DataSource->DriverName, QStringLiteral("SQLite3"));
    }
    // names is sorted, so its first entry is the record whose Params must hold the Database entry,
    // written as Key=Value without blanks.
    const auto First = std::find_if(List.begin(), List.end(), [&](const auto &D) { return D->Name == names.first(); });
    QVERIFY((*First)->Params.contains(firstParams));
}

void TestCatalogue::descriptionLoadMatchesTheFullLoad_data()
{
    QTest::addColumn<int>("location");
    QTest::newRow("user") << int(clUser);
    QTest::newRow("system") << int(clSystem);
}

void TestCatalogue::descriptionLoadMatchesTheFullLoad()
{
    QFETCH(int, location);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    // Both odbc.ini files hold the same 12 sections under different prefixes; each row loads only
    // one of them.
    TTempODBCEnv::writeFile(Env.userIni(), DescribedDataSourcesIni("U-"));
    TTempODBCEnv::writeFile(Env.systemIni(), DescribedDataSourcesIni("S-"));
    TDataService Service;
    TDataSourceList Full;
    Service.LoadDataSources(TODBCConfigLocation(location), Full);
    // Release makes the description-only load read the file again rather than reuse anything from
    // the full load.
    Service.Release();
    TDataSourceList Shown;
    Service.LoadDataSources(TODBCConfigLocation(location), Shown, TDataSourceLoad::Description);

    // Twelve is the number of entries in Sections, so no data source was dropped or added.
    QCOMPARE(Shown.size(), size_t(12));
    QCOMPARE(Names(Shown), Names(Full));
    QMap<QString, QString> Descriptions;
    for (size_t I = 0; I < Shown.size(); ++I) {
        const TDataSourceName &Record = *Shown[I];
        QCOMPARE(Record.DriverName, Full[I]->DriverName);
        QCOMPARE(Record.Location, Full[I]->Location);
        QCOMPARE(Record.Description, Full[I]->Description);
        // A description-only load fills no Params, even though the full load does.
        QCOMPARE(Record.Params, QStringList());
        // mid(2) strips the two-character "U-" or "S-" prefix, so the checks below serve both
        // rows.
        Descriptions[Record.Name.mid(2)] = Record.Description;
    }
    // The full load's own results, so that matching it means something.
    QCOMPARE(Descriptions["Upper"], QStringLiteral("upper key"));
    QCOMPARE(Descriptions["Lower"], QStringLiteral("lower key"));
    // As the file holds them: a save writes them back unchanged.
    QCOMPARE(Descriptions["Quoted"], QStringLiteral("a;b=\"c\""));
    QCOMPARE(Descriptions["AlreadyQuoted"], QStringLiteral("\"x;y\""));
    QCOMPARE(Descriptions["Missing"], QString());
    QCOMPARE(Descriptions["Empty"], QString());
    // The three chunks join without separators: 900 + 900 + 200 = 2000 characters.
    QCOMPARE(Descriptions["Long"], QString(900, u'c') + QString(900, u'd') + QString(200, u'e'));
    // A description of exactly one chunk is followed by an ordinary key, which must not be taken
    // as a continuation.
    QCOMPARE(Descriptions["Full"], QString(900, u'c'));
    QCOMPARE(Descriptions["CutCharacter"], QString(899, u'a') + QString::fromUtf8("\xc3\xa9z"));
    QCOMPARE(Descriptions["Utf8"], QString::fromUtf8("Gr\xc3\xbc\xc3\x9f\xc3\xa9"));
    // "short " + "and " + "whole" gives "shortandwhole", so the blanks at the end of each chunk's
    // value do not survive the join.
    QCOMPARE(Descriptions["ShortChunks"], QStringLiteral("shortandwhole"));
}

void TestCatalogue::loadDriversReadsKeysSplitOverBothDriverFiles()
{
    TTempODBCEnv Env;
    TTempODBCEnv::writeFile(Env.systemInstIni(), "[ODBC Drivers]\nSplit = Installed\n\n"
                                                 "[Split]\nDriver = /sys/driver.so\nDriverODBCVer = 03.51\n");
    // The user odbcinst.ini holds the section but no "[ODBC Drivers]" list. "Split" is therefore
    // enumerated from the system file only, while its Setup key exists only in the user file.
    TTempODBCEnv::writeFile(Env.userInstIni(), "[Split]\nSetup = /user/setup.so\n");
    TDataService Service;
    Service.LoadDrivers();
    const TODBCDriver *Driver = FindDriver(Service, "Split");
    QVERIFY(Driver);
    QCOMPARE(Driver->FileName, QStringLiteral("/sys/driver.so"));
    // unixODBC reads a section of both files from the system file alone.
    QCOMPARE(Driver->SetupFileName,
             DriverManagerInUse().KeepsDriverFilesApart ? QStringLiteral("/user/setup.so") : QString());
    // The version comes from the system file in either driver-manager mode.
    QCOMPARE(Driver->Version, QStringLiteral("03.51"));
}

void TestCatalogue::loadDataSourceParamsFillsDescriptionAndEntries_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("params");
    QTest::newRow("description apart, order kept")
        << QByteArray("Description = d\nA = 1\nB = 2\n") << "d" << QStringList{"A=1", "B=2"};
    // An empty section gives an empty description and no entries, not a failure.
    QTest::newRow("no keys") << QByteArray() << "" << QStringList{};
    QTest::newRow("semicolon as it stands") << QByteArray("V = a;b\n") << "" << QStringList{"V=a;b"};
    QTest::newRow("equals as it stands") << QByteArray("V = x=y\n") << "" << QStringList{"V=x=y"};
    QTest::newRow("inner quotes as they stand")
        << QByteArray("V = say \"hi\" now\n") << "" << QStringList{"V=say \"hi\" now"};
    QTest::newRow("already quoted kept") << QByteArray("V = \"a;b\"\n") << "" << QStringList{"V=\"a;b\""};
    QTest::newRow("braces and blanks not quoted") << QByteArray("V = {a b}\n") << "" << QStringList{"V={a b}"};
    QTest::newRow("empty value ends with equals") << QByteArray("E =\n") << "" << QStringList{"E="};
    QTest::newRow("blanks around the key dropped, inner kept")
        << QByteArray("Trail   = v\nInner Key=w\n") << "" << QStringList{"Trail=v", "Inner Key=w"};
    // The "_1#" key's value is appended to "Long" and never shows up as an entry of its own.
    QTest::newRow("continuation joined, never a key of its own")
        << QByteArray("Long = aaa\nLong_1# = bbb\nNext = n\n") << "" << QStringList{"Long=aaabbb", "Next=n"};
    QTest::newRow("description in any case, as it stands")
        << QByteArray("dEsCrIpTiOn = a;b\n") << "a;b" << QStringList{};
    QTest::newRow("Driver key is an ordinary entry")
        << QByteArray("Driver = /x.so\n") << "" << QStringList{"Driver=/x.so"};
    QTest::newRow("UTF-8 text unchanged")
        << QByteArray("Name = Gr\xc3\xbc\xc3\x9f\n") << "" << QStringList{QString::fromUtf8("Name=Gr\xc3\xbc\xc3\x9f")};
}

void TestCatalogue::loadDataSourceParamsFillsDescriptionAndEntries()
{
    QFETCH(QByteArray, section);
    QFETCH(QString, description);
    QFETCH(QStringList, params);
    TTempODBCEnv Env;
    // A following section with its own key checks that the load stops at the end of "[DS]".
    TTempODBCEnv::writeFile(Env.userIni(), "[ODBC Data Sources]\nDS = X\n\n[DS]\n" + section + "\n[Other]\nZ = z\n");
    TDataService Service;
    TDataSourceName DataSource;
    DataSource.Name = "DS";
    Service.LoadDataSourceParams(DataSource);
    QCOMPARE(DataSource.Description, description);
    QCOMPARE(DataSource.Params, params);
}

void TestCatalogue::loadDataSourceParamsTwiceListsEveryEntryTwice()
{
    TTempODBCEnv Env;
    TTempODBCEnv::writeFile(Env.userIni(), "[DS]\nA = 1\nB = 2\n");
    TDataService Service;
    TDataSourceName DataSource;
    DataSource.Name = "DS";
    Service.LoadDataSourceParams(DataSource);
    Service.LoadDataSourceParams(DataSource);
    // Each call appends every key again, so the record shows both entries twice in file order.
    QCOMPARE(DataSource.Params, (QStringList{"A=1", "B=2", "A=1", "B=2"}));
}

void TestCatalogue::loadDataSourceParamsReadsTheRecordsLocation_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<QStringList>("params");
    QTest::newRow("user") << int(clUser) << QStringList{"From=user"};
    QTest::newRow("system") << int(clSystem) << QStringList{"From=system", "Only=system"};
}

void TestCatalogue::loadDataSourceParamsReadsTheRecordsLocation()
{
    QFETCH(int, location);
    QFETCH(QStringList, params);
    TTempODBCEnv Env;
    TTempODBCEnv::writeFile(Env.userIni(), "[DS]\nFrom = user\n");
    TTempODBCEnv::writeFile(Env.systemIni(), "[DS]\nFrom = system\nOnly = system\n");
    TDataService Service;
    TDataSourceName DataSource;
    DataSource.Name = "DS";
    // The record's location alone chooses the file: the user row sees only the user file's one
    // key, and the system row sees both system keys.
    DataSource.Location = TODBCConfigLocation(location);
    Service.LoadDataSourceParams(DataSource);
    QCOMPARE(DataSource.Params, params);
}

// Expands to the test program's entry point for TestCatalogue. The driver-file expectations depend
// on DriverManagerInUse().
QUORIN_TEST_MAIN_PER_DRIVER_MANAGER(TestCatalogue)
#include "tst_catalogue.moc"
