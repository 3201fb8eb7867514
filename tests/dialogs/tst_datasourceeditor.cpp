// The generic data-source editor on its own: what it shows of a data source,
// what it writes back, its rows, the connection test, the refusal of text
// that would break the configuration file, and masked passwords.

#include "DialogFixture.h"
#include "EditorSteps.h"
#include "IniSection.h"
#include "MessageRecorder.h"
#include "PgServer.h"
#include "TempODBCEnv.h"
#include "TestSupport.h"
#include "dataservice/DSClasses.h"
#include "dataservice/DSRules.h"
#include "dialogs/ConnectionTestProgress.h"
#include "dialogs/DataSourceEditor.h"
#include "dialogs/PasswordDelegate.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPicture>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

namespace {

// What the delegate draws for one cell, recorded as painter commands.
QByteArray PaintedCell(QTableWidget *Grid, int Row, int Column)
{
    // QPicture records every painter command issued on it; the inner block ends the QPainter
    // before the data is read, so the recording is complete when it is copied out.
    QPicture Picture;
    {
        QPainter Painter(&Picture);
        // The style option is built by hand: only the viewport's state, the grid's font and a
        // fixed 400 by 22 rectangle go into it, so the cell is drawn the same way whatever the
        // grid's current column widths are.
        QStyleOptionViewItem Option;
        Option.initFrom(Grid->viewport());
        Option.rect = QRect(0, 0, 400, 22);
        Option.font = Grid->font();
        Option.fontMetrics = Grid->fontMetrics();
        // Painting through the grid's own item delegate means any delegate the editor installed on
        // the grid, such as one that masks passwords, is what gets recorded.
        Grid->itemDelegate()->paint(&Painter, Option, Grid->model()->index(Row, Column));
    }
    // The recorded bytes are copied out; any text the delegate drew appears in them in the form
    // AsStoredText builds, so a plain byte search can tell which text was drawn.
    return QByteArray(Picture.data(), Picture.size());
}

// Text as a picture stores it: UTF-16, most significant byte first.
QByteArray AsStoredText(const QString &Text)
{
    QByteArray Bytes;
    for (const QChar C : Text) {
        // High byte first, then low byte: "A" (U+0041) gives 0x00 0x41, and the bullet U+2022
        // gives 0x20 0x22.
        Bytes.append(char(C.unicode() >> 8));
        Bytes.append(char(C.unicode() & 0xFF));
    }
    return Bytes;
}

}   // namespace

// A Qt Test object: each private slot is a test function, each slot ending in _data fills the rows
// of the function of the same name, and init and cleanup run around every function and every row.
class TestDataSourceEditor : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();
    void init();
    void cleanup();

    void showsEveryParameterButDriverAndWritesBackInOrder_data();
    void showsEveryParameterButDriverAndWritesBackInOrder();
    void captionAndFieldsComeFromTheDataSource();
    void addAndRemoveRows();
    void focusStartsOnTheName();
    void testConnectionReportsTheOutcome_data();
    void testConnectionReportsTheOutcome();
    void testConnectionThenCancelLeavesTheTestedContent();
    // A driver that crashes while connecting is reported by signal and
    // library; the program and the editor with its edits live on.
    void testConnectionSurvivesACrashingDriver_data();
    void testConnectionSurvivesACrashingDriver();
    // A driver that never returns: the progress box names it and counts the
    // seconds (the loop runs, so windows paint); Cancel ends it at once, shows
    // nothing more and leaves the editor as it was.
    void cancelEndsAHangingDriver();
    void unwritableTextIsRefusedOnOK_data();
    void unwritableTextIsRefusedOnOK();
    void passwordValuesArePaintedMasked_data();
    void passwordValuesArePaintedMasked();
    void passwordIsEditedMaskedAndKeptReal();
    void testConnectionSendsTheRealPassword_data();
    void testConnectionSendsTheRealPassword();

private:
    // A temporary ODBC environment, created again for every test function and data row, so drivers
    // registered by one test are gone for the next.
    std::unique_ptr<TTempODBCEnv> FEnv;
    // The data service used by the editors; it is also published through the global DataService
    // pointer, which the tests read back through that global.
    std::unique_ptr<TDataService> FService;
    // Parent widget for every editor a test creates.
    std::unique_ptr<QWidget> FOwner;
    // Started by the first test that needs it, stopped when all are done.
    std::unique_ptr<TPgServer> FPgServer;
    // The result and error text of the single start attempt, kept so every data row that needs the
    // server sees the same outcome without starting it again.
    bool FPgStarted = false;
    QString FPgStartError;
};

// Runs once after all test functions; destroying the PostgreSQL server here stops it only at the
// very end, so it is shared by all rows that use it.
void TestDataSourceEditor::cleanupTestCase()
{
    FPgServer.reset();
}

void TestDataSourceEditor::init()
{
    // Drivers are registered under the names the tests later put in DriverName: SQLite3,
    // PostgreSQL ANSI and PostgreSQL Unicode.
    FEnv = std::make_unique<TTempODBCEnv>();
    FEnv->registerSQLiteDriver(QStringLiteral("SQLite3"));
    FEnv->registerDriver(QStringLiteral("PostgreSQL ANSI"), TTempODBCEnv::postgresDriverPath());
    // The machine's Unicode build, made for unixODBC's 2-byte wide characters.
    FEnv->registerDriver(QStringLiteral("PostgreSQL Unicode"),
                         QFileInfo(TTempODBCEnv::postgresDriverPath()).dir().filePath(QStringLiteral("psqlodbcw.so")));
    // The connection-test program built with the tests is set on the class before the service
    // object is constructed.
    TDataService::SetConnectionTestProgramForTesting(QStringLiteral(CONNECTION_TEST_PROGRAM));
    FService = std::make_unique<TDataService>();
    // The editor and the tests reach the service through this global, so it must be set before any
    // editor is created.
    DataService = FService.get();
    FOwner = std::make_unique<QWidget>();
}

void TestDataSourceEditor::cleanup()
{
    // Teardown runs in reverse: watchers first, then the owner and with it any child widgets, then
    // the global is cleared before the service it points to is destroyed, and the ODBC environment
    // goes last.
    StopWatchers();
    FOwner.reset();
    DataService = nullptr;
    FService.reset();
    FEnv.reset();
}

// DRIVER entries (any letter case) stay hidden and survive; every other entry
// is one row, as it stands; on OK the hidden ones come first, then the rows.
void TestDataSourceEditor::showsEveryParameterButDriverAndWritesBackInOrder_data()
{
    // params is what the data source holds, rows what the grid must show as keyword and value
    // pairs, and written what Params must hold after OK.
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<TRows>("rows");
    QTest::addColumn<QStringList>("written");
    QTest::newRow("none") << QStringList() << TRows() << QStringList();
    // The DRIVER entry is hidden from the grid, yet it is written back, ahead of the shown row.
    QTest::newRow("driver then server") << QStringList{"DRIVER=/lib/x.so", "Server=db1"} << TRows{{"Server", "db1"}}
                                        << QStringList{"DRIVER=/lib/x.so", "Server=db1"};
    // From Server, driver, Port, Driver the grid shows Server and Port; on OK the two hidden
    // entries come first in their own order, "driver=a" then "Driver=b", followed by the rows.
    QTest::newRow("driver keys in any case move ahead")
        << QStringList{"Server=db1", "driver=a", "Port=5432", "Driver=b"} << TRows{{"Server", "db1"}, {"Port", "5432"}}
        << QStringList{"driver=a", "Driver=b", "Server=db1", "Port=5432"};
    // Each entry is split at its first "=" only: "k=" gives an empty value, "a=b=c" gives value
    // "b=c", and quotes and semicolons stay in the value untouched.
    QTest::newRow("empty value, inner equals, quoted")
        << QStringList{"k=", "a=b=c", "Q=\"x;y\""} << TRows{{"k", ""}, {"a", "b=c"}, {"Q", "\"x;y\""}}
        << QStringList{"k=", "a=b=c", "Q=\"x;y\""};
    // Only the exact keyword DRIVER, in any case, is hidden; "DRIVERS" and "Driver2" merely start
    // with it and are shown as ordinary rows.
    QTest::newRow("a keyword only resembling driver is shown")
        << QStringList{"DRIVERS=1", "Driver2=2"} << TRows{{"DRIVERS", "1"}, {"Driver2", "2"}}
        << QStringList{"DRIVERS=1", "Driver2=2"};
}

void TestDataSourceEditor::showsEveryParameterButDriverAndWritesBackInOrder()
{
    QFETCH(QStringList, params);
    QFETCH(TRows, rows);
    QFETCH(QStringList, written);
    TDataSourceName Record;
    Record.Name = QStringLiteral("A");
    Record.DriverName = QStringLiteral("SQLite3");
    Record.Params = params;
    TDataSourceEditor Editor(FOwner.get());
    Editor.SetInstance(&Record);
    // The grid is checked right after SetInstance, before the dialog has been shown.
    QCOMPARE(GridRows(Editor), rows);

    // OnNextModal runs the callback once the next modal editor is up; clicking OK there accepts
    // the dialog, so Edit returns.
    OnNextModal<TDataSourceEditor>(
        [](TDataSourceEditor *Dialog) { QTest::mouseClick(Dialog->buOK(), Qt::LeftButton); });
    TModalGuard Guard;
    // Edit returns true when the dialog was closed with OK; the cancel tests further down expect
    // false.
    QVERIFY(Editor.Edit());
    QCOMPARE(Record.Params, written);
    // A second write-back replaces the rows instead of appending them again.
    Editor.PostValues();
    QCOMPARE(Record.Params, written);
}

// The caption names the driver; name and description are shown and written
// back exactly as typed, blanks included.
void TestDataSourceEditor::captionAndFieldsComeFromTheDataSource()
{
    TDataSourceName Record;
    Record.Name = QStringLiteral("Old");
    Record.Description = QStringLiteral("old text");
    Record.DriverName = QStringLiteral("SQLite3");
    TDataSourceEditor Editor(FOwner.get());
    Editor.SetInstance(&Record);
    // The caption is the driver name followed by " Configuration".
    QCOMPARE(Editor.windowTitle(), QStringLiteral("SQLite3 Configuration"));
    QCOMPARE(Editor.GetDSNName(), QStringLiteral("Old"));
    QCOMPARE(Editor.GetDescription(), QStringLiteral("old text"));

    OnNextModal<TDataSourceEditor>([](TDataSourceEditor *Dialog) {
        // The leading and trailing blanks in " New " must reach Record.Name, so the name is
        // written back untrimmed.
        TypeInto(Dialog->findChild<QLineEdit *>(QStringLiteral("edDataSourceName")), " New ");
        TypeInto(Dialog->findChild<QLineEdit *>(QStringLiteral("edDescription")), "new text");
        QTest::mouseClick(Dialog->buOK(), Qt::LeftButton);
    });
    TModalGuard Guard;
    QVERIFY(Editor.Edit());
    QCOMPARE(Record.Name, QStringLiteral(" New "));
    QCOMPARE(Record.Description, QStringLiteral("new text"));
}

// Add appends "param"/"value" and selects it; Remove deletes the current row
// and is unavailable without one.
void TestDataSourceEditor::addAndRemoveRows()
{
    TDataSourceName Record;
    Record.Name = QStringLiteral("A");
    Record.DriverName = QStringLiteral("SQLite3");
    TDataSourceEditor Editor(FOwner.get());
    Editor.SetInstance(&Record);
    Editor.show();
    // The dialog is shown and the event loop allowed to settle before the buttons' enabled states
    // are read.
    TestSupport::waitForIdle();
    auto *Add = Editor.findChild<QPushButton *>(QStringLiteral("buAddParam"));
    auto *Remove = Editor.findChild<QPushButton *>(QStringLiteral("buRemoveParam"));
    QVERIFY(Add->isEnabled());
    // At first no row is current, so Remove starts disabled.
    QVERIFY(!Remove->isEnabled());

    QTest::mouseClick(Add, Qt::LeftButton);
    QTest::mouseClick(Add, Qt::LeftButton);
    TestSupport::waitForIdle();
    // Each click appends the default pair "param" and "value"; after two clicks the second row,
    // index 1, is current.
    QCOMPARE(GridRows(Editor), (TRows{{"param", "value"}, {"param", "value"}}));
    QCOMPARE(Editor.Grid()->currentRow(), 1);
    QVERIFY(Remove->isEnabled());

    // Row 0 is renamed and row 1 made current, so the Remove click shows that Remove deletes the
    // current row, not the one edited last.
    EditCell(Editor.Grid(), 0, 0, QStringLiteral("Database"));
    Editor.Grid()->setCurrentCell(1, 0);
    QTest::mouseClick(Remove, Qt::LeftButton);
    QCOMPARE(GridRows(Editor), (TRows{{"Database", "value"}}));
    Editor.PostValues();
    // Writing back turns the one remaining row into the entry "Database=value".
    QCOMPARE(Record.Params, QStringList{QStringLiteral("Database=value")});

    Editor.Grid()->setCurrentCell(0, 0);
    QTest::mouseClick(Remove, Qt::LeftButton);
    TestSupport::waitForIdle();
    // Removing the last row leaves the grid empty and Remove disabled again.
    QCOMPARE(Editor.Grid()->rowCount(), 0);
    QVERIFY(!Remove->isEnabled());
}

// Whenever the editor becomes the active window the name has the focus.
void TestDataSourceEditor::focusStartsOnTheName()
{
    TDataSourceName Record;
    Record.DriverName = QStringLiteral("SQLite3");
    TDataSourceEditor Editor(FOwner.get());
    Editor.SetInstance(&Record);
    QWidget *FocusWhenUp = nullptr;
    OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Dialog) {
        // QTRY_VERIFY keeps the event loop running until the dialog is the active window, and only
        // then is the focus widget read.
        QTRY_VERIFY(Dialog->isActiveWindow());
        // The focus widget is recorded before Cancel closes the dialog, because it is checked once
        // ShowModal has returned.
        FocusWhenUp = QApplication::focusWidget();
        QTest::mouseClick(Dialog->buCancel(), Qt::LeftButton);
    });
    TModalGuard Guard;
    // ShowModal is used here instead of Edit; its result is not checked by this test.
    Editor.ShowModal();
    QVERIFY(FocusWhenUp);
    QCOMPARE(FocusWhenUp->objectName(), QStringLiteral("edDataSourceName"));
}

// Test Connection connects with what is entered and reports in a box captioned
// with the driver: success as information, any failure (driver diagnostic or
// a driver manager that cannot be loaded) as an error with its text; the
// dialog stays open and the service is released afterwards.
void TestDataSourceEditor::testConnectionReportsTheOutcome_data()
{
    // driverManager, when not empty, replaces the library the service loads; icon and textContains
    // describe the one box expected.
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("driverManager");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("textContains");
    // A database in a folder that does not exist, so SQLite cannot create or open it.
    const QString Missing = QStringLiteral("/nonexistent/folder/x.db");
    // "@db@" is replaced by a file in this test's temporary environment, whose path is only known
    // once the test runs.
    QTest::newRow("sqlite database") << "SQLite3" << QStringList{"Database=@db@"} << QString()
                                     << int(QMessageBox::Information) << "Connection successful\n\nDatabase: SQLite";
    // An empty textContains matches any text; for Critical rows the test function still requires a
    // text other than the bare success message.
    QTest::newRow("sqlite in a missing folder")
        << "SQLite3" << QStringList{"Database=" + Missing} << QString() << int(QMessageBox::Critical) << QString();
    // "@port@" becomes a loopback port nobody listens on, so the driver's connection attempt is
    // refused.
    QTest::newRow("postgres, closed port")
        << "PostgreSQL ANSI" << QStringList{"Servername=127.0.0.1", "Port=@port@", "Database=x", "Username=x"}
        << QString() << int(QMessageBox::Critical) << "connection to server";
    // Not tried: it would read the connection string as its first letter.
    QTest::newRow("driver built for 2-byte wide characters")
        << "PostgreSQL Unicode" << QStringList{"Servername=127.0.0.1", "Port=@port@", "Database=x", "Username=x"}
        << QString() << int(QMessageBox::Critical)
        << "Built for 2-byte wide characters: use psqlodbca.so\n\nThe driver \"PostgreSQL Unicode\" cannot work "
           "with iODBC, so no connection was tried.";
    // Where unixODBC is installed too, the answer says how its programs fare.
    if (TDriverManager::Of(TDriverManagerKind::UnixODBC).IsInstalled()) {
        // The success text also reports the result through each of the two driver managers.
        QTest::newRow("sqlite through both driver managers")
            << "SQLite3" << QStringList{"Database=@db@"} << QString() << int(QMessageBox::Information)
            << "\n\niODBC: connected. unixODBC: connected (programs such as pyodbc use this).";
        // The Unicode driver is skipped under iODBC, yet tried through unixODBC, where the closed
        // port makes it fail too.
        QTest::newRow("2-byte driver, tried through unixODBC alone")
            << "PostgreSQL Unicode" << QStringList{"Servername=127.0.0.1", "Port=@port@", "Database=x", "Username=x"}
            << QString() << int(QMessageBox::Critical)
            << "so no connection was tried.\n\niODBC: not connected. unixODBC: not connected (programs such as "
               "pyodbc use this): connection to server";
    }
    // A library path that does not exist makes loading the driver manager fail, with the path
    // named in the message.
    QTest::newRow("driver manager missing")
        << "SQLite3" << QStringList{"Database=@db@"} << "/nonexistent/libiodbc.so.2" << int(QMessageBox::Critical)
        << "/nonexistent/libiodbc.so.2 can't be loaded";
}

void TestDataSourceEditor::testConnectionReportsTheOutcome()
{
    QFETCH(QString, driver);
    QFETCH(QStringList, params);
    QFETCH(QString, driverManager);
    QFETCH(int, icon);
    QFETCH(QString, textContains);
    // The database file lives in the per-test environment and is removed along with it.
    const QString Database = FEnv->path() + QStringLiteral("/test.db");
    params.replaceInStrings(QStringLiteral("@db@"), Database);
    // One free port is taken for the whole row and placed in every entry that asks for it.
    params.replaceInStrings(QStringLiteral("@port@"), QString::number(TPgServer::FreeLoopbackPort()));
    if (!driverManager.isEmpty())
        DataService->SetLibraryNamesForTesting(driverManager, QString());

    TDataSourceName Record;
    Record.Name = QStringLiteral("T");
    Record.DriverName = driver;
    TDataSourceEditor Editor(FOwner.get());
    Editor.SetInstance(&Record);
    TMessageRecorder Boxes;
    bool OpenDuringBox = false;
    // OnShown runs while the message box is up, so it records whether the editor was still visible
    // at that moment.
    Boxes.OnShown = [&](const TMessageRequest &) { OpenDuringBox = Editor.isVisible(); };
    bool OpenAfterBox = false;
    bool Released = false;
    OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Dialog) {
        // Each entry becomes a new row: Add appends the default pair, and both cells of that last
        // row are then overwritten with the entry's keyword and value.
        for (const QString &Entry : params) {
            QTest::mouseClick(Dialog->findChild<QPushButton *>(QStringLiteral("buAddParam")), Qt::LeftButton);
            const int Row = Dialog->Grid()->rowCount() - 1;
            EditCell(Dialog->Grid(), Row, 0, ParamKeyword(Entry));
            EditCell(Dialog->Grid(), Row, 1, ParamValue(Entry));
        }
        // The click returns only after the test has finished and its box has been recorded, so the
        // checks below see the state after the test.
        QTest::mouseClick(Dialog->findChild<QPushButton *>(QStringLiteral("buTestConnection")), Qt::LeftButton);
        OpenAfterBox = Dialog->isVisible();
        // Released holds only when the service no longer has either ODBC library loaded once the
        // test is over.
        Released = !DataService->HasODBCClient() && !DataService->HasODBCInst();
        QTest::mouseClick(Dialog->buCancel(), Qt::LeftButton);
    });
    TModalGuard Guard;
    // Cancel after the test closes the editor, so ShowModal returns mrCancel.
    QCOMPARE(Editor.ShowModal(), mrCancel);
    QCOMPARE(Boxes.Shown.size(), 1);
    const TMessageRequest &Box = Boxes.Shown.first();
    QCOMPARE(Box.Caption, driver);
    QCOMPARE(int(Box.Icon), icon);
    // The outcome box offers nothing but an OK button.
    QCOMPARE(Box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY2(Box.Text.contains(textContains), qPrintable(Box.Text));
    // For errors, an empty text or the bare success message would pass the contains check, so both
    // are ruled out here.
    if (icon == QMessageBox::Critical)
        QVERIFY(!Box.Text.isEmpty() && Box.Text != QLatin1String("Connection successful"));
    QVERIFY(OpenDuringBox);
    QVERIFY(OpenAfterBox);
    QVERIFY(Released);
}

// The test writes the dialog's content into the data source, which keeps it
// although the editor is then cancelled.
void TestDataSourceEditor::testConnectionThenCancelLeavesTheTestedContent()
{
    TDataSourceName Record;
    Record.Name = QStringLiteral("T");
    Record.DriverName = QStringLiteral("SQLite3");
    // The database path points into the temporary environment, so the SQLite connection can
    // succeed.
    Record.Params = QStringList{QStringLiteral("Database=") + FEnv->path() + QStringLiteral("/a.db")};
    TDataSourceEditor Editor(FOwner.get());
    Editor.SetInstance(&Record);
    TMessageRecorder Boxes;
    OnNextModal<TDataSourceEditor>([](TDataSourceEditor *Dialog) {
        TypeInto(Dialog->findChild<QLineEdit *>(QStringLiteral("edDescription")), "tested");
        QTest::mouseClick(Dialog->findChild<QPushButton *>(QStringLiteral("buTestConnection")), Qt::LeftButton);
        QTest::mouseClick(Dialog->buCancel(), Qt::LeftButton);
    });
    TModalGuard Guard;
    // Cancel makes Edit return false, yet the description typed before the test is already in the
    // record.
    QVERIFY(!Editor.Edit());
    QCOMPARE(Record.Description, QStringLiteral("tested"));
    QCOMPARE(Boxes.Shown.size(), 1);
    QVERIFY2(Boxes.Shown.first().Text.startsWith(QStringLiteral("Connection successful\n\nDatabase: SQLite")),
             qPrintable(Boxes.Shown.first().Text));
}

void TestDataSourceEditor::testConnectionSurvivesACrashingDriver_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("signal");
    // The driver libraries come from build macros; each row gives the signal text expected in the
    // message.
    QTest::newRow("abort") << FIXTURE_DRIVER_ABORT_LIB << "signal 6, SIGABRT";
    QTest::newRow("null pointer") << FIXTURE_DRIVER_SEGFAULT_LIB << "signal 11, SIGSEGV";
}

void TestDataSourceEditor::testConnectionSurvivesACrashingDriver()
{
    QFETCH(QString, library);
    QFETCH(QString, signal);
    // The crashing library is registered only in this test's environment, which is rebuilt for the
    // next row.
    FEnv->registerDriver(QStringLiteral("Crashing"), library);
    TDataSourceName Record;
    Record.DriverName = QStringLiteral("Crashing");
    TDataSourceEditor Editor(FOwner.get());
    Editor.SetInstance(&Record);
    TMessageRecorder Boxes;
    QString NameAfter;
    QString ValueAfter;
    OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Dialog) {
        TypeInto(Dialog->findChild<QLineEdit *>(QStringLiteral("edDataSourceName")), "Unsaved edit");
        QTest::mouseClick(Dialog->findChild<QPushButton *>(QStringLiteral("buAddParam")), Qt::LeftButton);
        // Add fills row 0 with the default "param" and "value"; only the value is replaced, so the
        // written entry below is "param=typed value".
        EditCell(Dialog->Grid(), 0, 1, QStringLiteral("typed value"));
        QTest::mouseClick(Dialog->findChild<QPushButton *>(QStringLiteral("buTestConnection")), Qt::LeftButton);
        NameAfter = Dialog->GetDSNName();
        // Name and cell are read after the crash to show that the dialog and its unsaved edits are
        // still intact.
        ValueAfter = Dialog->Grid()->item(0, 1)->text();
        // OK still works after the crash, so Edit returns true and the edits reach the record.
        QTest::mouseClick(Dialog->buOK(), Qt::LeftButton);
    });
    TModalGuard Guard;
    QVERIFY(Editor.Edit());
    QCOMPARE(Boxes.Shown.size(), 1);
    QCOMPARE(Boxes.Shown.first().Caption, QStringLiteral("Crashing"));
    QCOMPARE(int(Boxes.Shown.first().Icon), int(QMessageBox::Critical));
    const QString Crashed = "The driver crashed while connecting (" + signal + ").";
    // The first paragraph, up to the first blank line, is the crash sentence followed by a line
    // naming the driver library.
    QCOMPARE(Boxes.Shown.first().Text.section("\n\n", 0, 0), Crashed + "\nDriver library: " + library);
    // The other driver manager's child met the same crash, and says so.
    if (TDataService::SecondDriverManager())
        QVERIFY2(Boxes.Shown.first().Text.section("\n\n", 1).startsWith(
                     "iODBC: not connected. unixODBC: not connected (programs such as pyodbc use this): " + Crashed),
                 qPrintable(Boxes.Shown.first().Text));
    QCOMPARE(NameAfter, QStringLiteral("Unsaved edit"));
    QCOMPARE(ValueAfter, QStringLiteral("typed value"));
    QCOMPARE(Record.Name, QStringLiteral("Unsaved edit"));
    // The hidden DRIVER entries are empty here, so the single row is all that is written.
    QCOMPARE(Record.Params, QStringList{QStringLiteral("param=typed value")});
}

void TestDataSourceEditor::cancelEndsAHangingDriver()
{
    FEnv->registerDriver(QStringLiteral("Hanging"), FIXTURE_DRIVER_HANG_LIB);
    TDataSourceName Record;
    Record.Name = QStringLiteral("Kept");
    Record.DriverName = QStringLiteral("Hanging");
    // The record carries a password entry while the driver hangs; the editor must keep its
    // contents unchanged.
    Record.Params = QStringList{QStringLiteral("PWD=secret")};
    TDataSourceEditor Editor(FOwner.get());
    Editor.SetInstance(&Record);
    TMessageRecorder Boxes;
    QString DriverText;
    QString ElapsedText;
    qint64 CancelMs = -1;
    bool EditorOpenAfter = false;
    QString NameAfter;
    OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Dialog) {
        // Registered inside the editor's callback, this waits for the progress box opened by the
        // Test Connection click below, not for another editor.
        OnNextModal<TConnectionTestProgress>([&](TConnectionTestProgress *Progress) {
            DriverText = Progress->findChild<QLabel *>(QStringLiteral("laDriver"))->text();
            auto *Elapsed = Progress->findChild<QLabel *>(QStringLiteral("laElapsed"));
            // Checked after the dialogs are closed, through ElapsedText.
            static_cast<void>(QTest::qWaitFor([&] { return Elapsed->text().startsWith(QStringLiteral("1 s")); }, 5000));
            ElapsedText = Elapsed->text();
            // The Cancel click is timed; it must return in under 1000 ms, so ending the hanging
            // driver cannot wait for it to return.
            QElapsedTimer Clock;
            Clock.start();
            QTest::mouseClick(Progress->buCancel(), Qt::LeftButton);
            CancelMs = Clock.elapsed();
        });
        QTest::mouseClick(Dialog->findChild<QPushButton *>(QStringLiteral("buTestConnection")), Qt::LeftButton);
        // The click on Test Connection returns only after the progress box is gone, so these
        // values describe the editor after the cancellation.
        EditorOpenAfter = Dialog->isVisible();
        NameAfter = Dialog->GetDSNName();
        QTest::mouseClick(Dialog->buCancel(), Qt::LeftButton);
    });
    TModalGuard Guard;
    QVERIFY(!Editor.Edit());
    QVERIFY2(DriverText.contains(QStringLiteral("Hanging")), qPrintable(DriverText));
    QVERIFY2(ElapsedText.startsWith(QStringLiteral("1 s of at most 25 s")), qPrintable(ElapsedText));
    QVERIFY2(CancelMs >= 0 && CancelMs < 1000, qPrintable(QString::number(CancelMs)));
    // After a cancel no outcome box is shown at all.
    QVERIFY(Boxes.Shown.isEmpty());
    QVERIFY(EditorOpenAfter);
    QCOMPARE(NameAfter, QStringLiteral("Kept"));
}

// The installer writes text raw, so a control character (a line break above
// all) in the name, description, a keyword or a value, or a keyword that would
// read back as a section header, is refused on OK with a message naming the
// field; the editor stays open with everything as typed, and OK works once
// the text is mended.
void TestDataSourceEditor::unwritableTextIsRefusedOnOK_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // Shared ending of every control-character message; the rows below add the name of the field
    // in front of it.
    const QString Tail = QStringLiteral(" contains a line break or other control character.");
    QTest::newRow("line break in name") << "name"
                                        << "Sa\nles"
                                        << "The data source name" + Tail;
    QTest::newRow("tab in description") << "description"
                                        << "a\tb"
                                        << "The description" + Tail;
    // The field code names what is set: "name", "description", or "key" or "value" followed by a
    // 1-based row number.
    QTest::newRow("line break in keyword 2") << "key2"
                                             << "Server\nDriver"
                                             << "The keyword in row 2" + Tail;
    // A line break in a value would place a second line holding its own Driver entry in the file,
    // so it is refused like any other control character.
    QTest::newRow("smuggled driver in value 1") << "value1"
                                                << "x\nDriver = /tmp/evil.so"
                                                << "The value in row 1" + Tail;
    QTest::newRow("carriage return in value 2") << "value2"
                                                << "x\r"
                                                << "The value in row 2" + Tail;
    // DEL (127) counts as a control character as well.
    QTest::newRow("DEL in value 2") << "value2" << QString("x") + QChar(127) << "The value in row 2" + Tail;
    // Although " [Evil]" begins with a blank, the message expected is the one about a new section,
    // not the one about blanks.
    QTest::newRow("section header as keyword 1")
        << "key1"
        << " [Evil]"
        << "The keyword in row 1 begins with \"[\", which the configuration file would read as a new section.";
    // iODBC would read these back as another keyword, a comment, or trimmed.
    const QString Misread =
        QStringLiteral(" is empty, holds \"=\", starts with \";\" or \"#\" (a comment) or begins or ends with a "
                       "blank: the configuration file would not read it back as written.");
    // Each of the next keywords breaks one of the rules that this shared message lists.
    QTest::newRow("equals in keyword 1") << "key1"
                                         << "a=b"
                                         << "The keyword in row 1" + Misread;
    QTest::newRow("comment keyword 2") << "key2"
                                       << ";Server"
                                       << "The keyword in row 2" + Misread;
    QTest::newRow("hash comment keyword 1") << "key1"
                                            << "#x"
                                            << "The keyword in row 1" + Misread;
    QTest::newRow("leading blank keyword 1") << "key1"
                                             << " Database"
                                             << "The keyword in row 1" + Misread;
    QTest::newRow("trailing blank keyword 2") << "key2"
                                              << "Timeout "
                                              << "The keyword in row 2" + Misread;
    // An empty keyword with a value is refused with the same message.
    QTest::newRow("empty keyword with a value") << "key1"
                                                << ""
                                                << "The keyword in row 1" + Misread;
    // 4096 copies of "n" take 4096 bytes in UTF-8, one byte more than the 4,095 allowed.
    QTest::newRow("name iODBC cannot list back")
        << "name" << QString(4096, u'n')
        << "The data source name is longer than 4,095 bytes (UTF-8), the most iODBC can list back.";
}

void TestDataSourceEditor::unwritableTextIsRefusedOnOK()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    TDataSourceName Record;
    Record.Name = QStringLiteral("Sales");
    Record.Description = QStringLiteral("d");
    Record.DriverName = QStringLiteral("SQLite3");
    Record.Params = QStringList{QStringLiteral("Database=/tmp/a.db"), QStringLiteral("Timeout=100")};
    const QStringList Before = Record.Params;
    TDataSourceEditor Editor(FOwner.get());
    Editor.SetInstance(&Record);
    TMessageRecorder Boxes;
    bool OpenAfterRefusal = false;
    QString NameAfterRefusal;
    TRows RowsAfterRefusal;
    OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Dialog) {
        // For grid fields the last character is the row number: "value2" gives row 1 and column 1,
        // "key1" gives row 0 and column 0; only one-digit rows can be named this way.
        auto SetField = [&](const QString &Value) {
            if (field == QLatin1String("name"))
                Dialog->SetDSNName(Value);
            else if (field == QLatin1String("description"))
                Dialog->SetDescription(Value);
            else
                Dialog->Grid()
                    ->item(field.right(1).toInt() - 1, field.startsWith(QLatin1String("key")) ? 0 : 1)
                    ->setText(Value);
        };
        // The bad text goes in first; the OK click must be refused with the dialog left open.
        SetField(text);
        QTest::mouseClick(Dialog->buOK(), Qt::LeftButton);
        // State is captured right after the refusal, before the text is mended.
        OpenAfterRefusal = Dialog->isVisible();
        NameAfterRefusal = Dialog->GetDSNName();
        RowsAfterRefusal = GridRows(*Dialog);
        // The same field is set to "Mended", which breaks no rule, so the second OK is accepted
        // and Edit returns.
        SetField(QStringLiteral("Mended"));
        QTest::mouseClick(Dialog->buOK(), Qt::LeftButton);
    });
    TModalGuard Guard;
    QVERIFY(Editor.Edit());
    QCOMPARE(Guard.ClosedDialogs(), 0);
    QCOMPARE(Boxes.Shown.size(), 1);
    // Exactly one box is expected, for the first OK only, with the exact message text.
    QCOMPARE(Boxes.Shown.first().Text, message);
    QCOMPARE(Boxes.Shown.first().Icon, QMessageBox::Warning);
    QVERIFY(OpenAfterRefusal);
    // The refused name stays in the field as typed; for other fields the name keeps its starting
    // value.
    if (field == QLatin1String("name"))
        QCOMPARE(NameAfterRefusal, text);
    else
        QCOMPARE(NameAfterRefusal, QStringLiteral("Sales"));
    // For grid fields the refused text must still be in its cell, in the keyword or the value
    // column.
    if (field.startsWith(QLatin1String("key")) || field.startsWith(QLatin1String("value"))) {
        const int Row = field.right(1).toInt() - 1;
        const auto &Cell = RowsAfterRefusal.at(Row);
        QCOMPARE(field.startsWith(QLatin1String("key")) ? Cell.first : Cell.second, text);
    }
    // Nothing holding a control character reached the record, which has only the mended values.
    QVERIFY(!ContainsControlCharacter(Record.Name + Record.Description + Record.Params.join(QString())));
    // The mended text was written back: it shows up either in changed Params or as the name or
    // description "Mended".
    QVERIFY(Record.Params != Before || Record.Name == QLatin1String("Mended")
            || Record.Description == QLatin1String("Mended"));
}

// Values of PWD and Password keys, in any letter case, are drawn as bullets;
// every other value is drawn as it is. The grid still holds the real text.
void TestDataSourceEditor::passwordValuesArePaintedMasked_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("masked");
    QTest::newRow("PWD") << "PWD" << true;
    QTest::newRow("pwd") << "pwd" << true;
    QTest::newRow("Password") << "Password" << true;
    QTest::newRow("PASSWORD") << "PASSWORD" << true;
    // Blanks around the keyword are ignored when deciding whether to mask.
    QTest::newRow("padded Pwd") << " Pwd " << true;
    QTest::newRow("UID") << "UID" << false;
    // Keywords that only resemble a password keyword are drawn in plain text.
    QTest::newRow("PWDX") << "PWDX" << false;
    QTest::newRow("Passwd") << "Passwd" << false;
}

void TestDataSourceEditor::passwordValuesArePaintedMasked()
{
    QFETCH(QString, keyword);
    QFETCH(bool, masked);
    const QString Secret = QStringLiteral("Tr0ub4dor&3");
    TDataSourceName Record;
    Record.Name = QStringLiteral("A");
    Record.DriverName = QStringLiteral("SQLite3");
    // The record holds a single row, so row 0 is the one painted below.
    Record.Params = QStringList{keyword + QLatin1Char('=') + Secret};
    TDataSourceEditor Editor(FOwner.get());
    Editor.SetInstance(&Record);
    Editor.show();
    TestSupport::waitForIdle();

    const QByteArray Painted = PaintedCell(Editor.Grid(), 0, 1);
    // The plain secret is drawn exactly when the row is not masked, and a run of as many bullets
    // as the secret has characters exactly when it is.
    QCOMPARE(Painted.contains(AsStoredText(Secret)), !masked);
    QCOMPARE(Painted.contains(AsStoredText(QString(Secret.size(), QChar(0x2022)))), masked);
    // Masking affects drawing alone; the grid item still holds the secret.
    QCOMPARE(Editor.Grid()->item(0, 1)->text(), Secret);
    // The keyword itself is never masked.
    QVERIFY(PaintedCell(Editor.Grid(), 0, 0).contains(AsStoredText(keyword.trimmed())));
}

// A password is edited in a masked line edit that starts from the real text;
// what is typed is kept as typed. A row renamed to PWD is masked from then on.
void TestDataSourceEditor::passwordIsEditedMaskedAndKeptReal()
{
    TDataSourceName Record;
    Record.Name = QStringLiteral("A");
    Record.DriverName = QStringLiteral("SQLite3");
    Record.Params = QStringList{QStringLiteral("PWD=old secret"), QStringLiteral("UID=alice")};
    TDataSourceEditor Editor(FOwner.get());
    Editor.SetInstance(&Record);
    Editor.show();
    TestSupport::waitForIdle();
    QTableWidget *Grid = Editor.Grid();

    Grid->setCurrentCell(0, 1);
    // F2 opens the cell editor on the current cell; indexWidget returns that editor widget.
    QTest::keyClick(Grid, Qt::Key_F2);
    auto *CellEditor = qobject_cast<QLineEdit *>(Grid->indexWidget(Grid->currentIndex()));
    QVERIFY(CellEditor);
    // The password cell is edited in Password echo mode, starting from the real stored text rather
    // than bullets.
    QCOMPARE(CellEditor->echoMode(), QLineEdit::Password);
    QCOMPARE(CellEditor->text(), QStringLiteral("old secret"));
    CellEditor->selectAll();
    // Select all and type, so the new text replaces the old one; the semicolon is kept as typed.
    QTest::keyClicks(CellEditor, QStringLiteral("n3w;secret"));
    QTest::keyClick(CellEditor, Qt::Key_Return);
    // Events are processed so the committed editor data reaches the item before it is read.
    QCoreApplication::processEvents();
    QCOMPARE(Grid->item(0, 1)->text(), QStringLiteral("n3w;secret"));

    Grid->setCurrentCell(1, 1);
    QTest::keyClick(Grid, Qt::Key_F2);
    CellEditor = qobject_cast<QLineEdit *>(Grid->indexWidget(Grid->currentIndex()));
    QVERIFY(CellEditor);
    // The UID cell gets a normal line edit; Escape then closes it without changing anything.
    QCOMPARE(CellEditor->echoMode(), QLineEdit::Normal);
    QTest::keyClick(CellEditor, Qt::Key_Escape);
    QCoreApplication::processEvents();

    // Before renaming, the UID value is drawn in plain text.
    QVERIFY(PaintedCell(Grid, 1, 1).contains(AsStoredText(QStringLiteral("alice"))));
    // Renaming the keyword to Password masks the same value on the next paint, without editing the
    // value itself.
    EditCell(Grid, 1, 0, QStringLiteral("Password"));
    QVERIFY(!PaintedCell(Grid, 1, 1).contains(AsStoredText(QStringLiteral("alice"))));

    Editor.PostValues();
    // Both the edited password and the value of the renamed row are written back in plain text.
    QCOMPARE(Record.Params, (QStringList{QStringLiteral("PWD=n3w;secret"), QStringLiteral("Password=alice")}));
}

// The connection test sends the password itself, not the bullets the grid
// shows: a server that asks for a password lets in exactly the right one.
void TestDataSourceEditor::testConnectionSendsTheRealPassword_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("textContains");
    const QString Connected = QStringLiteral("Connection successful\n\nDatabase: PostgreSQL");
    // The right password is tried under both keywords; the wrong one must be rejected by the
    // server.
    QTest::newRow("right, as PWD") << "PWD"
                                   << "s3cret pass" << int(QMessageBox::Information) << Connected;
    QTest::newRow("right, as Password") << "Password"
                                        << "s3cret pass" << int(QMessageBox::Information) << Connected;
    QTest::newRow("wrong") << "PWD"
                           << "guess" << int(QMessageBox::Critical) << "password authentication failed";
}

void TestDataSourceEditor::testConnectionSendsTheRealPassword()
{
    QFETCH(QString, keyword);
    QFETCH(QString, password);
    QFETCH(int, icon);
    QFETCH(QString, textContains);
    // The server is started lazily by the first row and shared by the rest; if starting fails,
    // every row fails with the same recorded error.
    if (!FPgServer) {
        FPgServer = std::make_unique<TPgServer>(QStringLiteral("s3cret pass"));
        FPgStarted = FPgServer->Start(FPgStartError);
    }
    QVERIFY2(FPgStarted, qPrintable(FPgStartError));
    const TPgServer &Server = *FPgServer;

    TDataSourceName DataSource;
    DataSource.Name = QStringLiteral("A");
    DataSource.DriverName = QStringLiteral("PostgreSQL ANSI");
    // The password entry is the fifth item, row 4 of the grid; its placeholder value is replaced
    // in the dialog below.
    DataSource.Params =
        QStringList{QStringLiteral("Servername=127.0.0.1"), QStringLiteral("Port=") + QString::number(Server.Port()),
                    QStringLiteral("Database=postgres"), QStringLiteral("Username=") + TPgServer::User(),
                    keyword + QStringLiteral("=placeholder")};
    TDataSourceEditor Editor(FOwner.get());
    Editor.SetInstance(&DataSource);
    TMessageRecorder Boxes;
    bool Masked = false;
    OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Dialog) {
        EditCell(Dialog->Grid(), 4, 1, password);
        // Masked is true when the painted cell does not contain the typed password.
        Masked = !PaintedCell(Dialog->Grid(), 4, 1).contains(AsStoredText(password));
        QTest::mouseClick(Dialog->findChild<QPushButton *>(QStringLiteral("buTestConnection")), Qt::LeftButton);
        QTest::mouseClick(Dialog->buCancel(), Qt::LeftButton);
    });
    TModalGuard Guard;
    // Cancel closes the editor after the test; the result of ShowModal is not used.
    Editor.ShowModal();
    QVERIFY(Masked);
    QCOMPARE(Boxes.Shown.size(), 1);
    QCOMPARE(int(Boxes.Shown.first().Icon), icon);
    QVERIFY2(Boxes.Shown.first().Text.contains(textContains), qPrintable(Boxes.Shown.first().Text));
}

// QTEST_MAIN supplies main, which creates the application object and runs every test slot; the
// .moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestDataSourceEditor)
#include "tst_datasourceeditor.moc"
