/*
 * Tests how the program treats damaged ODBC configuration files. Each test builds a temporary
 * iODBC world, damages one of its four ini files in a chosen way, and then checks the result.
 * Child processes run the probe's "pages" command or the admin program's --check-configuration
 * under a time limit, and their standard output lines are compared page by page or file by file.
 * The repair and restore tests drive TDamagedFilePanel in this process: a polling timer answers
 * its modal dialogs and a message hook catches its message boxes. The probe then runs again to
 * confirm that iODBC lists the data sources.
 */
#include "app/QuorinApplication.h"
#include "configfiles/ConfigFileRepair.h"
#include "dataservice/DSClasses.h"
#include "frames/DamagedFilePanel.h"
#include "odbc/ODBCPlatform.h"
#include "widgets/MessageDialog.h"

#include "AsUser.h"
#include "TempODBCEnv.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

using TestSupport::TScopedEnv;

namespace {

// Long enough for a slow machine, far shorter than the hang it catches.
constexpr int ChildTimeLimitMs = 30000;

// Outcome of one child run. ExitCode stays -1 when the child timed out or did not exit normally.
// Lines holds only the non-empty lines of standard output, in order.
struct TChildRun
{
    // False when the time limit passed; the other fields then keep their defaults.
    bool Finished = false;
    int ExitCode = -1;
    QStringList Lines;
};

// Runs Program in a child with this process's environment; a child that
// does not finish in time is killed and reported as not finished.
TChildRun RunChild(const QString &Program, const QStringList &Arguments,
                   const QProcessEnvironment &Environment = QProcessEnvironment::systemEnvironment())
{
    QProcess Child;
    Child.setProcessEnvironment(Environment);
    Child.start(Program, Arguments);
    TChildRun Run;
    // waitForFinished also returns false when the process never started, so a program that failed
    // to launch reads as not finished too.
    Run.Finished = Child.waitForFinished(ChildTimeLimitMs);
    if (!Run.Finished) {
        // The child is killed and reaped here, so it does not outlive the test; any output it had
        // written is dropped.
        Child.kill();
        Child.waitForFinished();
        return Run;
    }
    // A crash maps to -1, so comparisons with exit codes 0 or 1 fail for it instead of reading
    // whatever exitCode holds.
    Run.ExitCode = Child.exitStatus() == QProcess::NormalExit ? Child.exitCode() : -1;
    // Output is read only after exit. Splitting on '\n' leaves an empty piece after the final
    // newline, and the empty check drops it along with any blank line.
    for (const QByteArray &Line : Child.readAllStandardOutput().split('\n'))
        if (!Line.isEmpty())
            Run.Lines << QString::fromUtf8(Line);
    return Run;
}

// The probe prints one line per page in the order User DSN, System DSN, Drivers, each as "Page:
// shown", e.g. "User DSN: rows: Mine,Second".
TChildRun RunPages()
{
    return RunChild(QStringLiteral(QUORIN_APP_PROBE), {QStringLiteral("pages")});
}

// A world with one data source in each odbc.ini and the SQLite3 driver.
void FillWorld(TTempODBCEnv &Env)
{
    // Registering the driver gives the Drivers page the "rows: SQLite3" that the tests expect
    // whenever odbcinst.ini is sound.
    Env.registerSQLiteDriver();
    // The user file names two sources, so a sound User DSN page reads "rows: Mine,Second"; Second
    // has no Database key.
    TTempODBCEnv::writeFile(Env.userIni(), "[ODBC Data Sources]\nMine = SQLite3\nSecond = SQLite3\n\n"
                                           "[Mine]\nDriver = SQLite3\nDatabase = /tmp/mine.db\n\n"
                                           "[Second]\nDriver = SQLite3\n");
    // Shared is the only source here, so a sound System DSN page reads "rows: Shared".
    TTempODBCEnv::writeFile(Env.systemIni(), "[ODBC Data Sources]\nShared = SQLite3\n\n[Shared]\nDriver = SQLite3\n");
}

// Maps a test row's role to an ini path. Any role other than user, system or userinst, including
// an empty one, gives the system odbcinst.ini.
QString PathOf(TTempODBCEnv &Env, const QString &Role)
{
    if (Role == "user")
        return Env.userIni();
    if (Role == "system")
        return Env.systemIni();
    if (Role == "userinst")
        return Env.userInstIni();
    return Env.systemInstIni();
}

// Damages the file at Path in one of three ways. Any other How, such as "missing" or an empty
// string, leaves the file as it is.
void Damage(const QString &Path, const QString &How)
{
    if (How == "nul") {
        QByteArray Content = TTempODBCEnv::readFile(Path);
        // One NUL goes in the middle, so the file still starts and ends as readable ini text; for
        // a 100-byte file it lands at offset 50.
        Content.insert(Content.size() / 2, '\0');
        TTempODBCEnv::writeFile(Path, Content);
    } else if (How == "zeros") {
        // Replaces the whole file with 4096 NUL bytes, which the checks report as "4,096" NUL
        // bytes starting at offset 0.
        TTempODBCEnv::writeFile(Path, QByteArray(4096, '\0'));
    } else if (How == "folder") {
        // The file is removed first, because mkdir cannot create a folder at a path where a file
        // still exists.
        QFile::remove(Path);
        QDir().mkdir(Path);
    }
}

// Answers the next modal dialog with Answer once it is up.
void AnswerNextDialog(QObject *Context, std::function<void(QDialog &)> Answer)
{
    // The timer is a child of Context, so it is deleted along with Context even if no dialog ever
    // appears.
    auto *Poll = new QTimer(Context);
    QObject::connect(Poll, &QTimer::timeout, Context, [Poll, Answer] {
        // The caller is blocked inside the call that opens the dialog, and the timer keeps firing
        // in the modal dialog's event loop. Until a QDialog is the active modal widget, each tick
        // just returns.
        auto *Dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!Dialog)
            return;
        // Stopping before Answer runs keeps a later tick from answering again. deleteLater defers
        // the deletion because the timer is still delivering this timeout.
        Poll->stop();
        Poll->deleteLater();
        Answer(*Dialog);
    });
    // Polls every 10 ms.
    Poll->start(10);
}

}   // namespace

class TestDamagedFiles : public QObject
{
    Q_OBJECT

private slots:
    // The real start-up in a child with a time limit: a page whose file is
    // damaged names the file and the fault in place of its list, the other
    // pages list as before, and the child ends, so iODBC never read the file.
    void pagesSayWhichFileAndWhy_data();
    void pagesSayWhichFileAndWhy();

    // As an ordinary user, an odbc.ini the user may not read shows why on its
    // page instead of an empty list.
    void unreadableFileIsNamedForAnOrdinaryUser();

    // --check-configuration prints one line per file and exits 1 on damage,
    // with no window and no display.
    void commandLineCheck_data();
    void commandLineCheck();

    // Repair shows the result before writing; afterwards iODBC lists every
    // data source of the file again.
    void repairFromThePanelLetsIODBCReadTheFileAgain();

    // Restore offers the newest sound backup, writes it in place, keeps the
    // damaged file, and iODBC lists the backup's data sources.
    void restoreFromThePanelPutsTheBackupBack();
};

// Each row names the file to damage and how. Then it gives, for each page, either "damaged",
// meaning the page must report the damage, or the exact text that follows the page name. Last
// comes the reason text expected after the file's path.
void TestDamagedFiles::pagesSayWhichFileAndWhy_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("userPage");
    QTest::addColumn<QString>("systemPage");
    QTest::addColumn<QString>("driverPage");
    QTest::addColumn<QString>("why");

    const QString Damaged = QStringLiteral("damaged");
    const QString Nul = QStringLiteral("holds NUL bytes at offset");
    // Damage to one odbc.ini affects only its own page; the other odbc.ini and the drivers still
    // list.
    QTest::newRow("NUL byte in the user file") << "user"
                                               << "nul" << Damaged << "rows: Shared"
                                               << "rows: SQLite3" << Nul;
    QTest::newRow("NUL byte in the system file") << "system"
                                                 << "nul"
                                                 << "rows: Mine,Second" << Damaged << "rows: SQLite3" << Nul;
    // Damage to either odbcinst.ini is expected to turn all three pages into damage reports.
    QTest::newRow("NUL byte in the user odbcinst.ini") << "userinst"
                                                       << "nul" << Damaged << Damaged << Damaged << Nul;
    QTest::newRow("NUL byte in the system odbcinst.ini") << "systeminst"
                                                         << "nul" << Damaged << Damaged << Damaged << Nul;
    QTest::newRow("a user file of NUL bytes only") << "user"
                                                   << "zeros" << Damaged << "rows: Shared"
                                                   << "rows: SQLite3"
                                                   << "holds nothing but NUL bytes (4,096 bytes)";
    QTest::newRow("a folder in place of the user file") << "user"
                                                        << "folder" << Damaged << "rows: Shared"
                                                        << "rows: SQLite3"
                                                        << "is a folder, not a file";
}

void TestDamagedFiles::pagesSayWhichFileAndWhy()
{
    QFETCH(QString, role);
    QFETCH(QString, how);
    QFETCH(QString, userPage);
    QFETCH(QString, systemPage);
    QFETCH(QString, driverPage);
    QFETCH(QString, why);
    TTempODBCEnv Env;
    FillWorld(Env);
    // The userinst row first writes a user odbcinst.ini, so there is a file to damage. Its [ODBC
    // Drivers] lists nothing, and its one section names a library path that does not exist.
    if (role == "userinst")
        TTempODBCEnv::writeFile(Env.userInstIni(), "[ODBC Drivers]\n\n[Other]\nDriver = /nowhere.so\n");
    const QString Path = PathOf(Env, role);
    Damage(Path, how);

    const TChildRun Run = RunPages();
    QVERIFY2(Run.Finished, "the program hung: iODBC was given the damaged file");
    QCOMPARE(Run.ExitCode, 0);
    // Exactly three lines, one per page.
    QCOMPARE(Run.Lines.size(), 3);
    const QString Expected[] = {userPage, systemPage, driverPage};
    for (int Page = 0; Page < 3; ++Page) {
        const QString Line = Run.Lines[Page];
        // section(": ", 1) keeps everything after the first ": ". "System DSN: rows: Shared" gives
        // "rows: Shared"; "User DSN: damaged: ~/x ..." gives "damaged: ~/x ...".
        const QString Shown = Line.section(QStringLiteral(": "), 1);
        if (Expected[Page] != "damaged") {
            QCOMPARE(Shown, Expected[Page]);
            continue;
        }
        // Files in the home folder are named from "~".
        const QString Named = Path.startsWith(Env.home() + '/') ? "~" + Path.mid(Env.home().size()) : Path;
        // Only the start is compared, so text after the reason, such as the offset after "at
        // offset", may vary.
        QVERIFY2(Shown.startsWith("damaged: " + Named + ' ' + why), qPrintable(Line));
    }
}

void TestDamagedFiles::unreadableFileIsNamedForAnOrdinaryUser()
{
    if (!CanSwitchUser())
        QSKIP("needs root to start a child as nobody");
    TTempODBCEnv Env;
    FillWorld(Env);
    // Mode 0600 keeps the file open to its owner while the child running as nobody is refused.
    QVERIFY(QFile::setPermissions(Env.userIni(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    // RunProbeAs starts the probe as nobody:nogroup. The expected first line names the full path
    // rather than a "~" form.
    const TProbeRun Run = RunProbeAs(QStringLiteral("nobody"), QStringLiteral("nogroup"), {QStringLiteral("pages")});
    QCOMPARE(Run.ExitCode, 0);
    const QStringList Lines = QString::fromUtf8(Run.Output).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(Lines.size(), 3);
    QCOMPARE(Lines[0], "User DSN: damaged: " + Env.userIni()
                           + " cannot be read (Permission denied); iODBC passes over it without a "
                             "word, so your data sources do not show.");
    QCOMPARE(Lines[1], QStringLiteral("System DSN: rows: Shared"));
    QCOMPARE(Lines[2], QStringLiteral("Drivers: rows: SQLite3"));
}

void TestDamagedFiles::commandLineCheck_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("damagedLine");
    QTest::addColumn<QString>("status");

    QTest::newRow("all sound") << ""
                               << "" << 0 << -1 << "";
    QTest::newRow("NUL byte in the user file") << "user"
                                               << "nul" << 1 << 0 << "DAMAGED: 1 NUL byte(s), the first at offset ";
    QTest::newRow("system file of NUL bytes")
        << "system"
        << "zeros" << 1 << 1 << "DAMAGED: 4,096 NUL byte(s), the first at offset 0";
    QTest::newRow("NUL byte in the user odbcinst.ini") << "userinst"
                                                       << "zeros" << 1 << 2 << "DAMAGED: 4,096 NUL";
    QTest::newRow("folder in place of odbcinst.ini") << "systeminst"
                                                     << "folder" << 1 << 3 << "DAMAGED: a folder, not a file";
    // A missing file is not damage: the exit code is 0, and its line reports that it is read as
    // empty instead of plain OK.
    QTest::newRow("missing user file") << "user"
                                       << "missing" << 0 << 0 << "OK (missing; read as empty)";
}

void TestDamagedFiles::commandLineCheck()
{
    QFETCH(QString, role);
    QFETCH(QString, how);
    QFETCH(int, exitCode);
    QFETCH(int, damagedLine);
    QFETCH(QString, status);
    TTempODBCEnv Env;
    FillWorld(Env);
    // "missing" deletes the file instead of damaging it. An empty role, as in the all-sound row,
    // touches nothing.
    if (how == "missing")
        QFile::remove(PathOf(Env, role));
    else if (!role.isEmpty())
        Damage(PathOf(Env, role), how);

    // With the platform and display variables gone, the child has no display to open a window on,
    // so a passing run shows the check works without a GUI.
    QProcessEnvironment NoDisplay = QProcessEnvironment::systemEnvironment();
    NoDisplay.remove(QStringLiteral("QT_QPA_PLATFORM"));
    NoDisplay.remove(QStringLiteral("DISPLAY"));
    NoDisplay.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const TChildRun Run =
        RunChild(QStringLiteral(QUORIN_ADMIN_PROGRAM), {QStringLiteral("--check-configuration")}, NoDisplay);
    QVERIFY(Run.Finished);
    QCOMPARE(Run.ExitCode, exitCode);
    // Output lines come in this fixed order, each as "role: path: status".
    const QString Roles[] = {"user odbc.ini", "system odbc.ini", "user odbcinst.ini", "system odbcinst.ini"};
    // A missing user file is named where iODBC would create it: ODBCINI.
    const QString Files[] = {Env.userIni(), Env.systemIni(), Env.userInstIni(), Env.systemInstIni()};
    QCOMPARE(Run.Lines.size(), 4);
    for (int Line = 0; Line < 4; ++Line) {
        const QString Prefix = Roles[Line] + ": " + Files[Line] + ": ";
        QVERIFY2(Run.Lines[Line].startsWith(Prefix), qPrintable(Run.Lines[Line]));
        const QString Shown = Run.Lines[Line].mid(Prefix.size());
        if (Line == damagedLine)
            QVERIFY2(Shown.startsWith(status), qPrintable(Shown));
        else
            QCOMPARE(Shown, QStringLiteral("OK"));
    }
}

void TestDamagedFiles::repairFromThePanelLetsIODBCReadTheFileAgain()
{
    TTempODBCEnv Env;
    // Points XDG_STATE_HOME at a state folder inside the temporary tree.
    TScopedEnv State("XDG_STATE_HOME", (Env.path() + "/state").toUtf8());
    FillWorld(Env);
    // The sound text is saved before the damage. Both the preview and the repaired file must equal
    // it exactly, so here repair amounts to dropping the one inserted NUL.
    const QByteArray Sound = TTempODBCEnv::readFile(Env.userIni());
    Damage(Env.userIni(), "nul");
    // Precondition: with the damage in place, the User DSN line shows no rows.
    QVERIFY(!RunPages().Lines.value(0).contains("rows"));

    TDataService Service;
    TDamagedFilePanel Panel(nullptr);
    // Only damage that touches the user data sources is handed to the panel; exactly one file is
    // expected, the user odbc.ini.
    Panel.SetDamagedFiles(Service.DamagedFiles(TCataloguePart::UserDataSources));
    QCOMPARE(Panel.DamagedFiles().size(), std::size_t(1));
    QSignalSpy Replaced(&Panel, &TDamagedFilePanel::FileReplaced);
    QList<TMessageRequest> Shown;
    const TBoxReports Reports;
    // The hook records each message instead of showing a box and answers Ok; the previous hook is
    // restored once Repair returns.
    const TMessageHook Previous = SetMessageHook([&](const TMessageRequest &Request) {
        Shown << Request;
        return QMessageBox::Ok;
    });
    QString Previewed;
    // The dialog is checked and accepted from the poll while Repair is blocked in it; Previewed is
    // compared only after Repair returns.
    AnswerNextDialog(this, [&](QDialog &Dialog) {
        QCOMPARE(Dialog.objectName(), QStringLiteral("RepairPreview"));
        Previewed = Dialog.findChild<QPlainTextEdit *>(QStringLiteral("edRepaired"))->toPlainText();
        // Not written while the preview is up.
        QVERIFY(TTempODBCEnv::readFile(Env.userIni()).contains('\0'));
        Dialog.accept();
    });
    // After acceptance, the assertions below expect the file written, one FileReplaced signal and
    // one message naming the kept copy.
    Panel.Repair(Panel.DamagedFiles().front());
    SetMessageHook(Previous);

    QCOMPARE(Previewed, QString::fromUtf8(Sound));
    QCOMPARE(TTempODBCEnv::readFile(Env.userIni()), Sound);
    QCOMPARE(Replaced.count(), 1);
    QCOMPARE(Shown.size(), 1);
    QVERIFY2(Shown.first().Text.contains("was repaired. The damaged file was kept as"), qPrintable(Shown.first().Text));
    // The copy folder holds exactly one file: the damaged original that was kept.
    QCOMPARE(QDir(DamagedCopyFolder()).entryList(QDir::Files).size(), 1);

    // The repaired file must give iODBC back its full listing on every page.
    const TChildRun Run = RunPages();
    QVERIFY(Run.Finished);
    QCOMPARE(Run.Lines,
             QStringList({"User DSN: rows: Mine,Second", "System DSN: rows: Shared", "Drivers: rows: SQLite3"}));
}

void TestDamagedFiles::restoreFromThePanelPutsTheBackupBack()
{
    TTempODBCEnv Env;
    TScopedEnv State("XDG_STATE_HOME", (Env.path() + "/state").toUtf8());
    FillWorld(Env);
    // The backup folder is created owner-only (0700) before any backup is written into it.
    const QString Folder = ODBCPlatform::BackupFolder();
    QVERIFY(QDir().mkpath(Folder));
    QVERIFY(QFile::setPermissions(Folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QByteArray Old = "[ODBC Data Sources]\nOld = SQLite3\n\n[Old]\nDriver = SQLite3\n";
    // Backups are named after the percent-encoded path of the file they hold, then a dot and a
    // timestamp; per the expected order below, the later timestamp is newer.
    const QString Prefix = Folder + '/' + QString::fromLatin1(QUrl::toPercentEncoding(Env.systemIni())) + '.';
    TTempODBCEnv::writeFile(Prefix + "20240101-000000-000", Old);
    // The newer backup is 8 NUL bytes, so the panel must pass over the newest entry to reach the
    // sound one.
    TTempODBCEnv::writeFile(Prefix + "20250101-000000-000", QByteArray(8, '\0'));
    Damage(Env.systemIni(), "zeros");

    TDataService Service;
    TDamagedFilePanel Panel(nullptr);
    // Only damage that touches the system data sources is handed to the panel; exactly one file,
    // the system odbc.ini.
    Panel.SetDamagedFiles(Service.DamagedFiles(TCataloguePart::SystemDataSources));
    QCOMPARE(Panel.DamagedFiles().size(), std::size_t(1));
    const TBoxReports Reports;
    const TMessageHook Previous = SetMessageHook([](const TMessageRequest &) { return QMessageBox::Ok; });
    QStringList Offered;
    AnswerNextDialog(this, [&](QDialog &Dialog) {
        auto *List = Dialog.findChild<QListWidget *>(QStringLiteral("lbBackups"));
        for (int Row = 0; Row < List->count(); ++Row)
            Offered << List->item(Row)->text().section(QStringLiteral("  "), 1);
        Dialog.accept();
    });
    Panel.RestoreBackup(Panel.DamagedFiles().front());
    SetMessageHook(Previous);

    // Newest first; the damaged newer one is listed but the sound one is chosen.
    QCOMPARE(Offered, QStringList({"8 bytes  (damaged too)", QString("%1 bytes").arg(Old.size())}));
    // The sound backup's bytes now stand in the system file.
    QCOMPARE(TTempODBCEnv::readFile(Env.systemIni()), Old);
    const QStringList Kept = QDir(DamagedCopyFolder()).entryList(QDir::Files);
    QCOMPARE(Kept.size(), 1);
    // The kept copy is the damaged file byte for byte, 4096 NUL bytes.
    QCOMPARE(TTempODBCEnv::readFile(DamagedCopyFolder() + '/' + Kept.first()), QByteArray(4096, '\0'));
    const TChildRun Run = RunPages();
    // Only the System DSN line is checked; it lists the backup's single source.
    QCOMPARE(Run.Lines.value(1), QStringLiteral("System DSN: rows: Old"));
}

int main(int argc, char *argv[])
{
    // The application object must exist before the test object, because the tests build widgets
    // and dialogs.
    TQuorinApplication Application(argc, argv);
    TestDamagedFiles Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "tst_damagedfiles.moc"
