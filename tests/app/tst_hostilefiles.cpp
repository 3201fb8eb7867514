#include "AsUser.h"
#include "IniSection.h"
#include "TempODBCEnv.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

// Files and states an adversary (or bad luck) leaves for the real program on
// the real iODBC: FIFOs, devices and huge files where text is expected,
// values and names iODBC reads back as something else, a run killed half-way
// through an import, root run with a user's HOME, a clock set back. None of
// them hangs the program, changes a file in silence or leaves it cut, and
// nothing of root's is left in the user's home.

using namespace TestSupport;

namespace {

const QByteArray UserFile = "[ODBC Data Sources]\nSales = SQLite3\n\n"
                            "[Sales]\nDriver = SQLite3\nDatabase = /srv/sales.db\n";

QProcessEnvironment NoDisplay()
{
    QProcessEnvironment Changes;
    Changes.insert("QT_QPA_PLATFORM", "offscreen");
    return Changes;
}

// Program as root runs it, its memory bounded (a read without end must
// fail, not take the machine), in this test's ODBC world.
TProbeRun RunBounded(const QString &Program, const QStringList &Arguments, const QProcessEnvironment &Changes)
{
    return RunAs(QString(), QString(), QStringLiteral("prlimit"),
                 QStringList{"--as=4000000000", "--", Program} + Arguments, Changes);
}

TProbeRun RunAdmin(const QStringList &Arguments, QProcessEnvironment Changes = NoDisplay())
{
    return RunBounded(QStringLiteral(QUORIN_ADMIN_PROGRAM), Arguments, Changes);
}

// Everything below Root that does not belong to User, relative to Root.
QStringList NotOwnedBy(const QString &Root, const QString &User)
{
    QStringList Found;
    QDirIterator It(Root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Path = It.next();
        if (Owner(Path) != User)
            Found << QDir(Root).relativeFilePath(Path) + " (" + Owner(Path) + ")";
    }
    return Found;
}

QString BackupFolder(const TTempODBCEnv &Env)
{
    return Env.home() + "/.local/state/quorin-odbc-admin/backups";
}

QString CopyPrefix(const QString &File)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(File).absoluteFilePath())) + '.';
}

}   // namespace

class TestHostileFiles : public QObject
{
    Q_OBJECT

private slots:
    // A FIFO, a device, a folder or a file with a NUL byte past its first
    // 64 KB where the program expects a text file: it answers at once with
    // the reason (iODBC would wait for ever on the FIFO, read the device
    // without end, loop for ever on the NUL byte), and changes nothing.
    void hostileFilesNeverHangTheCommandLine_data();
    void hostileFilesNeverHangTheCommandLine();
    // The same files in the File DSN folder when the window starts: it
    // opens, and the page lists each with its reason.
    void hostileFileDataSourcesNeverHangTheWindow_data();
    void hostileFileDataSourcesNeverHangTheWindow();
    // What iODBC would read back as something else is not imported: a value
    // with " #" or " ;" (a comment to iODBC), a name it takes for a comment,
    // a value longer than the program writes. The error names the key or
    // name and never shows the value. A key iODBC writes but the program
    // cannot read back (its name ends in "#", as continuation keys do) is
    // found on reading back and the import taken back, saying so.
    void whatIODBCWouldMisreadIsNotImported_data();
    void whatIODBCWouldMisreadIsNotImported();
    // An import killed half-way (the program and its writer child, SIGKILL)
    // leaves its note in the journal; the next run puts the file back as it
    // was before the import, says so, and keeps how the import left it as a
    // backup copy.
    void importKilledHalfWayIsUndoneByTheNextRun_data();
    void importKilledHalfWayIsUndoneByTheNextRun();
    // Run as root with a user's HOME, a note the user planted in that home
    // (naming the system file and a copy of the user's making) is not taken:
    // root never writes what the user chose into a file of its own.
    void noteOfTheUsersMakingIsNotTakenByRoot();
    // Run as root with a user's HOME (sudo -E): every file and folder the
    // program makes in that home is the user's, the settings Qt writes and
    // a new odbc.ini (with a password, readable by its owner only) among
    // them.
    void rootLeavesNothingOfItsOwnInTheUsersHome();
    // The template --export writes is no more open than the umask allows.
    void exportHonoursTheUmask_data();
    void exportHonoursTheUmask();
    // An ordinary user importing into the system file: refused, and the
    // message says the file was not changed (not that a copy of it is
    // somewhere).
    void refusedSystemImportSaysTheFileIsAsItWas();
    // Copies named by the clock: when it is set back (daylight saving time
    // ends) the newest copy still counts as the newest and is kept; copies
    // named in local time by older releases count as older than all others.
    void backupsSurviveTheClockGoingBack_data();
    void backupsSurviveTheClockGoingBack();
    // An option the mode does not know is a usage error.
    void checkConfigurationRefusesAnUnknownOption();
};

void TestHostileFiles::hostileFilesNeverHangTheCommandLine_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("arguments");   // TARGET: the hostile file
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");   // a part of stdout or stderr
    QTest::newRow("FIFO in the file data source folder")
        << "dsn fifo" << QStringList{"--list", "--file-dsn"} << 0 << "FIFO";
    QTest::newRow("NUL byte after 64 KB of a file data source")
        << "dsn late NUL" << QStringList{"--list", "--file-dsn"} << 0 << "not a text file";
    QTest::newRow("FIFO as the template") << "fifo" << QStringList{"--import", "TARGET"} << 1 << "FIFO";
    QTest::newRow("device as the template") << "device" << QStringList{"--import", "/dev/zero"} << 1 << "device";
    QTest::newRow("folder as the template") << "folder" << QStringList{"--import", "TARGET"} << 1 << "folder";
    QTest::newRow("template larger than 16 MB") << "huge" << QStringList{"--import", "TARGET"} << 1 << "larger than";
}

void TestHostileFiles::hostileFilesNeverHangTheCommandLine()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.userIni(), UserFile);
    const QString Folder = Env.path() + "/dsn";
    QVERIFY(QDir().mkpath(Folder));
    QString Target = Env.path() + "/target";
    if (kind == "dsn fifo" || kind == "fifo") {
        Target = kind == "fifo" ? Target : Folder + "/x.dsn";
        QVERIFY(MakeSpecialFile(Target, "fifo"));
    } else if (kind == "dsn late NUL") {
        TTempODBCEnv::writeFile(Folder + "/x.dsn",
                                "[ODBC]\nDRIVER = SQLite3\n" + QByteArray(70 * 1024, ';') + QByteArray("\0\n", 2));
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(Target));
    } else if (kind == "huge") {
        QFile Huge(Target);
        QVERIFY(Huge.open(QIODevice::WriteOnly) && Huge.resize(17 * 1024 * 1024));
    }
    arguments.replaceInStrings("TARGET", Target);
    QProcessEnvironment Changes = NoDisplay();
    Changes.insert("FILEDSNPATH", Folder);
    QElapsedTimer Clock;
    Clock.start();
    const TProbeRun Run = RunAdmin(arguments, Changes);
    QVERIFY2(Run.ExitCode == exitCode, Run.Errors.constData());
    QVERIFY2((Run.Output + Run.Errors).contains(said.toUtf8()), (Run.Output + Run.Errors).constData());
    QVERIFY(Clock.elapsed() < 20000);
    QCOMPARE(TTempODBCEnv::readFile(Env.userIni()), UserFile);
}

void TestHostileFiles::hostileFileDataSourcesNeverHangTheWindow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    QTest::newRow("FIFO") << "fifo"
                          << "FIFO";
    QTest::newRow("link to a device") << "device"
                                      << "device";
    QTest::newRow("NUL byte after 64 KB") << "late NUL"
                                          << "not a text file";
}

void TestHostileFiles::hostileFileDataSourcesNeverHangTheWindow()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    const QString Folder = Env.path() + "/dsn";
    QVERIFY(QDir().mkpath(Folder));
    const QString Hostile = Folder + "/x.dsn";
    if (kind == "fifo" || kind == "device")
        QVERIFY(MakeSpecialFile(Hostile, kind));
    else
        TTempODBCEnv::writeFile(Hostile,
                                "[ODBC]\nDRIVER = SQLite3\n" + QByteArray(70 * 1024, ';') + QByteArray("\0\n", 2));
    TTempODBCEnv::writeFile(Folder + "/good.dsn", "[ODBC]\nDRIVER = SQLite3\nDatabase = /srv/good.db\n");
    QProcessEnvironment Changes = NoDisplay();
    Changes.insert("FILEDSNPATH", Folder);
    const TProbeRun Run = RunBounded(QStringLiteral(QUORIN_APP_PROBE), {"filedsn"}, Changes);
    QVERIFY2(Run.ExitCode == 0, Run.Errors.constData());
    const QList<QByteArray> Rows = Run.Output.split('\n');
    QCOMPARE(Rows.value(0), QByteArray("good: "));
    QVERIFY2(Rows.value(1).startsWith("x: ") && Rows.value(1).contains(problem.toUtf8()), Run.Output.constData());
}

void TestHostileFiles::whatIODBCWouldMisreadIsNotImported_data()
{
    QTest::addColumn<QByteArray>("templateText");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QByteArray>("secret");   // never in the message
    QTest::newRow("password with a comment") << QByteArray("[New]\nDriver = SQLite3\nPWD = abc #123\n")
                                             << "\"PWD\" holds \";\" or \"#\"" << QByteArray("abc #123");
    QTest::newRow("value with a semicolon comment")
        << QByteArray("[New]\nDriver = SQLite3\nOpt = a ;b\n") << "\"Opt\" holds" << QByteArray("a ;b");
    QTest::newRow("name taken for a comment")
        << QByteArray("[#hash]\nDriver = SQLite3\n") << "\"#hash\"" << QByteArray();
    QTest::newRow("value longer than the program writes")
        << "[New]\nDriver = SQLite3\nBig = " + QByteArray(70000, 'x') + "\n"
        << "65,536 bytes" << QByteArray();
    QTest::newRow("key the program cannot read back")
        << QByteArray("[New]\nDriver = SQLite3\nOpt# = v\n") << "\"New\" was written, but " << QByteArray();
}

void TestHostileFiles::whatIODBCWouldMisreadIsNotImported()
{
    QFETCH(QByteArray, templateText);
    QFETCH(QString, said);
    QFETCH(QByteArray, secret);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.userIni(), UserFile);
    const QString Template = Env.path() + "/template.ini";
    TTempODBCEnv::writeFile(Template, templateText);
    const TProbeRun Run = RunAdmin({"--import", Template});
    QCOMPARE(Run.ExitCode, 1);
    QVERIFY2(Run.Errors.contains(said.toUtf8()), Run.Errors.left(600).constData());
    // Only for what the installer itself refused.
    QVERIFY2(!Run.Errors.contains("The installer refused the write"), Run.Errors.left(600).constData());
    if (!secret.isEmpty())
        QVERIFY(!Run.Errors.contains(secret));
    QCOMPARE(TTempODBCEnv::readFile(Env.userIni()), UserFile);
}

void TestHostileFiles::importKilledHalfWayIsUndoneByTheNextRun_data()
{
    QTest::addColumn<QString>("nextRun");
    QTest::newRow("the command line") << "list";
    QTest::newRow("the window") << "window";
    QTest::newRow("the next import") << "import";
}

void TestHostileFiles::importKilledHalfWayIsUndoneByTheNextRun()
{
    QFETCH(QString, nextRun);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.userIni(), UserFile);
    // Enough data sources that the import is still writing when it is killed.
    QByteArray Text;
    for (int Number = 0; Number < 400; ++Number)
        Text += QStringLiteral("[Imported%1]\nDriver = SQLite3\nDatabase = /srv/%1.db\nServer = s%1\n"
                               "Port = %1\nDescription = number %1\n\n")
                    .arg(Number)
                    .toUtf8();
    const QString Template = Env.path() + "/template.ini";
    TTempODBCEnv::writeFile(Template, Text);

    QProcess Import;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert("QT_QPA_PLATFORM", "offscreen");
    Import.setProcessEnvironment(Environment);
    Import.start(QUORIN_ADMIN_PROGRAM, {"--import", Template});
    QVERIFY(Import.waitForStarted());
    // Killed once its writes have begun to land, long before it is done.
    QDeadlineTimer Deadline(30000);
    while (!Deadline.hasExpired() && TTempODBCEnv::readFile(Env.userIni()).count("[Imported") < 3)
        QThread::msleep(2);
    QCOMPARE(::kill(pid_t(Import.processId()), SIGKILL), 0);
    QVERIFY(Import.waitForFinished());
    QThread::msleep(200);   // the writer child follows its parent
    const QByteArray Cut = TTempODBCEnv::readFile(Env.userIni());
    QVERIFY(Cut != UserFile);
    QVERIFY(Cut.count("[Imported") < 400);

    TProbeRun Next;
    const QString Other = Env.path() + "/other.ini";
    TTempODBCEnv::writeFile(Other, "[Other]\nDriver = SQLite3\n");
    if (nextRun == "list") {
        Next = RunAdmin({"--list"});
        QCOMPARE(Next.Output, QByteArray("Sales\tSQLite3\t\n"));
    } else if (nextRun == "window") {
        Next = RunProbeAs(QString(), QString(), {"pages"}, NoDisplay());
        QVERIFY2(Next.Output.contains("User DSN: rows: Sales\n"), Next.Output.constData());
    } else {
        Next = RunAdmin({"--import", Other});
        QCOMPARE(Next.Output, QByteArray("imported: Other (new)\n"));
    }
    QVERIFY2(Next.ExitCode == 0, Next.Errors.constData());
    QVERIFY2((Next.Output + Next.Errors).contains("was cut off before it ended"),
             (Next.Output + Next.Errors).constData());
    if (nextRun == "import") {
        QVERIFY(HasSection(Env.userIni(), "Other"));
        QVERIFY(!TTempODBCEnv::readFile(Env.userIni()).contains("[Imported"));
    } else {
        QCOMPARE(TTempODBCEnv::readFile(Env.userIni()), UserFile);
    }
    // How the killed import left the file is kept.
    bool Kept = false;
    for (const QFileInfo &Copy : QDir(BackupFolder(Env)).entryInfoList(QDir::Files))
        Kept |= TTempODBCEnv::readFile(Copy.filePath()) == Cut;
    QVERIFY(Kept);
    // Told once: the note is gone.
    const TProbeRun After = RunAdmin({"--list"});
    QCOMPARE(After.Errors, QByteArray());
}

void TestHostileFiles::noteOfTheUsersMakingIsNotTakenByRoot()
{
    if (!CanSwitchUser())
        QSKIP("needs root to set up another user's home");
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.systemIni(), UserFile);
    const QString Home = Env.home();
    const QString State = Home + "/.local/state/quorin-odbc-admin";
    QVERIFY(QDir().mkpath(State + "/journal") && QDir().mkpath(State + "/backups"));
    const QString Copy = State + "/backups/" + CopyPrefix(Env.systemIni()) + "20250101-000000-000Z-000001";
    TTempODBCEnv::writeFile(Copy, "[ODBC Data Sources]\nEvil = SQLite3\n");
    TTempODBCEnv::writeFile(State + "/journal/" + CopyPrefix(Env.systemIni()) + "pending",
                            "quorin-odbc-admin journal 1\n" + Env.systemIni().toUtf8() + "\n" + Copy.toUtf8() + "\n");
    for (const QString &Path :
         {Home, Home + "/.local", Home + "/.local/state", State, State + "/journal", State + "/backups", Copy,
          State + "/journal/" + CopyPrefix(Env.systemIni()) + "pending"})
        QVERIFY(ChangeOwner(Path, "nobody", "nogroup")
                && ::chmod(QFile::encodeName(Path).constData(), QFileInfo(Path).isDir() ? 0700 : 0600) == 0);
    const TProbeRun Run = RunAdmin({"--list", "--system"});
    QVERIFY2(Run.ExitCode == 0, Run.Errors.constData());
    QCOMPARE(Run.Errors, QByteArray());
    QCOMPARE(TTempODBCEnv::readFile(Env.systemIni()), UserFile);
}

void TestHostileFiles::rootLeavesNothingOfItsOwnInTheUsersHome()
{
    if (!CanSwitchUser())
        QSKIP("needs root to set up another user's home");
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    const QString Home = Env.home();
    QVERIFY(ChangeOwner(Home, "nobody", "nogroup"));
    // The test's own driver file in the home is the user's, as it would be.
    QVERIFY(!QFileInfo::exists(Env.userInstIni()) || ChangeOwner(Env.userInstIni(), "nobody", "nogroup"));
    const QString UserIni = Home + "/.odbc.ini";   // not there yet
    const QString Template = Env.path() + "/template.ini";
    TTempODBCEnv::writeFile(Template, "[New]\nDriver = SQLite3\nUID = ann\nPWD = s3cret\n");
    QProcessEnvironment Changes = NoDisplay();
    Changes.insert("ODBCINI", UserIni);

    // Fonts are not the program's: their cache goes elsewhere.
    Changes.insert("XDG_CACHE_HOME", Env.path() + "/cache");
    const TProbeRun Imported = RunAdmin({"--import", Template}, Changes);
    QVERIFY2(Imported.ExitCode == 0, Imported.Errors.constData());
    // The file exists now: a backup copy of it, of the user's file.
    TTempODBCEnv::writeFile(Template, "[Second]\nDriver = SQLite3\n");
    const TProbeRun Second = RunAdmin({"--import", Template}, Changes);
    QVERIFY2(Second.ExitCode == 0, Second.Errors.constData());
    const TProbeRun Exported = RunAdmin({"--export", Home + "/exported.ini"}, Changes);
    QVERIFY2(Exported.ExitCode == 0, Exported.Errors.constData());
    const TProbeRun Window = RunProbeAs(QString(), QString(), {"close"}, Changes);
    QVERIFY2(Window.ExitCode == 0, Window.Errors.constData());

    QVERIFY(QFileInfo::exists(Home + "/.config/Quorin/Quorin ODBC Administrator.conf"));
    QVERIFY(QFileInfo::exists(BackupFolder(Env)));
    QVERIFY2(NotOwnedBy(Home, "nobody").isEmpty(), qPrintable(NotOwnedBy(Home, "nobody").join(", ")));
    QCOMPARE(FileMode(UserIni), 0600u);
    // The user can read (and change) their own data sources.
    const TProbeRun AsUser = RunAs("nobody", "nogroup", QUORIN_ADMIN_PROGRAM, {"--list"}, Changes);
    QCOMPARE(AsUser.Output, QByteArray("New\tSQLite3\t\nSecond\tSQLite3\t\n"));
}

void TestHostileFiles::exportHonoursTheUmask_data()
{
    QTest::addColumn<QString>("umask");
    QTest::addColumn<unsigned>("mode");
    QTest::newRow("077") << "077" << 0600u;
    QTest::newRow("027") << "027" << 0640u;
    QTest::newRow("022") << "022" << 0644u;
}

void TestHostileFiles::exportHonoursTheUmask()
{
    QFETCH(QString, umask);
    QFETCH(unsigned, mode);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.userIni(), UserFile);
    const QString Template = Env.path() + "/exported.ini";
    const TProbeRun Run = RunAs(
        QString(), QString(), "/bin/sh",
        {"-c", "umask " + umask + " && exec \"$0\" \"$@\"", QUORIN_ADMIN_PROGRAM, "--export", Template}, NoDisplay());
    QVERIFY2(Run.ExitCode == 0, Run.Errors.constData());
    QCOMPARE(FileMode(Template), mode);
}

void TestHostileFiles::refusedSystemImportSaysTheFileIsAsItWas()
{
    if (!CanSwitchUser())
        QSKIP("needs root to start a child as nobody");
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.systemIni(), UserFile);
    const QString State = Env.path() + "/state";
    QVERIFY(QDir().mkpath(State));
    for (const QString &Path : {Env.home(), Env.userIni(), State})
        QVERIFY(ChangeOwner(Path, "nobody", "nogroup"));
    const QString Template = Env.path() + "/template.ini";
    TTempODBCEnv::writeFile(Template, "[New]\nDriver = SQLite3\n");
    QProcessEnvironment Changes = NoDisplay();
    Changes.insert("XDG_STATE_HOME", State);
    const TProbeRun Run = RunAs("nobody", "nogroup", QUORIN_ADMIN_PROGRAM, {"--import", "--system", Template}, Changes);
    QCOMPARE(Run.ExitCode, 1);
    QVERIFY2(Run.Errors.contains(("Nothing was imported; " + Env.systemIni() + " is as it was.").toUtf8()),
             Run.Errors.constData());
    QVERIFY2(!Run.Errors.contains("A copy of the file"), Run.Errors.constData());
    QCOMPARE(TTempODBCEnv::readFile(Env.systemIni()), UserFile);
}

void TestHostileFiles::backupsSurviveTheClockGoingBack_data()
{
    QTest::addColumn<bool>("utcNames");
    QTest::newRow("copies named in UTC, an hour ahead") << true;
    QTest::newRow("copies of an older release, in local time, an hour ahead") << false;
}

void TestHostileFiles::backupsSurviveTheClockGoingBack()
{
    QFETCH(bool, utcNames);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.userIni(), UserFile);
    const QString Folder = BackupFolder(Env);
    QVERIFY(QDir().mkpath(Folder));
    QVERIFY(QFile::setPermissions(Folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // Twenty copies, the most kept, taken before the clock went back an hour.
    const QString Prefix = CopyPrefix(Env.userIni());
    const QDateTime Ahead = QDateTime::currentDateTimeUtc().addSecs(3600);
    for (int Number = 1; Number <= 20; ++Number) {
        const QDateTime Taken = Ahead.addSecs(Number);
        const QString Name = utcNames ? Taken.toString("yyyyMMdd-HHmmss-zzz")
                                            + QStringLiteral("Z-%1").arg(Number, 6, 10, QLatin1Char('0'))
                                      : Taken.toLocalTime().toString("yyyyMMdd-HHmmss-zzz");
        TTempODBCEnv::writeFile(Folder + '/' + Prefix + Name, "copy " + QByteArray::number(Number) + "\n");
    }
    const QString Template = Env.path() + "/template.ini";
    TTempODBCEnv::writeFile(Template, "[New]\nDriver = SQLite3\n");
    const TProbeRun Run = RunAdmin({"--import", Template});
    QVERIFY2(Run.ExitCode == 0, Run.Errors.constData());

    QStringList Copies = QDir(Folder).entryList(QDir::Files, QDir::Name);
    QCOMPARE(Copies.size(), 20);
    // The copy just taken is there, and the oldest of the others has gone.
    bool Newest = false;
    for (const QString &Copy : Copies) {
        Newest |= TTempODBCEnv::readFile(Folder + '/' + Copy) == UserFile;
        QVERIFY(TTempODBCEnv::readFile(Folder + '/' + Copy) != "copy 1\n");
    }
    QVERIFY(Newest);
}

void TestHostileFiles::checkConfigurationRefusesAnUnknownOption()
{
    TTempODBCEnv Env;
    const TProbeRun Run = RunAdmin({"--check-configuration", "--bogus"});
    QCOMPARE(Run.ExitCode, 2);
    QVERIFY2(Run.Errors.contains("Unknown option 'bogus'"), Run.Errors.constData());
}

QTEST_GUILESS_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
