#include "DSTestSupport.h"
#include "dataservice/DSClasses.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <optional>

// The real installer cannot show in which order it was called, nor in which
// mode each call ran; the fake installer and driver manager write both down.
// The fake, like iODBC, falls back to mode 0 ("both") after every call, so a
// call recorded with "mode 1" had its own selection right before it.

namespace {

const QRegularExpression ModeSuffix(QStringLiteral(" mode (\\d+)$"));
const QRegularExpression ContinuationKey(QStringLiteral("_\\d+# "));

bool TouchesDataSourceIni(const QString &Line)
{
    return Line.contains(QLatin1String(" odbc.ini mode ")) || Line.startsWith("SQLWriteDSNToIni ")
        || Line.startsWith("SQLRemoveDSNFromIni ");
}

// The calls the service itself stands for, in order: enumeration, reads and
// writes of odbc.ini without their modes. Mode selections, environment set-up
// and the continuation keys the installer client looks at on its own are left
// out.
QStringList ServiceCalls(const QStringList &Lines)
{
    QStringList Result;
    for (QString Line : Lines) {
        if (Line.startsWith("SQLSetConfigMode") || Line.startsWith("SQLGetConfigMode")
            || Line.startsWith("SQLAllocHandle") || Line.startsWith("SQLSetEnvAttr") || Line.startsWith("SQLFreeHandle")
            || Line.contains(ContinuationKey))
            continue;
        Result.append(Line.remove(ModeSuffix));
    }
    return Result;
}

// Every read and write of odbc.ini that ran in another mode than Mode.
QStringList CallsOutsideMode(const QStringList &Lines, int Mode)
{
    QStringList Wrong;
    for (const QString &Line : Lines) {
        if (TouchesDataSourceIni(Line) && !Line.endsWith(QStringLiteral(" mode %1").arg(Mode)))
            Wrong.append(Line);
    }
    return Wrong;
}

// The enumeration calls and the installer's reads, each read with the mode it
// ran in.
QStringList EnumerationsAndReads(const QStringList &Lines)
{
    QStringList Result;
    for (const QString &Line : Lines) {
        if (Line.startsWith("SQLDataSourcesW") || Line.startsWith("SQLGetPrivateProfileString"))
            Result.append(Line);
    }
    return Result;
}

QString Read(const QString &Section, const QString &Key, int Mode)
{
    return QStringLiteral("SQLGetPrivateProfileString %1 %2 odbc.ini mode %3").arg(Section, Key).arg(Mode);
}

// What the fake installer answers for a key named in QUORIN_FAKE_INST_LONG.
QString LongFakeValue(const QString &Key)
{
    return ("v-" + Key).leftJustified(900, u'.') + "-tail";
}

class TFakeWorld
{
public:
    TFakeWorld()
        : FRecording("QUORIN_FAKE_RECORD", RecordFile().toUtf8()),
          FDataSources("QUORIN_FAKE_DM_DSNS", "DS1=Drv1,DS2=Drv2"),
          FKeys("QUORIN_FAKE_INST_KEYS", "Description,A, Padded \t,A_1#,,\x01"
                                         "Ctl")
    {
        Service.SetLibraryNamesForTesting(FIXTURE_FAKE_DM_LIB, FIXTURE_FAKE_INST_LIB);
    }
    QString RecordFile() const { return FDir.filePath("calls.txt"); }
    QStringList Calls() const { return DSTest::ReadLines(RecordFile()); }

    TDataService Service;

private:
    QTemporaryDir FDir;
    DSTest::TScopedEnv FRecording;
    DSTest::TScopedEnv FDataSources;
    DSTest::TScopedEnv FKeys;
};

TDataSourceName SavedRecord(const QStringList &Params, const QString &Description)
{
    TDataSourceName DataSource;
    DataSource.Name = "N";
    DataSource.DriverName = "Drv";
    DataSource.Params = Params;
    DataSource.Description = Description;
    return DataSource;
}

}   // namespace

class TestCallOrder : public QObject
{
    Q_OBJECT

private slots:
    // A page load enumerates, then reads each data source's key list and keys
    // before it asks for the next data source.
    void loadDataSourcesReadsEachDataSourceBeforeTheNext_data();
    void loadDataSourcesReadsEachDataSourceBeforeTheNext();
    // Every read parses the whole file again: a value costs one read unless the
    // key list shows a continuation key for it.
    void loadDataSourceParamsReadsOnlyListedContinuationKeys_data();
    void loadDataSourceParamsReadsOnlyListedContinuationKeys();
    // A list page shows only the description: one read per data source, more
    // only for a description that fills a whole chunk and may go on.
    void descriptionLoadReadsOnlyTheDescription_data();
    void descriptionLoadReadsOnlyTheDescription();
    // A refused mode selection leaves that data source without a description
    // rather than reading another configuration's; the next one is read again.
    void descriptionLoadGoesOnAfterAFailedModeSelection_data();
    void descriptionLoadGoesOnAfterAFailedModeSelection();
    // iODBC forgets the mode after every call: each read of odbc.ini needs its own selection.
    void everyDataSourceReadRunsInTheLocationsMode_data();
    void everyDataSourceReadRunsInTheLocationsMode();
    // Of two description keys the later one counts; neither becomes an entry.
    void laterDescriptionKeyReplacesTheEarlierOne();
    // A failed mode selection is not reported; it leaves the record as far as it got.
    void failedModeSelectionStopsLoadingParams_data();
    void failedModeSelectionStopsLoadingParams();
    // Saving writes the section, then each entry, then the description, each in the location's mode.
    void saveDataSourceToSysInfoWritesInOrderAndInMode_data();
    void saveDataSourceToSysInfoWritesInOrderAndInMode();
    // What was written before a failed step stays; nothing after it is tried.
    void saveDataSourceToSysInfoStopsAtTheFirstFailedStep_data();
    void saveDataSourceToSysInfoStopsAtTheFirstFailedStep();
    // A line break would let a value write keys of its own into odbc.ini: nothing is written.
    void saveDataSourceToSysInfoRefusesLineBreaksBeforeWriting_data();
    void saveDataSourceToSysInfoRefusesLineBreaksBeforeWriting();
    // Nothing to write but the section: one selection and the section.
    void saveDataSourceToSysInfoWithoutEntriesOnlyCreatesTheSection();
    // Removal selects the configuration from the request code.
    void deleteDataSourceRemovesInTheRequestsMode_data();
    void deleteDataSourceRemovesInTheRequestsMode();
    // The request codes of system data sources select the system configuration, all others the user's.
    void setConfigModeMapsRequestsAndLocations_data();
    void setConfigModeMapsRequestsAndLocations();
    // The installer's own SQLConfigDataSource gets the name or driver only, without a mode selection.
    void saveDataSourceHandsNameOrDriverToTheInstaller_data();
    void saveDataSourceHandsNameOrDriverToTheInstaller();
};

void TestCallOrder::loadDataSourcesReadsEachDataSourceBeforeTheNext_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("firstDirection");
    QTest::newRow("user page") << int(clUser) << "31";
    QTest::newRow("system page") << int(clSystem) << "32";
}

void TestCallOrder::loadDataSourcesReadsEachDataSourceBeforeTheNext()
{
    QFETCH(int, location);
    QFETCH(QString, firstDirection);
    TFakeWorld World;
    TDataSourceList List;
    World.Service.LoadDataSources(TODBCConfigLocation(location), List);

    // Every name in one read (the key list of [ODBC Data Sources]), then for
    // each data source its driver (the name's value there) and its keys.
    QStringList Expected{"SQLGetPrivateProfileString ODBC Data Sources (null) odbc.ini"};
    for (const QString Name : {"DS1", "DS2"}) {
        Expected << "SQLGetPrivateProfileString ODBC Data Sources " + Name + " odbc.ini";
        Expected << "SQLGetPrivateProfileString " + Name + " (null) odbc.ini";
        for (const QString Key : {"Description", "A", "Padded", "Ctl"})
            Expected << "SQLGetPrivateProfileString " + Name + " " + Key + " odbc.ini";
    }
    QCOMPARE(ServiceCalls(World.Calls()).join('\n'), Expected.join('\n'));

    QCOMPARE(List.size(), size_t(2));
    QCOMPARE(List[1]->Name, QStringLiteral("DS2"));
    QCOMPARE(List[1]->DriverName, QStringLiteral("Drv2"));
    QCOMPARE(int(List[1]->Location), location);
    QCOMPARE(List[1]->Description, QStringLiteral("v-Description"));
    QCOMPARE(List[1]->Params, (QStringList{"A=v-A", "Padded=v-Padded", "Ctl=v-Ctl"}));
}

void TestCallOrder::loadDataSourceParamsReadsOnlyListedContinuationKeys_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QByteArray>("longKeys");
    QTest::addColumn<QStringList>("reads");
    QTest::addColumn<QStringList>("params");
    QTest::newRow("nothing listed: one read per value")
        << QByteArray("Description,A,B") << QByteArray() << QStringList{"Description", "A", "B"}
        << QStringList{"A=v-A", "B=v-B"};
    QTest::newRow("listed continuation read, the empty one ends the value")
        << QByteArray("A,A_1#,A_2#,B") << QByteArray() << QStringList{"A", "A_1#", "B"}
        << QStringList{"A=v-A", "B=v-B"};
    QTest::newRow("long value joined, its unlisted second continuation not read")
        << QByteArray("L,L_1#,B") << QByteArray("L") << QStringList{"L", "L_1#", "B"}
        << QStringList{"L=" + LongFakeValue("L"), "B=v-B"};
    QTest::newRow("listed in another letter case")
        << QByteArray("L,l_1#") << QByteArray("L") << QStringList{"L", "L_1#"}
        << QStringList{"L=" + LongFakeValue("L")};
    QTest::newRow("another key's continuation is not this key's")
        << QByteArray("L,LL,LL_1#") << QByteArray("L,LL") << QStringList{"L", "LL", "LL_1#"}
        << QStringList{"L=" + QStringLiteral("v-L").leftJustified(900, u'.'), "LL=" + LongFakeValue("LL")};
}

void TestCallOrder::loadDataSourceParamsReadsOnlyListedContinuationKeys()
{
    QFETCH(QByteArray, keys);
    QFETCH(QByteArray, longKeys);
    QFETCH(QStringList, reads);
    QFETCH(QStringList, params);
    TFakeWorld World;
    DSTest::TScopedEnv Keys("QUORIN_FAKE_INST_KEYS", keys);
    DSTest::TScopedEnv Long("QUORIN_FAKE_INST_LONG", longKeys);
    TDataSourceName DataSource;
    DataSource.Name = "DS1";
    World.Service.LoadDataSourceParams(DataSource);

    QStringList Expected{Read("DS1", "(null)", 1)};
    for (const QString &Key : reads)
        Expected << Read("DS1", Key, 1);
    QCOMPARE(EnumerationsAndReads(World.Calls()).join('\n'), Expected.join('\n'));
    QCOMPARE(DataSource.Params, params);
}

// The key list first: it tells whether there is a description and whether it
// goes on in continuation keys, whatever the length of its first chunk.
void TestCallOrder::descriptionLoadReadsOnlyTheDescription_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QByteArray>("longKeys");
    QTest::addColumn<QStringList>("readsPerDataSource");
    QTest::addColumn<QString>("description");
    const QByteArray Plain = "Description,A,B";
    const QByteArray Continued = "Description,Description_1#,A";
    const QStringList Short{"(null)", "Description"};
    const QStringList Long{"(null)", "Description", "Description_1#"};
    QTest::newRow("user, short description") << int(clUser) << Plain << QByteArray() << Short << "v-Description";
    QTest::newRow("system, short description") << int(clSystem) << Plain << QByteArray() << Short << "v-Description";
    QTest::newRow("user, description in continuation keys")
        << int(clUser) << Continued << QByteArray("Description") << Long << LongFakeValue("Description");
    QTest::newRow("system, description in continuation keys")
        << int(clSystem) << Continued << QByteArray("Description") << Long << LongFakeValue("Description");
    QTest::newRow("no description key") << int(clUser) << QByteArray("A,B") << QByteArray() << QStringList{"(null)"}
                                        << "";
}

void TestCallOrder::descriptionLoadReadsOnlyTheDescription()
{
    QFETCH(int, location);
    QFETCH(QByteArray, keys);
    QFETCH(QByteArray, longKeys);
    QFETCH(QStringList, readsPerDataSource);
    QFETCH(QString, description);
    TFakeWorld World;
    DSTest::TScopedEnv Keys("QUORIN_FAKE_INST_KEYS", keys);
    DSTest::TScopedEnv Long("QUORIN_FAKE_INST_LONG", longKeys);
    TDataSourceList List;
    World.Service.LoadDataSources(TODBCConfigLocation(location), List, TDataSourceLoad::Description);

    const int Mode = location == clSystem ? 2 : 1;
    QStringList Expected{Read("ODBC Data Sources", "(null)", Mode)};
    for (const QString Name : {"DS1", "DS2"}) {
        Expected << Read("ODBC Data Sources", Name, Mode);
        for (const QString &Key : readsPerDataSource)
            Expected << Read(Name, Key, Mode);
    }
    QCOMPARE(EnumerationsAndReads(World.Calls()).join('\n'), Expected.join('\n'));

    QCOMPARE(List.size(), size_t(2));
    QCOMPARE(List[1]->Name, QStringLiteral("DS2"));
    QCOMPARE(List[1]->DriverName, QStringLiteral("Drv2"));
    QCOMPARE(int(List[1]->Location), location);
    QCOMPARE(List[1]->Description, description);
    QCOMPARE(List[1]->Params, QStringList());
}

void TestCallOrder::descriptionLoadGoesOnAfterAFailedModeSelection_data()
{
    QTest::addColumn<QByteArray>("failure");
    QTest::addColumn<QStringList>("descriptions");
    const QString Long = LongFakeValue("Description");
    const QString FirstChunk = Long.chopped(int(qstrlen("-tail")));
    // Each read selects twice: the service for the data source, the installer
    // client again right before its call (and before each further chunk).
    // First the list of names (1, 2); then per data source: its driver
    // (3, 4), its key list (5, 6), its description (7, 8, 9). A list of names
    // that cannot be read leaves what the enumeration gave.
    QTest::newRow("service's selection for the list of names")
        << QByteArray("SQLSetConfigMode:1") << QStringList{Long, Long};
    QTest::newRow("service's selection for the first driver")
        << QByteArray("SQLSetConfigMode:3") << QStringList{Long, Long};
    QTest::newRow("service's selection for the first") << QByteArray("SQLSetConfigMode:5") << QStringList{"", Long};
    QTest::newRow("client's selection for the first key list")
        << QByteArray("SQLSetConfigMode:6") << QStringList{"", Long};
    QTest::newRow("service's selection for the first description")
        << QByteArray("SQLSetConfigMode:7") << QStringList{"", Long};
    QTest::newRow("service's selection for the second") << QByteArray("SQLSetConfigMode:12") << QStringList{Long, ""};
    QTest::newRow("before the continuation of the first")
        << QByteArray("SQLSetConfigMode:9") << QStringList{FirstChunk, Long};
}

void TestCallOrder::descriptionLoadGoesOnAfterAFailedModeSelection()
{
    QFETCH(QByteArray, failure);
    QFETCH(QStringList, descriptions);
    TFakeWorld World;
    DSTest::TScopedEnv Failure("QUORIN_FAKE_INST_FAIL", failure);
    DSTest::TScopedEnv Keys("QUORIN_FAKE_INST_KEYS", "Description,Description_1#,A");
    DSTest::TScopedEnv Long("QUORIN_FAKE_INST_LONG", "Description");
    TDataSourceList List;
    World.Service.LoadDataSources(clUser, List, TDataSourceLoad::Description);
    QCOMPARE(List.size(), size_t(2));
    QCOMPARE((QStringList{List[0]->Description, List[1]->Description}), descriptions);
    QCOMPARE(CallsOutsideMode(World.Calls(), 1), QStringList());
}

void TestCallOrder::everyDataSourceReadRunsInTheLocationsMode_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<int>("mode");
    QTest::newRow("user") << int(clUser) << 1;
    QTest::newRow("system") << int(clSystem) << 2;
}

void TestCallOrder::everyDataSourceReadRunsInTheLocationsMode()
{
    QFETCH(int, location);
    QFETCH(int, mode);
    TFakeWorld World;
    TDataSourceList List;
    World.Service.LoadDataSources(TODBCConfigLocation(location), List);
    const QStringList Calls = World.Calls();
    QVERIFY(Calls.filter(" odbc.ini mode ").size() >= 10);
    QCOMPARE(CallsOutsideMode(Calls, mode), QStringList());
}

void TestCallOrder::laterDescriptionKeyReplacesTheEarlierOne()
{
    // iODBC itself answers a duplicate key with its first value; the fake
    // answers each key name as asked, which shows the service's own rule.
    TFakeWorld World;
    DSTest::TScopedEnv Keys("QUORIN_FAKE_INST_KEYS", "Description,K,DESCRIPTION");
    TDataSourceName DataSource;
    DataSource.Name = "DS1";
    World.Service.LoadDataSourceParams(DataSource);
    QCOMPARE(DataSource.Description, QStringLiteral("v-DESCRIPTION"));
    QCOMPARE(DataSource.Params, QStringList{"K=v-K"});
}

void TestCallOrder::failedModeSelectionStopsLoadingParams_data()
{
    QTest::addColumn<QByteArray>("readsBeforeFailure");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("description");
    QTest::newRow("first selection fails: record unchanged, nothing read")
        << QByteArray("0") << QStringList{"Old=1"} << "";
    QTest::newRow("fails after the description: only it was taken")
        << QByteArray("2") << QStringList{"Old=1"} << "v-Description";
    QTest::newRow("fails after the first entry: the rest is cut")
        << QByteArray("3") << QStringList{"Old=1", "A=v-A"} << "v-Description";
}

void TestCallOrder::failedModeSelectionStopsLoadingParams()
{
    QFETCH(QByteArray, readsBeforeFailure);
    QFETCH(QStringList, params);
    QFETCH(QString, description);
    TFakeWorld World;
    DSTest::TScopedEnv Failure("QUORIN_FAKE_INST_FAIL_MODE_AFTER_READS", readsBeforeFailure);
    TDataSourceName DataSource;
    DataSource.Name = "DS1";
    DataSource.Params = QStringList{"Old=1"};
    World.Service.LoadDataSourceParams(DataSource);
    QCOMPARE(DataSource.Params, params);
    QCOMPARE(DataSource.Description, description);
}

void TestCallOrder::saveDataSourceToSysInfoWritesInOrderAndInMode_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<int>("mode");
    QTest::newRow("user") << int(clUser) << 1;
    QTest::newRow("system") << int(clSystem) << 2;
}

void TestCallOrder::saveDataSourceToSysInfoWritesInOrderAndInMode()
{
    QFETCH(int, location);
    QFETCH(int, mode);
    TFakeWorld World;
    TDataSourceName DataSource = SavedRecord({"A=1", "B=x=y", "Empty="}, "d");
    DataSource.Location = TODBCConfigLocation(location);
    QVERIFY(World.Service.SaveDataSourceToSysInfo(DataSource));
    const QStringList Calls = World.Calls();
    QCOMPARE(ServiceCalls(Calls), (QStringList{"SQLWriteDSNToIni N Drv", "SQLWritePrivateProfileString N A 1 odbc.ini",
                                               "SQLWritePrivateProfileString N B x=y odbc.ini",
                                               "SQLWritePrivateProfileString N Empty  odbc.ini",
                                               "SQLWritePrivateProfileString N Description d odbc.ini"}));
    QCOMPARE(CallsOutsideMode(Calls, mode), QStringList());
}

void TestCallOrder::saveDataSourceToSysInfoStopsAtTheFirstFailedStep_data()
{
    QTest::addColumn<QByteArray>("failure");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("calls");
    const QString Create = "SQLWriteDSNToIni N Drv";
    const QString WriteA = "SQLWritePrivateProfileString N A 1 odbc.ini";
    const QString WriteB = "SQLWritePrivateProfileString N B 2 odbc.ini";
    const QString WriteD = "SQLWritePrivateProfileString N Description d odbc.ini";
    QTest::newRow("all succeed") << QByteArray() << true << QStringList{Create, WriteA, WriteB, WriteD};
    QTest::newRow("first selection fails") << QByteArray("SQLSetConfigMode:1") << false << QStringList{};
    QTest::newRow("section refused") << QByteArray("SQLWriteDSNToIni:1") << false << QStringList{Create};
    QTest::newRow("first entry refused") << QByteArray("SQLWritePrivateProfileString:1") << false
                                         << QStringList{Create, WriteA};
    QTest::newRow("description refused") << QByteArray("SQLWritePrivateProfileString:3") << false
                                         << QStringList{Create, WriteA, WriteB, WriteD};
}

void TestCallOrder::saveDataSourceToSysInfoStopsAtTheFirstFailedStep()
{
    QFETCH(QByteArray, failure);
    QFETCH(bool, result);
    QFETCH(QStringList, calls);
    TFakeWorld World;
    DSTest::TScopedEnv Failure("QUORIN_FAKE_INST_FAIL", failure);
    QCOMPARE(World.Service.SaveDataSourceToSysInfo(SavedRecord({"A=1", "B=2"}, "d")), result);
    QCOMPARE(ServiceCalls(World.Calls()), calls);
}

void TestCallOrder::saveDataSourceToSysInfoRefusesLineBreaksBeforeWriting_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("description");
    QTest::newRow("value with a line feed") << "N" << QStringList{"A=1", "B=x\nDriver=/evil.so"} << "";
    QTest::newRow("value with a carriage return") << "N" << QStringList{"A=x\rDriver=/evil.so"} << "";
    QTest::newRow("key with a line feed") << "N" << QStringList{"A\nDriver=/evil.so"} << "";
    QTest::newRow("description with a line feed") << "N" << QStringList{"A=1"} << "d\nDriver=/evil.so";
    QTest::newRow("name with a line feed") << "N\n[Other" << QStringList{"A=1"} << "";
    QTest::newRow("value with a NUL") << "N" << QStringList{QString("A=x") + QChar(u'\0') + "y"} << "";
}

void TestCallOrder::saveDataSourceToSysInfoRefusesLineBreaksBeforeWriting()
{
    QFETCH(QString, name);
    QFETCH(QStringList, params);
    QFETCH(QString, description);
    TFakeWorld World;
    TDataSourceName DataSource = SavedRecord(params, description);
    DataSource.Name = name;
    QVERIFY(!World.Service.SaveDataSourceToSysInfo(DataSource));
    QCOMPARE(World.Calls(), QStringList());
}

void TestCallOrder::saveDataSourceToSysInfoWithoutEntriesOnlyCreatesTheSection()
{
    TFakeWorld World;
    QVERIFY(World.Service.SaveDataSourceToSysInfo(SavedRecord({}, "")));
    // Each write first asks which configuration is selected: that decides
    // the file it changes, which is looked at before iODBC writes it.
    QCOMPARE(World.Calls(), (QStringList{"SQLSetConfigMode 1", "SQLGetConfigMode", "SQLWriteDSNToIni N Drv mode 1"}));
}

void TestCallOrder::deleteDataSourceRemovesInTheRequestsMode_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("request");
    QTest::addColumn<QByteArray>("failure");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("user removal") << "X" << 3 << QByteArray() << true
                                  << QStringList{"SQLSetConfigMode 1", "SQLGetConfigMode",
                                                 "SQLRemoveDSNFromIni X mode 1"};
    QTest::newRow("system removal") << "X" << 6 << QByteArray() << true
                                    << QStringList{"SQLSetConfigMode 2", "SQLGetConfigMode",
                                                   "SQLRemoveDSNFromIni X mode 2"};
    QTest::newRow("unknown request: user")
        << "X" << 9 << QByteArray() << true
        << QStringList{"SQLSetConfigMode 1", "SQLGetConfigMode", "SQLRemoveDSNFromIni X mode 1"};
    QTest::newRow("empty name: nothing called") << "" << 3 << QByteArray() << false << QStringList{};
    QTest::newRow("selection fails: nothing removed")
        << "X" << 3 << QByteArray("SQLSetConfigMode:1") << false << QStringList{"SQLSetConfigMode 1"};
    QTest::newRow("installer refuses") << "X" << 6 << QByteArray("SQLRemoveDSNFromIni:1") << false
                                       << QStringList{"SQLSetConfigMode 2", "SQLGetConfigMode",
                                                      "SQLRemoveDSNFromIni X mode 2"};
}

void TestCallOrder::deleteDataSourceRemovesInTheRequestsMode()
{
    QFETCH(QString, name);
    QFETCH(int, request);
    QFETCH(QByteArray, failure);
    QFETCH(bool, result);
    QFETCH(QStringList, calls);
    TFakeWorld World;
    DSTest::TScopedEnv Failure("QUORIN_FAKE_INST_FAIL", failure);
    QCOMPARE(World.Service.DeleteDataSource(name, uint16_t(request)), result);
    QCOMPARE(World.Calls(), calls);
}

void TestCallOrder::setConfigModeMapsRequestsAndLocations_data()
{
    QTest::addColumn<int>("request");   // -1: by location instead
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("call");
    for (const int Request : {0, 1, 2, 3, 7})
        QTest::addRow("request %d", Request) << Request << 0 << "SQLSetConfigMode 1";
    for (const int Request : {4, 5, 6})
        QTest::addRow("request %d", Request) << Request << 0 << "SQLSetConfigMode 2";
    QTest::newRow("user location") << -1 << int(clUser) << "SQLSetConfigMode 1";
    QTest::newRow("system location") << -1 << int(clSystem) << "SQLSetConfigMode 2";
}

void TestCallOrder::setConfigModeMapsRequestsAndLocations()
{
    QFETCH(int, request);
    QFETCH(int, location);
    QFETCH(QString, call);
    TFakeWorld World;
    const bool Selected = request >= 0 ? World.Service.SQLSetConfigMode(uint16_t(request))
                                       : World.Service.SQLSetConfigMode(TODBCConfigLocation(location));
    QVERIFY(Selected);
    QCOMPARE(World.Calls(), QStringList{call});
}

void TestCallOrder::saveDataSourceHandsNameOrDriverToTheInstaller_data()
{
    QTest::addColumn<int>("request");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("add user") << 1 << true << QStringList{"SQLConfigDataSource 77 1 Drv DRIVER=Drv||"};
    QTest::newRow("configure user") << 2 << true << QStringList{"SQLConfigDataSource 77 2 Drv DSN=N||"};
    QTest::newRow("add system") << 4 << true << QStringList{"SQLConfigDataSource 77 4 Drv DRIVER=Drv||"};
    QTest::newRow("configure system") << 5 << true << QStringList{"SQLConfigDataSource 77 5 Drv DSN=N||"};
    QTest::newRow("remove user: nothing") << 3 << false << QStringList{};
    QTest::newRow("remove system: nothing") << 6 << false << QStringList{};
}

void TestCallOrder::saveDataSourceHandsNameOrDriverToTheInstaller()
{
    QFETCH(int, request);
    QFETCH(bool, result);
    QFETCH(QStringList, calls);
    TFakeWorld World;
    QCOMPARE(World.Service.SaveDataSource(SavedRecord({"A=1"}, "d"), uint16_t(request), 77), result);
    // The installer leaves mode 0 after any call: "mode 0" shows no selection was made for it.
    QStringList Expected;
    for (const QString &Call : calls)
        Expected.append(Call + " mode 0");
    QCOMPARE(World.Calls(), Expected);
}

QTEST_GUILESS_MAIN(TestCallOrder)
#include "tst_callorder.moc"
