#include "IniSection.h"
#include "dataservice/DSClasses.h"
#include "PerDriverManager.h"
#include "TempODBCEnv.h"

#include <QtTest>

using TestSupport::SectionLines;

namespace {

TDataSourceName Record(const QString &Name, TODBCConfigLocation Location, const QStringList &Params,
                       const QString &Description)
{
    TDataSourceName DataSource;
    DataSource.Name = Name;
    DataSource.Location = Location;
    DataSource.DriverName = "SQLite3";
    DataSource.Params = Params;
    DataSource.Description = Description;
    return DataSource;
}

const TDataSourceName *Find(const TDataSourceList &List, const QString &Name)
{
    for (const auto &DataSource : List) {
        if (DataSource->Name == Name)
            return DataSource.get();
    }
    return nullptr;
}

} // namespace

class TestSave : public QObject
{
    Q_OBJECT

private slots:
    // A key-by-key save lands in the location's own file, registered for its driver.
    void saveDataSourceToSysInfoWritesTheLocationsFile_data();
    void saveDataSourceToSysInfoWritesTheLocationsFile();
    // What is saved loads back as the same record: quoting, long values and description survive.
    void savedDataSourceLoadsBackUnchanged_data();
    void savedDataSourceLoadsBackUnchanged();
    // Configuring in the editor removes the old section first, so dropped keys are gone.
    void removeThenSaveReplacesTheWholeSection();
    // Removal touches only the configuration the request names.
    void deleteDataSourceRemovesFromTheRequestsFileOnly_data();
    void deleteDataSourceRemovesFromTheRequestsFileOnly();
};

void TestSave::saveDataSourceToSysInfoWritesTheLocationsFile_data()
{
    QTest::addColumn<int>("location");
    QTest::newRow("user") << int(clUser);
    QTest::newRow("system") << int(clSystem);
}

void TestSave::saveDataSourceToSysInfoWritesTheLocationsFile()
{
    QFETCH(int, location);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TDataService Service;
    const TODBCConfigLocation Where = TODBCConfigLocation(location);
    QVERIFY(Service.SaveDataSourceToSysInfo(
        Record("Saved", Where, {"Database=/tmp/saved.db", "Timeout=100"}, "kept apart")));
    const QString Written = Where == clUser ? Env.userIni() : Env.systemIni();
    const QString Untouched = Where == clUser ? Env.systemIni() : Env.userIni();
    // unixODBC needs no [ODBC Data Sources], and none is made for it.
    QCOMPARE(SectionLines(Written, "ODBC Data Sources"),
             DriverManagerInUse().NeedsDataSourceList ? QStringList{"Saved=SQLite3"} : QStringList());
    QCOMPARE(SectionLines(Written, "Saved"),
             (QStringList{"Driver=" + TTempODBCEnv::sqliteDriverPath(), "Database=/tmp/saved.db",
                          "Timeout=100", "Description=kept apart"}));
    QCOMPARE(TTempODBCEnv::readFile(Untouched), QByteArray());
}

void TestSave::savedDataSourceLoadsBackUnchanged_data()
{
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("description");
    QTest::newRow("plain") << QStringList{"Database=/tmp/a.db", "Empty="} << "plain one";
    QTest::newRow("quoted values") << QStringList{"Pwd=\"a;b\"", "Opt=\"x=y\""} << "\"with;semicolon\"";
    QTest::newRow("value longer than one stored chunk")
        << QStringList{"Long=" + QString(2000, 'x') + "end", "After=1"} << "";
    QTest::newRow("UTF-8 text") << QStringList{QString::fromUtf8("Stadt=K\xc3\xb6ln")} << QString::fromUtf8("\xc3\xa9t\xc3\xa9");
}

void TestSave::savedDataSourceLoadsBackUnchanged()
{
    QFETCH(QStringList, params);
    QFETCH(QString, description);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TDataService Service;
    QVERIFY(Service.SaveDataSourceToSysInfo(Record("Round", clUser, params, description)));
    Service.Release();
    TDataSourceList List;
    Service.LoadUserDataSources(List);
    const TDataSourceName *Loaded = Find(List, "Round");
    QVERIFY(Loaded);
    QCOMPARE(Loaded->DriverName, QStringLiteral("SQLite3"));
    QCOMPARE(Loaded->Description, description);
    QCOMPARE(Loaded->Params, QStringList{"Driver=" + TTempODBCEnv::sqliteDriverPath()} + params);
}

void TestSave::removeThenSaveReplacesTheWholeSection()
{
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.userIni(), "[ODBC Data Sources]\nEdited = SQLite3\n\n"
                                           "[Edited]\nDriver = SQLite3\nOldKey = old\nDescription = old\n");
    TDataService Service;
    QVERIFY(Service.DeleteDataSource("Edited", ODBC_REMOVE_DSN));
    QVERIFY(Service.SaveDataSourceToSysInfo(Record("Edited", clUser, {"NewKey=new"}, "")));
    QCOMPARE(SectionLines(Env.userIni(), "Edited"),
             (QStringList{"Driver=" + TTempODBCEnv::sqliteDriverPath(), "NewKey=new"}));
}

void TestSave::deleteDataSourceRemovesFromTheRequestsFileOnly_data()
{
    QTest::addColumn<int>("request");
    QTest::addColumn<bool>("userKept");
    QTest::addColumn<bool>("systemKept");
    QTest::newRow("user removal") << 3 << false << true;
    QTest::newRow("system removal") << 6 << true << false;
}

void TestSave::deleteDataSourceRemovesFromTheRequestsFileOnly()
{
    QFETCH(int, request);
    QFETCH(bool, userKept);
    QFETCH(bool, systemKept);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    const QByteArray Twin = "[ODBC Data Sources]\nTwin = SQLite3\nOther = SQLite3\n\n"
                            "[Twin]\nDriver = SQLite3\nK = v\n\n[Other]\nDriver = SQLite3\n";
    TTempODBCEnv::writeFile(Env.userIni(), Twin);
    TTempODBCEnv::writeFile(Env.systemIni(), Twin);
    TDataService Service;
    QVERIFY(Service.DeleteDataSource("Twin", uint16_t(request)));
    QCOMPARE(!SectionLines(Env.userIni(), "Twin").isEmpty(), userKept);
    QCOMPARE(!SectionLines(Env.systemIni(), "Twin").isEmpty(), systemKept);
    QCOMPARE(SectionLines(Env.userIni(), "Other"), QStringList{"Driver=SQLite3"});
    QCOMPARE(SectionLines(Env.systemIni(), "Other"), QStringList{"Driver=SQLite3"});
}

QUORIN_TEST_MAIN_PER_DRIVER_MANAGER(TestSave)
#include "tst_save.moc"
