/*
 * Drives the File DSN page through its buttons against a temporary ODBC environment that has
 * SQLite3 registered and FileDSNPath set, in the user odbcinst.ini, to a "dsn" folder inside it.
 * init builds that environment before every test and cleanup removes it afterwards. MakeWorld
 * creates and loads the frame, and Write puts files into the folder. A handler for each dialog is
 * queued with OnNextModal before the click that opens it. TMessageRecorder answers message boxes
 * in turn from Answers and records every box it sees in Shown.
 */
#include "DialogFixture.h"
#include "DriverChooser.h"
#include "EditorSteps.h"
#include "GridTexts.h"
#include "IniSection.h"
#include "MessageRecorder.h"
#include "ScopedDataService.h"
#include "TempODBCEnv.h"
#include "TestSupport.h"
#include "dialogs/DataSourceEditor.h"
#include "dialogs/PasswordDelegate.h"
#include "frames/FileDSNFrame.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <sys/stat.h>

// The File DSN page over the real iODBC, each test with its own ODBC world
// and file data source folder; dialogs and message boxes answered as a user
// would.

using namespace TestSupport;

namespace {

// Gives the row's position in the sorted list by looking its name up in column 0, or -1 when no
// row has that name.
int RowOf(const TFileDSNFrame &Frame, const QString &Name)
{
    return ColumnTexts(Frame, 0).indexOf(Name);
}

}   // namespace

class TestFileDSNFrame : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // The folder in use stands above the list; rows are sorted like the
    // other lists; a file that is no file data source is greyed with its
    // reason as tooltip.
    void showsFolderAndSortedRowsWithReasons();

    // Add: driver chooser, editor, file written; a password makes it
    // owner-only and is masked in the editor when configured.
    void addWritesAFileAndConfigureMasksThePassword();

    // Adding under an existing name asks before replacing; No keeps the
    // editor open and the old file as it was.
    void addOverAnExistingFileAsksFirst();

    // A missing folder is offered to be created before anything else opens.
    void addOffersToCreateAMissingFolder_data();
    void addOffersToCreateAMissingFolder();

    // Remove asks and deletes only on Yes.
    void removeDeletesOnlyOnYes_data();
    void removeDeletesOnlyOnYes();

    // Change folder writes FileDSNPath only after Yes, and the page then
    // lists the new folder; FILEDSNPATH disables the action.
    void changeFolderAsksAndRelists_data();
    void changeFolderAsksAndRelists();
    void folderSetByTheEnvironmentCannotBeChanged();

    // Configure on a broken file says why and opens no editor.
    void configureOnABrokenFileExplains();

private:
    void MakeWorld(bool WithFolder = true);
    void Write(const QString &Name, const QByteArray &Content);

    // Owns the temporary ODBC environment; cleanup resets it last so that everything else is gone
    // before its files go.
    std::unique_ptr<TTempODBCEnv> FEnv;
    // Held until cleanup so that FILEDSNPATH stays empty for the whole test, including the moment
    // the frame is destroyed.
    std::unique_ptr<TestSupport::TScopedEnv> FNoVariable;
    std::unique_ptr<TScopedDataService> FService;
    std::unique_ptr<TFileDSNFrame> FFrame;
    // Folder written into odbcinst.ini as FileDSNPath; tests compare the label, the listing and
    // the ini against it.
    QString FFolder;
};

// The data service is created last, once the ini already holds FileDSNPath. The folder itself is
// not created here, so a test only gets it from Write, MakeWorld or an explicit mkpath.
void TestFileDSNFrame::init()
{
    FEnv = std::make_unique<TTempODBCEnv>();
    // The folder comes from odbcinst.ini here, as on a machine without the variable.
    FNoVariable = std::make_unique<TestSupport::TScopedEnv>("FILEDSNPATH", QByteArray());
    FEnv->registerSQLiteDriver();
    FFolder = FEnv->path() + "/dsn";
    TTempODBCEnv::writeFile(FEnv->userInstIni(), "[ODBC]\nFileDSNPath = " + FFolder.toUtf8() + "\n");
    FService = std::make_unique<TScopedDataService>();
}

void TestFileDSNFrame::cleanup()
{
    // Watchers are stopped before anything is destroyed, then the frame goes before the service
    // and the environment it reads.
    StopWatchers();
    FFrame.reset();
    FService.reset();
    FNoVariable.reset();
    FEnv.reset();
}

void TestFileDSNFrame::MakeWorld(bool WithFolder)
{
    // With false, the folder is left missing, unless an earlier Write call already created it.
    if (WithFolder)
        QDir().mkpath(FFolder);
    FFrame = std::make_unique<TFileDSNFrame>(nullptr);
    FFrame->resize(600, 300);
    FFrame->show();
    // Init runs after show, so the first listing is built on a visible frame of known size.
    FFrame->Init();
}

void TestFileDSNFrame::Write(const QString &Name, const QByteArray &Content)
{
    // Creates the folder on demand, so files can be written before MakeWorld.
    QDir().mkpath(FFolder);
    TTempODBCEnv::writeFile(FFolder + '/' + Name, Content);
}

void TestFileDSNFrame::showsFolderAndSortedRowsWithReasons()
{
    // Written out of order and in mixed case to show that the listing sorts them as Alpha, bad,
    // beta.
    Write("beta.dsn", "[ODBC]\nDRIVER=SQLite3\nDESCRIPTION=Second\n");
    Write("Alpha.dsn", "[ODBC]\nDRIVER=SQLite3\nDESCRIPTION=First\n");
    // Has no [ODBC] section, so its row keeps empty driver and description cells and becomes the
    // greyed row.
    Write("bad.dsn", "just text\n");
    MakeWorld();
    QVERIFY(FFrame->laFolder()->text().contains(FFolder));
    QCOMPARE(ColumnTexts(*FFrame, 0), QStringList({"Alpha", "bad", "beta"}));
    QCOMPARE(ColumnTexts(*FFrame, 1), QStringList({"SQLite3", "", "SQLite3"}));
    QCOMPARE(ColumnTexts(*FFrame, 2), QStringList({"First", "", "Second"}));
    // Row 1 is bad.dsn, because folded order puts it between Alpha and beta.
    QTreeWidgetItem *Bad = FFrame->Grid()->topLevelItem(1);
    QVERIFY(Bad->toolTip(0).contains("[ODBC]"));
    QCOMPARE(Bad->foreground(0).color(), FFrame->palette().color(QPalette::Disabled, QPalette::Text));
    QVERIFY(FFrame->Grid()->topLevelItem(0)->toolTip(0).contains("Alpha.dsn"));
}

void TestFileDSNFrame::addWritesAFileAndConfigureMasksThePassword()
{
    MakeWorld();
    // Both handlers are queued before the click, because Add opens the chooser first and then the
    // editor.
    OnNextModal<TSelectDriverForm>([](TSelectDriverForm *Chooser) { ChooseDriver(Chooser, "SQLite3"); });
    OnNextModal<TDataSourceEditor>([](TDataSourceEditor *Editor) {
        QTest::keyClicks(NameEdit(Editor), "Staff");
        AddRow(Editor, "Database", "/srv/staff.db");
        AddRow(Editor, "PWD", "s3cret");
        TestSupport::waitForIdle();   // OK is enabled at idle time
        QTest::mouseClick(Editor->buOK(), Qt::LeftButton);
    });
    TModalGuard Guard;
    TMessageRecorder Boxes;
    QTest::mouseClick(FFrame->AddButton(), Qt::LeftButton);
    // A successful add shows no message box at all.
    QCOMPARE(Boxes.Shown.size(), 0);
    const QString File = FFolder + "/Staff.dsn";
    const TIniSection Section = ReadSection(File, "ODBC");
    QCOMPARE(ValueOf(Section, "DRIVER"), QString("SQLite3"));
    QCOMPARE(ValueOf(Section, "Database"), QString("/srv/staff.db"));
    QCOMPARE(ValueOf(Section, "PWD"), QString("s3cret"));
    // The mode bits are read with stat, because a file holding PWD must be readable and writable
    // by its owner only: 0600.
    struct stat Status
    {
    };
    QCOMPARE(::stat(QFile::encodeName(File).constData(), &Status), 0);
    QCOMPARE(Status.st_mode & 0777, mode_t(0600));
    QCOMPARE(ColumnTexts(*FFrame, 0), QStringList({"Staff"}));

    // Set only when the PWD value cell is masked by the password delegate and still holds the
    // plain text underneath.
    bool Masked = false;
    OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Editor) {
        for (int Row = 0; Row < Editor->Grid()->rowCount(); ++Row)
            if (Editor->Grid()->item(Row, 0)->text() == "PWD") {
                const QModelIndex Value = Editor->Grid()->model()->index(Row, 1);
                auto *Delegate = qobject_cast<TPasswordDelegate *>(Editor->Grid()->itemDelegate());
                Masked = Delegate && Delegate->IsMasked(Value) && Editor->Grid()->item(Row, 1)->text() == "s3cret";
            }
        TestSupport::waitForIdle();
        QTest::mouseClick(Editor->buOK(), Qt::LeftButton);
    });
    // Snapshot taken before Configure, so the test can show that OK without an edit leaves the
    // bytes unchanged.
    const QByteArray Before = TTempODBCEnv::readFile(File);
    FFrame->SetItemIndex(0);
    // Waiting for idle lets the Configure button follow the new selection before it is clicked.
    TestSupport::waitForIdle();
    QTest::mouseClick(FFrame->ConfigureButton(), Qt::LeftButton);
    QVERIFY(Masked);
    // OK without a change writes nothing.
    QCOMPARE(TTempODBCEnv::readFile(File), Before);
}

void TestFileDSNFrame::addOverAnExistingFileAsksFirst()
{
    Write("Sales.dsn", "# original\n[ODBC]\nDRIVER=SQLite3\n");
    MakeWorld();
    int EditorShown = 0;
    OnNextModal<TSelectDriverForm>([](TSelectDriverForm *Chooser) { ChooseDriver(Chooser, "SQLite3"); });
    // Captured by reference so the handler can queue itself again. The first editor enters the
    // clashing name and presses OK. The editor that stays open after the No answer is caught on
    // the second call and cancelled.
    std::function<void(TDataSourceEditor *)> Answer = [&](TDataSourceEditor *Editor) {
        if (++EditorShown == 1) {
            QTest::keyClicks(NameEdit(Editor), "Sales");
            OnNextModal<TDataSourceEditor>(Answer);
            TestSupport::waitForIdle();
            QTest::mouseClick(Editor->buOK(), Qt::LeftButton);
        } else {
            QTest::mouseClick(Editor->buCancel(), Qt::LeftButton);
        }
    };
    OnNextModal<TDataSourceEditor>(Answer);
    TModalGuard Guard;
    TMessageRecorder Boxes;
    // The one answer is No to the replace question.
    Boxes.Answers = {QMessageBox::No};
    QTest::mouseClick(FFrame->AddButton(), Qt::LeftButton);
    // The second editor appears only after the question is answered, so the check is retried until
    // it has been seen.
    QTRY_COMPARE(EditorShown, 2);
    QCOMPARE(Boxes.Shown.size(), 1);
    QVERIFY(Boxes.Shown.first().Text.contains("already exists"));
    // The comment line is compared too, proving the old file was not rewritten.
    QCOMPARE(TTempODBCEnv::readFile(FFolder + "/Sales.dsn"), QByteArray("# original\n[ODBC]\nDRIVER=SQLite3\n"));
}

void TestFileDSNFrame::addOffersToCreateAMissingFolder_data()
{
    QTest::addColumn<bool>("Create");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestFileDSNFrame::addOffersToCreateAMissingFolder()
{
    QFETCH(bool, Create);
    MakeWorld(false);
    QVERIFY(FFrame->laFolder()->text().contains("does not exist"));
    bool ChooserShown = false;
    OnNextModal<TSelectDriverForm>(
        [&](TSelectDriverForm *Chooser) {
            ChooserShown = true;
            QTest::mouseClick(Chooser->buCancel(), Qt::LeftButton);
        },
        1000);
    TModalGuard Guard;
    TMessageRecorder Boxes;
    Boxes.Answers = {Create ? QMessageBox::Yes : QMessageBox::No};
    QTest::mouseClick(FFrame->AddButton(), Qt::LeftButton);
    // Waits longer than the handler's 1000 ms, so by the checks below a chooser would already have
    // been answered.
    QTest::qWait(1100);
    QCOMPARE(Boxes.Shown.size(), 1);
    QVERIFY(Boxes.Shown.first().Text.contains(FFolder));
    // Yes creates the folder and then opens the driver chooser; No does neither.
    QCOMPARE(QFileInfo(FFolder).isDir(), Create);
    QCOMPARE(ChooserShown, Create);
}

void TestFileDSNFrame::removeDeletesOnlyOnYes_data()
{
    QTest::addColumn<bool>("Yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestFileDSNFrame::removeDeletesOnlyOnYes()
{
    QFETCH(bool, Yes);
    Write("Gone.dsn", "[ODBC]\nDRIVER=SQLite3\n");
    Write("Kept.dsn", "[ODBC]\nDRIVER=SQLite3\n");
    MakeWorld();
    // Rows are sorted, so Gone is found by name rather than by a fixed index.
    FFrame->SetItemIndex(RowOf(*FFrame, "Gone"));
    TestSupport::waitForIdle();
    TMessageRecorder Boxes;
    Boxes.Answers = {Yes ? QMessageBox::Yes : QMessageBox::No};
    QTest::mouseClick(FFrame->RemoveButton(), Qt::LeftButton);
    QCOMPARE(Boxes.Shown.size(), 1);
    QVERIFY(Boxes.Shown.first().Text.contains("Gone"));
    QCOMPARE(QFile::exists(FFolder + "/Gone.dsn"), !Yes);
    QVERIFY(QFile::exists(FFolder + "/Kept.dsn"));
    QCOMPARE(ColumnTexts(*FFrame, 0), Yes ? QStringList({"Kept"}) : QStringList({"Gone", "Kept"}));
}

void TestFileDSNFrame::changeFolderAsksAndRelists_data()
{
    QTest::addColumn<bool>("Yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestFileDSNFrame::changeFolderAsksAndRelists()
{
    QFETCH(bool, Yes);
    Write("Here.dsn", "[ODBC]\nDRIVER=SQLite3\n");
    const QString Other = FEnv->path() + "/other";
    QDir().mkpath(Other);
    TTempODBCEnv::writeFile(Other + "/There.dsn", "[ODBC]\nDRIVER=SQLite3\n");
    MakeWorld();
    QString Offered;
    // Stands in for the folder dialog: it records the folder offered as the current one and picks
    // Other.
    FFrame->SetFolderChooser([&](QWidget *, const QString &Current) {
        Offered = Current;
        return Other;
    });
    TMessageRecorder Boxes;
    Boxes.Answers = {Yes ? QMessageBox::Yes : QMessageBox::No};
    TestSupport::waitForIdle();
    QVERIFY(FFrame->buChangeFolder()->isEnabled());
    QTest::mouseClick(FFrame->buChangeFolder(), Qt::LeftButton);
    QCOMPARE(Offered, FFolder);
    QCOMPARE(Boxes.Shown.size(), 1);
    QVERIFY(Boxes.Shown.first().Text.contains(Other));
    QCOMPARE(ColumnTexts(*FFrame, 0), QStringList({Yes ? "There" : "Here"}));
    QCOMPARE(FFrame->Folder().Path, Yes ? Other : FFolder);
    // The ini changes only on Yes; with No, FileDSNPath still names the first folder.
    QCOMPARE(ValueOf(ReadSection(FEnv->userInstIni(), "ODBC"), "FileDSNPath"), Yes ? Other : FFolder);
}

void TestFileDSNFrame::folderSetByTheEnvironmentCannotBeChanged()
{
    QDir().mkpath(FFolder);
    // Set to the same folder, so only the variable's presence disables changing it. It is scoped
    // to this test.
    TestSupport::TScopedEnv Variable("FILEDSNPATH", FFolder.toUtf8());
    MakeWorld();
    TestSupport::waitForIdle();
    QVERIFY(!FFrame->acChangeFolder()->isEnabled());
    QVERIFY(!FFrame->buChangeFolder()->isEnabled());
    QVERIFY(FFrame->buChangeFolder()->toolTip().contains("FILEDSNPATH"));
}

void TestFileDSNFrame::configureOnABrokenFileExplains()
{
    // Bytes 0, 1 and 2, so the file cannot be read as text.
    Write("Broken.dsn", QByteArray("\0\1\2", 3));
    MakeWorld();
    bool EditorShown = false;
    // Closes any editor that does appear, within 1000 ms, so a failing run does not hang.
    OnNextModal<TDataSourceEditor>(
        [&](TDataSourceEditor *Editor) {
            EditorShown = true;
            Editor->close();
        },
        1000);
    TModalGuard Guard;
    TMessageRecorder Boxes;
    FFrame->SetItemIndex(0);
    TestSupport::waitForIdle();
    QTest::mouseClick(FFrame->ConfigureButton(), Qt::LeftButton);
    // Waits past the handler's 1000 ms so that a late editor would still be counted.
    QTest::qWait(1100);
    QVERIFY(!EditorShown);
    QCOMPARE(Boxes.Shown.size(), 1);
    QVERIFY(Boxes.Shown.first().Text.contains("not a text file"));
}

QTEST_MAIN(TestFileDSNFrame)
#include "tst_filedsnframe.moc"
