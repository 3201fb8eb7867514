#include "DialogFixture.h"
#include "DriverChooser.h"
#include "GridTexts.h"
#include "MessageRecorder.h"
#include "ScopedDataService.h"
#include "TempODBCEnv.h"
#include "TestSupport.h"
#include "dialogs/DriverEditor.h"
#include "frames/DriverListFrame.h"
#include "odbc/Exception.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>

// The driver list over real iODBC: drivers registered in the test's own
// odbcinst.ini, all pointing at the machine's SQLite3 ODBC driver.

using TestSupport::ColumnTexts;

namespace {

QStringList ServiceDriverNames()
{
    QStringList Names;
    for (const auto &Driver : DataService->Drivers)
        Names << Driver->Name;
    return Names;
}

}   // namespace

class TestDriverListFrame : public QObject
{
    Q_OBJECT

private slots:
    // Drivers appear in folded name order (A before b) with their version
    // ("##.##" when none is declared) and library file; the service's own
    // list is left in that order.
    void listsDriversInFoldedNameOrder();

    // Columns and the page's actions are there from construction.
    void startsWithItsColumnsAndActions();

    // A double-click on a row configures that driver: the driver editor
    // opens on its section.
    void doubleClickOnADriverOpensItsEditor();

    // Getters read the selected row, empty without one.
    void gettersReadTheSelectedRow();

    // No driver installed: an empty list.
    void noDriversShowsAnEmptyList();

    // The libraries are closed after the load, also when it fails.
    void loadReleasesTheServiceEvenWhenItFails();

    // In the chooser a driver the check finds unable to work (the machine's
    // psqlodbcw.so, built for 2-byte wide characters; a library that is
    // gone) carries the check's mark and reason, shown under the list while
    // it is selected; a working driver carries none.
    void chooserMarksDriversThatCannotWork_data();
    void chooserMarksDriversThatCannotWork();
};

void TestDriverListFrame::listsDriversInFoldedNameOrder()
{
    TTempODBCEnv Env;
    Env.registerDriver("b", TTempODBCEnv::sqliteDriverPath(), QString(), "03.50");
    Env.registerDriver("A", TTempODBCEnv::sqliteDriverPath(), QString(), QString());
    Env.registerDriver("_last", TTempODBCEnv::sqliteDriverPath(), QString(), "02.00");
    TestSupport::TScopedDataService Service;

    TDriverListFrame Frame(nullptr);
    Frame.Init();
    QCOMPARE(ColumnTexts(Frame, 0), (QStringList{"A", "b", "_last"}));
    QCOMPARE(ColumnTexts(Frame, 1), (QStringList{"##.##", "03.50", "02.00"}));
    QCOMPARE(ColumnTexts(Frame, 2), QStringList(3, TTempODBCEnv::sqliteDriverPath()));
    QCOMPARE(ServiceDriverNames(), (QStringList{"A", "b", "_last"}));
    QCOMPARE(Frame.GetItemIndex(), -1);
}

void TestDriverListFrame::startsWithItsColumnsAndActions()
{
    TDriverListFrame Frame(nullptr);
    QVERIFY(!Frame.GetReadOnly());
    QVERIFY(Frame.findChild<QPushButton *>("buRegister"));
    QVERIFY(Frame.findChild<QPushButton *>("buRegisterAll"));
    QVERIFY(Frame.findChild<QPushButton *>("buCheck"));
    QTreeWidget *Grid = Frame.Grid();
    QCOMPARE(Grid->columnCount(), 4);
    const QStringList Captions{"Driver", "Version", "File", "Status"};
    const QList<int> Widths{200, 60, 280};
    for (int I = 0; I < 3; ++I) {
        QCOMPARE(Grid->headerItem()->text(I), Captions[I]);
        QCOMPARE(Grid->columnWidth(I), Widths[I]);
    }
    QCOMPARE(Frame.GetCount(), 0);
}

void TestDriverListFrame::doubleClickOnADriverOpensItsEditor()
{
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TestSupport::TScopedDataService Service;
    TestSupport::TMessageRecorder Messages;

    TDriverListFrame Frame(nullptr);
    Frame.resize(600, 300);
    Frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Frame));
    Frame.Init();
    QTreeWidget *Grid = Frame.Grid();
    const QPoint Row = Grid->visualItemRect(Grid->topLevelItem(0)).center();
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Row);
    QString EditedName;
    QString EditedLibrary;
    TestSupport::OnNextModal<TDriverEditor>([&](TDriverEditor *Editor) {
        EditedName = Editor->edName()->text();
        EditedLibrary = Editor->edDriver()->text();
        Editor->reject();
    });
    QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, {}, Row);
    TestSupport::waitForIdle();
    QCOMPARE(Frame.GetItemIndex(), 0);
    QCOMPARE(EditedName, QString("SQLite3"));
    QCOMPARE(EditedLibrary, TTempODBCEnv::sqliteDriverPath());
    QVERIFY(Messages.Shown.isEmpty());
}

void TestDriverListFrame::gettersReadTheSelectedRow()
{
    TTempODBCEnv Env;
    Env.registerDriver("SQLite3", TTempODBCEnv::sqliteDriverPath(), QString(), "03.00");
    TestSupport::TScopedDataService Service;

    TDriverListFrame Frame(nullptr);
    Frame.Init();
    QCOMPARE(Frame.GetDriverName(), QString());
    QCOMPARE(Frame.GetVersion(), QString());
    QCOMPARE(Frame.GetFileName(), QString());
    Frame.SetItemIndex(0);
    QCOMPARE(Frame.GetDriverName(), QString("SQLite3"));
    QCOMPARE(Frame.GetVersion(), QString("03.00"));
    QCOMPARE(Frame.GetFileName(), TTempODBCEnv::sqliteDriverPath());
}

void TestDriverListFrame::noDriversShowsAnEmptyList()
{
    TTempODBCEnv Env;
    TestSupport::TScopedDataService Service;
    TDriverListFrame Frame(nullptr);
    Frame.Init();
    QCOMPARE(Frame.GetCount(), 0);
    QVERIFY(DataService->Drivers.empty());
}

void TestDriverListFrame::loadReleasesTheServiceEvenWhenItFails()
{
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TestSupport::TScopedDataService Service;
    TDriverListFrame Frame(nullptr);

    Frame.Init();
    QCOMPARE(Frame.GetCount(), 1);
    QVERIFY(!Service.Service().HasODBCClient());
    QVERIFY(!Service.Service().HasODBCInst());

    Service.Service().SetLibraryNamesForTesting("/nonexistent/libiodbc.so.2", QString());
    QVERIFY_THROWS_EXCEPTION(Exception, Frame.Init());
    QVERIFY(!Service.Service().HasODBCClient());
    QVERIFY(!Service.Service().HasODBCInst());
    QVERIFY(Frame.Grid()->updatesEnabled());
}

void TestDriverListFrame::chooserMarksDriversThatCannotWork_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("reason");
    QTest::newRow("2-byte wide characters")
        << "PostgreSQL Unicode" << QFileInfo(TTempODBCEnv::postgresDriverPath()).dir().filePath("psqlodbcw.so")
        << "\"PostgreSQL Unicode\" cannot work with iODBC: Built for 2-byte wide characters: use psqlodbca.so";
    QTest::newRow("library gone") << "Gone"
                                  << "/nonexistent/libgone.so"
                                  << "\"Gone\" cannot work with iODBC: Library not found";
}

void TestDriverListFrame::chooserMarksDriversThatCannotWork()
{
    QFETCH(QString, name);
    QFETCH(QString, library);
    QFETCH(QString, reason);
    TTempODBCEnv Env;
    Env.registerDriver(name, library);
    Env.registerSQLiteDriver("ZZ SQLite3");
    TestSupport::TScopedDataService Service;
    TDataService::SetConnectionTestProgramForTesting(QStringLiteral(CONNECTION_TEST_PROGRAM));
    TSelectDriverForm Chooser(nullptr, &TDriverListFrame::MakeChoiceList);
    TDriverListFrame *Frame = TestSupport::ChooserFrame(Chooser);
    QVERIFY(Frame);
    QCOMPARE(ColumnTexts(*Frame, 0), (QStringList{name, "ZZ SQLite3"}));

    const QTreeWidgetItem *Faulty = Frame->Grid()->topLevelItem(0);
    const QTreeWidgetItem *Working = Frame->Grid()->topLevelItem(1);
    QCOMPARE(Faulty->icon(0).pixmap(16, 16).toImage(),
             QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(16, 16).toImage());
    QVERIFY2(Faulty->toolTip(0).startsWith(reason), qPrintable(Faulty->toolTip(0)));
    QVERIFY(Working->icon(0).isNull());
    QVERIFY(Working->toolTip(0).isEmpty());

    // The chooser opens on the first driver: the faulty one, and says why.
    QCOMPARE(Chooser.GetDriverName(), name);
    QVERIFY(!Frame->laProblem()->isHidden());
    QCOMPARE(Frame->laProblem()->text(), reason);
    // Still a choice the user may make on purpose.
    QVERIFY(Chooser.IsOKEnable());
    Frame->SetItemIndex(1);
    QVERIFY(Frame->laProblem()->isHidden());
    Frame->SetItemIndex(0);
    QCOMPARE(Frame->laProblem()->text(), reason);
}

QTEST_MAIN(TestDriverListFrame)
#include "tst_driverlistframe.moc"
