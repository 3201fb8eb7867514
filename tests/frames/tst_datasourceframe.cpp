#include "DSTestSupport.h"
#include "GridTexts.h"
#include "MessageRecorder.h"
#include "PerDriverManager.h"
#include "ScopedDataService.h"
#include "TempODBCEnv.h"
#include "TestSupport.h"
#include "frames/DataSourceFrame.h"
#include "odbc/Exception.h"
#include <QApplication>

#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

// The data-source list over real iODBC and the SQLite3 ODBC driver, each test
// in its own ODBC world.

using TestSupport::ColumnTexts;

namespace {

// An odbc.ini listing Names with the SQLite3 driver, each with a description
// "<name> data".
QByteArray DataSourcesIni(const QStringList &Names)
{
    QByteArray Ini = "[ODBC Data Sources]\n";
    for (const QString &Name : Names)
        Ini += Name.toUtf8() + " = SQLite3\n";
    for (const QString &Name : Names)
        Ini += "\n[" + Name.toUtf8() + "]\nDriver = SQLite3\nDescription = " + Name.toUtf8() + " data\nDatabase = /tmp/"
             + Name.toUtf8() + ".db\n";
    return Ini;
}

}   // namespace

class TestDataSourceFrame : public QObject
{
    Q_OBJECT

private slots:
    // Each frame lists only its own configuration, in the folded name order
    // (abc, ABD, Ab_: only a-z fold, "_" sorts after the letters).
    void listsItsLocationInFoldedNameOrder_data();
    void listsItsLocationInFoldedNameOrder();

    // A row shows name, description and driver; the getters read the selected
    // row and answer empty without one.
    void rowsAndGettersShowTheSelectedDataSource();

    // The description column shows the description as a configured data
    // source holds it: quoted for a connection string, found in any letter
    // case, whole when it is spread over continuation keys.
    void descriptionColumnShowsTheStoredDescription_data();
    void descriptionColumnShowsTheStoredDescription();
    // The mark beside a driver says what the driver manager in use would
    // make of its library.
    void driverMarkFollowsTheDriverManager_data();
    void driverMarkFollowsTheDriverManager();

    // Every installer read parses the whole odbc.ini again, and the page
    // shows only the description: per data source its key list (which tells
    // whether the description goes on in continuation keys) and the
    // description, no other key.
    void pageLoadReadsOnlyEachDescription();

    // Columns are there from construction, before any load.
    void columnsHaveTheirCaptionsAndWidths();

    // The selection stays visible when the list loses the focus.
    void selectionStaysHighlightedWithoutFocus();

    // A location without data sources is an empty list with only "Add..." on.
    void emptyLocationShowsAnEmptyList();

    // After a reload nothing is selected, so "Configure" and "Remove" go off.
    void reloadKeepsTheSelectedRow();

    // Libraries are open for one action only, also when the load fails.
    void loadReleasesTheServiceEvenWhenItFails_data();
    void loadReleasesTheServiceEvenWhenItFails();
};

void TestDataSourceFrame::listsItsLocationInFoldedNameOrder_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("user") << int(clUser) << QStringList{"abc", "ABD", "Ab_"};
    QTest::newRow("system") << int(clSystem) << QStringList{"A", "b", "Zeta"};
}

void TestDataSourceFrame::listsItsLocationInFoldedNameOrder()
{
    QFETCH(int, location);
    QFETCH(QStringList, expected);

    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.userIni(), DataSourcesIni({"Ab_", "abc", "ABD"}));
    TTempODBCEnv::writeFile(Env.systemIni(), DataSourcesIni({"Zeta", "b", "A"}));
    TestSupport::TScopedDataService Service;

    TDataSourceFrame Frame(nullptr);
    Frame.ConfigLocation = TODBCConfigLocation(location);
    Frame.Init();
    QCOMPARE(ColumnTexts(Frame, 0), expected);
}

void TestDataSourceFrame::rowsAndGettersShowTheSelectedDataSource()
{
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.userIni(), DataSourcesIni({"Sales", "Archive"}));
    TestSupport::TScopedDataService Service;

    TDataSourceFrame Frame(nullptr);
    Frame.Init();
    QCOMPARE(ColumnTexts(Frame, 0), (QStringList{"Archive", "Sales"}));
    QCOMPARE(ColumnTexts(Frame, 1), (QStringList{"Archive data", "Sales data"}));
    QCOMPARE(ColumnTexts(Frame, 2), (QStringList{"SQLite3", "SQLite3"}));

    QCOMPARE(Frame.GetDSN(), QString());
    QCOMPARE(Frame.GetDescription(), QString());
    QCOMPARE(Frame.GetDriverName(), QString());

    Frame.SetItemIndex(1);
    QCOMPARE(Frame.GetDSN(), QString("Sales"));
    QCOMPARE(Frame.GetDescription(), QString("Sales data"));
    QCOMPARE(Frame.GetDriverName(), QString("SQLite3"));
}

void TestDataSourceFrame::descriptionColumnShowsTheStoredDescription_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain") << QByteArray("Description = sales figures\n") << "sales figures";
    QTest::newRow("key in capitals") << QByteArray("DESCRIPTION = upper\n") << "upper";
    QTest::newRow("semicolon as it stands") << QByteArray("Description = a;b\n") << "a;b";
    QTest::newRow("missing") << QByteArray("Database = /tmp/x.db\n") << "";
    QTest::newRow("empty") << QByteArray("Description =\n") << "";
    QTest::newRow("spread over continuation keys")
        << QByteArray("Description = " + QByteArray(900, 'a') + "\nDescription_1# = " + QByteArray(300, 'b')
                      + "\nDatabase = /tmp/x.db\n")
        << QString(900, u'a') + QString(300, u'b');
    // Written by another tool: Configure shows it whole, and so does the page.
    QTest::newRow("short chunks in continuation keys")
        << QByteArray("Description = first \nDescription_1# = second\n") << "firstsecond";
}

void TestDataSourceFrame::descriptionColumnShowsTheStoredDescription()
{
    QFETCH(QByteArray, keys);
    QFETCH(QString, shown);

    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.userIni(), "[ODBC Data Sources]\nOne = SQLite3\n\n[One]\nDriver = SQLite3\n" + keys);
    TestSupport::TScopedDataService Service;

    TDataSourceFrame Frame(nullptr);
    Frame.Init();
    QCOMPARE(ColumnTexts(Frame, 1), QStringList{shown});
    QCOMPARE(ColumnTexts(Frame, 2), QStringList{"SQLite3"});
}

void TestDataSourceFrame::driverMarkFollowsTheDriverManager_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<bool>("markedUnderIODBC");
    QTest::addColumn<bool>("markedUnderUnixODBC");
    QTest::newRow("full path") << TTempODBCEnv::sqliteDriverPath() << false << false;
    // iODBC hands a bare name to the loader, which does not look in the
    // driver folder; unixODBC looks there itself.
    QTest::newRow("bare file name") << QFileInfo(TTempODBCEnv::sqliteDriverPath()).fileName() << true << false;
    QTest::newRow("missing library") << "/nonexistent/libgone.so" << true << true;
}

void TestDataSourceFrame::driverMarkFollowsTheDriverManager()
{
    QFETCH(QString, library);
    QFETCH(bool, markedUnderIODBC);
    QFETCH(bool, markedUnderUnixODBC);
    TTempODBCEnv Env;
    Env.registerDriver("SQLite3", library);
    TTempODBCEnv::writeFile(Env.userIni(), "[ODBC Data Sources]\nOne = SQLite3\n\n[One]\nDriver = SQLite3\n");
    TestSupport::TScopedDataService Service;

    TDataSourceFrame Frame(nullptr);
    Frame.Init();
    QCOMPARE(ColumnTexts(Frame, 0), QStringList{"One"});
    const QTreeWidgetItem *Row = Frame.Grid()->topLevelItem(0);
    const bool Marked = DriverManagerInUse().NeedsDriverRegistration ? markedUnderIODBC : markedUnderUnixODBC;
    QCOMPARE(!Row->icon(2).isNull(), Marked);
    QCOMPARE(Row->toolTip(2).contains(library), Marked);
}

void TestDataSourceFrame::pageLoadReadsOnlyEachDescription()
{
    if (!DriverManagerInUse().NeedsDataSourceList)
        QSKIP("The fake libraries answer as iODBC's do; unixODBC's names are its file's sections.");
    QTemporaryDir Dir;
    const QString Record = Dir.filePath("calls.txt");
    DSTest::TScopedEnv Recording("QUORIN_FAKE_RECORD", Record.toUtf8());
    DSTest::TScopedEnv DataSources("QUORIN_FAKE_DM_DSNS", "DS1=Drv1,DS2=Drv2");
    DSTest::TScopedEnv Keys("QUORIN_FAKE_INST_KEYS", "Description,Database,Timeout");
    TestSupport::TScopedDataService Service;
    Service.Service().SetLibraryNamesForTesting(FIXTURE_FAKE_DM_LIB, FIXTURE_FAKE_INST_LIB);

    TDataSourceFrame Frame(nullptr);
    Frame.Init();
    QCOMPARE(ColumnTexts(Frame, 1), (QStringList{"v-Description", "v-Description"}));
    const QStringList Reads = DSTest::ReadLines(Record).filter("SQLGetPrivateProfileString");
    // The names in one read; per data source its driver, its key list and
    // its description.
    QCOMPARE(Reads, (QStringList{"SQLGetPrivateProfileString ODBC Data Sources (null) odbc.ini mode 1",
                                 "SQLGetPrivateProfileString ODBC Data Sources DS1 odbc.ini mode 1",
                                 "SQLGetPrivateProfileString DS1 (null) odbc.ini mode 1",
                                 "SQLGetPrivateProfileString DS1 Description odbc.ini mode 1",
                                 "SQLGetPrivateProfileString ODBC Data Sources DS2 odbc.ini mode 1",
                                 "SQLGetPrivateProfileString DS2 (null) odbc.ini mode 1",
                                 "SQLGetPrivateProfileString DS2 Description odbc.ini mode 1"}));
    QCOMPARE(ColumnTexts(Frame, 2), (QStringList{"Drv1", "Drv2"}));
}

void TestDataSourceFrame::columnsHaveTheirCaptionsAndWidths()
{
    TDataSourceFrame Frame(nullptr);
    QTreeWidget *Grid = Frame.Grid();
    QCOMPARE(Frame.ConfigLocation, clUser);
    QCOMPARE(Grid->columnCount(), 3);
    const QStringList Captions{"Name", "Description", "Driver"};
    const QList<int> Widths{200, 160, 240};
    for (int I = 0; I < 3; ++I) {
        QCOMPARE(Grid->headerItem()->text(I), Captions[I]);
        QCOMPARE(Grid->columnWidth(I), Widths[I]);
    }
    QVERIFY(Grid->header()->stretchLastSection());
    QCOMPARE(Frame.GetCount(), 0);
    QVERIFY(!Frame.GetReadOnly());
}

void TestDataSourceFrame::selectionStaysHighlightedWithoutFocus()
{
    TDataSourceFrame Frame(nullptr);
    const QPalette Palette = Frame.Grid()->palette();
    for (const QPalette::ColorRole Role : {QPalette::Highlight, QPalette::HighlightedText})
        QCOMPARE(Palette.color(QPalette::Inactive, Role), Palette.color(QPalette::Active, Role));
}

void TestDataSourceFrame::emptyLocationShowsAnEmptyList()
{
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.userIni(), DataSourcesIni({"OnlyUser"}));
    TestSupport::TScopedDataService Service;

    TDataSourceFrame Frame(nullptr);
    Frame.ConfigLocation = clSystem;
    Frame.show();
    Frame.Init();
    TestSupport::waitForIdle();
    QCOMPARE(Frame.GetCount(), 0);
    QVERIFY(Frame.AddButton()->isEnabled());
    QVERIFY(!Frame.ConfigureButton()->isEnabled());
    QVERIFY(!Frame.RemoveButton()->isEnabled());
}

void TestDataSourceFrame::reloadKeepsTheSelectedRow()
{
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.userIni(), DataSourcesIni({"One", "Two"}));
    TestSupport::TScopedDataService Service;

    TDataSourceFrame Frame(nullptr);
    Frame.show();
    Frame.Init();
    Frame.SetItemIndex(1);
    TestSupport::waitForIdle();
    QVERIFY(Frame.ConfigureButton()->isEnabled());

    // A data source added behind the frame's back shows up on the reload.
    TTempODBCEnv::writeFile(Env.userIni(), DataSourcesIni({"One", "Two", "Three"}));
    Frame.Refresh();
    TestSupport::waitForIdle();
    QCOMPARE(ColumnTexts(Frame, 0), (QStringList{"One", "Three", "Two"}));
    // The row the user was on stays selected, wherever the reload put it.
    QCOMPARE(Frame.GetItemIndex(), 2);
    QCOMPARE(Frame.GetDSN(), QStringLiteral("Two"));
    QVERIFY(Frame.ConfigureButton()->isEnabled());

    // A selected data source that is gone leaves no row selected.
    TTempODBCEnv::writeFile(Env.userIni(), DataSourcesIni({"One", "Three"}));
    Frame.Refresh();
    TestSupport::waitForIdle();
    QCOMPARE(Frame.GetItemIndex(), -1);
    QVERIFY(!Frame.ConfigureButton()->isEnabled());
    QVERIFY(!Frame.RemoveButton()->isEnabled());
}

void TestDataSourceFrame::loadReleasesTheServiceEvenWhenItFails_data()
{
    QTest::addColumn<QString>("driverManager");
    QTest::addColumn<QString>("installer");
    QTest::addColumn<bool>("fails");

    QTest::newRow("load succeeds") << QString() << QString() << false;
    // The names come from the installer's read of [ODBC Data Sources]: the
    // page does not need the driver manager.
    QTest::newRow("driver manager missing") << QString("/nonexistent/libiodbc.so.2") << QString() << false;
    QTest::newRow("installer missing") << QString() << QString("/nonexistent/libiodbcinst.so.2") << true;
}

void TestDataSourceFrame::loadReleasesTheServiceEvenWhenItFails()
{
    QFETCH(QString, driverManager);
    QFETCH(QString, installer);
    QFETCH(bool, fails);

    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.userIni(), DataSourcesIni({"One"}));
    TestSupport::TScopedDataService Service;
    Service.Service().SetLibraryNamesForTesting(driverManager, installer);

    TDataSourceFrame Frame(nullptr);
    if (fails)
        QVERIFY_THROWS_EXCEPTION(Exception, Frame.Init());
    else
        Frame.Init();
    QCOMPARE(Frame.GetCount(), fails ? 0 : 1);
    QVERIFY(!Service.Service().HasODBCClient());
    QVERIFY(!Service.Service().HasODBCInst());
    QVERIFY(Frame.Grid()->updatesEnabled());
}

QUORIN_TEST_GUI_MAIN_PER_DRIVER_MANAGER(TestDataSourceFrame)
#include "tst_datasourceframe.moc"
