// The modal dialog base as the user meets it through its two dialogs: when OK
// is available, how Escape, Return and the close box end (or do not end) the
// dialog, and where the buttons of the bottom bar stand.

#include "DialogFixture.h"
#include "DriverChooser.h"
#include "MessageRecorder.h"
#include "TempODBCEnv.h"
#include "TestSupport.h"
#include "dataservice/DSClasses.h"
#include "dialogs/DataSourceEditor.h"
#include "dialogs/SelectDriverForm.h"
#include "frames/DriverListFrame.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

using namespace TestSupport;

// Drives both dialogs that derive from TODBCEditorForm, the data-source editor and the driver
// chooser, by keys, clicks and close events, and checks each dialog's decision, OK availability
// and bottom-bar geometry.
class TestODBCEditorForm : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs init before every test function and cleanup after it, so each test gets a fresh
    // ODBC environment, data service and owner widget.
    void init();
    void cleanup();

    void editorOKFollowsTheNameAtIdle_data();
    void editorOKFollowsTheNameAtIdle();
    void chooserOKNeedsASelectedDriver();
    void chooserWithoutDriversNeverOffersOK();
    void escapeCancelsWhereverTheFocusIs_data();
    void escapeCancelsWhereverTheFocusIs();
    void closeBoxLeavesNoDecision();
    void returnDoesNotClose_data();
    void returnDoesNotClose();
    void cancelStandsLeftOfOKAtEverySize_data();
    void cancelStandsLeftOfOKAtEverySize();
    void doubleClickOnADriverAccepts();
    void aSecondShowingReportsItsOwnDecision();

private:
    // The environment is built first and destroyed last, so the service and the dialogs are only
    // ever used while the temporary ODBC setup exists.
    std::unique_ptr<TTempODBCEnv> FEnv;
    std::unique_ptr<TDataService> FService;
    std::unique_ptr<QWidget> FOwner;
};

void TestODBCEditorForm::init()
{
    FEnv = std::make_unique<TTempODBCEnv>();
    // Two drivers are registered, both on the SQLite library file, so the chooser lists two rows;
    // the second one is expected to be "SQLite3".
    FEnv->registerSQLiteDriver(QStringLiteral("SQLite3"));
    FEnv->registerDriver(QStringLiteral("Another"), TTempODBCEnv::sqliteDriverPath());
    // The connection test program is set before the service is built, so the service the dialogs
    // use already has it.
    TDataService::SetConnectionTestProgramForTesting(QStringLiteral(CONNECTION_TEST_PROGRAM));
    FService = std::make_unique<TDataService>();
    // The dialogs reach the service through the global DataService, which must point at a live
    // service while they run.
    DataService = FService.get();
    FOwner = std::make_unique<QWidget>();
}

void TestODBCEditorForm::cleanup()
{
    // Teardown runs in reverse of init: the owner goes first, then the global is cleared before
    // the service it points at is destroyed, and the environment goes last.
    StopWatchers();
    FOwner.reset();
    DataService = nullptr;
    FService.reset();
    FEnv.reset();
}

// OK is offered exactly while the name holds something other than blanks and
// control characters, and follows typing with no other action than idle time.
void TestODBCEditorForm::editorOKFollowsTheNameAtIdle_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("enabled");
    // Only names with a visible character enable OK; "  Sales " counts as filled, while "   " and
    // "\t " do not.
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("blanks") << QStringLiteral("   ") << false;
    QTest::newRow("tab and blank") << QStringLiteral("\t ") << false;
    QTest::newRow("plain") << QStringLiteral("Sales") << true;
    QTest::newRow("padded") << QStringLiteral("  Sales ") << true;
}

void TestODBCEditorForm::editorOKFollowsTheNameAtIdle()
{
    QFETCH(QString, name);
    QFETCH(bool, enabled);
    TDataSourceName Record;
    Record.DriverName = QStringLiteral("SQLite3");
    TDataSourceEditor Editor(FOwner.get());
    Editor.SetInstance(&Record);
    Editor.show();
    // The record has no Name, so right after showing, OK must be unavailable.
    TestSupport::waitForIdle();
    QVERIFY(!Editor.buOK()->isEnabled());

    Editor.findChild<QLineEdit *>(QStringLiteral("edDataSourceName"))->setText(name);
    // OK is updated at idle time, so the check waits for idle instead of reading the state
    // straight after setText.
    TestSupport::waitForIdle();
    QCOMPARE(Editor.acOK()->isEnabled(), enabled);
    QCOMPARE(Editor.buOK()->isEnabled(), enabled);
    QVERIFY(Editor.buCancel()->isEnabled());
}

// The chooser offers OK only while a driver is selected. It opens with the
// first driver selected, so that Return accepts at once.
void TestODBCEditorForm::chooserOKNeedsASelectedDriver()
{
    TSelectDriverForm Chooser(FOwner.get(), &TDriverListFrame::MakeChoiceList);
    Chooser.show();
    TestSupport::waitForIdle();
    // The count of 2 comes from the two drivers registered in init, and index 0 shows the first
    // row is preselected.
    QCOMPARE(ChooserFrame(Chooser)->GetCount(), 2);
    QCOMPARE(ChooserFrame(Chooser)->GetItemIndex(), 0);
    QVERIFY(Chooser.buOK()->isEnabled());

    // An index of -1 clears the selection, which must take OK away again after idle.
    ChooserFrame(Chooser)->SetItemIndex(-1);
    TestSupport::waitForIdle();
    QVERIFY(!Chooser.buOK()->isEnabled());

    ChooserFrame(Chooser)->SetItemIndex(1);
    TestSupport::waitForIdle();
    QVERIFY(Chooser.buOK()->isEnabled());

    ChooserFrame(Chooser)->SetItemIndex(-1);
    TestSupport::waitForIdle();
    QVERIFY(!Chooser.buOK()->isEnabled());
}

// With no driver installed the list is empty, OK stays unavailable, and a
// double-click in the list does not accept an empty choice.
void TestODBCEditorForm::chooserWithoutDriversNeverOffersOK()
{
    // With this empty environment in effect, the chooser's list is expected to have no rows, as
    // the GetCount check after Execute confirms.
    TTempODBCEnv NoDrivers;
    TSelectDriverForm Chooser(FOwner.get(), &TDriverListFrame::MakeChoiceList);
    // Starts true so that the final check also fails if the callback never ran.
    bool OKEverEnabled = true;
    OnNextModal<TSelectDriverForm>([&](TSelectDriverForm *Dialog) {
        TestSupport::waitForIdle();
        QTreeWidget *Grid = ChooserFrame(*Dialog)->Grid();
        // The double-click at (20, 20) lands on an empty list and must not accept anything.
        QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        TestSupport::waitForIdle();
        // A dialog that closed after the double-click counts as "OK was enabled", so an accepted
        // empty choice fails the test too.
        OKEverEnabled = Dialog->buOK()->isEnabled() || !Dialog->isVisible();
        // Escape ends the modal loop, so Execute returns false.
        QTest::keyClick(Grid, Qt::Key_Escape);
    });
    TModalGuard Guard;
    QVERIFY(!Chooser.Execute());
    QCOMPARE(ChooserFrame(Chooser)->GetCount(), 0);
    QVERIFY(!OKEverEnabled);
    QCOMPARE(Guard.ClosedDialogs(), 0);
}

// Escape cancels from every control, also while OK is unavailable and while a
// grid cell editor, which would otherwise keep Escape for itself, is open.
void TestODBCEditorForm::escapeCancelsWhereverTheFocusIs_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("name");
    QTest::newRow("name edit, OK disabled") << QStringLiteral("name") << QString();
    QTest::newRow("description edit") << QStringLiteral("description") << QStringLiteral("A");
    QTest::newRow("grid cell being edited") << QStringLiteral("cell") << QStringLiteral("A");
    QTest::newRow("OK button") << QStringLiteral("ok") << QStringLiteral("A");
}

void TestODBCEditorForm::escapeCancelsWhereverTheFocusIs()
{
    QFETCH(QString, focus);
    QFETCH(QString, name);
    TDataSourceName Record;
    Record.Name = name;
    Record.DriverName = QStringLiteral("SQLite3");
    Record.Params = QStringList{QStringLiteral("Database=/tmp/a.db")};
    TDataSourceEditor Editor(FOwner.get());
    Editor.SetInstance(&Record);
    // This records whether F2 really opened a cell editor, so the cell case cannot pass with
    // Escape going somewhere else.
    bool CellEditorWasOpen = false;
    OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Dialog) {
        QWidget *Target = nullptr;
        if (focus == QLatin1String("name"))
            Target = Dialog->findChild<QLineEdit *>(QStringLiteral("edDataSourceName"));
        else if (focus == QLatin1String("description"))
            Target = Dialog->findChild<QLineEdit *>(QStringLiteral("edDescription"));
        else if (focus == QLatin1String("ok"))
            Target = Dialog->buOK();
        else {
            // Column 1 holds the value; F2 opens its editor, and the typed text gives Escape an
            // edit to discard.
            Dialog->Grid()->setCurrentCell(0, 1);
            QTest::keyClick(Dialog->Grid(), Qt::Key_F2);
            Target = Dialog->Grid()->indexWidget(Dialog->Grid()->currentIndex());
            CellEditorWasOpen = Target != nullptr;
            QTest::keyClicks(Target, QStringLiteral("changed"));
        }
        QTest::keyClick(Target, Qt::Key_Escape);
    });
    TModalGuard Guard;
    QCOMPARE(Editor.ShowModal(), mrCancel);
    QCOMPARE(Guard.ClosedDialogs(), 0);
    if (focus == QLatin1String("cell"))
        QVERIFY(CellEditorWasOpen);
    // Cancel must leave the record as it was, including the typing in the cell.
    QCOMPARE(Record.Params, QStringList{QStringLiteral("Database=/tmp/a.db")});
    QCOMPARE(Record.Name, name);
}

// The title bar's close box ends the dialog without a decision: 0, so that
// neither OK nor Cancel is reported.
void TestODBCEditorForm::closeBoxLeavesNoDecision()
{
    TSelectDriverForm Chooser(FOwner.get(), &TDriverListFrame::MakeChoiceList);
    OnNextModal<TSelectDriverForm>([](TSelectDriverForm *Dialog) {
        ChooserFrame(*Dialog)->SetItemIndex(0);
        // A close event sent to the dialog's window stands for the title bar's close box.
        QCloseEvent CloseBox;
        QCoreApplication::sendEvent(Dialog->windowHandle(), &CloseBox);
    });
    TModalGuard Guard;
    // mrNone means neither OK nor Cancel, even though a driver had been selected.
    QCOMPARE(Chooser.ShowModal(), mrNone);
    QCOMPARE(Guard.ClosedDialogs(), 0);

    // A fresh chooser closed the same way, with its selection left alone, must make Execute return
    // false.
    TSelectDriverForm Again(FOwner.get(), &TDriverListFrame::MakeChoiceList);
    OnNextModal<TSelectDriverForm>([](TSelectDriverForm *Dialog) {
        QCloseEvent CloseBox;
        QCoreApplication::sendEvent(Dialog->windowHandle(), &CloseBox);
    });
    QVERIFY(!Again.Execute());
}

// Return has no binding: neither the edits nor a focused button close the
// dialog with it.
void TestODBCEditorForm::returnDoesNotClose_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::newRow("name edit, Return") << QStringLiteral("name") << int(Qt::Key_Return);
    QTest::newRow("name edit, Enter") << QStringLiteral("name") << int(Qt::Key_Enter);
    QTest::newRow("description edit") << QStringLiteral("description") << int(Qt::Key_Return);
    QTest::newRow("grid") << QStringLiteral("grid") << int(Qt::Key_Return);
    QTest::newRow("OK button") << QStringLiteral("ok") << int(Qt::Key_Return);
    QTest::newRow("Cancel button") << QStringLiteral("cancel") << int(Qt::Key_Return);
}

void TestODBCEditorForm::returnDoesNotClose()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    TDataSourceName Record;
    Record.Name = QStringLiteral("A");
    Record.DriverName = QStringLiteral("SQLite3");
    Record.Params = QStringList{QStringLiteral("Database=/tmp/a.db")};
    TDataSourceEditor Editor(FOwner.get());
    Editor.SetInstance(&Record);
    bool StillOpen = false;
    OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Dialog) {
        // The grid is the target for the "grid" row and for any focus name not matched below.
        QWidget *Target = Dialog->Grid();
        if (focus == QLatin1String("name"))
            Target = Dialog->findChild<QLineEdit *>(QStringLiteral("edDataSourceName"));
        else if (focus == QLatin1String("description"))
            Target = Dialog->findChild<QLineEdit *>(QStringLiteral("edDescription"));
        else if (focus == QLatin1String("ok"))
            Target = Dialog->buOK();
        else if (focus == QLatin1String("cancel"))
            Target = Dialog->buCancel();
        Target->setFocus();
        QTest::keyClick(Target, Qt::Key(key));
        // The wait lets any close that Return might trigger happen before visibility is read; the
        // Cancel click then ends the loop so ShowModal returns mrCancel.
        TestSupport::waitForIdle();
        StillOpen = Dialog->isVisible();
        QTest::mouseClick(Dialog->buCancel(), Qt::LeftButton);
    });
    TModalGuard Guard;
    QCOMPARE(Editor.ShowModal(), mrCancel);
    QVERIFY(StillOpen);
    QCOMPARE(Guard.ClosedDialogs(), 0);
}

// In both dialogs OK is the rightmost button with Cancel 8 pixels to its left,
// whatever size the dialog is given; the editor keeps Test Connection, 122
// pixels wide, at the left end.
void TestODBCEditorForm::cancelStandsLeftOfOKAtEverySize_data()
{
    QTest::addColumn<bool>("editor");
    QTest::addColumn<QSize>("size");
    // Each size gives one chooser row and one editor row, from the small 334x240 up to 1024x700.
    for (const QSize &Size : {QSize(334, 240), QSize(420, 241), QSize(470, 410), QSize(640, 480), QSize(1024, 700)}) {
        const QByteArray Label = QByteArray::number(Size.width()) + "x" + QByteArray::number(Size.height());
        QTest::newRow("chooser " + Label) << false << Size;
        QTest::newRow("editor " + Label) << true << Size;
    }
}

void TestODBCEditorForm::cancelStandsLeftOfOKAtEverySize()
{
    QFETCH(bool, editor);
    QFETCH(QSize, size);
    std::unique_ptr<TODBCEditorForm> Dialog;
    TDataSourceName Record;
    Record.DriverName = QStringLiteral("SQLite3");
    if (editor) {
        auto Editor = std::make_unique<TDataSourceEditor>(FOwner.get());
        Editor->SetInstance(&Record);
        Dialog = std::move(Editor);
    } else {
        Dialog = std::make_unique<TSelectDriverForm>(FOwner.get(), &TDriverListFrame::MakeChoiceList);
    }
    Dialog->show();
    // The size is fixed after show, and the idle wait lets the layout settle before the button
    // geometry is read.
    Dialog->setFixedSize(size);
    TestSupport::waitForIdle();

    const QRect OK = Dialog->buOK()->geometry();
    const QRect Cancel = Dialog->buCancel()->geometry();
    QCOMPARE(Dialog->buOK()->parentWidget(), Dialog->paBottom());
    QCOMPARE(Dialog->paBottom()->width(), size.width());
    // For a width of 640, OK ends at 632 and starts at 557, and Cancel ends at 549 and starts at
    // 474.
    QCOMPARE(OK.right() + 1, size.width() - 8);
    QCOMPARE(Cancel.right() + 1 + 8, OK.left());
    QCOMPARE(OK.size(), QSize(75, 25));
    QCOMPARE(Cancel.size(), QSize(75, 25));
    QCOMPARE(Cancel.top(), OK.top());
    if (editor) {
        // Test Connection is looked up inside the bottom panel only, and it must share OK's top
        // with an 8-pixel left margin.
        auto *Test = Dialog->paBottom()->findChild<QPushButton *>(QStringLiteral("buTestConnection"));
        QVERIFY(Test);
        QCOMPARE(Test->geometry(), QRect(8, OK.top(), 122, 25));
    }
}

// A double-click on a driver row accepts at once, and the chooser then names
// that row's driver and library file.
void TestODBCEditorForm::doubleClickOnADriverAccepts()
{
    TSelectDriverForm Chooser(FOwner.get(), &TDriverListFrame::MakeChoiceList);
    OnNextModal<TSelectDriverForm>([](TSelectDriverForm *Dialog) {
        QTreeWidget *Grid = ChooserFrame(*Dialog)->Grid();
        QTreeWidgetItem *Row = Grid->topLevelItem(1);
        const QPoint Centre = Grid->visualItemRect(Row).center();
        // The single click selects the row first; the double-click on the same point then accepts.
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Centre);
        QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, {}, Centre);
    });
    TModalGuard Guard;
    QVERIFY(Chooser.Execute());
    // Row 1 is the "SQLite3" driver, and the chooser reports its name and its library path.
    QCOMPARE(Chooser.GetDriverName(), QStringLiteral("SQLite3"));
    QCOMPARE(Chooser.GetFileName(), TTempODBCEnv::sqliteDriverPath());
    QCOMPARE(Guard.ClosedDialogs(), 0);
}

// An editor shown again after a decision starts undecided, so closing it by
// the close box does not report the earlier OK.
void TestODBCEditorForm::aSecondShowingReportsItsOwnDecision()
{
    TDataSourceName Record;
    Record.Name = QStringLiteral("A");
    Record.DriverName = QStringLiteral("SQLite3");
    TDataSourceEditor Editor(FOwner.get());
    Editor.SetInstance(&Record);
    OnNextModal<TDataSourceEditor>(
        [](TDataSourceEditor *Dialog) { QTest::mouseClick(Dialog->buOK(), Qt::LeftButton); });
    TModalGuard Guard;
    // Edit returns true after OK; the next showing must not carry that decision over.
    QVERIFY(Editor.Edit());
    OnNextModal<TDataSourceEditor>([](TDataSourceEditor *Dialog) {
        QCloseEvent CloseBox;
        QCoreApplication::sendEvent(Dialog->windowHandle(), &CloseBox);
    });
    // Closing by the close box on the second showing reports mrNone, not the earlier OK.
    QCOMPARE(Editor.ShowModal(), mrNone);
    QCOMPARE(Guard.ClosedDialogs(), 0);
}

// QTEST_MAIN provides main, creates the application object and runs every private slot in turn.
QTEST_MAIN(TestODBCEditorForm)
#include "tst_odbceditorform.moc"
