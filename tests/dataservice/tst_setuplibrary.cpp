/*
 * Checks how TDataService hands a data source to a driver's setup library through
 * SaveQuorinDataSource. TSetupWorld registers one driver with a chosen setup file and loads the
 * driver list into the service. It also points the fixture library at a JSON record file through
 * an environment variable. Each test then calls SaveQuorinDataSource and reads back the recorded
 * calls. Further environment variables set what the fixture answers and whether it writes the data
 * source itself. The tests compare the request, parent window, driver name and NUL-separated
 * attribute list, the result, CheckLastError and where the data source ends up.
 */
#include "DSTestSupport.h"
#include "FixtureRecords.h"
#include "TempODBCEnv.h"
#include "dataservice/DSClasses.h"

#include <QtTest>

using DSTest::ShowNuls;

namespace {

const QChar Nul(u'\0');
// A parent window value that is only passed through and compared with what the fixture recorded.
constexpr uintptr_t MainWindow = 4242;

// Turns each '|' into a NUL, so "A=1|B=2||" becomes NUL-ended pairs closed by a second NUL, the
// form of the attribute list the fixture records.
QString Nuls(const QString &Text)
{
    return QString(Text).replace(QLatin1Char('|'), Nul);
}

// A temporary ODBC world with one driver whose setup library is SetupFile,
// the service's driver list loaded, and the fixture's record file.
class TSetupWorld
{
public:
    // FRecording is declared after Env, so Env is already built when this initialiser calls
    // RecordFile(); declaring FRecording above Env would read the path from an unbuilt member.
    explicit TSetupWorld(const QString &SetupFile) : FRecording("QUORIN_FIXTURE_SETUP_RECORD", RecordFile().toUtf8())
    {
        Env.registerDriver("WithSetup", TTempODBCEnv::sqliteDriverPath(), SetupFile);
        // Loading the drivers here gives the service the driver list that the "driver not in the
        // list" row depends on.
        Service.LoadDrivers();
        Service.Release();
    }
    QString RecordFile() const { return Env.path() + "/setup-calls.json"; }
    QList<TFixtureSetupCall> Calls() const { return ReadFixtureSetupCalls(RecordFile()); }

    TTempODBCEnv Env;
    TDataService Service;

private:
    DSTest::TScopedEnv FRecording;
};

TDataSourceName Configured(const QString &DriverName)
{
    TDataSourceName DataSource;
    DataSource.Name = "Sales";
    DataSource.DriverName = DriverName;
    // The Driver parameter and the quoted Database value test what the attribute list keeps:
    // Driver=/x.so is left out in favour of DRIVER= with the driver name, and the quotes stay.
    DataSource.Params = QStringList{"Database=\"a;b\"", "Driver=/x.so", "Timeout=5"};
    DataSource.Description = "Sales figures";
    return DataSource;
}

}   // namespace

class TestSetupLibrary : public QObject
{
    Q_OBJECT

private slots:
    // The setup library gets the request unchanged and exactly the attribute list of the request.
    void saveQuorinDataSourceHandsTheAttributeListToConfigDSN_data();
    void saveQuorinDataSourceHandsTheAttributeListToConfigDSN();
    // Without a usable setup library the answer is false and no library routine runs.
    void saveQuorinDataSourceAnswersFalseWithoutAUsableSetup_data();
    void saveQuorinDataSourceAnswersFalseWithoutAUsableSetup();
    // The setup library's own answer decides; the installer error list tells cancel from failure.
    void setupAnswerAndInstallerErrorDecideWhatFollows_data();
    void setupAnswerAndInstallerErrorDecideWhatFollows();
    // A setup library that writes the data source puts it where the request says.
    void setupLibraryWritesTheDataSourceWhereTheRequestSays_data();
    void setupLibraryWritesTheDataSourceWhereTheRequestSays();
};

void TestSetupLibrary::saveQuorinDataSourceHandsTheAttributeListToConfigDSN_data()
{
    QTest::addColumn<int>("request");
    QTest::addColumn<QString>("driverName");
    QTest::addColumn<QString>("attributes");
    // Configure requests send DSN, DRIVER, the parameters other than Driver, then Description; add
    // requests send only DRIVER and Description.
    const QString Configure = "DSN=Sales|DRIVER=%1|Database=\"a;b\"|Timeout=5|Description=Sales figures||";
    QTest::newRow("add user") << 1 << "WithSetup" << Nuls("DRIVER=WithSetup|Description=Sales figures||");
    QTest::newRow("configure user") << 2 << "WithSetup" << Nuls(Configure.arg("WithSetup"));
    QTest::newRow("add system") << 4 << "WithSetup" << Nuls("DRIVER=WithSetup|Description=Sales figures||");
    QTest::newRow("configure system") << 5 << "WithSetup" << Nuls(Configure.arg("WithSetup"));
    // The driver is found although the letter case differs, and its name reaches the library as
    // the record wrote it, not as it was registered.
    QTest::newRow("driver named in another letter case") << 2 << "WITHsetup" << Nuls(Configure.arg("WITHsetup"));
}

void TestSetupLibrary::saveQuorinDataSourceHandsTheAttributeListToConfigDSN()
{
    QFETCH(int, request);
    QFETCH(QString, driverName);
    QFETCH(QString, attributes);
    TSetupWorld World(FIXTURE_SETUP_LIB);
    QVERIFY(World.Service.SaveQuorinDataSource(Configured(driverName), uint16_t(request), MainWindow));
    const QList<TFixtureSetupCall> Calls = World.Calls();
    QCOMPARE(Calls.size(), 1);
    QCOMPARE(Calls[0].Request, request);
    QCOMPARE(Calls[0].ParentWindow, quint64(MainWindow));
    QCOMPARE(Calls[0].Driver, driverName);
    // ShowNuls makes the NULs visible so that a mismatch prints readably.
    QCOMPARE(ShowNuls(Calls[0].Attributes), ShowNuls(attributes));
}

void TestSetupLibrary::saveQuorinDataSourceAnswersFalseWithoutAUsableSetup_data()
{
    QTest::addColumn<QString>("setupFile");
    QTest::addColumn<QString>("driverName");
    QTest::addColumn<int>("request");
    // Every row must end with no library call: no setup key, a missing or unusable file, an
    // unknown driver, or a request other than add or configure, where 3 and 6 are removals and 7
    // is unknown, as the row names say.
    QTest::newRow("no Setup key") << ""
                                  << "WithSetup" << 2;
    QTest::newRow("file missing") << "/nonexistent/libsetup.so"
                                  << "WithSetup" << 2;
    QTest::newRow("bare name not in the working folder") << "libquorin-missing-setup.so"
                                                         << "WithSetup" << 1;
    QTest::newRow("dangling symbolic link") << "@dangling"
                                            << "WithSetup" << 2;
    QTest::newRow("not a library") << FIXTURE_NOT_A_LIBRARY << "WithSetup" << 2;
    QTest::newRow("no ConfigDSNW") << FIXTURE_NO_CONFIGDSN_LIB << "WithSetup" << 2;
    QTest::newRow("driver not in the list") << FIXTURE_SETUP_LIB << "OtherDriver" << 2;
    QTest::newRow("remove user request") << FIXTURE_SETUP_LIB << "WithSetup" << 3;
    QTest::newRow("remove system request") << FIXTURE_SETUP_LIB << "WithSetup" << 6;
    QTest::newRow("unknown request") << FIXTURE_SETUP_LIB << "WithSetup" << 7;
}

void TestSetupLibrary::saveQuorinDataSourceAnswersFalseWithoutAUsableSetup()
{
    QFETCH(QString, setupFile);
    QFETCH(QString, driverName);
    QFETCH(int, request);
    QTemporaryDir Links;
    // "@dangling" is replaced by a link inside Links to a file that never exists.
    if (setupFile == "@dangling") {
        setupFile = Links.filePath("dangling.so");
        QVERIFY(QFile::link(Links.filePath("gone.so"), setupFile));
    }
    TSetupWorld World(setupFile);
    QVERIFY(!World.Service.SaveQuorinDataSource(Configured(driverName), uint16_t(request), MainWindow));
    QCOMPARE(World.Calls().size(), 0);
}

void TestSetupLibrary::setupAnswerAndInstallerErrorDecideWhatFollows_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<bool>("linked");   // reached through a symbolic link
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("errorDealtWith");
    QTest::newRow("ok") << QByteArray("ok") << false << true << false;
    QTest::newRow("ok through a symbolic link") << QByteArray("ok") << true << true << false;
    // A cancelled setup counts as dealt with, so CheckLastError returns true; a failure with no
    // installer error returns false, which leaves the caller free to open the editor.
    QTest::newRow("cancel: no message, dealt with") << QByteArray("cancel") << false << false << true;
    QTest::newRow("fail without error: editor may open") << QByteArray("fail") << false << false << false;
}

void TestSetupLibrary::setupAnswerAndInstallerErrorDecideWhatFollows()
{
    QFETCH(QByteArray, mode);
    QFETCH(bool, linked);
    QFETCH(bool, saved);
    QFETCH(bool, errorDealtWith);
    // Selects the answer the fixture library gives for this row.
    DSTest::TScopedEnv Mode("QUORIN_FIXTURE_SETUP_MODE", mode);
    QTemporaryDir Links;
    QString SetupFile = FIXTURE_SETUP_LIB;
    if (linked) {
        SetupFile = Links.filePath("setup-link.so");
        QVERIFY(QFile::link(FIXTURE_SETUP_LIB, SetupFile));
    }
    TSetupWorld World(SetupFile);
    DSTest::TMessageRecorder Messages;
    QCOMPARE(World.Service.SaveQuorinDataSource(Configured("WithSetup"), ODBC_CONFIG_DSN, MainWindow), saved);
    QCOMPARE(World.Calls().size(), 1);
    if (!saved)
        QCOMPARE(World.Service.CheckLastError(true), errorDealtWith);
    // No row may show a message, neither from the save nor from the CheckLastError call above.
    QCOMPARE(Messages.Shown.size(), 0);
    World.Service.Release();
}

void TestSetupLibrary::setupLibraryWritesTheDataSourceWhereTheRequestSays_data()
{
    QTest::addColumn<int>("request");
    QTest::addColumn<int>("location");
    QTest::newRow("user") << 2 << int(clUser);
    QTest::newRow("system") << 5 << int(clSystem);
}

void TestSetupLibrary::setupLibraryWritesTheDataSourceWhereTheRequestSays()
{
    QFETCH(int, request);
    QFETCH(int, location);
    // Makes the fixture write the data source itself while it handles the request.
    DSTest::TScopedEnv Write("QUORIN_FIXTURE_SETUP_WRITE", "1");
    TSetupWorld World(FIXTURE_SETUP_LIB);
    QVERIFY(World.Service.SaveQuorinDataSource(Configured("WithSetup"), uint16_t(request), MainWindow));
    // Both locations are loaded, so the data source must be in the one the request names and
    // absent from the other; by the row data, 2 writes the user file and 5 the system file.
    for (const TODBCConfigLocation Where : {clUser, clSystem}) {
        TDataSourceList List;
        World.Service.LoadDataSources(Where, List);
        QCOMPARE(List.size(), size_t(Where == location ? 1 : 0));
        if (!List.empty()) {
            QCOMPARE(List[0]->Name, QStringLiteral("Sales"));
            QCOMPARE(List[0]->Description, QStringLiteral("Sales figures"));
            QVERIFY(List[0]->Params.contains("Timeout=5"));
        }
    }
    World.Service.Release();
}

QTEST_GUILESS_MAIN(TestSetupLibrary)
#include "tst_setuplibrary.moc"
