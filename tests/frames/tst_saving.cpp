#include "DataSourcePage.h"
#include "DialogFixture.h"
#include "EditorSteps.h"
#include "IniSection.h"
#include "MessageRecorder.h"
#include "TempODBCEnv.h"
#include "TestSupport.h"
#include "dataservice/DSClasses.h"
#include "configfiles/ConfigFiles.h"
#include "dialogs/DataSourceEditor.h"
#include "frames/DataSourceFrame.h"
#include "odbc/ODBCPlatform.h"
#include "odbc/ODBC_Classes.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <sys/stat.h>
#include <utility>

// What saving a data source does to the file it lives in, over the real
// iODBC: only what the user changed changes, and nothing is lost.

using namespace TestSupport;

namespace {

using TEdit = std::function<void(TDataSourceEditor *)>;

const QString SQLite = QStringLiteral("SQLite3");

void PressOK(TDataSourceEditor *Editor)
{
    TestSupport::waitForIdle();
    QTest::mouseClick(Editor->buOK(), Qt::LeftButton);
}

// The edits of the table's actions, each finished with OK.
TEdit EditFor(const QString &Action)
{
    if (Action == QLatin1String("change"))
        return [](TDataSourceEditor *Editor) {
            EditCell(Editor->Grid(), RowOfKeyword(Editor, QStringLiteral("Timeout")), 1, QStringLiteral("999"));
            PressOK(Editor);
        };
    if (Action == QLatin1String("removekey"))
        return [](TDataSourceEditor *Editor) {
            Editor->Grid()->setCurrentCell(RowOfKeyword(Editor, QStringLiteral("Timeout")), 0);
            // The action is enabled at idle time, once a row is selected.
            TestSupport::waitForIdle();
            Editor->acRemoveParam()->trigger();
            if (RowOfKeyword(Editor, QStringLiteral("Timeout")) >= 0)
                return;   // left open: the guard closes it and the test fails
            PressOK(Editor);
        };
    if (Action == QLatin1String("addkey"))
        return [](TDataSourceEditor *Editor) {
            Editor->acAddParam()->trigger();
            const int Row = Editor->Grid()->rowCount() - 1;
            EditCell(Editor->Grid(), Row, 0, QStringLiteral("Added"));
            EditCell(Editor->Grid(), Row, 1, QStringLiteral("new value"));
            PressOK(Editor);
        };
    if (Action == QLatin1String("rename"))
        return [](TDataSourceEditor *Editor) {
            TypeInto(NameEdit(Editor), QStringLiteral("Revenue"));
            PressOK(Editor);
        };
    return [](TDataSourceEditor *Editor) { PressOK(Editor); };
}

QString CasesFolder()
{
    return QStringLiteral(QUORIN_SAVING_CASES);
}

QByteArray ReadCase(const QString &Name)
{
    QFile File(CasesFolder() + QLatin1Char('/') + Name);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<missing " + Name.toUtf8() + ">");
}

}   // namespace

class TestSaving : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Files as people and other tools write them (comments, CRLF and a byte
    // order mark, duplicate and unlisted sections, indented lines, values
    // holding ; = " { }, non-ASCII text, a 5,000-byte value) under each
    // action: OK without a change leaves the file byte for byte; every other
    // action gives exactly the text iODBC makes of the change alone.
    void eachActionChangesOnlyWhatItSays_data();
    void eachActionChangesOnlyWhatItSays();
    // A value with ";" was quoted on the way back and the driver no longer
    // found its database: after OK it still connects, to the same file.
    void valueWithSemicolonStillConnectsAfterOK();
    // A driver's own dialog writes what it receives: the values reach it as
    // the file holds them, so Configure there keeps them too.
    void setupLibraryReceivesTheValuesAsStored();
    // Every action copies the file first; 20 copies are kept, readable by
    // their owner only.
    void backupsAreTakenCappedAndPrivate();
    // A password in a per-user file others can read: the file becomes 0600
    // and the user is told, once.
    void passwordMakesTheUserFilePrivate();
    // The system file stays readable by all: a password goes there only when
    // the user says so; "No" brings the editor back with the edits.
    void passwordForTheSystemFileIsAskedFirst_data();
    void passwordForTheSystemFileIsAskedFirst();
    // A long name is listed whole, configured with its keys and removed.
    void longNameIsListedConfiguredAndRemoved();
    // A data source another program removed meanwhile: Remove says so
    // instead of reporting success.
    void removingWhatIsGoneIsReported();
    // A program that takes no lock writes the file while OK saves: the user
    // is told, with the file's name, the editor comes back with the edits,
    // and the other program's file is not written over.
    void saveOverwrittenElsewhereIsReported_data();
    void saveOverwrittenElsewhereIsReported();

private:
    TDataSourceFrame *MakeFrame(TODBCConfigLocation Location);
    void SelectRow(const QString &Name);
    void Configure(const QString &Name, const TEdit &Edit);
    QStringList ListedNames() const;

    std::unique_ptr<TTempODBCEnv> FEnv;
    std::unique_ptr<TScopedEnv> FState;
    std::unique_ptr<TDataService> FService;
    std::unique_ptr<QMainWindow> FWindow;
    TDataSourceFrame *FFrame = nullptr;
};

void TestSaving::init()
{
    FEnv = std::make_unique<TTempODBCEnv>();
    FEnv->registerSQLiteDriver(SQLite);
    FState = std::make_unique<TScopedEnv>("XDG_STATE_HOME", (FEnv->path() + "/state").toUtf8());
    FService = std::make_unique<TDataService>();
    DataService = FService.get();
    FWindow = std::make_unique<QMainWindow>();
    FWindow->resize(607, 358);
}

void TestSaving::cleanup()
{
    StopWatchers();
    FFrame = nullptr;
    FWindow.reset();
    DataService = nullptr;
    FService.reset();
    FState.reset();
    FEnv.reset();
}

TDataSourceFrame *TestSaving::MakeFrame(TODBCConfigLocation Location)
{
    FFrame = DataSourcePage::Show(*FWindow, Location);
    return FFrame;
}

QStringList TestSaving::ListedNames() const
{
    return DataSourcePage::ListedNames(*FFrame);
}

void TestSaving::SelectRow(const QString &Name)
{
    DataSourcePage::SelectRow(*FFrame, Name);
}

void TestSaving::Configure(const QString &Name, const TEdit &Edit)
{
    OnNextModal<TDataSourceEditor>(Edit);
    SelectRow(Name);
    QTest::mouseClick(FFrame->ConfigureButton(), Qt::LeftButton);
}

void TestSaving::eachActionChangesOnlyWhatItSays_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("action");
    for (const char *File : {"comments", "crlf-bom", "duplicates", "values"})
        for (const char *Action : {"noop", "change", "removekey", "addkey", "rename", "remove"})
            QTest::addRow("%s, %s", File, Action) << QString::fromLatin1(File) << QString::fromLatin1(Action);
}

void TestSaving::eachActionChangesOnlyWhatItSays()
{
    QFETCH(QString, file);
    QFETCH(QString, action);
    const QByteArray Before = ReadCase(file + QStringLiteral(".ini"));
    TTempODBCEnv::writeFile(FEnv->userIni(), Before);
    MakeFrame(clUser);
    QVERIFY(ListedNames().contains(QStringLiteral("Sales")));
    TModalGuard Guard;
    TMessageRecorder Boxes;
    Boxes.Answers = {QMessageBox::Yes};
    if (action == QLatin1String("remove")) {
        SelectRow(QStringLiteral("Sales"));
        QTest::mouseClick(FFrame->RemoveButton(), Qt::LeftButton);
    } else {
        Configure(QStringLiteral("Sales"), EditFor(action));
    }
    QCOMPARE(Guard.ClosedDialogs(), 0);
    const QByteArray After = TTempODBCEnv::readFile(FEnv->userIni());
    if (action == QLatin1String("noop")) {
        QCOMPARE(After, Before);
        return;
    }
    const QString Expected = file + QLatin1Char('.') + action + QStringLiteral(".expected");
    if (qEnvironmentVariableIsSet("QUORIN_WRITE_EXPECTED"))
        TTempODBCEnv::writeFile(CasesFolder() + QLatin1Char('/') + Expected, After);
    QCOMPARE(QString::fromUtf8(After), QString::fromUtf8(ReadCase(Expected)));
    // Whatever happened, every other data source of the file is still there.
    QVERIFY(
        ListedNames().contains(action == QLatin1String("rename") ? QStringLiteral("Revenue") : QStringLiteral("Sales"))
        != (action == QLatin1String("remove")));
}

void TestSaving::valueWithSemicolonStillConnectsAfterOK()
{
    const QString Database = FEnv->path() + QStringLiteral("/semi;colon.db");
    TTempODBCEnv::writeFile(FEnv->userIni(), "[ODBC Data Sources]\nqq = SQLite3\n\n[qq]\nDriver = SQLite3\n"
                                             "Description = first; with semicolon\nDatabase = "
                                                 + Database.toUtf8() + "\n");
    const QByteArray Before = TTempODBCEnv::readFile(FEnv->userIni());
    MakeFrame(clUser);
    TModalGuard Guard;
    Configure(QStringLiteral("qq"), EditFor(QStringLiteral("noop")));
    QCOMPARE(TTempODBCEnv::readFile(FEnv->userIni()), Before);

    TODBCClient Client;
    Client.InitEnvironment();
    SQLHANDLE Connection = nullptr;
    QVERIFY(!IsODBCError(Client.SQLAllocHandle(SQL_HANDLE_DBC, Client.EnvironmentHandle(), &Connection)));
    const SQLRETURN Connected = Client.SQLDriverConnect(Connection, 0, QStringLiteral("DSN=qq;"));
    QString Message;
    if (IsODBCError(Connected))
        Client.GetErrorMessage(SQL_HANDLE_DBC, Connection, Message);
    QVERIFY2(!IsODBCError(Connected), qPrintable(Message));
    Client.SQLDisconnect(Connection);
    Client.SQLFreeHandle(SQL_HANDLE_DBC, Connection);
    Client.FreeEnvironment();
    // The driver opened the file by the very name the user wrote.
    QVERIFY(QFile::exists(Database));
}

void TestSaving::setupLibraryReceivesTheValuesAsStored()
{
    const QString Driver = QStringLiteral("Fixture Driver");
    FEnv->registerDriver(Driver, TTempODBCEnv::sqliteDriverPath(), QStringLiteral(FIXTURE_SETUP_LIB));
    TTempODBCEnv::writeFile(FEnv->userIni(), "[ODBC Data Sources]\nqq = Fixture Driver\n\n[qq]\n"
                                             "Driver = Fixture Driver\nDatabase = semi;colon.db\n"
                                             "Options = a=b \"q\"\nDescription = first; second\n");
    TScopedEnv Write("QUORIN_FIXTURE_SETUP_WRITE", "1");
    MakeFrame(clUser);
    SelectRow(QStringLiteral("qq"));
    QTest::mouseClick(FFrame->ConfigureButton(), Qt::LeftButton);
    const TIniSection Section = ReadSection(FEnv->userIni(), QStringLiteral("qq"));
    QCOMPARE(ValueOf(Section, QStringLiteral("Database")), QStringLiteral("semi;colon.db"));
    QCOMPARE(ValueOf(Section, QStringLiteral("Options")), QStringLiteral("a=b \"q\""));
    QCOMPARE(ValueOf(Section, QStringLiteral("Description")), QStringLiteral("first; second"));
}

void TestSaving::backupsAreTakenCappedAndPrivate()
{
    TTempODBCEnv::writeFile(FEnv->userIni(), ReadCase(QStringLiteral("comments.ini")));
    MakeFrame(clUser);
    TModalGuard Guard;
    QByteArray BeforeLast;
    for (int Round = 1; Round <= 22; ++Round) {
        BeforeLast = TTempODBCEnv::readFile(FEnv->userIni());
        Configure(QStringLiteral("Sales"), [Round](TDataSourceEditor *Editor) {
            EditCell(Editor->Grid(), RowOfKeyword(Editor, QStringLiteral("Timeout")), 1, QString::number(Round));
            PressOK(Editor);
        });
    }
    QCOMPARE(Guard.ClosedDialogs(), 0);
    const QStringList Copies = ConfigBackup::BackupsOf(FEnv->userIni());
    QCOMPARE(Copies.size(), ConfigBackup::MaxBackupsPerFile);
    QCOMPARE(TTempODBCEnv::readFile(Copies.first()), BeforeLast);
    for (const QString &Copy : Copies)
        QCOMPARE(FileMode(Copy), 0600u);
    QCOMPARE(FileMode(ODBCPlatform::BackupFolder()), 0700u);
    QCOMPARE(QFileInfo(Copies.first()).path(), FEnv->path() + "/state/quorin-odbc-admin/backups");
    // The other file was not touched, so it has no copy.
    QVERIFY(ConfigBackup::BackupsOf(FEnv->systemIni()).isEmpty());
}

void TestSaving::passwordMakesTheUserFilePrivate()
{
    TTempODBCEnv::writeFile(FEnv->userIni(), "[ODBC Data Sources]\nSales = SQLite3\n\n[Sales]\n"
                                             "Driver = SQLite3\nUID = ann\n");
    QVERIFY(QFile::setPermissions(FEnv->userIni(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                       | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    MakeFrame(clUser);
    TModalGuard Guard;
    TMessageRecorder Boxes;
    const TEdit AddPassword = [](TDataSourceEditor *Editor) {
        Editor->acAddParam()->trigger();
        const int Row = Editor->Grid()->rowCount() - 1;
        EditCell(Editor->Grid(), Row, 0, QStringLiteral("PWD"));
        EditCell(Editor->Grid(), Row, 1, QStringLiteral("s3cret"));
        PressOK(Editor);
    };
    Configure(QStringLiteral("Sales"), AddPassword);
    QCOMPARE(FileMode(FEnv->userIni()), 0600u);
    QCOMPARE(Boxes.Shown.size(), 1);
    QVERIFY2(Boxes.Shown.first().Text.contains(QStringLiteral("readable by you only")),
             qPrintable(Boxes.Shown.first().Text));
    QCOMPARE(ValueOf(ReadSection(FEnv->userIni(), QStringLiteral("Sales")), QStringLiteral("PWD")),
             QStringLiteral("s3cret"));

    Configure(QStringLiteral("Sales"), EditFor(QStringLiteral("noop")));
    QCOMPARE(Boxes.Shown.size(), 1);
    QCOMPARE(Guard.ClosedDialogs(), 0);
}

void TestSaving::passwordForTheSystemFileIsAskedFirst_data()
{
    QTest::addColumn<bool>("agree");
    QTest::newRow("yes writes it") << true;
    QTest::newRow("no keeps the edits, writes nothing") << false;
}

void TestSaving::passwordForTheSystemFileIsAskedFirst()
{
    QFETCH(bool, agree);
    TTempODBCEnv::writeFile(FEnv->systemIni(), "[ODBC Data Sources]\nShared = SQLite3\n\n[Shared]\n"
                                               "Driver = SQLite3\n");
    const QByteArray Before = TTempODBCEnv::readFile(FEnv->systemIni());
    MakeFrame(clSystem);
    TModalGuard Guard;
    TMessageRecorder Boxes;
    Boxes.Answers = {agree ? QMessageBox::Yes : QMessageBox::No};
    QString ReopenedPassword;
    Configure(QStringLiteral("Shared"), [&](TDataSourceEditor *Editor) {
        Editor->acAddParam()->trigger();
        const int Row = Editor->Grid()->rowCount() - 1;
        EditCell(Editor->Grid(), Row, 0, QStringLiteral("Password"));
        EditCell(Editor->Grid(), Row, 1, QStringLiteral("t0ken"));
        TestSupport::waitForIdle();
        // Watched for only once this showing is about to end.
        if (!agree)
            OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Again) {
                ReopenedPassword = Again->Grid()->item(RowOfKeyword(Again, QStringLiteral("Password")), 1)->text();
                QTest::mouseClick(Again->buCancel(), Qt::LeftButton);
            });
        QTest::mouseClick(Editor->buOK(), Qt::LeftButton);
    });
    QCOMPARE(Guard.ClosedDialogs(), 0);
    QCOMPARE(Boxes.Shown.size(), 1);
    QCOMPARE(Boxes.Shown.first().Icon, QMessageBox::Question);
    QVERIFY2(Boxes.Shown.first().Text.contains(QStringLiteral("readable by every user")),
             qPrintable(Boxes.Shown.first().Text));
    if (agree) {
        QCOMPARE(ValueOf(ReadSection(FEnv->systemIni(), QStringLiteral("Shared")), QStringLiteral("Password")),
                 QStringLiteral("t0ken"));
    } else {
        QCOMPARE(ReopenedPassword, QStringLiteral("t0ken"));
        QCOMPARE(TTempODBCEnv::readFile(FEnv->systemIni()), Before);
    }
}

void TestSaving::longNameIsListedConfiguredAndRemoved()
{
    const QString Name(300, u'L');
    TTempODBCEnv::writeFile(FEnv->userIni(), "[ODBC Data Sources]\n" + Name.toUtf8() + " = SQLite3\n\n[" + Name.toUtf8()
                                                 + "]\nDriver = SQLite3\nTimeout = 7\n");
    MakeFrame(clUser);
    QCOMPARE(ListedNames(), QStringList{Name});
    TModalGuard Guard;
    QString Shown;
    Configure(Name, [&](TDataSourceEditor *Editor) {
        Shown = Editor->Grid()->item(RowOfKeyword(Editor, QStringLiteral("Timeout")), 1)->text();
        QTest::mouseClick(Editor->buCancel(), Qt::LeftButton);
    });
    QCOMPARE(Shown, QStringLiteral("7"));
    TMessageRecorder Boxes;
    Boxes.Answers = {QMessageBox::Yes};
    SelectRow(Name);
    QTest::mouseClick(FFrame->RemoveButton(), Qt::LeftButton);
    QCOMPARE(Boxes.Shown.size(), 1);   // the question, and no error
    QVERIFY(!HasSection(FEnv->userIni(), Name));
    QVERIFY(ListedNames().isEmpty());
}

void TestSaving::removingWhatIsGoneIsReported()
{
    TTempODBCEnv::writeFile(FEnv->userIni(), "[ODBC Data Sources]\nGone = SQLite3\n\n[Gone]\nDriver = SQLite3\n");
    MakeFrame(clUser);
    // Another program removes it while the page shows it.
    TTempODBCEnv::writeFile(FEnv->userIni(), "[ODBC Data Sources]\n");
    TMessageRecorder Boxes;
    Boxes.Answers = {QMessageBox::Yes};
    SelectRow(QStringLiteral("Gone"));
    QTest::mouseClick(FFrame->RemoveButton(), Qt::LeftButton);
    QCOMPARE(Boxes.Shown.size(), 2);
    QCOMPARE(Boxes.Shown.last().Caption, QStringLiteral("Error"));
    QCOMPARE(Boxes.Shown.last().Text,
             QStringLiteral("The data source \"Gone\" was not found in %1; nothing was removed.").arg(FEnv->userIni()));
}

QTEST_MAIN(TestSaving)
#include "tst_saving.moc"

void TestSaving::saveOverwrittenElsewhereIsReported_data()
{
    QTest::addColumn<QStringList>("changed");   // keys given new values
    QTest::addColumn<QString>("told");
    QTest::newRow("between two writes") << QStringList{"Timeout", "Database"}
                                        << "was changed by another program while this one was changing it";
    QTest::newRow("after the last write") << QStringList{"Timeout"} << "does not read back from";
}

void TestSaving::saveOverwrittenElsewhereIsReported()
{
    QFETCH(QStringList, changed);
    QFETCH(QString, told);
    TTempODBCEnv::writeFile(FEnv->userIni(), "[ODBC Data Sources]\nSales = SQLite3\n\n[Sales]\n"
                                             "Driver = SQLite3\nDatabase = /srv/sales.db\nTimeout = 10\n");
    const QByteArray Other = "[ODBC Data Sources]\nOther = SQLite3\n\n[Other]\nDriver = SQLite3\n";
    bool Overwritten = false;
    FService->SetAfterWriteHookForTesting([&](const QString &File) {
        if (!std::exchange(Overwritten, true))
            TTempODBCEnv::writeFile(File, Other);
    });
    MakeFrame(clUser);
    TModalGuard Guard;
    TMessageRecorder Boxes;
    QStringList Reopened;
    Configure(QStringLiteral("Sales"), [&](TDataSourceEditor *Editor) {
        for (const QString &Key : changed)
            EditCell(Editor->Grid(), RowOfKeyword(Editor, Key), 1, QStringLiteral("new-") + Key);
        TestSupport::waitForIdle();
        // Watched for only once this showing is about to end.
        OnNextModal<TDataSourceEditor>([&](TDataSourceEditor *Again) {
            for (const QString &Key : changed)
                Reopened << Again->Grid()->item(RowOfKeyword(Again, Key), 1)->text();
            QTest::mouseClick(Again->buCancel(), Qt::LeftButton);
        });
        QTest::mouseClick(Editor->buOK(), Qt::LeftButton);
    });
    QCOMPARE(Guard.ClosedDialogs(), 0);
    QVERIFY(Overwritten);
    QCOMPARE(Boxes.Shown.size(), 1);
    QCOMPARE(Boxes.Shown.first().Caption, QStringLiteral("Error"));
    QVERIFY2(Boxes.Shown.first().Text.contains(told) && Boxes.Shown.first().Text.contains(FEnv->userIni()),
             qPrintable(Boxes.Shown.first().Text));
    QStringList Typed;
    for (const QString &Key : changed)
        Typed << QStringLiteral("new-") + Key;
    QCOMPARE(Reopened, Typed);
    QCOMPARE(TTempODBCEnv::readFile(FEnv->userIni()), Other);
}
