// Adding, configuring and removing data sources from a data-source page, end
// to end: the real dialogs driven by key and mouse events, the real iODBC
// installer writing a private configuration, the SQLite3 driver (which has no
// setup library) and the fixture setup library for drivers that have one.

#include "DataSourcePage.h"
#include "DialogFixture.h"
#include "DriverChooser.h"
#include "EditorSteps.h"
#include "FixtureRecords.h"
#include "IniSection.h"
#include "MessageRecorder.h"
#include "TempODBCEnv.h"
#include "TestSupport.h"
#include "dataservice/DSClasses.h"
#include "dialogs/DataSourceEditor.h"
#include "dialogs/SelectDriverForm.h"
#include "frames/DataSourceFrame.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

using namespace TestSupport;

namespace {

// Driver name registered in init with no setup library, so Add and Configure with it always reach
// the generic editor. The same name is what the "[ODBC Data Sources]" listing maps each data
// source to.
const QString SQLite = QStringLiteral("SQLite3");
// Registered in init with the SQLite3 driver library but with the fixture setup library, so any
// setup request for it goes to the fixture rather than to the editor.
const QString FixtureDriver = QStringLiteral("Fixture Driver");

// Looks the button up by object name among all descendants of the dialog; returns nullptr when no
// button has that name.
QPushButton *Button(QWidget *Dialog, const char *Name)
{
    return Dialog->findChild<QPushButton *>(QLatin1String(Name));
}

}   // namespace

// Each private slot runs between init and cleanup, so every test and every data row gets a fresh
// temporary ODBC environment, data service, main window and written-file record.
class TestDataSourceActions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addWritesToTheFramesConfiguration_data();
    void addWritesToTheFramesConfiguration();
    void configureRenameLeavesOnlyTheNewName_data();
    void configureRenameLeavesOnlyTheNewName();
    void testConnectionFromTheConfigureEditor_data();
    void testConnectionFromTheConfigureEditor();
    void removeAsksFirst_data();
    void removeAsksFirst();
    void cancelledChooserChangesNothing();
    void cancelledEditorChangesNothing_data();
    void cancelledEditorChangesNothing();

    void setupLibraryAnswerEndsTheAction_data();
    void setupLibraryAnswerEndsTheAction();
    void unusableSetupLibraryFallsBackToTheEditor_data();
    void unusableSetupLibraryFallsBackToTheEditor();

    void failedWriteRestoresTheDataSource_data();
    void failedWriteRestoresTheDataSource();
    void replacingAnotherDataSourceIsAskedFirst_data();
    void replacingAnotherDataSourceIsAskedFirst();
    void controlCharacterIsRefusedAndNothingWritten();
    void hiddenEntryWithControlCharacterIsRefusedBeforeWriting();
    void passwordIsSavedAsTyped_data();
    void passwordIsSavedAsTyped();
    // A value iODBC would read back cut (" #", " ;" start a comment) or a
    // name it would take for a comment is refused with a message that names
    // it; the editor comes back with what was typed and nothing is written.
    void misreadValueOrNameIsRefused_data();
    void misreadValueOrNameIsRefused();
    // A user file on which iODBC's own writer damages its heap: Add and
    // Configure adding a key go through, the window stays, nothing is
    // reported, and the file is what the same action writes on the same
    // file off the fault (three comment lines more at its end, taken out).
    void addAndConfigureOnAFileAtIODBCsWriterFault_data();
    void addAndConfigureOnAFileAtIODBCsWriterFault();

private:
    // Maps a page's location to the configuration file that page reads and writes.
    QString IniOf(TODBCConfigLocation Location) const;
    // The file of the other page, used to check that an action on one page leaves the other file
    // alone.
    QString OtherIniOf(TODBCConfigLocation Location) const;
    // Writes a data source straight into a configuration file, as a user's
    // earlier session would have left it.
    void WriteDataSource(TODBCConfigLocation Location, const QString &Name, const QString &Driver,
                         const TIniSection &Keys);
    // Shows the page for the location in FWindow and remembers it in FFrame; ListedNames,
    // SelectRow and Configure all act on the frame made last.
    TDataSourceFrame *MakeFrame(TODBCConfigLocation Location);
    QStringList ListedNames() const;
    // Snapshot of both configuration files, compared before and after an action to prove nothing
    // was written.
    QByteArray BothFiles() const;
    void SelectRow(const QString &Name);
    // Runs the frame's "Configure" on the row with that name.
    void Configure(const QString &Name);

    // Owns the temporary ODBC environment; its files outlive the service and window, which cleanup
    // destroys first.
    std::unique_ptr<TTempODBCEnv> FEnv;
    std::unique_ptr<TDataService> FService;
    // Parent window for every page; its native id is what a setup library must receive as parent.
    std::unique_ptr<QMainWindow> FWindow;
    // Non-owning pointer to the frame made by MakeFrame; null until a test calls it.
    TDataSourceFrame *FFrame = nullptr;
    // Per-location text that WriteDataSource has produced so far; each call rebuilds the whole
    // file from it, not from what is on disk.
    QMap<TODBCConfigLocation, QByteArray> FWritten;
    // Database file inside the temporary environment, set in init, so it is only known inside a
    // test and not inside a _data function.
    QString FDatabase;
};

// The drivers are registered and the connection test program set before the service is
// constructed. The global DataService is then pointed at this test's service, so the frame and its
// dialogs all use it.
void TestDataSourceActions::init()
{
    FEnv = std::make_unique<TTempODBCEnv>();
    FEnv->registerSQLiteDriver(SQLite);
    FEnv->registerDriver(FixtureDriver, TTempODBCEnv::sqliteDriverPath(), QStringLiteral(FIXTURE_SETUP_LIB));
    TDataService::SetConnectionTestProgramForTesting(QStringLiteral(CONNECTION_TEST_PROGRAM));
    FService = std::make_unique<TDataService>();
    DataService = FService.get();
    FWindow = std::make_unique<QMainWindow>();
    FWindow->resize(607, 358);
    FWritten.clear();
    // Lies under the environment's path, so it goes away with the environment in cleanup.
    FDatabase = FEnv->path() + QStringLiteral("/sales.db");
}

// Tears down in reverse of init. Watchers stop first, and the plain frame pointer is cleared
// before the window goes. The global DataService is cleared before the service it points to is
// destroyed, and the environment, whose files the others use, goes last.
void TestDataSourceActions::cleanup()
{
    StopWatchers();
    FFrame = nullptr;
    FWindow.reset();
    DataService = nullptr;
    FService.reset();
    FEnv.reset();
}

QString TestDataSourceActions::IniOf(TODBCConfigLocation Location) const
{
    // Any location other than clUser is taken as the system file.
    return Location == clUser ? FEnv->userIni() : FEnv->systemIni();
}

QString TestDataSourceActions::OtherIniOf(TODBCConfigLocation Location) const
{
    return IniOf(Location == clUser ? clSystem : clUser);
}

void TestDataSourceActions::WriteDataSource(TODBCConfigLocation Location, const QString &Name, const QString &Driver,
                                            const TIniSection &Keys)
{
    // Reference into the map, so the rebuilt text below is kept for the next call on the same
    // location; a first call finds an empty entry.
    QByteArray &Content = FWritten[Location];
    QByteArray Listing;
    QByteArray Sections;
    // The first blank line separates the listing from the sections, because every section is
    // written with a leading "\n". For "[ODBC Data Sources]\nA = SQLite3\n\n[A]\n...", Listing
    // becomes everything up to "A = SQLite3\n" and Sections starts at "\n[A]".
    const qsizetype SectionsAt = Content.indexOf("\n\n");
    if (!Content.isEmpty()) {
        // The listing keeps its own trailing "\n"; the blank line's second "\n" starts Sections,
        // so a new listing line lands before it.
        Listing = Content.left(SectionsAt + 1);
        Sections = Content.mid(SectionsAt + 1);
    } else {
        Listing = "[ODBC Data Sources]\n";
    }
    // The listing maps the name to the driver name, while a "Driver" key in Keys may hold the
    // library path; the tests write both.
    Listing += Name.toUtf8() + " = " + Driver.toUtf8() + "\n";
    Sections += "\n[" + Name.toUtf8() + "]\n";
    // Keys are written in TIniSection's iteration order, one "key = value" line each.
    for (const auto &[Key, Value] : Keys)
        Sections += Key.toUtf8() + " = " + Value.toUtf8() + "\n";
    Content = Listing + Sections;
    // The whole file is replaced, so anything the program wrote to it since the last call is lost.
    TTempODBCEnv::writeFile(IniOf(Location), Content);
}

TDataSourceFrame *TestDataSourceActions::MakeFrame(TODBCConfigLocation Location)
{
    // Calling this again, as the fault test does, replaces FFrame with a new page that reads the
    // file afresh.
    FFrame = DataSourcePage::Show(*FWindow, Location);
    return FFrame;
}

QStringList TestDataSourceActions::ListedNames() const
{
    return DataSourcePage::ListedNames(*FFrame);
}

QByteArray TestDataSourceActions::BothFiles() const
{
    // The separator line keeps text moved from the end of one file to the start of the other from
    // comparing equal.
    return TTempODBCEnv::readFile(FEnv->userIni()) + "\n----\n" + TTempODBCEnv::readFile(FEnv->systemIni());
}

void TestDataSourceActions::SelectRow(const QString &Name)
{
    DataSourcePage::SelectRow(*FFrame, Name);
}

void TestDataSourceActions::Configure(const QString &Name)
{
    // The Configure button acts on the selected row, so the row is selected first.
    SelectRow(Name);
    QTest::mouseClick(FFrame->ConfigureButton(), Qt::LeftButton);
}

// "Add..." on each page chooses a driver, opens an empty editor for SQLite3
// (no setup library) and writes what was entered into that page's file only;
// the list then shows the new data source.
void TestDataSourceActions::addWritesToTheFramesConfiguration_data()
{
    QTest::addColumn<TODBCConfigLocation>("location");
    QTest::newRow("User DSN") << clUser;
    QTest::newRow("System DSN") << clSystem;
}

void TestDataSourceActions::addWritesToTheFramesConfiguration()
{
    QFETCH(TODBCConfigLocation, location);
    MakeFrame(location);
    // With an empty name the frame asks for the add request of its own page: user or system.
    QCOMPARE(FFrame->GetRequest(QString()), location == clUser ? ODBC_ADD_DSN : ODBC_ADD_SYS_DSN);
    // Filled inside the editor handler, because once the editor closes its state can no longer be
    // read.
    bool EmptyWhenOpened = false;
    bool OKDisabledWhenOpened = false;
    // Handlers are queued per dialog type: the chooser picks SQLite3, and only then does the
    // editor for that driver open and run the second handler.
    OnNextModal<TSelectDriverForm>([](TSelectDriverForm *Chooser) { ChooseDriver(Chooser, SQLite); });
    OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Editor) {
        // Lets the freshly shown editor finish setting itself up before its state is read.
        TestSupport::waitForIdle();
        EmptyWhenOpened = Editor->GetDSNName().isEmpty() && Editor->Grid()->rowCount() == 0;
        OKDisabledWhenOpened = !Editor->buOK()->isEnabled();
        QTest::keyClicks(NameEdit(Editor), QStringLiteral("Sales"));
        QTest::keyClicks(Editor->findChild<QLineEdit *>(QStringLiteral("edDescription")),
                         QStringLiteral("Sales figures"));
        // These two keys become grid rows; the description goes in its own field and is written as
        // the "Description" key.
        AddRow(Editor, QStringLiteral("Database"), FDatabase);
        AddRow(Editor, QStringLiteral("Timeout"), QStringLiteral("2000"));
        TestSupport::waitForIdle();
        QTest::mouseClick(Editor->buOK(), Qt::LeftButton);
    });
    TModalGuard Guard;
    // Both modal dialogs open and are handled inside this click; the checks below run after the
    // whole Add has ended.
    QTest::mouseClick(FFrame->AddButton(), Qt::LeftButton);

    QCOMPARE(Guard.ClosedDialogs(), 0);
    QVERIFY(EmptyWhenOpened);
    QVERIFY(OKDisabledWhenOpened);
    const TIniSection Written = ReadSection(IniOf(location), QStringLiteral("Sales"));
    // The section's Driver key holds the driver library path, while the listing maps the name to
    // the driver name (checked next).
    QCOMPARE(ValueOf(Written, QStringLiteral("Driver")), TTempODBCEnv::sqliteDriverPath());
    QCOMPARE(ValueOf(Written, QStringLiteral("Database")), FDatabase);
    QCOMPARE(ValueOf(Written, QStringLiteral("Timeout")), QStringLiteral("2000"));
    QCOMPARE(ValueOf(Written, QStringLiteral("Description")), QStringLiteral("Sales figures"));
    QCOMPARE(ValueOf(ReadSection(IniOf(location), QStringLiteral("ODBC Data Sources")), QStringLiteral("Sales")),
             SQLite);
    QVERIFY(!HasSection(OtherIniOf(location), QStringLiteral("Sales")));
    QCOMPARE(ListedNames(), QStringList{QStringLiteral("Sales")});
    // Add goes through to the end with the service reporting neither HasODBCClient nor
    // HasODBCInst.
    QVERIFY(!DataService->HasODBCClient() && !DataService->HasODBCInst());
}

// Renaming A to B in the editor leaves B alone in the configuration, with
// every key of A, and the list shows B.
void TestDataSourceActions::configureRenameLeavesOnlyTheNewName_data()
{
    QTest::addColumn<TODBCConfigLocation>("location");
    QTest::newRow("User DSN") << clUser;
    QTest::newRow("System DSN") << clSystem;
}

void TestDataSourceActions::configureRenameLeavesOnlyTheNewName()
{
    QFETCH(TODBCConfigLocation, location);
    // Driver and Description are in the file but not in the grid: the grid shows only Database and
    // Timeout, and Description appears in its own field.
    const TIniSection Keys{{"Driver", TTempODBCEnv::sqliteDriverPath()},
                           {"Database", FDatabase},
                           {"Timeout", "100"},
                           {"Description", "first"}};
    WriteDataSource(location, QStringLiteral("A"), SQLite, Keys);
    // A second data source, written after A, shows the rename touches no other section: "Other"
    // keeps exactly its two keys.
    WriteDataSource(location, QStringLiteral("Other"), SQLite,
                    {{"Driver", TTempODBCEnv::sqliteDriverPath()}, {"Database", "/tmp/o.db"}});
    MakeFrame(location);
    // With a name the frame asks for the configure request of its page.
    QCOMPARE(FFrame->GetRequest(QStringLiteral("A")), location == clUser ? ODBC_CONFIG_DSN : ODBC_CONFIG_SYS_DSN);
    TRows Shown;
    QString ShownDescription;
    OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Editor) {
        Shown = GridRows(*Editor);
        ShownDescription = Editor->GetDescription();
        TypeInto(NameEdit(Editor), QStringLiteral("B"));
        QTest::mouseClick(Editor->buOK(), Qt::LeftButton);
    });
    TModalGuard Guard;
    Configure(QStringLiteral("A"));

    QCOMPARE(Shown, (TRows{{"Database", FDatabase}, {"Timeout", "100"}}));
    QCOMPARE(ShownDescription, QStringLiteral("first"));
    QVERIFY(!HasSection(IniOf(location), QStringLiteral("A")));
    const TIniSection Listing = ReadSection(IniOf(location), QStringLiteral("ODBC Data Sources"));
    QVERIFY(ValueOf(Listing, QStringLiteral("A")).isEmpty());
    QCOMPARE(ValueOf(Listing, QStringLiteral("B")), SQLite);
    const TIniSection B = ReadSection(IniOf(location), QStringLiteral("B"));
    // Every key of A, including Driver and Description, which the grid never showed, must reach B.
    for (const auto &[Key, Value] : Keys)
        QCOMPARE(ValueOf(B, Key), Value);
    QCOMPARE(ListedNames(), (QStringList{QStringLiteral("B"), QStringLiteral("Other")}));
    QCOMPARE(ReadSection(IniOf(location), QStringLiteral("Other")).size(), 2);
}

// Test Connection in the editor of an existing data source reports success
// for a usable database and the driver's error otherwise; a cancelled editor
// then writes nothing.
void TestDataSourceActions::testConnectionFromTheConfigureEditor_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<int>("icon");
    // "@db@" is a placeholder, because FDatabase is set in init, which runs after this _data
    // function; the test swaps in the real path.
    QTest::newRow("usable database") << "@db@" << int(QMessageBox::Information);
    QTest::newRow("database in a missing folder") << "/nonexistent/folder/x.db" << int(QMessageBox::Critical);
}

void TestDataSourceActions::testConnectionFromTheConfigureEditor()
{
    QFETCH(QString, database);
    QFETCH(int, icon);
    database.replace(QStringLiteral("@db@"), FDatabase);
    // The data row decides whether the driver can open this database: FDatabase lies in an
    // existing folder, the other path does not.
    WriteDataSource(clUser, QStringLiteral("A"), SQLite,
                    {{"Driver", TTempODBCEnv::sqliteDriverPath()}, {"Database", database}});
    MakeFrame(clUser);
    const QByteArray Before = BothFiles();
    TMessageRecorder Boxes;
    OnNextModal<TDataSourceEditor>([](TDataSourceEditor *Editor) {
        // The connection test is run from the editor, then the editor is cancelled in the same
        // handler.
        QTest::mouseClick(Button(Editor, "buTestConnection"), Qt::LeftButton);
        QTest::mouseClick(Editor->buCancel(), Qt::LeftButton);
    });
    TModalGuard Guard;
    Configure(QStringLiteral("A"));
    QCOMPARE(Boxes.Shown.size(), 1);
    QCOMPARE(int(Boxes.Shown.first().Icon), icon);
    // The box is captioned with the driver name; only the success text is checked, since the error
    // text comes from the driver.
    QCOMPARE(Boxes.Shown.first().Caption, SQLite);
    if (icon == QMessageBox::Information)
        QVERIFY2(Boxes.Shown.first().Text.startsWith(QStringLiteral("Connection successful\n\nDatabase: SQLite")),
                 qPrintable(Boxes.Shown.first().Text));
    // A connection test followed by Cancel leaves both files byte for byte as they were.
    QCOMPARE(BothFiles(), Before);
}

// Remove asks 'Are you sure you want to remove the "<name>"?' with Yes and No;
// only Yes removes the data source, from its own page's file.
void TestDataSourceActions::removeAsksFirst_data()
{
    QTest::addColumn<TODBCConfigLocation>("location");
    QTest::addColumn<bool>("yes");
    QTest::newRow("User DSN, Yes") << clUser << true;
    QTest::newRow("User DSN, No") << clUser << false;
    QTest::newRow("System DSN, Yes") << clSystem << true;
    QTest::newRow("System DSN, No") << clSystem << false;
}

void TestDataSourceActions::removeAsksFirst()
{
    QFETCH(TODBCConfigLocation, location);
    QFETCH(bool, yes);
    const TIniSection Keys{{"Driver", TTempODBCEnv::sqliteDriverPath()}, {"Database", FDatabase}};
    WriteDataSource(location, QStringLiteral("Sales"), SQLite, Keys);
    WriteDataSource(location, QStringLiteral("Stock"), SQLite, Keys);
    // The same name in the other page's file must survive, so removal is shown to touch only the
    // page's own file.
    WriteDataSource(location == clUser ? clSystem : clUser, QStringLiteral("Sales"), SQLite, Keys);
    MakeFrame(location);
    const QByteArray Before = BothFiles();
    TMessageRecorder Boxes;
    // The recorder answers the confirmation with the row's button instead of showing a real box.
    Boxes.Answers = {yes ? QMessageBox::Yes : QMessageBox::No};
    SelectRow(QStringLiteral("Sales"));
    QTest::mouseClick(FFrame->RemoveButton(), Qt::LeftButton);

    QCOMPARE(Boxes.Shown.size(), 1);
    const TMessageRequest &Question = Boxes.Shown.first();
    QCOMPARE(Question.Text, QStringLiteral("Are you sure you want to remove the \"Sales\"?"));
    QCOMPARE(Question.Caption, QStringLiteral("Quorin ODBC Administrator"));
    QCOMPARE(Question.Icon, QMessageBox::Question);
    QCOMPARE(Question.Buttons, QMessageBox::Yes | QMessageBox::No);
    // On No, nothing on disk changes and both rows stay listed.
    if (!yes) {
        QCOMPARE(BothFiles(), Before);
        QCOMPARE(ListedNames(), (QStringList{QStringLiteral("Sales"), QStringLiteral("Stock")}));
        return;
    }
    QVERIFY(!HasSection(IniOf(location), QStringLiteral("Sales")));
    QVERIFY(HasSection(IniOf(location), QStringLiteral("Stock")));
    QVERIFY(HasSection(OtherIniOf(location), QStringLiteral("Sales")));
    QCOMPARE(ListedNames(), QStringList{QStringLiteral("Stock")});
    QVERIFY(!DataService->HasODBCClient() && !DataService->HasODBCInst());
}

// Escape in the chooser ends "Add..." at once: no editor, no change, and the
// list is not reloaded (the selection survives).
void TestDataSourceActions::cancelledChooserChangesNothing()
{
    WriteDataSource(clUser, QStringLiteral("Sales"), SQLite, {{"Driver", TTempODBCEnv::sqliteDriverPath()}});
    MakeFrame(clUser);
    SelectRow(QStringLiteral("Sales"));
    const QByteArray Before = BothFiles();
    bool EditorShown = false;
    OnNextModal<TSelectDriverForm>(
        [](TSelectDriverForm *Chooser) { QTest::keyClick(ChooserFrame(*Chooser)->Grid(), Qt::Key_Escape); });
    // Set only to catch an editor that must not appear; if it did, it is closed so the test does
    // not hang.
    OnNextModal<TDataSourceEditor>(
        [&](TDataSourceEditor *Editor) {
            EditorShown = true;
            Editor->close();
        },
        1000);
    TModalGuard Guard;
    TMessageRecorder Boxes;
    QTest::mouseClick(FFrame->AddButton(), Qt::LeftButton);
    // Waits past the 1000 given to the editor handler, so an editor opened late would still be
    // seen.
    QTest::qWait(1100);
    QVERIFY(!EditorShown);
    QVERIFY(Boxes.Shown.isEmpty());
    QCOMPARE(BothFiles(), Before);
    // Sales, the only row, was selected before Add; index 0 still being selected is the sign that
    // the list was not reloaded.
    QCOMPARE(FFrame->GetItemIndex(), 0);
}

// Cancelling the editor, after a chosen driver or on an existing data source
// and after edits, writes nothing.
void TestDataSourceActions::cancelledEditorChangesNothing_data()
{
    QTest::addColumn<bool>("add");
    QTest::newRow("add") << true;
    QTest::newRow("configure") << false;
}

void TestDataSourceActions::cancelledEditorChangesNothing()
{
    QFETCH(bool, add);
    WriteDataSource(clUser, QStringLiteral("Sales"), SQLite,
                    {{"Driver", TTempODBCEnv::sqliteDriverPath()}, {"Database", FDatabase}});
    MakeFrame(clUser);
    const QByteArray Before = BothFiles();
    // Used only by the "add" row; Configure opens no chooser.
    OnNextModal<TSelectDriverForm>([](TSelectDriverForm *Chooser) { ChooseDriver(Chooser, SQLite); });
    bool Edited = false;
    OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Editor) {
        TypeInto(NameEdit(Editor), QStringLiteral("Renamed"));
        AddRow(Editor, QStringLiteral("Timeout"), QStringLiteral("5"));
        // Confirms the edits reached the grid before Cancel, so the unchanged files below prove
        // that Cancel dropped real edits.
        Edited = Editor->Grid()->rowCount() > 0;
        QTest::mouseClick(Editor->buCancel(), Qt::LeftButton);
    });
    TModalGuard Guard;
    TMessageRecorder Boxes;
    if (add)
        QTest::mouseClick(FFrame->AddButton(), Qt::LeftButton);
    else
        Configure(QStringLiteral("Sales"));
    QVERIFY(Edited);
    QVERIFY(Boxes.Shown.isEmpty());
    QCOMPARE(BothFiles(), Before);
    QCOMPARE(ListedNames(), QStringList{QStringLiteral("Sales")});
}

// A driver with a setup library gets the request code of the page and action,
// the main window as parent and the attribute list, and its answer ends the
// action without the generic editor or a message: "done", and also the
// user's cancel in the driver's own dialog (installer error 16). Nothing is
// written by the program either way.
void TestDataSourceActions::setupLibraryAnswerEndsTheAction_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<TODBCConfigLocation>("location");
    QTest::addColumn<bool>("add");
    QTest::addColumn<int>("request");
    QTest::addColumn<QString>("attributes");
    // ODBC attribute lists end each "key=value" with a NUL and the whole list with one more. For
    // Add only the driver name is passed.
    const QString Add = QStringLiteral("DRIVER=Fixture Driver") + QChar(0) + QChar(0);
    // For Configure the DSN comes first, then the driver by name (not the library path kept in the
    // file), then the data source's other keys.
    const QString Configure = QStringLiteral("DSN=Fx") + QChar(0) + "DRIVER=Fixture Driver" + QChar(0)
                            + "Database=/tmp/f.db" + QChar(0) + "Description=Fixture data" + QChar(0) + QChar(0);
    // The request numbers are the ODBC installer's codes for adding and configuring user and
    // system data sources, matching the page and action of each row.
    QTest::newRow("done, User DSN, add") << QByteArray("ok") << clUser << true << 1 << Add;
    QTest::newRow("done, User DSN, configure") << QByteArray("ok") << clUser << false << 2 << Configure;
    QTest::newRow("done, System DSN, add") << QByteArray("ok") << clSystem << true << 4 << Add;
    QTest::newRow("done, System DSN, configure") << QByteArray("ok") << clSystem << false << 5 << Configure;
    QTest::newRow("cancelled, add") << QByteArray("cancel") << clUser << true << 1 << Add;
    QTest::newRow("cancelled, configure") << QByteArray("cancel") << clUser << false << 2 << Configure;
}

void TestDataSourceActions::setupLibraryAnswerEndsTheAction()
{
    QFETCH(QByteArray, mode);
    QFETCH(TODBCConfigLocation, location);
    QFETCH(bool, add);
    QFETCH(int, request);
    QFETCH(QString, attributes);
    // The fixture library appends each call it receives to this file; the mode variable tells it
    // whether to answer done or cancel.
    const QString RecordFile = FEnv->path() + QStringLiteral("/setup-calls.json");
    TScopedEnv Record("QUORIN_FIXTURE_SETUP_RECORD", RecordFile.toUtf8());
    TScopedEnv Mode("QUORIN_FIXTURE_SETUP_MODE", mode);
    WriteDataSource(
        location, QStringLiteral("Fx"), FixtureDriver,
        {{"Driver", TTempODBCEnv::sqliteDriverPath()}, {"Database", "/tmp/f.db"}, {"Description", "Fixture data"}});
    MakeFrame(location);
    const QByteArray Before = BothFiles();
    OnNextModal<TSelectDriverForm>([](TSelectDriverForm *Chooser) { ChooseDriver(Chooser, FixtureDriver); });
    bool EditorShown = false;
    // Catches an editor that must not open; given 3000, so a late one is still seen and closed.
    OnNextModal<TDataSourceEditor>(
        [&](TDataSourceEditor *Editor) {
            EditorShown = true;
            Editor->close();
        },
        3000);
    TModalGuard Guard;
    TMessageRecorder Boxes;
    if (add)
        QTest::mouseClick(FFrame->AddButton(), Qt::LeftButton);
    else
        Configure(QStringLiteral("Fx"));
    // Short wait so anything the setup call set off after the click has run before the checks.
    QTest::qWait(100);

    const QList<TFixtureSetupCall> Calls = ReadFixtureSetupCalls(RecordFile);
    QCOMPARE(Calls.size(), 1);
    QCOMPARE(Calls.first().Request, request);
    QCOMPARE(Calls.first().Driver, FixtureDriver);
    QCOMPARE(Calls.first().Attributes, attributes);
    // The setup library must receive the main window's native handle as its parent.
    QCOMPARE(Calls.first().ParentWindow, quint64(FWindow->winId()));
    QVERIFY(!EditorShown);
    QVERIFY(Boxes.Shown.isEmpty());
    // Even "done" writes nothing: the fixture does not write, and the program leaves writing to
    // the setup library.
    QCOMPARE(BothFiles(), Before);
    QVERIFY(!DataService->HasODBCClient() && !DataService->HasODBCInst());
}

// A setup library that cannot be used (a file that is no library, a library
// without ConfigDSNW, a missing file, or one that fails without an installer
// error) leaves the data source to the generic editor, without a message.
void TestDataSourceActions::unusableSetupLibraryFallsBackToTheEditor_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QByteArray>("mode");
    QTest::newRow("not a library") << QStringLiteral(FIXTURE_NOT_A_LIBRARY) << QByteArray("ok");
    QTest::newRow("no ConfigDSNW") << QStringLiteral(FIXTURE_NO_CONFIGDSN_LIB) << QByteArray("ok");
    QTest::newRow("missing file") << QStringLiteral("/nonexistent/libsetup.so") << QByteArray("ok");
    QTest::newRow("fails without error") << QStringLiteral(FIXTURE_SETUP_LIB) << QByteArray("fail");
}

void TestDataSourceActions::unusableSetupLibraryFallsBackToTheEditor()
{
    QFETCH(QString, setup);
    QFETCH(QByteArray, mode);
    TScopedEnv Mode("QUORIN_FIXTURE_SETUP_MODE", mode);
    TScopedEnv Record("QUORIN_FIXTURE_SETUP_RECORD", (FEnv->path() + QStringLiteral("/setup-calls.json")).toUtf8());
    // Registered per row, on top of init's drivers, so each row's setup path can be tried with the
    // working SQLite3 driver library underneath.
    FEnv->registerDriver(QStringLiteral("Odd Setup"), TTempODBCEnv::sqliteDriverPath(), setup);
    WriteDataSource(clUser, QStringLiteral("Odd"), QStringLiteral("Odd Setup"),
                    {{"Driver", TTempODBCEnv::sqliteDriverPath()}, {"Database", FDatabase}});
    MakeFrame(clUser);
    TRows Shown;
    QString ShownName;
    OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Editor) {
        ShownName = Editor->GetDSNName();
        Shown = GridRows(*Editor);
        QTest::mouseClick(Editor->buCancel(), Qt::LeftButton);
    });
    TModalGuard Guard;
    TMessageRecorder Boxes;
    Configure(QStringLiteral("Odd"));
    QCOMPARE(ShownName, QStringLiteral("Odd"));
    // The fallback editor loads the data source as usual: its name, and its keys other than
    // Driver.
    QCOMPARE(Shown, (TRows{{"Database", FDatabase}}));
    QVERIFY(Boxes.Shown.isEmpty());
    QCOMPARE(Guard.ClosedDialogs(), 0);
}

// Configuring removes the data source and writes it again. When the write
// fails, for an invalid new name or half-way through the keys, the installer's
// own error is shown and the data source is back as it was, nothing of the
// failed write left behind.
void TestDataSourceActions::failedWriteRestoresTheDataSource_data()
{
    QTest::addColumn<TODBCConfigLocation>("location");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QByteArray>("failSection");
    QTest::addColumn<bool>("newNameTaken");
    QTest::addColumn<QString>("message");
    QTest::newRow("invalid name, User DSN") << clUser << "Bad[Name" << QByteArray() << false << "Invalid DSN";
    QTest::newRow("invalid name, System DSN") << clSystem << "Semi;colon" << QByteArray() << false << "Invalid DSN";
    QTest::newRow("key write fails after rename")
        << clUser << "B" << QByteArray("B") << false << "Disk full while writing Timeout";
    QTest::newRow("key write fails keeping the name")
        << clSystem << "A" << QByteArray("A") << false << "Disk full while writing Timeout";
    // The user agreed to replace B; what the failed write left of it stays.
    QTest::newRow("key write fails replacing another")
        << clUser << "B" << QByteArray("B") << true << "Disk full while writing Timeout";
}

void TestDataSourceActions::failedWriteRestoresTheDataSource()
{
    QFETCH(TODBCConfigLocation, location);
    QFETCH(QString, newName);
    QFETCH(QByteArray, failSection);
    QFETCH(bool, newNameTaken);
    QFETCH(QString, message);
    // Both variables are always set, but they only take effect through the failing installer
    // library, which is put in place for the rows with a section. The invalid-name rows leave the
    // real installer to refuse the name itself.
    TScopedEnv Section("QUORIN_FAIL_WRITE_SECTION", failSection);
    TScopedEnv Key("QUORIN_FAIL_WRITE_KEY", "Timeout");
    if (!failSection.isEmpty())
        DataService->SetLibraryNamesForTesting(QString(), QStringLiteral(FIXTURE_FAILING_INSTALLER_LIB));
    const TIniSection Keys{{"Driver", TTempODBCEnv::sqliteDriverPath()},
                           {"Database", FDatabase},
                           {"Timeout", "100"},
                           {"Description", "first"}};
    WriteDataSource(location, QStringLiteral("A"), SQLite, Keys);
    // For the "replacing another" row, B already exists with the same keys, so the replace
    // question comes before the failing write.
    if (newNameTaken)
        WriteDataSource(location, newName, SQLite, Keys);
    MakeFrame(location);
    // After the refused write the editor comes back with what was typed, so
    // the user can mend it or give up; here the user gives up.
    QString ReopenedName;
    QString ReopenedTimeout;
    // Handlers are queued per type, so the inner one, registered before OK is clicked, is the one
    // that handles the editor shown again after the failure.
    OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Editor) {
        TypeInto(NameEdit(Editor), newName);
        // 999 is the edited Timeout; after the failure the file must hold the old 100, while the
        // reopened editor still shows 999.
        EditCell(Editor->Grid(), RowOfKeyword(Editor, QStringLiteral("Timeout")), 1, QStringLiteral("999"));
        OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Again) {
            ReopenedName = Again->GetDSNName();
            ReopenedTimeout = Again->Grid()->item(RowOfKeyword(Again, QStringLiteral("Timeout")), 1)->text();
            QTest::mouseClick(Again->buCancel(), Qt::LeftButton);
        });
        QTest::mouseClick(Editor->buOK(), Qt::LeftButton);
    });
    TModalGuard Guard;
    TMessageRecorder Boxes;
    // Answers only the replace question; rows that ask nothing never use it.
    Boxes.Answers = {QMessageBox::Yes};
    Configure(QStringLiteral("A"));
    QCOMPARE(Guard.ClosedDialogs(), 0);
    QCOMPARE(ReopenedName, newName);
    QCOMPARE(ReopenedTimeout, QStringLiteral("999"));

    if (newNameTaken)
        QCOMPARE(Boxes.Shown.takeFirst().Icon, QMessageBox::Question);
    QCOMPARE(Boxes.Shown.size(), 1);
    QCOMPARE(Boxes.Shown.first().Caption, QStringLiteral("Error"));
    QCOMPARE(Boxes.Shown.first().Icon, QMessageBox::Critical);
    QCOMPARE(Boxes.Shown.first().Text, message);
    const TIniSection Restored = ReadSection(IniOf(location), QStringLiteral("A"));
    for (const auto &[Name, Value] : Keys)
        QCOMPARE(ValueOf(Restored, Name), Value);
    QCOMPARE(ValueOf(ReadSection(IniOf(location), QStringLiteral("ODBC Data Sources")), QStringLiteral("A")), SQLite);
    // A replaced B keeps what the failed write left of it, whereas a new name other than A must
    // leave no section and no listing line.
    if (newNameTaken) {
        QVERIFY(HasSection(IniOf(location), newName));
    } else if (newName != QLatin1String("A")) {
        QVERIFY(!HasSection(IniOf(location), newName));
        QVERIFY(ValueOf(ReadSection(IniOf(location), QStringLiteral("ODBC Data Sources")), newName).isEmpty());
    }
    // When B existed before, it is still listed, so the list is only checked to be exactly A in
    // the other rows.
    if (!newNameTaken)
        QCOMPARE(ListedNames(), QStringList{QStringLiteral("A")});
    QVERIFY(!DataService->HasODBCClient() && !DataService->HasODBCInst());
}

// Writing under a name that the installer already holds in this file would
// replace that data source; the user is asked first. No goes back to the same
// editor with the edits in place; Yes replaces. Names are the same to the
// installer in any letter case; a data source renamed only in letter case,
// or a name in the other file, replaces nothing and asks nothing.
void TestDataSourceActions::replacingAnotherDataSourceIsAskedFirst_data()
{
    QTest::addColumn<bool>("add");
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<QString>("otherFileName");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("yes");
    QTest::newRow("add Stock, No") << true << "Stock" << QString() << true << false;
    QTest::newRow("add Stock, Yes") << true << "Stock" << QString() << true << true;
    QTest::newRow("add STOCK, Yes") << true << "STOCK" << QString() << true << true;
    QTest::newRow("rename Sales to Stock, No") << false << "Stock" << QString() << true << false;
    QTest::newRow("rename Sales to stock, Yes") << false << "stock" << QString() << true << true;
    QTest::newRow("rename Sales to SALES") << false << "SALES" << QString() << false << false;
    QTest::newRow("add a name of the other file") << true << "Archive"
                                                  << "Archive" << false << false;
}

void TestDataSourceActions::replacingAnotherDataSourceIsAskedFirst()
{
    QFETCH(bool, add);
    QFETCH(QString, typedName);
    QFETCH(QString, otherFileName);
    QFETCH(bool, asked);
    QFETCH(bool, yes);
    // Stock gets its own database and a key only it has, so a replacement can be told apart from a
    // merge.
    const QString StockDb = FEnv->path() + QStringLiteral("/stock.db");
    WriteDataSource(clUser, QStringLiteral("Sales"), SQLite,
                    {{"Driver", TTempODBCEnv::sqliteDriverPath()}, {"Database", FDatabase}});
    WriteDataSource(clUser, QStringLiteral("Stock"), SQLite,
                    {{"Driver", TTempODBCEnv::sqliteDriverPath()}, {"Database", StockDb}, {"StockOnly", "1"}});
    // Only the last row puts a data source in the system file, under the same name the user then
    // types on the user page.
    if (!otherFileName.isEmpty())
        WriteDataSource(clSystem, otherFileName, SQLite, {{"Driver", TTempODBCEnv::sqliteDriverPath()}});
    MakeFrame(clUser);
    const QByteArray Before = BothFiles();
    const QString NewDb = FEnv->path() + QStringLiteral("/new.db");

    OnNextModal<TSelectDriverForm>([](TSelectDriverForm *Chooser) { ChooseDriver(Chooser, SQLite); });
    QString NameOnReturn;
    TRows RowsOnReturn;
    OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Editor) {
        TypeInto(NameEdit(Editor), typedName);
        // A row only the new data source has, used to recognise it in the file and in a reopened
        // editor.
        AddRow(Editor, QStringLiteral("Mode"), QStringLiteral("new"));
        TestSupport::waitForIdle();
        QTest::mouseClick(Editor->buOK(), Qt::LeftButton);
        // Only reached again when the user answers No; in the other rows no editor comes back, and
        // NameOnReturn stays empty.
        OnNextModal<TDataSourceEditor>(
            [&](TDataSourceEditor *Again) {
                NameOnReturn = Again->GetDSNName();
                RowsOnReturn = GridRows(*Again);
                QTest::mouseClick(Again->buCancel(), Qt::LeftButton);
            },
            2000);
    });
    TModalGuard Guard;
    TMessageRecorder Boxes;
    Boxes.Answers = {yes ? QMessageBox::Yes : QMessageBox::No};
    if (add)
        QTest::mouseClick(FFrame->AddButton(), Qt::LeftButton);
    else
        Configure(QStringLiteral("Sales"));
    QTest::qWait(100);
    QCOMPARE(Guard.ClosedDialogs(), 0);

    QCOMPARE(Boxes.Shown.size(), asked ? 1 : 0);
    if (asked) {
        const TMessageRequest &Question = Boxes.Shown.first();
        QCOMPARE(Question.Text,
                 QStringLiteral("A data source named \"%1\" already exists. Replace it?").arg(typedName));
        QCOMPARE(Question.Icon, QMessageBox::Question);
        QCOMPARE(Question.Buttons, QMessageBox::Yes | QMessageBox::No);
    }
    if (asked && !yes) {
        QCOMPARE(NameOnReturn, typedName);
        // The reopened editor keeps the typed name and the added Mode row as its last row.
        QCOMPARE(RowsOnReturn.last(), (QPair<QString, QString>("Mode", "new")));
        QCOMPARE(BothFiles(), Before);
        return;
    }
    QVERIFY(NameOnReturn.isEmpty());
    const TIniSection Written = ReadSection(IniOf(clUser), typedName);
    QCOMPARE(ValueOf(Written, QStringLiteral("Mode")), QStringLiteral("new"));
    // Yes replaces the whole data source: Stock's own StockOnly key is gone, not merged into the
    // new one.
    QVERIFY(ValueOf(Written, QStringLiteral("StockOnly")).isEmpty());
    if (!otherFileName.isEmpty())
        QVERIFY(HasSection(IniOf(clSystem), otherFileName));
}

// A value smuggling a line break (and with it a "Driver" line) into the file
// is refused in the editor; after Cancel the file is as it was.
void TestDataSourceActions::controlCharacterIsRefusedAndNothingWritten()
{
    WriteDataSource(clUser, QStringLiteral("Sales"), SQLite,
                    {{"Driver", TTempODBCEnv::sqliteDriverPath()}, {"Database", FDatabase}});
    MakeFrame(clUser);
    const QByteArray Before = BothFiles();
    bool OpenAfterOK = false;
    OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Editor) {
        // Row 0 is the first grid row, the Database value, since Driver is not shown; the message
        // counts rows from 1, hence "row 1".
        Editor->Grid()->item(0, 1)->setText(QStringLiteral("/tmp/x.db\nDriver = /tmp/evil.so"));
        QTest::mouseClick(Editor->buOK(), Qt::LeftButton);
        // The refused OK leaves the editor open, so Cancel is then clicked in that same editor.
        OpenAfterOK = Editor->isVisible();
        QTest::mouseClick(Editor->buCancel(), Qt::LeftButton);
    });
    TModalGuard Guard;
    TMessageRecorder Boxes;
    Configure(QStringLiteral("Sales"));
    QVERIFY(OpenAfterOK);
    QCOMPARE(Boxes.Shown.size(), 1);
    QCOMPARE(Boxes.Shown.first().Text,
             QStringLiteral("The value in row 1 contains a line break or other control character."));
    QCOMPARE(BothFiles(), Before);
}

// Entries the editor does not show are checked again right before writing:
// a DRIVER entry holding a line break is refused and nothing is written.
void TestDataSourceActions::hiddenEntryWithControlCharacterIsRefusedBeforeWriting()
{
    MakeFrame(clUser);
    const QByteArray Before = BothFiles();
    // A record built by hand, so a DRIVER parameter holding a line break reaches the save without
    // going through any editor field.
    TDataSourceName Record;
    Record.DriverName = SQLite;
    Record.Location = clUser;
    // Parameters are "KEY=value" strings; the first one holds the line break.
    Record.Params = QStringList{QStringLiteral("DRIVER=x\n[Evil]"), QStringLiteral("Database=/tmp/a.db")};
    OnNextModal<TDataSourceEditor>([](TDataSourceEditor *Editor) {
        QTest::keyClicks(NameEdit(Editor), QStringLiteral("Z"));
        TestSupport::waitForIdle();
        QTest::mouseClick(Editor->buOK(), Qt::LeftButton);
    });
    TModalGuard Guard;
    TMessageRecorder Boxes;
    // The save must report failure after the editor's OK, with exactly one message naming the
    // keyword.
    QVERIFY(!FFrame->InternalSaveDataSource(Record, ODBC_ADD_DSN));
    QCOMPARE(Boxes.Shown.size(), 1);
    QCOMPARE(Boxes.Shown.first().Text,
             QStringLiteral("The value of the keyword \"DRIVER\" contains a line break or other "
                            "control character."));
    QCOMPARE(BothFiles(), Before);
}

// The password shown as bullets is saved as the real text, unchanged or as
// newly typed, in the file's usual "key = value" form.
void TestDataSourceActions::passwordIsSavedAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    // With nothing typed, the stored password must be saved back as the real text, not as the
    // bullets the grid shows.
    QTest::newRow("unchanged") << QString() << "s3cret";
    QTest::newRow("retyped") << "n3w-pass"
                             << "n3w-pass";
}

void TestDataSourceActions::passwordIsSavedAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    WriteDataSource(clUser, QStringLiteral("Sales"), SQLite,
                    {{"Driver", TTempODBCEnv::sqliteDriverPath()}, {"Database", FDatabase}, {"PWD", "s3cret"}});
    MakeFrame(clUser);
    OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Editor) {
        if (!typed.isEmpty())
            EditCell(Editor->Grid(), RowOfKeyword(Editor, QStringLiteral("PWD")), 1, typed);
        QTest::mouseClick(Editor->buOK(), Qt::LeftButton);
    });
    TModalGuard Guard;
    TMessageRecorder Boxes;
    Configure(QStringLiteral("Sales"));
    QCOMPARE(ValueOf(ReadSection(FEnv->userIni(), QStringLiteral("Sales")), QStringLiteral("PWD")), saved);
    // Either spacing between key and "=" is accepted, as long as the value follows the "= "
    // unchanged.
    QVERIFY(TTempODBCEnv::readFile(FEnv->userIni()).contains("PWD      = " + saved.toUtf8())
            || TTempODBCEnv::readFile(FEnv->userIni()).contains("PWD = " + saved.toUtf8()));
}

void TestDataSourceActions::misreadValueOrNameIsRefused_data()
{
    QTest::addColumn<QString>("name");       // empty: left as it is
    QTest::addColumn<QString>("password");   // empty: left as it is
    QTest::addColumn<QString>("message");
    QTest::newRow("password with a comment") << QString() << "abc #123"
                                             << "(PWD) holds \";\" or \"#\"";
    QTest::newRow("password with a semicolon comment") << QString() << "abc ;123"
                                                       << "(PWD) holds";
    QTest::newRow("name taken for a comment") << "#hash" << QString() << "\"#hash\" starts with \"#\"";
    QTest::newRow("name with a blank at its end") << "Sales2 " << QString() << "blanks at either end";
}

void TestDataSourceActions::misreadValueOrNameIsRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, message);
    WriteDataSource(clUser, QStringLiteral("Sales"), SQLite,
                    {{"Driver", TTempODBCEnv::sqliteDriverPath()}, {"Database", FDatabase}, {"PWD", "s3cret"}});
    MakeFrame(clUser);
    const QByteArray Before = BothFiles();
    QString Again;
    OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Editor) {
        if (!name.isEmpty())
            TypeInto(NameEdit(Editor), name);
        if (!password.isEmpty())
            EditCell(Editor->Grid(), RowOfKeyword(Editor, QStringLiteral("PWD")), 1, password);
        // Refused: the editor stays, or comes back, with what was typed.
        OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Shown) {
            // Name and password joined with '|' so one compare checks both. For "password with a
            // comment", the expected value is "Sales|abc #123".
            Again =
                Shown->GetDSNName() + '|' + Shown->Grid()->item(RowOfKeyword(Shown, QStringLiteral("PWD")), 1)->text();
            QTest::mouseClick(Shown->buCancel(), Qt::LeftButton);
        });
        QTest::mouseClick(Editor->buOK(), Qt::LeftButton);
    });
    TModalGuard Guard;
    TMessageRecorder Boxes;
    Configure(QStringLiteral("Sales"));
    // Polls, since the editor may be shown again only after the click has returned.
    QTRY_VERIFY(!Again.isEmpty());
    QCOMPARE(Again, (name.isEmpty() ? QStringLiteral("Sales") : name) + '|'
                        + (password.isEmpty() ? QStringLiteral("s3cret") : password));
    QCOMPARE(Boxes.Shown.size(), 1);
    // Matches a part of the message only; the full text is printed when it does not match.
    QVERIFY2(Boxes.Shown.first().Text.contains(message), qPrintable(Boxes.Shown.first().Text));
    QCOMPARE(BothFiles(), Before);
}

// QTEST_MAIN supplies main(), which runs every private slot in declaration order. The moc include
// supplies the meta-object code Q_OBJECT needs, and the definitions that follow belong to the
// class declared above.
QTEST_MAIN(TestDataSourceActions)
#include "tst_datasourceactions.moc"

void TestDataSourceActions::addAndConfigureOnAFileAtIODBCsWriterFault_data()
{
    QTest::addColumn<bool>("add");
    QTest::newRow("Add") << true;
    QTest::newRow("Configure adding a key") << false;
}

void TestDataSourceActions::addAndConfigureOnAFileAtIODBCsWriterFault()
{
    QFETCH(bool, add);
    // Both runs below need the installer writer program to be set up.
    QVERIFY(!TDataService::InstallerWriterProgram().isEmpty());
    // The fixture file's path is given at build time; an empty read means it is missing, so the
    // test stops there.
    const QByteArray Fixture = TTempODBCEnv::readFile(QStringLiteral(QUORIN_CRASH_FIXTURE));
    QVERIFY(!Fixture.isEmpty());
    // Act writes the given text as the user file and makes a fresh page that reads it. It then
    // runs Add (SQLite3, name X) or Configure on "abc" adding NewKey, and returns the resulting
    // file and the number of messages shown.
    const auto Act = [&](const QByteArray &Content) {
        TTempODBCEnv::writeFile(FEnv->userIni(), Content);
        TestSupport::TMessageRecorder Messages;
        MakeFrame(clUser);
        OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Editor) {
            if (add) {
                QTest::keyClicks(NameEdit(Editor), QStringLiteral("X"));
                AddRow(Editor, QStringLiteral("Database"), FDatabase);
            } else {
                AddRow(Editor, QStringLiteral("NewKey"), QStringLiteral("added"));
            }
            TestSupport::waitForIdle();
            QTest::mouseClick(Editor->buOK(), Qt::LeftButton);
        });
        if (add) {
            OnNextModal<TSelectDriverForm>([](TSelectDriverForm *Chooser) { ChooseDriver(Chooser, SQLite); });
            QTest::mouseClick(FFrame->AddButton(), Qt::LeftButton);
        } else {
            // Configure needs a data source named "abc" in the fixture file.
            Configure(QStringLiteral("abc"));
        }
        TestSupport::waitForIdle();
        // Any message is printed, so a failure here shows what the program reported.
        for (const TMessageRequest &Shown : Messages.Shown)
            qWarning("shown: %s", qPrintable(Shown.Text));
        return std::make_pair(TTempODBCEnv::readFile(FEnv->userIni()), Messages.Shown.size());
    };
    // A line starting with ";" is a comment line in this file format. Three of them at the end
    // move the file off the fault without changing its data.
    const QByteArray Pad = ";oracle-pad";
    const auto [OffTheFault, OffTheFaultMessages] = Act(Fixture + QByteArray("\n" + Pad).repeated(3) + "\n");
    QList<QByteArray> Lines = OffTheFault.split('\n');
    // Removes the added comment lines by exact match, so what remains is what the action writes on
    // the bare fixture.
    Lines.removeAll(Pad);
    const QByteArray Expected = Lines.join('\n');
    // Proves the padded run really did the action, so the comparison below is not between two
    // unchanged files.
    QVERIFY(Expected.contains(add ? "\n[X]\n" : "NewKey"));

    // The same action on the bare fixture must end with no message, the same bytes as the padded
    // run minus its padding, the window still shown and the data source listed.
    const auto [Written, Shown] = Act(Fixture);
    QCOMPARE(Shown, 0);
    QCOMPARE(Written, Expected);
    QVERIFY(FWindow->isVisible());
    QVERIFY(ListedNames().contains(add ? QStringLiteral("X") : QStringLiteral("abc")));
}
