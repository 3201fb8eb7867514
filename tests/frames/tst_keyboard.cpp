// A data-source page used with the keyboard only: every step below is a key
// sent to whatever control has the focus at that moment, as a user without a
// mouse would press it, over the real iODBC in a private configuration.

#include "DialogFixture.h"
#include "DriverChooser.h"
#include "IniSection.h"
#include "MessageRecorder.h"
#include "TempODBCEnv.h"
#include "TestSupport.h"
#include "WidgetTree.h"
#include "dataservice/DSClasses.h"
#include "dialogs/DataSourceEditor.h"
#include "dialogs/SelectDriverForm.h"
#include "frames/DataSourceFrame.h"
#include "frames/DriverListFrame.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

using namespace TestSupport;

namespace {

const QString SQLite = QStringLiteral("SQLite3");
const QString SecondDriver = QStringLiteral("SQLite3 Second");

void Type(const QString &Text)
{
    WaitForTheKeyboard();
    QWidget *Target = QApplication::focusWidget();
    QVERIFY2(Target, "nothing has the focus to type into");
    QTest::keyClicks(Target, Text);
    waitForIdle();
}

// Tab until the control named Name has the focus; false after Limit presses.
bool TabTo(const QString &Name, int Limit = 8)
{
    for (int Presses = 0; Presses < Limit && FocusName() != Name; ++Presses)
        Press(Qt::Key_Tab);
    return FocusName() == Name;
}

// Replaces the text of the grid's current cell: F2, select all, type, Return.
void EditCurrentCell(const QString &Text)
{
    Press(Qt::Key_F2);
    Press(Qt::Key_A, Qt::ControlModifier);
    Type(Text);
}

QStringList MenuTexts(QMenu &Menu)
{
    QStringList Texts;
    for (const QAction *Action : Menu.actions())
        if (!Action->isSeparator())
            Texts << QString(Action->text()).remove(QLatin1Char('&'));
    return Texts;
}

}   // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addChoosesWithReturnAndTabsFromAValueToOK();
    void chooserOpensOnItsListWithTheFirstDriver_data();
    void chooserOpensOnItsListWithTheFirstDriver();
    void returnOnARowConfiguresAndTabLeavesTheGrid();
    void deleteOnARowRemovesAfterTheQuestion_data();
    void deleteOnARowRemovesAfterTheQuestion();
    void mnemonicsRunTheButtons();
    void rowMenuOffersTheRowsActions();
    void rowMenuTestsTheConnectionAndCopiesTheName();
    void driverCheckDetailsByKeyboard();

private:
    void WriteDataSource(const QString &Name, const QString &Database);
    void ShowFrame();
    void FocusRow(const QString &Name);

    std::unique_ptr<TTempODBCEnv> FEnv;
    std::unique_ptr<TDataService> FService;
    std::unique_ptr<QMainWindow> FWindow;
    TDataSourceFrame *FFrame = nullptr;
    QString FDatabase;
};

void TestKeyboard::init()
{
    FEnv = std::make_unique<TTempODBCEnv>();
    FEnv->registerSQLiteDriver(SQLite);
    FEnv->registerSQLiteDriver(SecondDriver);
    TDataService::SetConnectionTestProgramForTesting(QStringLiteral(CONNECTION_TEST_PROGRAM));
    FService = std::make_unique<TDataService>();
    DataService = FService.get();
    FDatabase = FEnv->path() + QStringLiteral("/sales.db");
    FWindow = std::make_unique<QMainWindow>();
    FWindow->resize(607, 358);
}

void TestKeyboard::cleanup()
{
    StopWatchers();
    FFrame = nullptr;
    FWindow.reset();
    DataService = nullptr;
    FService.reset();
    FEnv.reset();
}

void TestKeyboard::WriteDataSource(const QString &Name, const QString &Database)
{
    TTempODBCEnv::writeFile(FEnv->userIni(), "[ODBC Data Sources]\n" + Name.toUtf8() + " = SQLite3\n\n[" + Name.toUtf8()
                                                 + "]\nDriver = " + TTempODBCEnv::sqliteDriverPath().toUtf8()
                                                 + "\nDescription = Figures\nDatabase = " + Database.toUtf8() + "\n");
}

void TestKeyboard::ShowFrame()
{
    FFrame = new TDataSourceFrame(FWindow.get());
    FFrame->ConfigLocation = clUser;
    FWindow->setCentralWidget(FFrame);
    FWindow->show();
    FWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
    DataService->LoadDrivers();
    DataService->Release();
    FFrame->Init();
    FFrame->setFocus();
    waitForIdle();
}

// Home on the list makes the first row current and selected; Down moves on.
void TestKeyboard::FocusRow(const QString &Name)
{
    QCOMPARE(FocusName(), QStringLiteral("Grid"));
    Press(Qt::Key_Home);
    for (int Row = 0; Row < FFrame->GetCount() && FFrame->GetDSN() != Name; ++Row)
        Press(Qt::Key_Down);
    waitForIdle();
    QCOMPARE(FFrame->GetDSN(), Name);
}

// Alt+A opens the chooser, Return takes the selected driver, the editor's
// fields are filled by typing, Alt+A adds a row and puts the focus on it,
// and after a grid value Tab reaches OK.
void TestKeyboard::addChoosesWithReturnAndTabsFromAValueToOK()
{
    ShowFrame();
    QString ChooserFocus;
    OnNextModal<TSelectDriverForm>([&](TSelectDriverForm *) {
        waitForIdle();
        ChooserFocus = FocusName();
        Press(Qt::Key_Return);
    });
    QString FocusAfterAdd;
    QString FocusAfterValue;
    bool ReachedOK = false;
    OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Editor) {
        waitForIdle();
        Type(QStringLiteral("Sales"));
        Press(Qt::Key_Tab);
        Type(QStringLiteral("Figures by region"));
        Press(Qt::Key_A, Qt::AltModifier);   // a row "param" / "value"
        QTest::qWaitFor([&] { return Editor->Grid()->rowCount() == 1; });
        FocusAfterAdd = FocusName();   // in the grid, on the new row
        EditCurrentCell(QStringLiteral("Database"));
        Press(Qt::Key_Return);
        Press(Qt::Key_Right);
        EditCurrentCell(FDatabase);
        Press(Qt::Key_Tab);   // ends the edit and leaves the grid
        FocusAfterValue = FocusName();
        ReachedOK = TabTo(QStringLiteral("buOK"));
        if (ReachedOK)
            Press(Qt::Key_Space);
        else
            Press(Qt::Key_Escape);
    });
    TModalGuard Guard;
    // A mnemonic clicks its button a moment later, as a press would.
    Press(Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(FFrame->GetCount(), 1);
    QCOMPARE(Guard.ClosedDialogs(), 0);
    QCOMPARE(ChooserFocus, QStringLiteral("Grid"));
    QCOMPARE(FocusAfterAdd, QStringLiteral("Grid"));
    QCOMPARE(FocusAfterValue, QStringLiteral("buAddParam"));
    QVERIFY(ReachedOK);
    const TIniSection Written = ReadSection(FEnv->userIni(), QStringLiteral("Sales"));
    QCOMPARE(ValueOf(Written, QStringLiteral("Database")), FDatabase);
    QCOMPARE(ValueOf(Written, QStringLiteral("Description")), QStringLiteral("Figures by region"));
    QCOMPARE(FFrame->GetCount(), 1);
}

void TestKeyboard::chooserOpensOnItsListWithTheFirstDriver_data()
{
    QTest::addColumn<int>("downs");
    QTest::addColumn<QString>("chosen");
    // Sorted by name: "SQLite3", then "SQLite3 Second".
    QTest::newRow("Return at once") << 0 << SQLite;
    QTest::newRow("Down, then Return") << 1 << SecondDriver;
}

// The chooser opens with the focus on its list and the first driver
// selected; the arrows pick another and Return accepts it.
void TestKeyboard::chooserOpensOnItsListWithTheFirstDriver()
{
    QFETCH(int, downs);
    QFETCH(QString, chosen);
    ShowFrame();
    TSelectDriverForm Chooser(FFrame, &TDriverListFrame::MakeChoiceList);
    QString Focus;
    int FirstIndex = -2;
    OnNextModal<TSelectDriverForm>([&](TSelectDriverForm *Dialog) {
        waitForIdle();
        Focus = FocusName();
        FirstIndex = ChooserFrame(*Dialog)->GetItemIndex();
        for (int Down = 0; Down < downs; ++Down)
            Press(Qt::Key_Down);
        Press(Qt::Key_Return);
    });
    TModalGuard Guard;
    QVERIFY(Chooser.Execute());
    QCOMPARE(Focus, QStringLiteral("Grid"));
    QCOMPARE(FirstIndex, 0);
    QCOMPARE(Chooser.GetDriverName(), chosen);
}

// Return on a row opens it; in the grid the arrows reach a value, F2 edits
// it, and Tab both keeps the edit and moves on towards OK.
void TestKeyboard::returnOnARowConfiguresAndTabLeavesTheGrid()
{
    WriteDataSource(QStringLiteral("Sales"), QStringLiteral("/old/sales.db"));
    ShowFrame();
    FocusRow(QStringLiteral("Sales"));
    bool ReachedOK = false;
    QString GridFocusAfterTab;
    OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Editor) {
        waitForIdle();
        if (!TabTo(QStringLiteral("Grid"))) {
            Press(Qt::Key_Escape);
            return;
        }
        Press(Qt::Key_Home);
        while (Editor->Grid()->currentRow() + 1 < Editor->Grid()->rowCount()
               && Editor->Grid()->item(Editor->Grid()->currentRow(), 0)->text() != "Database")
            Press(Qt::Key_Down);
        Press(Qt::Key_Right);
        EditCurrentCell(FDatabase);
        Press(Qt::Key_Tab);
        GridFocusAfterTab = FocusName();
        ReachedOK = TabTo(QStringLiteral("buOK"));
        Press(ReachedOK ? Qt::Key_Space : Qt::Key_Escape);
    });
    TModalGuard Guard;
    Press(Qt::Key_Return);
    QCOMPARE(Guard.ClosedDialogs(), 0);
    QCOMPARE(GridFocusAfterTab, QStringLiteral("buAddParam"));
    QVERIFY(ReachedOK);
    QCOMPARE(ValueOf(ReadSection(FEnv->userIni(), QStringLiteral("Sales")), QStringLiteral("Database")), FDatabase);
}

void TestKeyboard::deleteOnARowRemovesAfterTheQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("removed");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("No") << int(QMessageBox::No) << false;
}

// Delete asks the same question as "Remove" and acts only on Yes.
void TestKeyboard::deleteOnARowRemovesAfterTheQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, removed);
    WriteDataSource(QStringLiteral("Sales"), FDatabase);
    ShowFrame();
    FocusRow(QStringLiteral("Sales"));
    TMessageRecorder Recorder;
    Recorder.Answers = {QMessageBox::StandardButton(answer)};
    Press(Qt::Key_Delete);
    QCOMPARE(Recorder.Shown.size(), 1);
    QCOMPARE(Recorder.Shown.first().Text, QStringLiteral("Are you sure you want to remove the \"Sales\"?"));
    QCOMPARE(ReadSection(FEnv->userIni(), QStringLiteral("Sales")).isEmpty(), removed);
    QCOMPARE(FFrame->GetCount(), removed ? 0 : 1);
}

// Each button of the page answers its Alt shortcut, and the texts the user
// reads stay as they were.
void TestKeyboard::mnemonicsRunTheButtons()
{
    WriteDataSource(QStringLiteral("Sales"), FDatabase);
    ShowFrame();
    FocusRow(QStringLiteral("Sales"));
    QCOMPARE(FFrame->AddButton()->text(), QStringLiteral("&Add..."));
    QCOMPARE(FFrame->RemoveButton()->text(), QStringLiteral("&Remove"));
    QCOMPARE(FFrame->ConfigureButton()->text(), QStringLiteral("&Configure"));

    bool EditorOpened = false;
    OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *) {
        EditorOpened = true;
        TabTo(QStringLiteral("buCancel"));
        Press(Qt::Key_Space);
    });
    TModalGuard Guard;
    Press(Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(EditorOpened);
    QCOMPARE(Guard.ClosedDialogs(), 0);
}

// A data-source row offers its actions; a driver row can only be copied.
void TestKeyboard::rowMenuOffersTheRowsActions()
{
    WriteDataSource(QStringLiteral("Sales"), FDatabase);
    ShowFrame();
    QVERIFY(!FFrame->MakeRowMenu());   // no row selected, no menu
    FocusRow(QStringLiteral("Sales"));
    const std::unique_ptr<QMenu> Menu = FFrame->MakeRowMenu();
    QVERIFY(Menu);
    QCOMPARE(MenuTexts(*Menu), (QStringList{"Configure", "Remove", "Test Connection", "Copy name"}));
    for (const QAction *Action : Menu->actions())
        QVERIFY2(Action->isSeparator() || Action->isEnabled(), qPrintable(Action->text()));

    // The Drivers page changes drivers too; the chooser's list only chooses.
    TDriverListFrame Drivers(FWindow.get());
    Drivers.Init();
    Drivers.SetItemIndex(0);
    const std::unique_ptr<QMenu> DriverMenu = Drivers.MakeRowMenu();
    QVERIFY(DriverMenu);
    QCOMPARE(MenuTexts(*DriverMenu), (QStringList{"Configure", "Remove", "Details", "Copy name", "Copy details"}));
    TDriverListFrame Choice(FWindow.get());
    Choice.PrepareForChoice([] {});
    const std::unique_ptr<QMenu> ChoiceMenu = Choice.MakeRowMenu();
    QVERIFY(ChoiceMenu);
    QCOMPARE(MenuTexts(*ChoiceMenu), QStringList{"Copy name"});
}

// Test Connection from the menu connects with the keys the file holds (a
// real SQLite3 database here) and answers as the editor does.
void TestKeyboard::rowMenuTestsTheConnectionAndCopiesTheName()
{
    WriteDataSource(QStringLiteral("Sales"), FDatabase);
    ShowFrame();
    FocusRow(QStringLiteral("Sales"));
    TMessageRecorder Recorder;
    FFrame->acTestConnection()->trigger();
    QCOMPARE(Recorder.Shown.size(), 1);
    QCOMPARE(Recorder.Shown.first().Caption, SQLite);
    QCOMPARE(Recorder.Shown.first().Icon, QMessageBox::Information);
    QVERIFY2(Recorder.Shown.first().Text.startsWith(QStringLiteral("Connection successful")),
             qPrintable(Recorder.Shown.first().Text));

    QGuiApplication::clipboard()->clear();
    FFrame->acCopyName()->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Sales"));
}

// On the Drivers page the check's findings need no aim at the Status column:
// Details (Alt+D, or the row menu) checks the row when it was not checked
// yet and shows what the check found; Copy details puts it on the clipboard.
void TestKeyboard::driverCheckDetailsByKeyboard()
{
    TDataService::SetConnectionTestProgramForTesting(QStringLiteral(CONNECTION_TEST_PROGRAM));
    auto *Drivers = new TDriverListFrame(FWindow.get());
    FWindow->setCentralWidget(Drivers);
    FWindow->show();
    FWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
    Drivers->Init();
    Drivers->setFocus();
    waitForIdle();
    QCOMPARE(FocusName(), QStringLiteral("Grid"));
    Press(Qt::Key_Home);
    waitForIdle();
    QCOMPARE(Drivers->GetDriverName(), SQLite);
    QVERIFY(Drivers->GetStatus().isEmpty());
    QCOMPARE(Drivers->actDetails()->text(), QStringLiteral("&Details"));

    TMessageRecorder Recorder;
    Press(Qt::Key_D, Qt::AltModifier);
    QTRY_COMPARE(Recorder.Shown.size(), 1);
    QCOMPARE(Drivers->GetStatus(), QStringLiteral("OK (no setup dialog)"));
    QCOMPARE(Recorder.Shown.first().Icon, QMessageBox::Information);
    QVERIFY2(Recorder.Shown.first().Text.startsWith(QStringLiteral("SQLite3: OK (no setup dialog)\n\n")),
             qPrintable(Recorder.Shown.first().Text));
    // The focus stays on the list, on the same row.
    QCOMPARE(FocusName(), QStringLiteral("Grid"));

    QGuiApplication::clipboard()->clear();
    const std::unique_ptr<QMenu> Menu = Drivers->MakeRowMenu();
    QVERIFY(Menu->actions().contains(Drivers->acCopyDetails()));
    Drivers->acCopyDetails()->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), Recorder.Shown.first().Text);
    QCOMPARE(Recorder.Shown.size(), 1);
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
