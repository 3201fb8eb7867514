// Large configurations, changes made by other programs, and undo: a data
// source page over the real iODBC with a private configuration.

#include "DataSourcePage.h"
#include "DialogFixture.h"
#include "DriverChooser.h"
#include "IniSection.h"
#include "MessageRecorder.h"
#include "TempODBCEnv.h"
#include "TestSupport.h"
#include "dataservice/DSClasses.h"
#include "dialogs/DataSourceEditor.h"
#include "dialogs/SelectDriverForm.h"
#include "frames/DataSourceFrame.h"

#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>

using namespace TestSupport;

namespace {

const QString SQLite = QStringLiteral("SQLite3");
constexpr int LongLoadMs = 180000;

QString NumberedName(int Number)
{
    return QStringLiteral("DS%1").arg(Number, 4, 10, QLatin1Char('0'));
}

// A file of Count data sources as a person or another program writes it.
QByteArray ManyDataSources(int Count, const QString &LongName)
{
    QByteArray Listing = "[ODBC Data Sources]\n";
    QByteArray Sections;
    QStringList Names;
    for (int Number = 0; Number < Count; ++Number)
        Names.append(NumberedName(Number));
    if (!LongName.isEmpty())
        Names.append(LongName);
    for (const QString &Name : Names) {
        Listing += Name.toUtf8() + " = " + SQLite.toUtf8() + "\n";
        Sections += "\n[" + Name.toUtf8() + "]\nDriver = " + TTempODBCEnv::sqliteDriverPath().toUtf8()
                  + "\nDatabase = /tmp/" + Name.left(20).toUtf8() + ".db\nDescription = About " + Name.toUtf8() + "\n";
    }
    return Listing + Sections;
}

// What another program does: a new file renamed over the old one, or the old
// one written again in place.
void WriteElsewhere(const QString &Path, const QByteArray &Content, bool ByRename)
{
    if (!ByRename) {
        TTempODBCEnv::writeFile(Path, Content);
        return;
    }
    const QString Temporary = Path + QStringLiteral(".new");
    TTempODBCEnv::writeFile(Temporary, Content);
    QVERIFY(QDir().rename(Path + QString(), Path + QStringLiteral(".old")));
    QVERIFY(QDir().rename(Temporary, Path));
    QFile::remove(Path + QStringLiteral(".old"));
}

}   // namespace

class TestDataSourceHistory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyDataSourceIsListed_data();
    void everyDataSourceIsListed();
    void actionsOnFilledRowsWorkWhileTheRestFills();
    void changeElsewhereReloadsThePage_data();
    void changeElsewhereReloadsThePage();
    void refreshKeepsTheSelection();
    void undoAndRedoRestoreTheFile_data();
    void undoAndRedoRestoreTheFile();
    void stepChangesOnlyItsRow();
    // Undoing the removal of a section from the middle of a file written by
    // hand brings back its keys in their own order, the description among
    // them (iODBC adds the section at the end of the file).
    void undoneRemoveKeepsTheOrderOfKeys();
    void changeUnderTheEditorIsToldOnOK_data();
    void changeUnderTheEditorIsToldOnOK();
    // Another program changes a data source after a step: undo (and redo)
    // asks before writing over that change, as OK in the editor does. On No
    // nothing is written and the step leaves the history; on Yes the step
    // is taken back as it was done.
    void undoAsksBeforeWritingOverAChangeMadeElsewhere_data();
    void undoAsksBeforeWritingOverAChangeMadeElsewhere();

private:
    TDataSourceFrame *MakeFrame();
    // The page shown and loaded, the event loop not yet turned: a long
    // list has filled no more than it fills at once.
    TDataSourceFrame *MakeFrameBeforeFilling();
    QStringList ListedNames() const;
    void SelectRow(const QString &Name);
    // Data sources written through iODBC itself, so the file is in the form
    // iODBC gives every file it writes.
    void WriteThroughInstaller(const QStringList &Names);
    void RunAdd(const QString &Name);
    void RunConfigure(const QString &Name, const QString &NewDescription);
    void RunRemove(const QString &Name);

    std::unique_ptr<TTempODBCEnv> FEnv;
    std::unique_ptr<TDataService> FService;
    std::unique_ptr<QMainWindow> FWindow;
    std::unique_ptr<QUndoStack> FStack;
    TDataSourceFrame *FFrame = nullptr;
};

void TestDataSourceHistory::init()
{
    FEnv = std::make_unique<TTempODBCEnv>();
    FEnv->registerSQLiteDriver(SQLite);
    FService = std::make_unique<TDataService>();
    DataService = FService.get();
    FWindow = std::make_unique<QMainWindow>();
    FWindow->resize(607, 358);
    FStack = std::make_unique<QUndoStack>();
}

void TestDataSourceHistory::cleanup()
{
    StopWatchers();
    FFrame = nullptr;
    FWindow.reset();
    FStack.reset();
    DataService = nullptr;
    FService.reset();
    FEnv.reset();
}

TDataSourceFrame *TestDataSourceHistory::MakeFrame()
{
    FFrame = DataSourcePage::Show(*FWindow, clUser, FStack.get());
    return FFrame;
}

TDataSourceFrame *TestDataSourceHistory::MakeFrameBeforeFilling()
{
    FFrame = new TDataSourceFrame(FWindow.get());   // owned by the window
    FFrame->ConfigLocation = clUser;
    FFrame->SetUndoStack(FStack.get());
    FWindow->setCentralWidget(FFrame);
    FWindow->show();
    DataService->LoadDrivers();
    DataService->Release();
    FFrame->Init();
    return FFrame;
}

QStringList TestDataSourceHistory::ListedNames() const
{
    return DataSourcePage::ListedNames(*FFrame);
}

void TestDataSourceHistory::SelectRow(const QString &Name)
{
    DataSourcePage::SelectRow(*FFrame, Name);
}

void TestDataSourceHistory::WriteThroughInstaller(const QStringList &Names)
{
    for (const QString &Name : Names) {
        TDataSourceName Record;
        Record.Name = Name;
        Record.Location = clUser;
        Record.DriverName = SQLite;
        Record.Description = QStringLiteral("About ") + Name;
        Record.AddParam(QStringLiteral("Database"), QStringLiteral("/tmp/") + Name + QStringLiteral(".db"));
        QVERIFY(DataService->SaveDataSourceToSysInfo(Record));
    }
    DataService->Release();
}

void TestDataSourceHistory::RunAdd(const QString &Name)
{
    OnNextModal<TSelectDriverForm>([](TSelectDriverForm *Chooser) {
        QTreeWidget *Grid = ChooserFrame(*Chooser)->Grid();
        const QList<QTreeWidgetItem *> Rows = Grid->findItems(SQLite, Qt::MatchExactly, 0);
        if (Rows.isEmpty())
            return;
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->visualItemRect(Rows.first()).center());
        TestSupport::waitForIdle();
        QTest::mouseClick(Chooser->buOK(), Qt::LeftButton);
    });
    OnNextModal<TDataSourceEditor>([Name](TDataSourceEditor *Editor) {
        TestSupport::waitForIdle();
        QTest::keyClicks(Editor->findChild<QLineEdit *>(QStringLiteral("edDataSourceName")), Name);
        QTest::keyClicks(Editor->findChild<QLineEdit *>(QStringLiteral("edDescription")), QStringLiteral("Added"));
        TestSupport::waitForIdle();
        QTest::mouseClick(Editor->buOK(), Qt::LeftButton);
    });
    TModalGuard Guard;
    QTest::mouseClick(FFrame->AddButton(), Qt::LeftButton);
}

void TestDataSourceHistory::RunConfigure(const QString &Name, const QString &NewDescription)
{
    SelectRow(Name);
    OnNextModal<TDataSourceEditor>([NewDescription](TDataSourceEditor *Editor) {
        TypeInto(Editor->findChild<QLineEdit *>(QStringLiteral("edDescription")), NewDescription);
        QTest::mouseClick(Editor->buOK(), Qt::LeftButton);
    });
    TModalGuard Guard;
    QTest::mouseClick(FFrame->ConfigureButton(), Qt::LeftButton);
}

void TestDataSourceHistory::RunRemove(const QString &Name)
{
    SelectRow(Name);
    TMessageRecorder Recorder;
    Recorder.Answers = {QMessageBox::Yes};
    QTest::mouseClick(FFrame->RemoveButton(), Qt::LeftButton);
}

// iODBC's own enumeration stops after some 500 names and cuts long ones;
// the page lists every data source of the file, each with its description,
// and the data service's list load does too. Up to 1,000 rows are all
// filled when the page is first shown; of a longer list the first 1,000 are,
// and the rest is filled in while the event loop runs on.
void TestDataSourceHistory::everyDataSourceIsListed_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("longName");
    QTest::addColumn<bool>("fillsLater");
    QTest::newRow("600") << 600 << QString() << false;
    QTest::newRow("999 and a name of 300 characters") << 999 << QString(300, QLatin1Char('L')) << false;
    QTest::newRow("1,000 and a name of 300 characters") << 1000 << QString(300, QLatin1Char('L')) << true;
    QTest::newRow("2,500") << 2500 << QString() << true;
}

void TestDataSourceHistory::everyDataSourceIsListed()
{
    QFETCH(int, count);
    QFETCH(QString, longName);
    QFETCH(bool, fillsLater);
    TTempODBCEnv::writeFile(FEnv->userIni(), ManyDataSources(count, longName));
    MakeFrameBeforeFilling();
    const int Expected = count + (longName.isEmpty() ? 0 : 1);
    QCOMPARE(FFrame->GetCount(), Expected);
    QCOMPARE(FFrame->IsFilling(), fillsLater);
    QCOMPARE(FFrame->FillProgress()->isVisible(), fillsLater);
    const int FilledAtOnce = std::min(Expected, TDataSourceFrame::FillAtOnceFromFiles);
    QCOMPARE(FFrame->Grid()->topLevelItem(FilledAtOnce - 1)->text(2), SQLite);
    if (fillsLater) {
        QVERIFY2(FFrame->FillProgress()->toolTip().endsWith(QStringLiteral("%1 of %2").arg(FilledAtOnce).arg(Expected)),
                 qPrintable(FFrame->FillProgress()->toolTip()));
        // A row not read yet has no driver to judge and carries no warning.
        QVERIFY(FFrame->Grid()->topLevelItem(Expected - 1)->text(2).isEmpty());
        QVERIFY(FFrame->Grid()->topLevelItem(Expected - 1)->icon(2).isNull());
        QTRY_VERIFY_WITH_TIMEOUT(!FFrame->IsFilling(), LongLoadMs);
        QVERIFY(!FFrame->FillProgress()->isVisible());
    }

    const QStringList Names = ListedNames();
    QCOMPARE(Names.first(), NumberedName(0));
    QCOMPARE(Names.at(count - 1), NumberedName(count - 1));
    if (!longName.isEmpty())
        QCOMPARE(Names.last(), longName);
    for (const int Row : {0, count / 2, Expected - 1}) {
        const QTreeWidgetItem *Item = FFrame->Grid()->topLevelItem(Row);
        QCOMPARE(Item->text(1), QStringLiteral("About ") + Item->text(0));
        QCOMPARE(Item->text(2), SQLite);
        QVERIFY(Item->icon(2).isNull());
        QVERIFY(Item->toolTip(2).isEmpty());
    }

    TDataSourceList List;
    DataService->LoadDataSources(clUser, List, TDataSourceLoad::Description);
    DataService->Release();
    QCOMPARE(int(List.size()), Expected);
}

// While a list longer than 1,000 rows fills in, the rows already filled
// offer their actions and a row not yet read offers none; filling waits
// while an action's editor is open, and the step's change shows once the
// page is read again.
void TestDataSourceHistory::actionsOnFilledRowsWorkWhileTheRestFills()
{
    TTempODBCEnv::writeFile(FEnv->userIni(), ManyDataSources(3000, QString()));
    MakeFrameBeforeFilling();
    QVERIFY(FFrame->IsFilling());
    QVERIFY(FFrame->actAddRecordUpdate());
    FFrame->SetItemIndex(2500);
    QVERIFY(!FFrame->actConfigureRecordUpdate());
    QVERIFY(!FFrame->actRemoveRecordUpdate());
    FFrame->SetItemIndex(0);
    QVERIFY(FFrame->actConfigureRecordUpdate());
    QVERIFY(FFrame->actRemoveRecordUpdate());

    int ProgressUnderEditor = -1;
    int ProgressAfterAWait = -2;
    FFrame->SetItemIndex(1);
    OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Editor) {
        ProgressUnderEditor = FFrame->FillProgress()->value();
        QTest::qWait(200);
        ProgressAfterAWait = FFrame->FillProgress()->value();
        TypeInto(Editor->findChild<QLineEdit *>(QStringLiteral("edDescription")), QStringLiteral("Changed"));
        QTest::mouseClick(Editor->buOK(), Qt::LeftButton);
    });
    {
        TModalGuard Guard;
        // What a double-click on the row does.
        FFrame->GridDblClick();
    }
    QCOMPARE(ProgressUnderEditor, TDataSourceFrame::FillAtOnceFromFiles);
    QCOMPARE(ProgressAfterAWait, ProgressUnderEditor);
    QTRY_VERIFY_WITH_TIMEOUT(!FFrame->IsFilling(), LongLoadMs);
    QCOMPARE(FFrame->GetCount(), 3000);
    QCOMPARE(FFrame->Grid()->topLevelItem(1)->text(1), QStringLiteral("Changed"));
    QCOMPARE(FFrame->Grid()->topLevelItem(2999)->text(1), QStringLiteral("About ") + NumberedName(2999));
}

// Another program changes the file, writing it in place or renaming a new
// one over it (as iODBC does): the page shows the change, the selected row
// stays selected, and the watch holds for the change after that too.
void TestDataSourceHistory::changeElsewhereReloadsThePage_data()
{
    QTest::addColumn<bool>("byRename");
    QTest::newRow("written in place") << false;
    QTest::newRow("replaced by rename") << true;
}

void TestDataSourceHistory::changeElsewhereReloadsThePage()
{
    QFETCH(bool, byRename);
    TTempODBCEnv::writeFile(FEnv->userIni(), ManyDataSources(3, QString()));
    MakeFrame();
    SelectRow(NumberedName(1));
    QSignalSpy Reloaded(FFrame, &TDataSourceFrame::ReloadedAfterExternalChange);

    WriteElsewhere(FEnv->userIni(), ManyDataSources(5, QString()), byRename);
    QTRY_COMPARE_WITH_TIMEOUT(Reloaded.count(), 1, 5000);
    QCOMPARE(FFrame->GetCount(), 5);
    QCOMPARE(FFrame->GetDSN(), NumberedName(1));

    WriteElsewhere(FEnv->userIni(), ManyDataSources(2, QString()), byRename);
    QTRY_COMPARE_WITH_TIMEOUT(Reloaded.count(), 2, 5000);
    QCOMPARE(ListedNames(), (QStringList{NumberedName(0), NumberedName(1)}));
    QCOMPARE(FFrame->GetDSN(), NumberedName(1));
}

// F5 and the Refresh button read the page again; the selection stays.
void TestDataSourceHistory::refreshKeepsTheSelection()
{
    TTempODBCEnv::writeFile(FEnv->userIni(), ManyDataSources(3, QString()));
    MakeFrame();
    SelectRow(NumberedName(2));
    QSignalSpy Filled(FFrame, &TDataSourceFrame::RowsFilled);
    QVERIFY(FFrame->actRefresh()->shortcuts().contains(QKeySequence(Qt::Key_F5)));
    FFrame->actRefresh()->trigger();
    QCOMPARE(Filled.count(), 1);
    QCOMPARE(FFrame->GetDSN(), NumberedName(2));
    auto *Button = FFrame->findChild<QPushButton *>(QStringLiteral("RefreshButton"));
    QVERIFY(Button);
    QTest::mouseClick(Button, Qt::LeftButton);
    QCOMPARE(Filled.count(), 2);
    QCOMPARE(FFrame->GetDSN(), NumberedName(2));
}

// Each step undone gives back the file exactly as it was before it, and
// redone exactly as the step left it; the list follows, and the history
// says what it would undo.
void TestDataSourceHistory::undoAndRedoRestoreTheFile_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("undoText");
    QTest::newRow("add") << "add"
                         << "add \"Added\"";
    QTest::newRow("configure") << "configure"
                               << "configure \"Beta\"";
    QTest::newRow("remove") << "remove"
                            << "remove \"Gamma\"";
}

void TestDataSourceHistory::undoAndRedoRestoreTheFile()
{
    QFETCH(QString, step);
    QFETCH(QString, undoText);
    WriteThroughInstaller({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
    MakeFrame();
    const QByteArray Before = TTempODBCEnv::readFile(FEnv->userIni());
    const QStringList NamesBefore = ListedNames();

    if (step == QLatin1String("add"))
        RunAdd(QStringLiteral("Added"));
    else if (step == QLatin1String("configure"))
        RunConfigure(QStringLiteral("Beta"), QStringLiteral("Changed"));
    else
        RunRemove(QStringLiteral("Gamma"));
    const QByteArray After = TTempODBCEnv::readFile(FEnv->userIni());
    const QStringList NamesAfter = ListedNames();
    QVERIFY(After != Before);
    QCOMPARE(FStack->count(), 1);
    QCOMPARE(FStack->undoText(), undoText);

    FStack->undo();
    QCOMPARE(TTempODBCEnv::readFile(FEnv->userIni()), Before);
    QCOMPARE(ListedNames(), NamesBefore);
    FStack->redo();
    QCOMPARE(TTempODBCEnv::readFile(FEnv->userIni()), After);
    QCOMPARE(ListedNames(), NamesAfter);
    FStack->undo();
    QCOMPARE(TTempODBCEnv::readFile(FEnv->userIni()), Before);
    QVERIFY(!DataService->HasODBCClient() && !DataService->HasODBCInst());
}

void TestDataSourceHistory::undoneRemoveKeepsTheOrderOfKeys()
{
    const QByteArray Section = "[Beta]\nDriver = " + TTempODBCEnv::sqliteDriverPath().toUtf8()
                             + "\nDescription = About Beta\nDatabase = /tmp/Beta.db\nTimeout = 1000\n";
    TTempODBCEnv::writeFile(FEnv->userIni(), "[ODBC Data Sources]\nAlpha = SQLite3\nBeta = SQLite3\n"
                                             "Gamma = SQLite3\n\n[Alpha]\nDriver = SQLite3\n\n"
                                                 + Section + "\n[Gamma]\nDriver = SQLite3\n");
    const QStringList Before = SectionLines(FEnv->userIni(), QStringLiteral("Beta"));
    QCOMPARE(Before.size(), 4);
    MakeFrame();
    RunRemove(QStringLiteral("Beta"));
    QVERIFY(SectionLines(FEnv->userIni(), QStringLiteral("Beta")).isEmpty());

    FStack->undo();
    QCOMPARE(SectionLines(FEnv->userIni(), QStringLiteral("Beta")), Before);
    QCOMPARE(ListedNames(), (QStringList{"Alpha", "Beta", "Gamma"}));
    FStack->redo();
    QVERIFY(SectionLines(FEnv->userIni(), QStringLiteral("Beta")).isEmpty());
    FStack->undo();
    QCOMPARE(SectionLines(FEnv->userIni(), QStringLiteral("Beta")), Before);
}

// A step changes its own row and leaves the others, the selection and the
// scroll position alone: no reload of the page.
void TestDataSourceHistory::stepChangesOnlyItsRow()
{
    QStringList Names;
    for (int Number = 0; Number < 60; ++Number)
        Names.append(NumberedName(Number));
    WriteThroughInstaller(Names);
    MakeFrame();
    QTreeWidgetItem *Untouched = FFrame->Grid()->topLevelItem(40);
    FFrame->Grid()->scrollToItem(FFrame->Grid()->topLevelItem(45));
    SelectRow(NumberedName(44));
    const int Scroll = FFrame->Grid()->verticalScrollBar()->value();
    QVERIFY(Scroll > 0);
    RunConfigure(NumberedName(44), QStringLiteral("Changed"));
    QCOMPARE(FFrame->Grid()->topLevelItem(40), Untouched);
    QCOMPARE(FFrame->GetDSN(), NumberedName(44));
    QCOMPARE(FFrame->GetDescription(), QStringLiteral("Changed"));
    QCOMPARE(FFrame->Grid()->verticalScrollBar()->value(), Scroll);

    RunRemove(NumberedName(44));
    QCOMPARE(FFrame->GetCount(), 59);
    QVERIFY(!ListedNames().contains(NumberedName(44)));
    QCOMPARE(FFrame->Grid()->topLevelItem(40), Untouched);
    QCOMPARE(FFrame->Grid()->verticalScrollBar()->value(), Scroll);
    FStack->undo();
    QCOMPARE(ListedNames().indexOf(NumberedName(44)), 44);
    QCOMPARE(FFrame->Grid()->topLevelItem(40), Untouched);
}

// Another program changes the data source while its editor is open: nothing
// is reloaded under the editor, and on OK the user is asked before that
// change is written over.
void TestDataSourceHistory::changeUnderTheEditorIsToldOnOK_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("saved over it") << true;
    QTest::newRow("kept") << false;
}

void TestDataSourceHistory::changeUnderTheEditorIsToldOnOK()
{
    QFETCH(bool, overwrite);
    WriteThroughInstaller({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    MakeFrame();
    SelectRow(QStringLiteral("Beta"));
    QByteArray Elsewhere = TTempODBCEnv::readFile(FEnv->userIni());
    Elsewhere.replace("/tmp/Beta.db", "/tmp/Moved.db");
    TMessageRecorder Recorder;
    Recorder.Answers = {overwrite ? QMessageBox::Yes : QMessageBox::No};
    int CountUnderEditor = -1;
    OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Editor) {
        WriteElsewhere(FEnv->userIni(), Elsewhere, true);
        QTest::qWait(3 * TDataSourceFrame::FileSettleMilliseconds);
        CountUnderEditor = FFrame->GetCount();
        TypeInto(Editor->findChild<QLineEdit *>(QStringLiteral("edDescription")), QStringLiteral("Mine"));
        QTest::mouseClick(Editor->buOK(), Qt::LeftButton);
        if (!overwrite) {
            // Back in the editor: the user keeps the other program's change.
            OnNextModal<TDataSourceEditor>([](TDataSourceEditor *Again) { Again->reject(); });
        }
    });
    TModalGuard Guard;
    QTest::mouseClick(FFrame->ConfigureButton(), Qt::LeftButton);

    QCOMPARE(CountUnderEditor, 2);
    QCOMPARE(Recorder.Shown.size(), 1);
    QVERIFY(Recorder.Shown.first().Text.contains(QStringLiteral("another program")));
    const TIniSection Beta = ReadSection(FEnv->userIni(), QStringLiteral("Beta"));
    QCOMPARE(ValueOf(Beta, QStringLiteral("Description")),
             overwrite ? QStringLiteral("Mine") : QStringLiteral("About Beta"));
    QCOMPARE(ValueOf(Beta, QStringLiteral("Database")),
             overwrite ? QStringLiteral("/tmp/Beta.db") : QStringLiteral("/tmp/Moved.db"));
}

void TestDataSourceHistory::undoAsksBeforeWritingOverAChangeMadeElsewhere_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("remove, then written anew elsewhere, kept") << "remove" << false;
    QTest::newRow("remove, then written anew elsewhere, overwritten") << "remove" << true;
    QTest::newRow("configure, then a key added elsewhere, kept") << "configure" << false;
    QTest::newRow("configure, then a key added elsewhere, overwritten") << "configure" << true;
}

void TestDataSourceHistory::undoAsksBeforeWritingOverAChangeMadeElsewhere()
{
    QFETCH(QString, step);
    QFETCH(bool, overwrite);
    WriteThroughInstaller({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    MakeFrame();
    const QStringList BetaBefore = SectionLines(FEnv->userIni(), QStringLiteral("Beta"));
    if (step == QLatin1String("remove"))
        RunRemove(QStringLiteral("Beta"));
    else
        RunConfigure(QStringLiteral("Beta"), QStringLiteral("Changed"));
    QCOMPARE(FStack->count(), 1);
    // Another program: a new Beta of its own, or a key added to Beta.
    QByteArray Elsewhere = TTempODBCEnv::readFile(FEnv->userIni());
    if (step == QLatin1String("remove"))
        Elsewhere += "\n[Beta]\nDriver = " + TTempODBCEnv::sqliteDriverPath().toUtf8() + "\nDatabase = /tmp/Other.db\n";
    else
        Elsewhere.replace("Description = Changed", "Description = Changed\nAddedElsewhere = 1");
    WriteElsewhere(FEnv->userIni(), Elsewhere, true);

    TMessageRecorder Recorder;
    Recorder.Answers = {overwrite ? QMessageBox::Yes : QMessageBox::No};
    FStack->undo();
    QCOMPARE(Recorder.Shown.size(), 1);
    QVERIFY2(Recorder.Shown.first().Text.contains(QStringLiteral("\"Beta\" was changed")),
             qPrintable(Recorder.Shown.first().Text));
    if (overwrite) {
        QCOMPARE(SectionLines(FEnv->userIni(), QStringLiteral("Beta")), BetaBefore);
        QCOMPARE(FStack->count(), 1);
        return;
    }
    QCOMPARE(TTempODBCEnv::readFile(FEnv->userIni()), Elsewhere);
    QCOMPARE(FStack->count(), 0);
    QVERIFY(!FStack->canRedo());
}

QTEST_MAIN(TestDataSourceHistory)
#include "tst_datasourcehistory.moc"
