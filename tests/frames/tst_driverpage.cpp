#include "DebianOdbcinst.h"
#include "DialogFixture.h"
#include "IniSection.h"
#include "MessageRecorder.h"
#include "ScopedDataService.h"
#include "TempODBCEnv.h"
#include "TestSupport.h"
#include "app/DriverRegistrationCommand.h"
#include "dataservice/DSDriverCheck.h"
#include "dataservice/DSDrivers.h"
#include "configfiles/ConfigFiles.h"
#include "dataservice/DataServiceRelease.h"
#include "dialogs/ConnectionTestProgress.h"
#include "dialogs/DriverEditor.h"
#include "frames/DriverListFrame.h"
#include "frames/FileWatch.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QTest>
#include <QTreeWidget>

// The Drivers page over the real iODBC, starting from the odbcinst.ini that
// Debian's libsqliteodbc and odbc-postgresql packages write: sections with
// bare library names and no [ODBC Drivers] list, which iODBC lists nothing of.

namespace {

const QString OdbcFolder = TTempODBCEnv::driverFolder() + QLatin1Char('/');

QStringList Column(const TDriverListFrame &Frame, int Index)
{
    QStringList Texts;
    for (int I = 0; I < Frame.GetCount(); ++I)
        Texts << Frame.Grid()->topLevelItem(I)->text(Index);
    return Texts;
}

int RowOf(const TDriverListFrame &Frame, const QString &Name)
{
    return Column(Frame, 0).indexOf(Name);
}

// Debian's file with one more driver, registered, as another program adds it.
QByteArray WithElsewhere()
{
    return DebianOdbcinst + "\n[ODBC Drivers]\nElsewhere = Installed\n\n[Elsewhere]\nDriver = "
         + TTempODBCEnv::sqliteDriverPath().toUtf8() + "\n";
}

QImage IconImage(const QIcon &Icon)
{
    return Icon.pixmap(16, 16).toImage();
}

QImage StandardIconImage(QStyle::StandardPixmap Which)
{
    return IconImage(QApplication::style()->standardIcon(Which));
}

QString Value(const QString &File, const QString &Section, const QString &Key)
{
    return TestSupport::ValueOf(TestSupport::ReadSection(File, Section), Key);
}

}   // namespace

class TestDriverPage : public QObject
{
    Q_OBJECT

private slots:
    void init() { TDataService::SetConnectionTestProgramForTesting(QStringLiteral(CONNECTION_TEST_PROGRAM)); }

    // Debian's sections are listed, greyed and marked "Not registered"
    // after the registered drivers, with the reason in a tooltip.
    void listsTheSectionsIODBCDoesNotList();

    // Register shows the full paths it will write, then writes them and the
    // [ODBC Drivers] line, and keeps every other key; answered No, nothing
    // is written.
    void registerWritesFullPathsAfterConfirmation();

    // Register All registers what can work and names what it skips with the
    // reason: SQLite's library is not installed, PostgreSQL Unicode is built
    // for unixODBC's 2-byte wide characters.
    void registerAllSkipsWhatCannotWork();
    void registerOnASkippedRowAsksWithTheReason();

    // The command line registers the same way, one line per driver, and
    // only a failure is an error.
    void commandLineRegistersTheDrivers_data();
    void commandLineRegistersTheDrivers();

    // The page follows both odbcinst.ini files, and Refresh reads it again.
    void pageFollowsChangesMadeElsewhere_data();
    void pageFollowsChangesMadeElsewhere();
    void changeDuringAnActionIsReadAfterIt();
    void refreshReadsThePageAgain_data();
    void refreshReadsThePageAgain();

    // Add writes the section and the [ODBC Drivers] line into the chosen
    // file; Configure writes only the changed key; Remove names the data
    // sources that use the driver, and leaves nothing behind.
    void addConfigureRemoveThroughThePage();

    // What cannot be written is refused before anything is written.
    void refusesWhatTheFileCannotHold_data();
    void refusesWhatTheFileCannotHold();

    // Check: the real drivers and fixture libraries, loaded in the child.
    void checkTellsHowADriverFares_data();
    void checkTellsHowADriverFares();
    // A library whose constructor never returns: the page's Check shows the
    // progress box with Cancel that Test Connection has, and Cancel ends the
    // check at once, the row's status as it was.
    void checkOfAHangingLibraryCanBeCancelled();
    // --register-drivers skips, with the reason, a section whose name iODBC
    // cannot hold as a key of [ODBC Drivers] ("=" in it), one whose header
    // it reads only in part ("[Bad]Name]" is [Bad] to iODBC), a text file
    // and a 32-bit library; the file keeps them as they were. A header
    // iODBC would cut stops every write to its file.
    void registeringSkipsWhatIODBCCannotHold_data();
    void registeringSkipsWhatIODBCCannotHold();
    // Add... with a library that cannot work with iODBC (a text file named
    // .so) asks, with the check's reason, before anything is written.
    void addingALibraryThatCannotWorkAsks_data();
    void addingALibraryThatCannotWorkAsks();

    // From an empty page to a registered SQLite3 driver and a data source
    // that connects, without touching a file by hand.
    void fromEmptyPageToAWorkingDataSource();
};

void TestDriverPage::listsTheSectionsIODBCDoesNotList()
{
    TTempODBCEnv Env;
    TTempODBCEnv::writeFile(Env.systemInstIni(), DebianOdbcinst);
    TestSupport::TScopedDataService Service;
    TDriverListFrame Frame(nullptr);
    Frame.Init();
    QCOMPARE(Column(Frame, 0), (QStringList{"PostgreSQL ANSI", "PostgreSQL Unicode", "SQLite", "SQLite3"}));
    QCOMPARE(Column(Frame, 3), QStringList(4, "Not registered"));
    QVERIFY(DataService->Drivers.empty());
    const QTreeWidgetItem *Row = Frame.Grid()->topLevelItem(3);
    QVERIFY(Row->toolTip(0).contains("ODBC Drivers"));
    QCOMPARE(Row->foreground(0).color(), Frame.Grid()->palette().color(QPalette::Disabled, QPalette::Text));
    Frame.SetItemIndex(3);
    QVERIFY(!Frame.SelectedIsRegistered());

    // Once one is registered (by hand here) it is listed normally, first.
    Env.registerSQLiteDriver("Registered");
    Frame.Init();
    QCOMPARE(Column(Frame, 0).first(), QString("Registered"));
    QCOMPARE(Column(Frame, 3).first(), QString());
}

void TestDriverPage::registerWritesFullPathsAfterConfirmation()
{
    TTempODBCEnv Env;
    TTempODBCEnv::writeFile(Env.systemInstIni(), DebianOdbcinst);
    TestSupport::TScopedDataService Service;
    TestSupport::TMessageRecorder Messages;
    TDriverListFrame Frame(nullptr);
    Frame.Init();
    Frame.SetItemIndex(RowOf(Frame, "SQLite3"));

    Messages.Answers = {QMessageBox::No};
    Frame.RegisterSelected();
    QCOMPARE(TTempODBCEnv::readFile(Env.systemInstIni()), DebianOdbcinst);
    QCOMPARE(Messages.Shown.size(), 1);
    QVERIFY(Messages.Shown[0].Text.contains(OdbcFolder + "libsqlite3odbc.so"));

    Messages.Answers = {QMessageBox::Yes};
    Frame.SetItemIndex(RowOf(Frame, "SQLite3"));
    Frame.RegisterSelected();
    const QString File = Env.systemInstIni();
    QCOMPARE(Value(File, "SQLite3", "Driver"), OdbcFolder + "libsqlite3odbc.so");
    QCOMPARE(Value(File, "SQLite3", "Setup"), OdbcFolder + "libsqlite3odbc.so");
    QCOMPARE(Value(File, "SQLite3", "Description"), QString("SQLite3 ODBC Driver"));
    QCOMPARE(Value(File, "SQLite3", "UsageCount"), QString("1"));
    QCOMPARE(Value(File, "ODBC Drivers", "SQLite3"), QString("Installed"));
    QCOMPARE(Value(File, "PostgreSQL ANSI", "Driver"), QString("psqlodbca.so"));
    QCOMPARE(Value(File, "SQLite", "Driver"), QString("libsqliteodbc.so"));
    QCOMPARE(ConfigBackup::BackupsOf(File).size(), 1);
    // Listed by iODBC now, as a registered driver.
    QCOMPARE(Column(Frame, 0).first(), QString("SQLite3"));
    Frame.SetItemIndex(0);
    QVERIFY(Frame.SelectedIsRegistered());
}

void TestDriverPage::registerAllSkipsWhatCannotWork()
{
    TTempODBCEnv Env;
    TTempODBCEnv::writeFile(Env.systemInstIni(), DebianOdbcinst);
    TestSupport::TScopedDataService Service;
    TestSupport::TMessageRecorder Messages;
    Messages.Answers = {QMessageBox::Yes};
    TDriverListFrame Frame(nullptr);
    Frame.Init();
    Frame.RegisterAll();
    QCOMPARE(Messages.Shown.size(), 1);
    const QString Question = Messages.Shown[0].Text;
    QVERIFY2(Question.contains("SQLite: library libsqliteodbc.so not found"), qPrintable(Question));
    QVERIFY(Question.contains("PostgreSQL Unicode: Built for 2-byte wide characters: use psqlodbca.so"));
    QVERIFY(Question.contains("setup library libodbcpsqlS.so not found"));
    // What is skipped is named after what is written, never among it.
    QVERIFY(Question.indexOf("Skipped") > Question.indexOf(OdbcFolder + "libsqlite3odbc.so"));
    QVERIFY(!Question.contains(OdbcFolder + "psqlodbcw.so"));
    const QString File = Env.systemInstIni();
    QCOMPARE(Value(File, "PostgreSQL ANSI", "Driver"), OdbcFolder + "psqlodbca.so");
    // A setup library that is not there is left as the package wrote it.
    QCOMPARE(Value(File, "PostgreSQL ANSI", "Setup"), QString("libodbcpsqlS.so"));
    QCOMPARE(Value(File, "ODBC Drivers", "SQLite"), QString());
    QCOMPARE(Value(File, "ODBC Drivers", "PostgreSQL Unicode"), QString());
    QCOMPARE(Value(File, "PostgreSQL Unicode", "Driver"), QString("psqlodbcw.so"));
    QCOMPARE(Column(Frame, 0), (QStringList{"PostgreSQL ANSI", "SQLite3", "PostgreSQL Unicode", "SQLite"}));
    QCOMPARE(Column(Frame, 3).mid(2), QStringList(2, "Not registered"));
}

// Register on a skipped row asks with the reason: No writes nothing, Yes
// registers it on purpose. A row without a library cannot be registered at
// all and says why.
void TestDriverPage::registerOnASkippedRowAsksWithTheReason()
{
    TTempODBCEnv Env;
    TTempODBCEnv::writeFile(Env.systemInstIni(), DebianOdbcinst);
    TestSupport::TScopedDataService Service;
    TestSupport::TMessageRecorder Messages;
    TDriverListFrame Frame(nullptr);
    Frame.Init();

    Frame.SetItemIndex(RowOf(Frame, "PostgreSQL Unicode"));
    Messages.Answers = {QMessageBox::No};
    Frame.RegisterSelected();
    QCOMPARE(Messages.Shown.size(), 1);
    QCOMPARE(Messages.Shown[0].Icon, QMessageBox::Question);
    QVERIFY2(Messages.Shown[0].Text.startsWith("PostgreSQL Unicode: Built for 2-byte wide characters: use "
                                               "psqlodbca.so.\n\nIt cannot work with iODBC"),
             qPrintable(Messages.Shown[0].Text));
    QVERIFY(Messages.Shown[0].Text.contains(OdbcFolder + "psqlodbcw.so"));
    QCOMPARE(TTempODBCEnv::readFile(Env.systemInstIni()), DebianOdbcinst);

    Messages.Answers = {QMessageBox::Yes};
    Frame.SetItemIndex(RowOf(Frame, "PostgreSQL Unicode"));
    Frame.RegisterSelected();
    QCOMPARE(Value(Env.systemInstIni(), "ODBC Drivers", "PostgreSQL Unicode"), QString("Installed"));
    QCOMPARE(Value(Env.systemInstIni(), "PostgreSQL Unicode", "Driver"), OdbcFolder + "psqlodbcw.so");
    QCOMPARE(Column(Frame, 0).first(), QString("PostgreSQL Unicode"));
    // The selection follows the driver to its new place.
    QCOMPARE(Frame.GetDriverName(), QString("PostgreSQL Unicode"));
    QVERIFY(Frame.SelectedIsRegistered());

    const QByteArray Before = TTempODBCEnv::readFile(Env.systemInstIni());
    Frame.SetItemIndex(RowOf(Frame, "SQLite"));
    Messages.Shown.clear();
    Frame.RegisterSelected();
    QCOMPARE(Messages.Shown.size(), 1);
    QCOMPARE(Messages.Shown[0].Icon, QMessageBox::Critical);
    QVERIFY2(Messages.Shown[0].Text.contains("SQLite: library libsqliteodbc.so not found"),
             qPrintable(Messages.Shown[0].Text));
    QCOMPARE(TTempODBCEnv::readFile(Env.systemInstIni()), Before);
}

// With or without a per-user odbcinst.ini (without one iODBC answers the
// user mode from the system file, and its sections are still the system's),
// and with names forced: a faulty driver forced is registered, a missing
// library or an unknown name is an error.
void TestDriverPage::commandLineRegistersTheDrivers_data()
{
    QTest::addColumn<bool>("userFile");
    QTest::addColumn<QStringList>("force");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<QStringList>("err");
    const QString PgAnsi = "registered: PostgreSQL ANSI: Driver = " + OdbcFolder
                         + "psqlodbca.so (setup library libodbcpsqlS.so not found; Setup left as it is)";
    const QString PgUnicodeSkipped = "skipped: PostgreSQL Unicode: Built for 2-byte wide characters: use psqlodbca.so";
    const QString SQLiteSkipped = "skipped: SQLite: library libsqliteodbc.so not found in " + OdbcFolder.chopped(1);
    const QString SQLite3 = "registered: SQLite3: Driver = " + OdbcFolder + "libsqlite3odbc.so, Setup = " + OdbcFolder
                          + "libsqlite3odbc.so";
    const QStringList Usual{PgAnsi, PgUnicodeSkipped, SQLiteSkipped, SQLite3};
    QTest::newRow("empty user file") << true << QStringList() << 0 << Usual << QStringList();
    QTest::newRow("no user file") << false << QStringList() << 0 << Usual << QStringList();
    QTest::newRow("PostgreSQL Unicode forced")
        << true << QStringList{"postgresql unicode"} << 0
        << QStringList{PgAnsi,
                       "registered: PostgreSQL Unicode: Driver = " + OdbcFolder
                           + "psqlodbcw.so (setup library libodbcpsqlS.so not found; Setup left as it is; forced "
                             "although: Built for 2-byte wide characters: use psqlodbca.so)",
                       SQLiteSkipped, SQLite3}
        << QStringList();
    QTest::newRow("missing library forced")
        << true << QStringList{"SQLite"} << 1 << QStringList{PgAnsi, PgUnicodeSkipped, SQLite3}
        << QStringList{"error: SQLite: cannot be registered even when forced: library libsqliteodbc.so not found in "
                       + OdbcFolder.chopped(1)};
    QTest::newRow("unknown name forced")
        << true << QStringList{"Nothing"} << 1 << Usual
        << QStringList{"error: Nothing: the system odbcinst.ini has no driver section of that name"};
}

void TestDriverPage::commandLineRegistersTheDrivers()
{
    QFETCH(bool, userFile);
    QFETCH(QStringList, force);
    QFETCH(int, exitCode);
    QFETCH(QStringList, out);
    QFETCH(QStringList, err);
    TTempODBCEnv Env;
    TTempODBCEnv::writeFile(Env.systemInstIni(), DebianOdbcinst);
    if (!userFile)
        QVERIFY(QFile::remove(Env.userInstIni()));
    QTemporaryFile OutFile;
    QTemporaryFile ErrFile;
    QVERIFY(OutFile.open() && ErrFile.open());
    std::FILE *OutStream = std::fopen(OutFile.fileName().toUtf8().constData(), "w");
    std::FILE *ErrStream = std::fopen(ErrFile.fileName().toUtf8().constData(), "w");
    const int ExitCode = RunDriverRegistration(clSystem, force, OutStream, ErrStream);
    std::fclose(OutStream);
    std::fclose(ErrStream);
    const QStringList OutLines = QString::fromUtf8(OutFile.readAll()).split('\n', Qt::SkipEmptyParts);
    const QStringList ErrLines = QString::fromUtf8(ErrFile.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(ExitCode, exitCode);
    QCOMPARE(OutLines.size(), out.size());
    for (int I = 0; I < out.size(); ++I)
        QVERIFY2(OutLines[I].startsWith(out[I]), qPrintable(OutLines[I] + "\n" + out[I]));
    QCOMPARE(ErrLines.size(), err.size());
    for (int I = 0; I < err.size(); ++I)
        QVERIFY2(ErrLines[I].startsWith(err[I]), qPrintable(ErrLines[I]));
    QCOMPARE(Value(Env.systemInstIni(), "ODBC Drivers", "SQLite3"), QString("Installed"));
    QCOMPARE(Value(Env.systemInstIni(), "SQLite3", "Driver"), OdbcFolder + "libsqlite3odbc.so");
    QCOMPARE(Value(Env.systemInstIni(), "ODBC Drivers", "SQLite"), QString());
    QCOMPARE(Value(Env.systemInstIni(), "ODBC Drivers", "PostgreSQL Unicode"),
             force.contains("postgresql unicode") ? QString("Installed") : QString());
    // The user file had nothing to register and was left as it was.
    QCOMPARE(QFile::exists(Env.userInstIni()), userFile);
    QCOMPARE(Value(Env.userInstIni(), "ODBC Drivers", "SQLite3"), QString());
}

// Another program changes an odbcinst.ini: the program's own command line,
// a write through the installer, a new user file where there was none, a
// new file renamed over the old one (after which the watch still holds). The
// page reads the files again within a moment and keeps its selection.
void TestDriverPage::pageFollowsChangesMadeElsewhere_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("command line") << "command line";
    QTest::newRow("write through the installer") << "installer";
    QTest::newRow("user file created") << "user file";
    QTest::newRow("replaced by rename, twice") << "rename";
}

void TestDriverPage::pageFollowsChangesMadeElsewhere()
{
    QFETCH(QString, change);
    TTempODBCEnv Env;
    TTempODBCEnv::writeFile(Env.systemInstIni(), DebianOdbcinst);
    QVERIFY(QFile::remove(Env.userInstIni()));
    TestSupport::TScopedDataService Service;
    TDriverListFrame Frame(nullptr);
    Frame.Init();
    QSignalSpy Reloaded(&Frame, &TDriverListFrame::ReloadedAfterExternalChange);
    Frame.SetItemIndex(RowOf(Frame, "SQLite3"));
    QVERIFY(!Frame.SelectedIsRegistered());

    QStringList Expected{"SQLite3", "PostgreSQL ANSI", "PostgreSQL Unicode", "SQLite"};
    if (change == "command line") {
        QProcess Admin;
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.remove("DISPLAY");
        Environment.remove("QT_QPA_PLATFORM");
        Admin.setProcessEnvironment(Environment);
        Admin.start(QUORIN_ADMIN_PROGRAM, {"--register-drivers"});
        QVERIFY(Admin.waitForFinished(30000));
        QCOMPARE(Admin.exitCode(), 0);
        Expected = QStringList{"PostgreSQL ANSI", "SQLite3", "PostgreSQL Unicode", "SQLite"};
    } else if (change == "installer") {
        TDataService Other;
        QVERIFY(Other.RegisterDriver(Other.PlanRegistration("SQLite3", clSystem), false).Written);
        Other.Release();
    } else if (change == "user file") {
        TTempODBCEnv::writeFile(Env.userInstIni(), "[ODBC Drivers]\nMine = Installed\n\n[Mine]\nDriver = "
                                                       + TTempODBCEnv::sqliteDriverPath().toUtf8() + "\n");
        Expected = QStringList{"Mine", "PostgreSQL ANSI", "PostgreSQL Unicode", "SQLite", "SQLite3"};
    } else {
        QByteArray Renamed = DebianOdbcinst + "\n[ODBC Drivers]\nSQLite3 = Installed\n";
        Renamed.replace("Driver=libsqlite3odbc.so", "Driver=" + TTempODBCEnv::sqliteDriverPath().toUtf8());
        TTempODBCEnv::writeFile(Env.systemInstIni() + ".new", Renamed);
        QVERIFY(QFile::remove(Env.systemInstIni()));
        QVERIFY(QFile::rename(Env.systemInstIni() + ".new", Env.systemInstIni()));
    }
    QTRY_COMPARE_WITH_TIMEOUT(Reloaded.count(), 1, 5000);
    QCOMPARE(Column(Frame, 0), Expected);
    QCOMPARE(Frame.GetDriverName(), QString("SQLite3"));
    if (change == "user file")
        return;
    QVERIFY(Frame.SelectedIsRegistered());

    // The watch holds after the change, the rename included.
    TTempODBCEnv::writeFile(Env.systemInstIni(), DebianOdbcinst);
    QTRY_COMPARE_WITH_TIMEOUT(Reloaded.count(), 2, 5000);
    QCOMPARE(Column(Frame, 0), (QStringList{"PostgreSQL ANSI", "PostgreSQL Unicode", "SQLite", "SQLite3"}));
    QCOMPARE(Frame.GetDriverName(), QString("SQLite3"));
}

// While an action waits for the user, a change is read only after it: the
// rows the open dialog was made for stay where they are.
void TestDriverPage::changeDuringAnActionIsReadAfterIt()
{
    TTempODBCEnv Env;
    TTempODBCEnv::writeFile(Env.systemInstIni(), DebianOdbcinst);
    TestSupport::TScopedDataService Service;
    TestSupport::TMessageRecorder Messages;
    TDriverListFrame Frame(nullptr);
    Frame.Init();
    QSignalSpy Reloaded(&Frame, &TDriverListFrame::ReloadedAfterExternalChange);
    Frame.SetItemIndex(RowOf(Frame, "SQLite3"));
    int RowsDuringQuestion = -1;
    Messages.OnShown = [&](const TMessageRequest &) {
        TTempODBCEnv::writeFile(Env.systemInstIni(), WithElsewhere());
        QTest::qWait(3 * TFileWatch::SettleMilliseconds);
        RowsDuringQuestion = Frame.GetCount();
    };
    Messages.Answers = {QMessageBox::No};
    Frame.RegisterSelected();
    QCOMPARE(RowsDuringQuestion, 4);
    QTRY_COMPARE_WITH_TIMEOUT(Reloaded.count(), 1, 5000);
    QCOMPARE(Column(Frame, 0).first(), QString("Elsewhere"));
    QCOMPARE(Frame.GetDriverName(), QString("SQLite3"));
}

// Refresh, its button, its access key and F5 read the page again at once,
// before the watch would; the selection stays, and the watch then finds
// nothing new to read.
void TestDriverPage::refreshReadsThePageAgain_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("F5") << "F5";
    QTest::newRow("button") << "button";
    QTest::newRow("access key") << "Alt+F";
}

void TestDriverPage::refreshReadsThePageAgain()
{
    QFETCH(QString, how);
    TTempODBCEnv Env;
    TTempODBCEnv::writeFile(Env.systemInstIni(), DebianOdbcinst);
    TestSupport::TScopedDataService Service;
    TDriverListFrame Frame(nullptr);
    Frame.resize(900, 300);
    Frame.show();
    Frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Frame));
    Frame.Init();
    Frame.SetItemIndex(RowOf(Frame, "SQLite"));
    Frame.Grid()->setFocus();
    QSignalSpy Reloaded(&Frame, &TDriverListFrame::ReloadedAfterExternalChange);
    auto *Button = Frame.findChild<QPushButton *>("RefreshButton");
    QVERIFY(Button);
    QCOMPARE(Button->text(), QString("Re&fresh"));
    QVERIFY(Frame.actRefresh()->shortcuts().contains(QKeySequence(Qt::Key_F5)));

    TTempODBCEnv::writeFile(Env.systemInstIni(), WithElsewhere());
    if (how == "F5")
        QTest::keyClick(Frame.Grid(), Qt::Key_F5);
    else if (how == "button")
        QTest::mouseClick(Button, Qt::LeftButton);
    else
        QTest::keyClick(&Frame, Qt::Key_F, Qt::AltModifier);
    // A mnemonic clicks a moment later, as a press would; still before the
    // watch would read the change.
    QTRY_COMPARE_WITH_TIMEOUT(Column(Frame, 0).first(), QString("Elsewhere"), 1000);
    QCOMPARE(Frame.GetDriverName(), QString("SQLite"));
    QTest::qWait(4 * TFileWatch::SettleMilliseconds);
    QCOMPARE(Reloaded.count(), 0);
}

void TestDriverPage::addConfigureRemoveThroughThePage()
{
    TTempODBCEnv Env;
    TTempODBCEnv::writeFile(Env.userIni(), "[ODBC Data Sources]\nmine = My SQLite\n\n[mine]\nDriver = My SQLite\n");
    TTempODBCEnv::writeFile(Env.systemIni(), "[ODBC Data Sources]\nshared = My SQLite\nother = X\n\n"
                                             "[shared]\nDriver = My SQLite\n\n[other]\nDriver = X\n");
    TestSupport::TScopedDataService Service;
    TestSupport::TMessageRecorder Messages;
    TDriverListFrame Frame(nullptr);
    Frame.Init();

    TestSupport::OnNextModal<TDriverEditor>([](TDriverEditor *Editor) {
        Editor->edName()->setText("My SQLite");
        Editor->cbLocation()->setCurrentIndex(1);   // the user file
        Editor->edDriver()->setText(TTempODBCEnv::sqliteDriverPath());
        Editor->Grid()->insertRow(0);
        Editor->Grid()->setItem(0, 0, new QTableWidgetItem("DriverODBCVer"));
        Editor->Grid()->setItem(0, 1, new QTableWidgetItem("03.00"));
        Editor->buOK()->click();
    });
    Frame.actAddRecord()->trigger();
    const QString User = Env.userInstIni();
    QCOMPARE(Value(User, "My SQLite", "Driver"), TTempODBCEnv::sqliteDriverPath());
    QCOMPARE(Value(User, "My SQLite", "DriverODBCVer"), QString("03.00"));
    QCOMPARE(Value(User, "ODBC Drivers", "My SQLite"), QString("Installed"));
    QCOMPARE(Column(Frame, 0), QStringList{"My SQLite"});
    QCOMPARE(Column(Frame, 1), QStringList{"03.00"});

    // Configure: one key changed, one added; the rest of the file as it was.
    const QByteArray Before = TTempODBCEnv::readFile(User);
    Frame.SetItemIndex(0);
    TestSupport::waitForIdle();
    bool Opened = false;
    TestSupport::OnNextModal<TDriverEditor>([&Opened](TDriverEditor *Editor) {
        Opened = true;
        QVERIFY(Editor->edName()->isReadOnly());
        Editor->Grid()->item(0, 1)->setText("03.51");
        Editor->edSetup()->setText(FIXTURE_NO_CONFIGDSN_LIB);
        Editor->buOK()->click();
    });
    Frame.actConfigureRecord()->trigger();
    QVERIFY(Opened);
    QCOMPARE(Value(User, "My SQLite", "DriverODBCVer"), QString("03.51"));
    QCOMPARE(Value(User, "My SQLite", "Setup"), QString(FIXTURE_NO_CONFIGDSN_LIB));
    QCOMPARE(Value(User, "My SQLite", "Driver"), TTempODBCEnv::sqliteDriverPath());
    QCOMPARE(ConfigBackup::BackupsOf(User).size(), 2);
    QCOMPARE(ConfigBackup::BackupsOf(User).first().isEmpty(), false);
    QVERIFY(TTempODBCEnv::readFile(ConfigBackup::BackupsOf(User).first()) == Before);

    // Remove: the question names both data sources; No keeps the driver.
    Frame.SetItemIndex(0);
    TestSupport::waitForIdle();
    Messages.Answers = {QMessageBox::No};
    Frame.actRemoveRecord()->trigger();
    QCOMPARE(Messages.Shown.size(), 1);
    QVERIFY(Messages.Shown[0].Text.contains("mine (user)"));
    QVERIFY(Messages.Shown[0].Text.contains("shared (system)"));
    QVERIFY(!Messages.Shown[0].Text.contains("other"));
    QCOMPARE(Value(User, "ODBC Drivers", "My SQLite"), QString("Installed"));
    Messages.Answers = {QMessageBox::Yes};
    Frame.SetItemIndex(0);
    TestSupport::waitForIdle();
    Frame.actRemoveRecord()->trigger();
    QVERIFY(TestSupport::ReadSection(User, "My SQLite").isEmpty());
    QCOMPARE(Value(User, "ODBC Drivers", "My SQLite"), QString());
    QCOMPARE(Frame.GetCount(), 0);
}

void TestDriverPage::refusesWhatTheFileCannotHold_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Keyword");
    QTest::addColumn<QString>("Value");
    QTest::addColumn<QString>("Message");
    QTest::newRow("bracket in name") << "Bad]Name"
                                     << "K"
                                     << "v"
                                     << "cannot be written";
    QTest::newRow("equals in name") << "A=B"
                                    << "K"
                                    << "v"
                                    << "cannot be written";
    QTest::newRow("line break in name") << "A\nDriver=x"
                                        << "K"
                                        << "v"
                                        << "control character";
    QTest::newRow("reserved section") << "ODBC Drivers"
                                      << "K"
                                      << "v"
                                      << "holds no driver";
    QTest::newRow("line break in value") << "Good"
                                         << "K"
                                         << "a\nDriver=/evil.so"
                                         << "control character";
    QTest::newRow("comment keyword") << "Good"
                                     << ";K"
                                     << "v"
                                     << "keyword";
    QTest::newRow("section keyword") << "Good"
                                     << "[K"
                                     << "v"
                                     << "new section";
    // iODBC reads " #" and " ;" as the start of a comment: cut on reading.
    QTest::newRow("comment in a value") << "Good"
                                        << "PWD"
                                        << "abc #123"
                                        << "comment";
    QTest::newRow("comment in the name") << "Driver #2"
                                         << "K"
                                         << "v"
                                         << "comment";
}

void TestDriverPage::refusesWhatTheFileCannotHold()
{
    QFETCH(QString, Name);
    QFETCH(QString, Keyword);
    QFETCH(QString, Value);
    QFETCH(QString, Message);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver("Existing");
    const QByteArray Before = TTempODBCEnv::readFile(Env.systemInstIni());
    TestSupport::TScopedDataService Service;
    TestSupport::TMessageRecorder Messages;
    TDriverListFrame Frame(nullptr);
    Frame.Init();
    TestSupport::OnNextModal<TDriverEditor>([&](TDriverEditor *Editor) {
        Editor->edName()->setText(Name);
        Editor->edDriver()->setText(TTempODBCEnv::sqliteDriverPath());
        Editor->Grid()->insertRow(0);
        Editor->Grid()->setItem(0, 0, new QTableWidgetItem(Keyword));
        Editor->Grid()->setItem(0, 1, new QTableWidgetItem(Value));
        Editor->buOK()->click();
        QVERIFY(Editor->isVisible());   // refused: the dialog stays
        Editor->reject();
    });
    Frame.actAddRecord()->trigger();
    QCOMPARE(Messages.Shown.size(), 1);
    QVERIFY2(Messages.Shown[0].Text.contains(Message), qPrintable(Messages.Shown[0].Text));
    QCOMPARE(TTempODBCEnv::readFile(Env.systemInstIni()), Before);

    // The service refuses the same on its own, and a name already there.
    TDriverSection Section;
    Section.Name = Name;
    Section.Params = {"Driver=" + TTempODBCEnv::sqliteDriverPath(), Keyword + "=" + Value};
    QVERIFY(!WithRelease([&] { return DataService->AddDriver(Section); }));
    Section.Name = "Existing";
    Section.Params = {"Driver=" + TTempODBCEnv::sqliteDriverPath()};
    QVERIFY(!WithRelease([&] { return DataService->AddDriver(Section); }));
    QVERIFY(Messages.Shown.last().Text.contains("already has a driver"));
    QCOMPARE(TTempODBCEnv::readFile(Env.systemInstIni()), Before);
}

void TestDriverPage::checkTellsHowADriverFares_data()
{
    QTest::addColumn<QString>("Library");
    QTest::addColumn<QString>("Setup");
    QTest::addColumn<int>("State");
    QTest::addColumn<QString>("Text");
    QTest::addColumn<QString>("Detail");
    QTest::newRow("SQLite3") << OdbcFolder + "libsqlite3odbc.so" << QString() << int(TDriverState::OK) << "OK"
                             << "Loads; exports SQLDriverConnect";
    QTest::newRow("PostgreSQL ANSI") << OdbcFolder + "psqlodbca.so" << QString() << int(TDriverState::OK) << "OK"
                                     << QString();
    QTest::newRow("PostgreSQL Unicode") << OdbcFolder + "psqlodbcw.so" << QString() << int(TDriverState::WrongWideSize)
                                        << "Built for 2-byte wide characters: use psqlodbca.so"
                                        << "linked against unixODBC";
    QTest::newRow("bare name found") << "libsqlite3odbc.so" << QString() << int(TDriverState::OK) << "OK"
                                     << "libsqlite3odbc.so is a bare file name, found as " + OdbcFolder;
    QTest::newRow("missing file") << "/nonexistent/libnothing.so" << QString() << int(TDriverState::LibraryNotFound)
                                  << "Library not found"
                                  << "/nonexistent/libnothing.so does not exist.";
    QTest::newRow("not a library") << FIXTURE_NOT_A_LIBRARY << QString() << int(TDriverState::NotLoadable)
                                   << "Cannot be loaded: " << QString();
    QTest::newRow("no entry points") << FIXTURE_NO_CONFIGDSN_LIB << QString() << int(TDriverState::NotADriver)
                                     << "Not an ODBC driver: no connect entry points" << QString();
    QTest::newRow("crashes in its constructor")
        << FIXTURE_CRASHING_CONSTRUCTOR_LIB << QString() << int(TDriverState::NotLoadable)
        << "Cannot be loaded: it crashed while loading (signal 11, SIGSEGV)" << QString();
    // No setup dialog is how most Linux drivers come: the driver is OK and
    // the details say why there is no dialog.
    QTest::newRow("setup library missing")
        << OdbcFolder + "libsqlite3odbc.so"
        << "libodbcpsqlS.so" << int(TDriverState::SetupProblem) << "OK (no setup dialog)"
        << "Setup library libodbcpsqlS.so not found: data sources are "
           "configured in the generic editor.";
    QTest::newRow("setup without ConfigDSNW") << OdbcFolder + "libsqlite3odbc.so" << OdbcFolder + "libsqlite3odbc.so"
                                              << int(TDriverState::SetupProblem) << "OK (no setup dialog)"
                                              << "Setup library " + OdbcFolder
                                                     + "libsqlite3odbc.so exports no "
                                                       "ConfigDSNW: data sources are configured in the generic editor.";
    QTest::newRow("no setup library") << OdbcFolder + "libsqlite3odbc.so" << QString() << int(TDriverState::OK)
                                      << "OK (no setup dialog)"
                                      << "No setup library: data sources are configured in the generic editor.";
    QTest::newRow("setup with ConfigDSNW")
        << OdbcFolder + "libsqlite3odbc.so" << FIXTURE_SETUP_LIB << int(TDriverState::OK) << "OK"
        << QString("Setup library %1 exports ConfigDSNW").arg(FIXTURE_SETUP_LIB);
    // Without its child program nothing can be told: not a fault.
    QTest::newRow("check program missing")
        << OdbcFolder + "libsqlite3odbc.so" << QString() << int(TDriverState::NotChecked) << "Not checked"
        << "The check program /nonexistent/checker is missing.";
}

void TestDriverPage::checkTellsHowADriverFares()
{
    QFETCH(QString, Library);
    QFETCH(QString, Setup);
    QFETCH(int, State);
    QFETCH(QString, Text);
    QFETCH(QString, Detail);
    TODBCDriver Driver;
    Driver.Name = "D";
    Driver.FileName = Library;
    Driver.SetupFileName = Setup;
    const QString Program = QString(QTest::currentDataTag()) == "check program missing"
                              ? QStringLiteral("/nonexistent/checker")
                              : QStringLiteral(CONNECTION_TEST_PROGRAM);
    const TDriverCheck Check = CheckDriver(Driver, Program);
    QVERIFY2(Check.Text.startsWith(Text), qPrintable(Check.Text + "\n" + Check.Details.join('\n')));
    QCOMPARE(int(Check.State), State);
    QVERIFY(!Check.Details.isEmpty());
    if (!Detail.isEmpty())
        QVERIFY2(Check.Details.join('\n').contains(Detail), qPrintable(Check.Details.join('\n')));
    // A fault is what stops the driver; a missing setup dialog does not.
    const QList<int> Faults{int(TDriverState::LibraryNotFound), int(TDriverState::NotLoadable),
                            int(TDriverState::NotADriver), int(TDriverState::WrongWideSize)};
    QCOMPARE(Check.IsFault(), Faults.contains(State));
    // The library alone is judged the same, whatever its setup library.
    const TDriverCheck LibraryOnly = CheckDriverLibrary(Driver, Program);
    QCOMPARE(LibraryOnly.IsFault(), Check.IsFault());
    if (Check.IsFault())
        QCOMPARE(LibraryOnly.Text, Check.Text);
}

void TestDriverPage::checkOfAHangingLibraryCanBeCancelled()
{
    TTempODBCEnv Env;
    Env.registerDriver("Hangs", FIXTURE_CRASHING_CONSTRUCTOR_LIB);
    TestSupport::TScopedEnv Hang("QUORIN_FIXTURE_HANG_ON_LOAD", "1");
    TestSupport::TScopedDataService Service;
    TestSupport::TMessageRecorder Messages;
    TDriverListFrame Frame(nullptr);
    Frame.resize(800, 300);
    Frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Frame));
    Frame.Init();
    Frame.SetItemIndex(RowOf(Frame, "Hangs"));
    const QString StatusBefore = Frame.GetStatus();
    QString Shown;
    TestSupport::OnNextModal<TConnectionTestProgress>(
        [&](TConnectionTestProgress *Progress) {
            Shown = Progress->findChild<QLabel *>("laDriver")->text();
            QTest::mouseClick(Progress->buCancel(), Qt::LeftButton);
        },
        5000);
    TestSupport::TModalGuard Guard;
    QElapsedTimer Clock;
    Clock.start();
    Frame.actCheck()->trigger();
    QVERIFY2(Clock.elapsed() < 5000, qPrintable(QString::number(Clock.elapsed())));
    QVERIFY2(Shown.contains("Hangs"), qPrintable(Shown));
    QCOMPARE(Frame.GetStatus(), StatusBefore);
    QVERIFY(Messages.Shown.isEmpty());
}

void TestDriverPage::registeringSkipsWhatIODBCCannotHold_data()
{
    QTest::addColumn<bool>("cutHeader");
    QTest::newRow("every header whole to iODBC") << false;
    QTest::newRow("a header iODBC would cut") << true;
}

void TestDriverPage::registeringSkipsWhatIODBCCannotHold()
{
    QFETCH(bool, cutHeader);
    TTempODBCEnv Env;
    const QByteArray Sqlite = TTempODBCEnv::sqliteDriverPath().toUtf8();
    // The ELF header of a 32-bit x86 library: the loader refuses it on its
    // class, before reading any further (no 32-bit compiler here).
    QByteArray Elf32("\x7f"
                     "ELF\x01\x01\x01",
                     7);
    Elf32 += QByteArray(9, '\0') + QByteArray("\x03\x00\x03\x00\x01\x00\x00\x00", 8);
    Elf32 += QByteArray(64 - Elf32.size(), '\0');
    const QString Bits32 = Env.path() + "/libbits32.so";
    TTempODBCEnv::writeFile(Bits32, Elf32);
    const QByteArray File = "[Equals=Name]\nDriver = " + Sqlite + "\n\n"
                          + (cutHeader ? "[Bad]Name]\nDriver = " + Sqlite + "\n\n" : QByteArray())
                          + "[Text]\nDriver = " + FIXTURE_NOT_A_LIBRARY + "\n\n[Bits32]\nDriver = " + Bits32.toUtf8()
                          + "\n\n[Good]\nDriver = " + Sqlite + "\n";
    TTempODBCEnv::writeFile(Env.systemInstIni(), File);
    QTemporaryFile OutFile;
    QTemporaryFile ErrFile;
    QVERIFY(OutFile.open() && ErrFile.open());
    std::FILE *OutStream = std::fopen(OutFile.fileName().toUtf8().constData(), "w");
    std::FILE *ErrStream = std::fopen(ErrFile.fileName().toUtf8().constData(), "w");
    const int ExitCode = RunDriverRegistration(clSystem, {}, OutStream, ErrStream);
    std::fclose(OutStream);
    std::fclose(ErrStream);
    QStringList Out = QString::fromUtf8(OutFile.readAll()).split('\n', Qt::SkipEmptyParts);
    const QString Err = QString::fromUtf8(ErrFile.readAll());
    QCOMPARE(Out.size(), 4);
    QVERIFY2(Out.takeFirst().startsWith("skipped: Equals=Name: The driver name \"Equals=Name\" cannot be written"),
             qPrintable(Out.join('\n')));
    if (cutHeader)
        QVERIFY2(Out.takeFirst().startsWith("skipped: Bad: the header of [Bad]"), qPrintable(Out.join('\n')));
    QVERIFY2(Out.takeFirst().startsWith("skipped: Text: Cannot be loaded"), qPrintable(Out.join('\n')));
    const QString Bits32Line = Out.takeFirst();
    QVERIFY2(Bits32Line.startsWith("skipped: Bits32: Cannot be loaded") && Bits32Line.contains("ELFCLASS32"),
             qPrintable(Bits32Line));
    if (cutHeader) {
        // Any write through iODBC sets out the whole file again, which would
        // cut [Bad]Name]: nothing is written, and the error names the line.
        QCOMPARE(ExitCode, 1);
        QVERIFY(Out.isEmpty());
        QVERIFY2(Err.startsWith("error: Good: ") && Err.contains("\"[Bad]Name]\""), qPrintable(Err));
        QCOMPARE(TTempODBCEnv::readFile(Env.systemInstIni()), File);
        return;
    }
    QCOMPARE(ExitCode, 0);
    QVERIFY2(Out.takeFirst().startsWith("registered: Good"), qPrintable(Err));
    QVERIFY2(TTempODBCEnv::readFile(Env.systemInstIni()).contains("[Equals=Name]"),
             TTempODBCEnv::readFile(Env.systemInstIni()).constData());
    QCOMPARE(TestSupport::SectionLines(Env.systemInstIni(), "ODBC Drivers"), QStringList{"Good=Installed"});
}

void TestDriverPage::addingALibraryThatCannotWorkAsks_data()
{
    QTest::addColumn<bool>("agreed");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

void TestDriverPage::addingALibraryThatCannotWorkAsks()
{
    QFETCH(bool, agreed);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver("Existing");
    const QByteArray Before = TTempODBCEnv::readFile(Env.systemInstIni());
    TestSupport::TScopedDataService Service;
    TestSupport::TMessageRecorder Messages;
    Messages.Answers = {agreed ? QMessageBox::Yes : QMessageBox::No};
    TDriverListFrame Frame(nullptr);
    Frame.Init();
    TestSupport::OnNextModal<TDriverEditor>([&](TDriverEditor *Editor) {
        Editor->edName()->setText("Text");
        Editor->edDriver()->setText(FIXTURE_NOT_A_LIBRARY);
        Editor->buOK()->click();
    });
    TestSupport::TModalGuard Guard;
    Frame.actAddRecord()->trigger();
    QCOMPARE(Messages.Shown.size(), 1);
    QVERIFY2(Messages.Shown[0].Text.contains("\"Text\" cannot work with iODBC: Cannot be loaded"),
             qPrintable(Messages.Shown[0].Text));
    if (!agreed) {
        QCOMPARE(TTempODBCEnv::readFile(Env.systemInstIni()), Before);
        return;
    }
    QCOMPARE(Value(Env.systemInstIni(), "ODBC Drivers", "Text"), QString("Installed"));
}

void TestDriverPage::fromEmptyPageToAWorkingDataSource()
{
    TTempODBCEnv Env;
    TTempODBCEnv::writeFile(Env.systemInstIni(), DebianOdbcinst);
    TestSupport::TScopedDataService Service;
    TestSupport::TMessageRecorder Messages;
    TDriverListFrame Frame(nullptr);
    Frame.resize(800, 300);
    Frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Frame));
    Frame.Init();
    QVERIFY(DataService->Drivers.empty());

    // Register through the button, as a user would.
    Frame.SetItemIndex(RowOf(Frame, "SQLite3"));
    TestSupport::waitForIdle();
    QVERIFY(Frame.actRegister()->isEnabled());
    Messages.Answers = {QMessageBox::Yes};
    Frame.actRegister()->trigger();
    Frame.SetItemIndex(RowOf(Frame, "SQLite3"));
    QVERIFY(Frame.SelectedIsRegistered());
    Frame.actCheck()->trigger();
    // The page's own check: the setup library is the driver itself, which
    // has no ConfigDSNW; the driver works, so it carries the mark of a
    // working driver, and the details say there is no setup dialog.
    QCOMPARE(Frame.GetStatus(), QString("OK (no setup dialog)"));
    const QTreeWidgetItem *Row = Frame.Grid()->currentItem();
    QCOMPARE(IconImage(Row->icon(3)), StandardIconImage(QStyle::SP_DialogApplyButton));
    QVERIFY(IconImage(Row->icon(3)) != StandardIconImage(QStyle::SP_MessageBoxWarning));
    QVERIFY2(Row->toolTip(3).contains("Setup library " + OdbcFolder + "libsqlite3odbc.so exports no ConfigDSNW"),
             qPrintable(Row->toolTip(3)));
    Messages.Shown.clear();
    Frame.ShowCheckDetails();
    QCOMPARE(Messages.Shown.size(), 1);
    QCOMPARE(Messages.Shown[0].Icon, QMessageBox::Information);
    QVERIFY(Messages.Shown[0].Text.contains("exports no ConfigDSNW"));

    // A data source on the registered driver connects.
    TDataSourceName DataSource;
    DataSource.Name = "e2e";
    DataSource.DriverName = "SQLite3";
    DataSource.Params << "Database=" + Env.path() + "/e2e.db";
    QVERIFY(WithRelease([&] { return DataService->TestConnection(DataSource); }));
}

QTEST_MAIN(TestDriverPage)
#include "tst_driverpage.moc"
