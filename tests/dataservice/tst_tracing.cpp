/*
 * Tests tracing as kept in the [ODBC] section of the user and system files, run against the real
 * iODBC in a temporary ODBC environment per test. LoadTraceConfiguration reads both files and
 * settles the effective switch and file key by key. SaveTraceSettings takes the settings before
 * and after an edit and writes only what changed, after checks and a backup. Several tests call
 * Service.Release() between a save and the next load. The rest cover the trace file itself: $
 * escapes in its name, finding the newest per-program file, preparing and clearing it, and
 * TTraceFileFollower reading it piece by piece.
 */
#include "OutcomeCheck.h"
#include "TempODBCEnv.h"
#include "TestSupport.h"
#include "configfiles/ConfigFiles.h"
#include "dataservice/DSTracing.h"

#include <QFile>
#include <QtTest>
#include <sys/stat.h>

// Tracing settings and trace files over the real iODBC, each test in its own
// ODBC world.

Q_DECLARE_METATYPE(TODBCConfigLocation)

using TestSupport::FileMode;
using TestSupport::MakeSQLiteDatabase;

namespace {

// An empty argument leaves its key out, so rows with "" test an absent key, not an empty value.
QByteArray OdbcSection(const QString &Trace, const QString &TraceFile)
{
    QByteArray Text = "[ODBC]\n";
    if (!Trace.isEmpty())
        Text += "Trace = " + Trace.toUtf8() + "\n";
    if (!TraceFile.isEmpty())
        Text += "TraceFile = " + TraceFile.toUtf8() + "\n";
    return Text;
}

// Opens for appending, so the follower sees the file grow, unlike writeFile, which rewrites it. A
// failed QVERIFY here ends only this helper.
void Append(const QString &Path, const QByteArray &Bytes)
{
    QFile File(Path);
    QVERIFY(File.open(QIODevice::Append));
    File.write(Bytes);
}

}   // namespace

class TestTracing : public QObject
{
    Q_OBJECT

private slots:
    // Sets the Test Connection child program once for every test.
    // realConnectionTracesWhenTracingIsOn runs it.
    void initTestCase() { TDataService::SetConnectionTestProgramForTesting(CONNECTION_TEST_PROGRAM); }

    // Each key comes from the user's file when it is there, else from the
    // system's, exactly as iODBC reads it; the file defaults to iODBC's own.
    void effectiveSettingsTakeTheUsersKeyFirst_data();
    void effectiveSettingsTakeTheUsersKeyFirst();

    // A real program (the Test Connection child) traces exactly when the
    // page says it will, into the file it names.
    void realConnectionTracesWhenTracingIsOn_data();
    void realConnectionTracesWhenTracingIsOn();

    // A save touches only the keys that changed, after a backup; one without
    // changes leaves the file as it was.
    void saveWritesOnlyChangedKeysAfterABackup();

    // A name that would trace somewhere unexpected is refused before writing.
    void badTraceFileIsRefused_data();
    void badTraceFileIsRefused();

    // Turning tracing on into a file programs cannot trace into (a folder,
    // a FIFO, a file in a folder that does not exist) or that iODBC would
    // read back cut writes nothing at all: no Trace = 1 is left behind.
    // A trace file that is a FIFO or a device is never read: the viewer
    // would wait for ever, or read without end.
    void followerNeverReadsAFIFOOrDevice_data();
    void followerNeverReadsAFIFOOrDevice();
    void traceFileThatCannotTakeATraceWritesNothing_data();
    void traceFileThatCannotTakeATraceWritesNothing();
    void escapesExpandAsIODBCDoes_data();
    void escapesExpandAsIODBCDoes();
    // A name per program shows the newest file of that pattern.
    void perProgramNameFindsTheNewestFile();

    // The file is made private before iODBC writes into it (not as root,
    // where an existing file stops iODBC tracing); Clear empties or removes it.
    void traceFileIsPreparedPrivateAndCleared();

    // The viewer's reader follows appended text, starts over after a clear,
    // and reads a large file in pieces from its tail.
    void followerReadsAppendedTextInPieces();
};

// "Yes", "on" and "ON" turn tracing on; "true" is not a recognized word and is off. With nothing
// set, the file is iODBC's default. Each key is resolved on its own: a user "0" overrides the
// system switch, while the file still comes from the system's key when the user gives none.
void TestTracing::effectiveSettingsTakeTheUsersKeyFirst_data()
{
    QTest::addColumn<QString>("userTrace");
    QTest::addColumn<QString>("userFile");
    QTest::addColumn<QString>("systemTrace");
    QTest::addColumn<QString>("systemFile");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("file");

    QTest::newRow("nothing set") << ""
                                 << ""
                                 << ""
                                 << "" << false << "/tmp/odbc.log";
    QTest::newRow("user on") << "1"
                             << "/a.log"
                             << ""
                             << "" << true << "/a.log";
    QTest::newRow("system on, yes") << ""
                                    << ""
                                    << "Yes"
                                    << "/s.log" << true << "/s.log";
    QTest::newRow("user off beats system on") << "0"
                                              << ""
                                              << "on"
                                              << "/s.log" << false << "/s.log";
    QTest::newRow("file from user, switch from system") << ""
                                                        << "/u.log"
                                                        << "ON"
                                                        << "/s.log" << true << "/u.log";
    QTest::newRow("unknown word is off") << "true"
                                         << ""
                                         << ""
                                         << "" << false << "/tmp/odbc.log";
}

// Besides the effective values, the raw per-file values must come back exactly as written.
void TestTracing::effectiveSettingsTakeTheUsersKeyFirst()
{
    QFETCH(QString, userTrace);
    QFETCH(QString, userFile);
    QFETCH(QString, systemTrace);
    QFETCH(QString, systemFile);
    QFETCH(bool, enabled);
    QFETCH(QString, file);
    TTempODBCEnv Env;
    TTempODBCEnv::writeFile(Env.userIni(), OdbcSection(userTrace, userFile));
    TTempODBCEnv::writeFile(Env.systemIni(), OdbcSection(systemTrace, systemFile));
    TDataService Service;
    const TTraceConfiguration Configuration = LoadTraceConfiguration(Service);
    QCOMPARE(Configuration.User.Trace, userTrace);
    QCOMPARE(Configuration.System.TraceFile, systemFile);
    QCOMPARE(Configuration.Enabled(), enabled);
    QCOMPARE(Configuration.EffectiveTraceFile(), file);
}

void TestTracing::realConnectionTracesWhenTracingIsOn_data()
{
    QTest::addColumn<TODBCConfigLocation>("location");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("systemTrace");

    QTest::newRow("on in the user's file") << clUser << true << "";
    QTest::newRow("on in the system's file") << clSystem << true << "";
    QTest::newRow("off") << clUser << false << "";
    QTest::newRow("user's off beats system's on") << clUser << false << "1";
}

void TestTracing::realConnectionTracesWhenTracingIsOn()
{
    QFETCH(TODBCConfigLocation, location);
    QFETCH(bool, on);
    QFETCH(QString, systemTrace);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    const QString TraceFile = Env.path() + "/trace.log";
    // The system file names the trace file in every row. Only the last row adds a system switch
    // ("1"), which the user's "0" must override.
    TTempODBCEnv::writeFile(Env.systemIni(), OdbcSection(systemTrace, TraceFile));
    TDataService Service;
    const TTraceConfiguration Before = LoadTraceConfiguration(Service);
    TTraceSettings After = Before.At(location);
    After.Trace = on ? "1" : "0";
    After.TraceFile = TraceFile;
    QString Error;
    // Before is passed along with After so the save can compare them and write only the changes.
    QVERIFY2(TestSupport::Done(SaveTraceSettings(Service, location, Before.At(location), After), Error),
             qPrintable(Error));
    Service.Release();
    QCOMPARE(LoadTraceConfiguration(Service).Enabled(), on);
    Service.Release();

    TDataSourceName DataSource;
    DataSource.DriverName = "SQLite3";
    DataSource.Params << "Database=" + MakeSQLiteDatabase(Env.path());
    // The connection runs in the child program, which reads the configuration just saved. The
    // trace file must exist exactly when tracing is on, and start with iODBC's header.
    QVERIFY(Service.TestConnection(DataSource));
    QCOMPARE(QFile::exists(TraceFile), on);
    if (on) {
        const QByteArray Trace = TTempODBCEnv::readFile(TraceFile);
        QVERIFY(Trace.startsWith("** iODBC Trace file"));
        QVERIFY(Trace.contains("SQLDriverConnect"));
    }
}

void TestTracing::saveWritesOnlyChangedKeysAfterABackup()
{
    TTempODBCEnv Env;
    const QByteArray Original = "[ODBC]\nTrace = yes\nTraceFile = /var/tmp/keep.log\n\n[Sales]\nDriver = x\n";
    TTempODBCEnv::writeFile(Env.userIni(), Original);
    TDataService Service;
    const TTraceSettings Before = LoadTraceConfiguration(Service).User;

    QString Error;
    // Saving identical settings writes nothing and makes no backup.
    QVERIFY(TestSupport::Done(SaveTraceSettings(Service, clUser, Before, Before), Error));
    QCOMPARE(TTempODBCEnv::readFile(Env.userIni()), Original);
    QVERIFY(ConfigBackup::BackupsOf(Env.userIni()).isEmpty());

    TTraceSettings After = Before;
    After.Trace = "0";
    // One change makes exactly one backup, which holds the original bytes. The untouched TraceFile
    // and [Sales] survive.
    QVERIFY2(TestSupport::Done(SaveTraceSettings(Service, clUser, Before, After), Error), qPrintable(Error));
    QCOMPARE(ConfigBackup::BackupsOf(Env.userIni()).size(), 1);
    QCOMPARE(TTempODBCEnv::readFile(ConfigBackup::BackupsOf(Env.userIni()).first()), Original);
    Service.Release();
    const TTraceSettings Read = LoadTraceConfiguration(Service).User;
    QCOMPARE(Read.Trace, QString("0"));
    QCOMPARE(Read.TraceFile, QString("/var/tmp/keep.log"));
    QVERIFY(TTempODBCEnv::readFile(Env.userIni()).contains("[Sales]"));

    // Emptying the file name removes the key: iODBC's default again.
    TTraceSettings NoFile = Read;
    NoFile.TraceFile.clear();
    QVERIFY(TestSupport::Done(SaveTraceSettings(Service, clUser, Read, NoFile), Error));
    Service.Release();
    QVERIFY(!TTempODBCEnv::readFile(Env.userIni()).contains("TraceFile"));
    QCOMPARE(LoadTraceConfiguration(Service).EffectiveTraceFile(), DefaultTraceFile());
}

void TestTracing::badTraceFileIsRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("absolute") << "/var/log/odbc.log" << true;
    QTest::newRow("home escape") << "$H/odbc-$P.log" << true;
    QTest::newRow("stderr") << "stderr" << true;
    QTest::newRow("relative") << "odbc.log" << false;
    // The line break would put a second line, here a Driver key, into the ini file.
    QTest::newRow("line break") << "/tmp/a\nDriver=/evil.so" << false;
}

void TestTracing::badTraceFileIsRefused()
{
    QFETCH(QString, file);
    QFETCH(bool, accepted);
    TTempODBCEnv Env;
    TTempODBCEnv::writeFile(Env.userIni(), "[ODBC]\nTrace = 0\n");
    const QByteArray Original = TTempODBCEnv::readFile(Env.userIni());
    TDataService Service;
    const TTraceSettings Before = LoadTraceConfiguration(Service).User;
    TTraceSettings After = Before;
    After.TraceFile = file;
    QString Error;
    QCOMPARE(TestSupport::Done(SaveTraceSettings(Service, clUser, Before, After), Error), accepted);
    // The error is empty exactly when the name is accepted. On refusal the file keeps its bytes.
    QCOMPARE(Error.isEmpty(), accepted);
    if (!accepted)
        QCOMPARE(TTempODBCEnv::readFile(Env.userIni()), Original);
}

void TestTracing::followerNeverReadsAFIFOOrDevice_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    QTest::newRow("FIFO") << "fifo"
                          << "FIFO";
    QTest::newRow("device") << "device"
                            << "device";
}

void TestTracing::followerNeverReadsAFIFOOrDevice()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    TTempODBCEnv Env;
    const QString Path = Env.path() + "/trace.log";
    QVERIFY(TestSupport::MakeSpecialFile(Path, kind));
    const TestSupport::THangGuard Guard(20);
    // Reading must return at once with no text and no more to come, and Problem() must name the
    // kind of file.
    TTraceFileFollower Follower(Path);
    const TTraceFileFollower::TChunk Chunk = Follower.Read();
    QVERIFY(Chunk.Text.isEmpty());
    QVERIFY(!Chunk.More);
    QVERIFY2(Follower.Problem().contains(problem), qPrintable(Follower.Problem()));
}

void TestTracing::traceFileThatCannotTakeATraceWritesNothing_data()
{
    QTest::addColumn<QString>("file");   // below the test's folder
    QTest::addColumn<QString>("problem");
    // The empty suffix makes the trace file the test's folder itself. "/trace.fifo" is the FIFO
    // made below. A "#" in the name is reported as a comment problem.
    QTest::newRow("a folder") << ""
                              << "is a folder";
    QTest::newRow("a FIFO") << "/trace.fifo"
                            << "not a plain file";
    QTest::newRow("folder missing") << "/none/trace.log"
                                    << "does not exist";
    QTest::newRow("per program, folder missing") << "/none/trace-$P.log"
                                                 << "does not exist";
    QTest::newRow("read back cut") << "/trace #1.log"
                                   << "comment";
}

void TestTracing::traceFileThatCannotTakeATraceWritesNothing()
{
    QFETCH(QString, file);
    QFETCH(QString, problem);
    TTempODBCEnv Env;
    TTempODBCEnv::writeFile(Env.userIni(), "[ODBC]\nTrace = 0\n");
    QVERIFY(TestSupport::MakeSpecialFile(Env.path() + "/trace.fifo", "fifo"));
    const QByteArray Original = TTempODBCEnv::readFile(Env.userIni());
    TDataService Service;
    const TTraceSettings Before = LoadTraceConfiguration(Service).User;
    TTraceSettings After = Before;
    After.Trace = "1";
    After.TraceFile = Env.path() + file;
    QString Error;
    // The checks run before the backup: a refusal leaves the file unchanged and no backup behind.
    QVERIFY(!TestSupport::Done(SaveTraceSettings(Service, clUser, Before, After), Error));
    QVERIFY2(Error.contains(problem), qPrintable(Error));
    QCOMPARE(TTempODBCEnv::readFile(Env.userIni()), Original);
    QVERIFY(ConfigBackup::BackupsOf(Env.userIni()).isEmpty());
}

void TestTracing::escapesExpandAsIODBCDoes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expanded");
    QTest::addColumn<bool>("perProgram");
    // Expanded with user "ann" and home "/home/ann": $H gives the home and $u the user, $$ gives
    // one $, and an unknown $X vanishes. $P and $t stay in the name, $t written as $T, and mark
    // the file as one per program.
    QTest::newRow("plain") << "/tmp/odbc.log"
                           << "/tmp/odbc.log" << false;
    QTest::newRow("user and home") << "$H/t-$u.log"
                                   << "/home/ann/t-ann.log" << false;
    QTest::newRow("dollar") << "/tmp/a$$b"
                            << "/tmp/a$b" << false;
    QTest::newRow("process kept") << "/tmp/t-$P.log"
                                  << "/tmp/t-$P.log" << true;
    QTest::newRow("time kept, lower case") << "/tmp/t-$t.log"
                                           << "/tmp/t-$T.log" << true;
    QTest::newRow("unknown dropped") << "/tmp/a$Xb"
                                     << "/tmp/ab" << false;
}

void TestTracing::escapesExpandAsIODBCDoes()
{
    QFETCH(QString, name);
    QFETCH(QString, expanded);
    QFETCH(bool, perProgram);
    QCOMPARE(ExpandTraceFile(name, "ann", "/home/ann"), expanded);
    QCOMPARE(NamesFilePerProgram(name), perProgram);
}

// No matching file gives an empty result. "trace-xyz.log" must be ignored since xyz is not a
// process id. trace-100 is backdated 60 seconds, so trace-42 wins by modification time, not by
// number. "stderr" names no file and gives an empty result.
void TestTracing::perProgramNameFindsTheNewestFile()
{
    QTemporaryDir Dir;
    const QString Template = Dir.path() + "/trace-$P.log";
    QCOMPARE(CurrentTraceFile(Template), QString());
    TTempODBCEnv::writeFile(Dir.path() + "/trace-100.log", "old");
    TTempODBCEnv::writeFile(Dir.path() + "/trace-xyz.log", "not a process id");
    QFile Old(Dir.path() + "/trace-100.log");
    QVERIFY(Old.open(QIODevice::ReadWrite));
    Old.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    Old.close();
    TTempODBCEnv::writeFile(Dir.path() + "/trace-42.log", "new");
    QCOMPARE(CurrentTraceFile(Template), Dir.path() + "/trace-42.log");
    QCOMPARE(CurrentTraceFile("stderr"), QString());
}

// As root nothing is created. Otherwise an empty 0600 file is made, and an existing file keeps its
// content. Clearing empties the file but keeps it, except as root, where it is removed. A second
// root clear of the missing file still succeeds.
void TestTracing::traceFileIsPreparedPrivateAndCleared()
{
    QTemporaryDir Dir;
    const QString File = Dir.path() + "/trace.log";
    QString Error;
    QVERIFY(TestSupport::Done(PrepareTraceFile(File, /*AsRoot=*/true), Error));
    QVERIFY(!QFile::exists(File));
    QVERIFY(TestSupport::Done(PrepareTraceFile(File, /*AsRoot=*/false), Error));
    QCOMPARE(FileMode(File), mode_t(0600));
    // An existing file is left as it is.
    TTempODBCEnv::writeFile(File, "ENTER SQLDriverConnect PWD=secret\n");
    QVERIFY(TestSupport::Done(PrepareTraceFile(File, false), Error));
    QVERIFY(!TTempODBCEnv::readFile(File).isEmpty());
    QVERIFY(!TestSupport::Done(PrepareTraceFile(Dir.path() + "/missing/trace.log", false), Error));
    QVERIFY(Error.contains("cannot be created"));

    QVERIFY(TestSupport::Done(ClearTraceFile(File, /*AsRoot=*/false), Error));
    QVERIFY(QFile::exists(File));
    QCOMPARE(QFileInfo(File).size(), 0);
    QVERIFY(TestSupport::Done(ClearTraceFile(File, /*AsRoot=*/true), Error));
    QVERIFY(!QFile::exists(File));
    QVERIFY(TestSupport::Done(ClearTraceFile(File, true), Error));
}

void TestTracing::followerReadsAppendedTextInPieces()
{
    QTemporaryDir Dir;
    const QString File = Dir.path() + "/trace.log";
    // Before the file exists a read gives nothing. Later reads return only the bytes added since
    // the last one.
    TTraceFileFollower Follower(File, /*TailBytes=*/100);
    QVERIFY(Follower.Read().Text.isEmpty());
    TTempODBCEnv::writeFile(File, "first line\n");
    QCOMPARE(Follower.Read().Text, QString("first line\n"));
    Append(File, "second line\n");
    QCOMPARE(Follower.Read().Text, QString("second line\n"));
    QVERIFY(Follower.Read().Text.isEmpty());

    // A new program empties the file and writes it anew.
    TTempODBCEnv::writeFile(File, "new\n");
    TTraceFileFollower::TChunk Chunk = Follower.Read();
    QVERIFY(Chunk.Restarted);
    QCOMPARE(Chunk.Text, QString("new\n"));

    // A large file: only its tail, in pieces; a character split between
    // pieces arrives whole.
    QByteArray Big(1000, 'x');
    Big += "\xc3\xa9nd";
    TTempODBCEnv::writeFile(File, Big);
    TTraceFileFollower Fresh(File, 100);
    Chunk = Fresh.Read(/*ChunkBytes=*/97);
    QVERIFY(Chunk.Skipped);
    QVERIFY(Chunk.More);
    QCOMPARE(Chunk.Text, QString(96, QLatin1Char('x')));
    Chunk = Fresh.Read(97);
    QVERIFY(!Chunk.More);
    QCOMPARE(Chunk.Text, QString::fromUtf8("\xc3\xa9nd"));
    QCOMPARE(Fresh.Size(), qint64(Big.size()));
}

QTEST_GUILESS_MAIN(TestTracing)
#include "tst_tracing.moc"
