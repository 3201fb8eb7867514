// The driver editor on the modal dialog base: when OK is offered, how the
// keys end it, where the focus goes, and the keyword/value grid it shares
// with the data-source editor.

#include "DialogFixture.h"
#include "MessageRecorder.h"
#include "TempODBCEnv.h"
#include "TestSupport.h"
#include "WidgetTree.h"
#include "dataservice/DSClasses.h"
#include "dataservice/DSDrivers.h"
#include "dialogs/DataSourceEditor.h"
#include "dialogs/DriverEditor.h"
#include "dialogs/KeyValueGrid.h"
#include "dialogs/PasswordDelegate.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace TestSupport;

namespace {

TDriverSection SQLiteSection()
{
    TDriverSection Section;
    Section.Name = QStringLiteral("SQLite3");
    Section.Location = clUser;
    Section.Params =
        QStringList{QStringLiteral("Driver=/lib/libsqlite3odbc.so"), QStringLiteral("DriverODBCVer=03.00")};
    return Section;
}

}   // namespace

class TestDriverEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // OK is offered exactly while both the name and the driver library are
    // filled in, and follows typing at once, not only at idle time.
    void okNeedsNameAndLibrary_data();
    void okNeedsNameAndLibrary();
    // The dialog opens on the name; Tab goes down the fields, through the
    // grid and its buttons to OK and Cancel and round to the name.
    void tabGoesDownTheFieldsThenToOKAndCancel_data();
    void tabGoesDownTheFieldsThenToOKAndCancel();
    // Escape cancels from any control, a cell being edited included; Return
    // closes nothing; OK is the rightmost button with Cancel left of it.
    void keysEndItAsTheEditorBaseDoes_data();
    void keysEndItAsTheEditorBaseDoes();
    void okIsRightmostWithCancelLeftOfIt();
    // The grid is the data-source editor's: same kind, same look, password
    // values masked, Tab leaving it.
    void gridIsTheDataSourceEditors();
    // Add Key opens an empty keyword cell on a new last row; Remove Key
    // takes the current row; a refused row is made current.
    void keysAreAddedRemovedAndRefusedInTheGrid();

private:
    std::unique_ptr<TTempODBCEnv> FEnv;
    std::unique_ptr<QWidget> FOwner;
};

void TestDriverEditor::init()
{
    FEnv = std::make_unique<TTempODBCEnv>();
    FOwner = std::make_unique<QWidget>();
}

void TestDriverEditor::cleanup()
{
    StopWatchers();
    FOwner.reset();
    FEnv.reset();
}

void TestDriverEditor::okNeedsNameAndLibrary_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("library");
    QTest::addColumn<bool>("libraryFirst");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("neither") << QString() << QString() << false << false;
    QTest::newRow("name only") << QStringLiteral("Mine") << QString() << false << false;
    QTest::newRow("library only") << QString() << QStringLiteral("/lib/x.so") << true << false;
    QTest::newRow("both, the name first") << QStringLiteral("Mine") << QStringLiteral("/lib/x.so") << false << true;
    QTest::newRow("both, the library first") << QStringLiteral("Mine") << QStringLiteral("/lib/x.so") << true << true;
}

void TestDriverEditor::okNeedsNameAndLibrary()
{
    QFETCH(QString, name);
    QFETCH(QString, library);
    QFETCH(bool, libraryFirst);
    QFETCH(bool, enabled);
    TDriverEditor Editor(FOwner.get(), TDriverSection(), true);
    Editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Editor));
    QVERIFY(!Editor.buOK()->isEnabled());
    if (libraryFirst)
        Editor.edDriver()->setText(library);
    Editor.edName()->setText(name);
    if (!libraryFirst)
        Editor.edDriver()->setText(library);
    // No event loop in between: a click straight after typing must land.
    QCOMPARE(Editor.acOK()->isEnabled(), enabled);
    QCOMPARE(Editor.buOK()->isEnabled(), enabled);
    waitForIdle();
    QCOMPARE(Editor.buOK()->isEnabled(), enabled);
    QVERIFY(Editor.buCancel()->isEnabled());
}

void TestDriverEditor::tabGoesDownTheFieldsThenToOKAndCancel_data()
{
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QStringList>("order");
    // Configuring: the file is fixed, and its box is off.
    QTest::newRow("configuring") << false << QStringList{"edName",        "edDriver", "buDriverBrowse", "edSetup",
                                                         "buSetupBrowse", "Grid",     "buAddKey",       "buRemoveKey",
                                                         "buOK",          "buCancel", "edName"};
    QTest::newRow("adding") << true << QStringList{"edName",      "cbLocation",    "edDriver", "buDriverBrowse",
                                                   "edSetup",     "buSetupBrowse", "Grid",     "buAddKey",
                                                   "buRemoveKey", "buOK",          "buCancel", "edName"};
}

void TestDriverEditor::tabGoesDownTheFieldsThenToOKAndCancel()
{
    QFETCH(bool, adding);
    QFETCH(QStringList, order);
    TDriverSection Section = SQLiteSection();
    if (adding)
        Section.Name = QStringLiteral("Mine");
    TDriverEditor Editor(FOwner.get(), Section, adding);
    Editor.show();
    Editor.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Editor));
    waitForIdle();
    QStringList Visited{FocusName()};
    for (int Step = 1; Step < order.size(); ++Step) {
        Press(Qt::Key_Tab);
        Visited << FocusName();
    }
    QCOMPARE(Visited, order);
}

void TestDriverEditor::keysEndItAsTheEditorBaseDoes_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Escape in the name") << "edName" << int(Qt::Key_Escape) << true;
    QTest::newRow("Escape in a cell being edited") << "cell" << int(Qt::Key_Escape) << true;
    QTest::newRow("Escape on OK") << "buOK" << int(Qt::Key_Escape) << true;
    QTest::newRow("Return in the name") << "edName" << int(Qt::Key_Return) << false;
    QTest::newRow("Return in the library") << "edDriver" << int(Qt::Key_Return) << false;
    QTest::newRow("Return on Browse") << "buDriverBrowse" << int(Qt::Key_Enter) << false;
}

void TestDriverEditor::keysEndItAsTheEditorBaseDoes()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, closes);
    const TDriverSection Section = SQLiteSection();
    TDriverEditor Editor(FOwner.get(), Section, false);
    bool StillOpen = false;
    bool CellEditorWasOpen = false;
    OnNextModal<TDriverEditor>([&](TDriverEditor *Dialog) {
        QWidget *Target = Dialog->findChild<QWidget *>(focus);
        if (focus == QLatin1String("cell")) {
            Dialog->Grid()->setFocus();
            Dialog->Grid()->setCurrentCell(0, 1);
            QTest::keyClick(Dialog->Grid(), Qt::Key_F2);
            Target = Dialog->Grid()->indexWidget(Dialog->Grid()->currentIndex());
            CellEditorWasOpen = Target != nullptr;
            QTest::keyClicks(Target, QStringLiteral("changed"));
        }
        Target->setFocus();
        QTest::keyClick(Target, Qt::Key(key));
        waitForIdle();
        StillOpen = Dialog->isVisible();
        if (StillOpen)
            QTest::mouseClick(Dialog->buCancel(), Qt::LeftButton);
    });
    TModalGuard Guard;
    QCOMPARE(Editor.ShowModal(), mrCancel);
    QCOMPARE(Guard.ClosedDialogs(), 0);
    QCOMPARE(StillOpen, !closes);
    if (focus == QLatin1String("cell"))
        QVERIFY(CellEditorWasOpen);
}

void TestDriverEditor::okIsRightmostWithCancelLeftOfIt()
{
    TDriverEditor Editor(FOwner.get(), SQLiteSection(), false);
    Editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Editor));
    waitForIdle();
    const QRect OK = Editor.buOK()->geometry();
    const QRect Cancel = Editor.buCancel()->geometry();
    QCOMPARE(Editor.buOK()->parentWidget(), Editor.paBottom());
    QCOMPARE(OK.right() + 1, Editor.width() - 8);
    QCOMPARE(Cancel.right() + 1 + 8, OK.left());
    QCOMPARE(Cancel.top(), OK.top());
}

void TestDriverEditor::gridIsTheDataSourceEditors()
{
    TDriverSection Section = SQLiteSection();
    Section.Params << QStringLiteral("PWD=secret");
    TDriverEditor Drivers(FOwner.get(), Section, false);
    TDataSourceEditor DataSources(FOwner.get());
    QTableWidget *Grid = Drivers.Grid();
    QTableWidget *Model = DataSources.Grid();
    QVERIFY(qobject_cast<TKeyValueGrid *>(Grid));
    QVERIFY(qobject_cast<TKeyValueGrid *>(Model));
    QCOMPARE(Grid->columnCount(), 2);
    QCOMPARE(Grid->selectionBehavior(), Model->selectionBehavior());
    QCOMPARE(Grid->selectionMode(), Model->selectionMode());
    QCOMPARE(Grid->editTriggers(), Model->editTriggers());
    QCOMPARE(Grid->tabKeyNavigation(), false);
    QCOMPARE(Grid->columnWidth(0), Model->columnWidth(0));
    QCOMPARE(Grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(Grid->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
    QCOMPARE(Grid->horizontalHeaderItem(0)->text(), Model->horizontalHeaderItem(0)->text());
    QCOMPARE(Grid->horizontalHeaderItem(1)->text(), Model->horizontalHeaderItem(1)->text());
    // The library keys have fields of their own; the rest stand in the grid.
    QCOMPARE(Grid->rowCount(), 2);
    QCOMPARE(Grid->item(1, 0)->text(), QString("PWD"));
    auto *Delegate = qobject_cast<TPasswordDelegate *>(Grid->itemDelegate());
    QVERIFY(Delegate);
    QVERIFY(Delegate->IsMasked(Grid->model()->index(1, 1)));
    QVERIFY(!Delegate->IsMasked(Grid->model()->index(0, 1)));
    QCOMPARE(Drivers.Section().Params,
             (QStringList{"Driver=/lib/libsqlite3odbc.so", "DriverODBCVer=03.00", "PWD=secret"}));
}

void TestDriverEditor::keysAreAddedRemovedAndRefusedInTheGrid()
{
    TMessageRecorder Messages;
    TDriverEditor Editor(FOwner.get(), SQLiteSection(), false);
    Editor.show();
    Editor.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Editor));
    QTableWidget *Grid = Editor.Grid();
    auto *AddKey = Editor.findChild<QPushButton *>(QStringLiteral("buAddKey"));
    auto *RemoveKey = Editor.findChild<QPushButton *>(QStringLiteral("buRemoveKey"));

    QTest::mouseClick(AddKey, Qt::LeftButton);
    QCOMPARE(Grid->rowCount(), 2);
    QCOMPARE(Grid->currentRow(), 1);
    QCOMPARE(Grid->currentColumn(), 0);
    QWidget *CellEditor = Grid->indexWidget(Grid->currentIndex());
    QVERIFY(CellEditor);
    QTest::keyClicks(CellEditor, QStringLiteral("[Bad"));
    QTest::keyClick(CellEditor, Qt::Key_Return);
    // The delegate commits through a queued call.
    QTRY_COMPARE(Grid->item(1, 0)->text(), QString("[Bad"));

    // Refused with the cell at fault made current; the dialog stays.
    Grid->setCurrentCell(0, 0);
    QTest::mouseClick(Editor.buOK(), Qt::LeftButton);
    QVERIFY(Editor.isVisible());
    QCOMPARE(Messages.Shown.size(), 1);
    QVERIFY2(Messages.Shown[0].Text.contains("new section"), qPrintable(Messages.Shown[0].Text));
    QCOMPARE(Grid->currentRow(), 1);

    QTest::mouseClick(RemoveKey, Qt::LeftButton);
    QCOMPARE(Grid->rowCount(), 1);
    QCOMPARE(Grid->item(0, 0)->text(), QString("DriverODBCVer"));
    QCOMPARE(Editor.Section().Params, (QStringList{"Driver=/lib/libsqlite3odbc.so", "DriverODBCVer=03.00"}));
}

QTEST_MAIN(TestDriverEditor)
#include "tst_drivereditor.moc"
