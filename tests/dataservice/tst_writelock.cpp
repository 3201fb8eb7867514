#include "IniSection.h"
#include "MessageRecorder.h"
#include "TempODBCEnv.h"
#include "TestSupport.h"
#include "configfiles/ConfigFileLock.h"
#include "dataservice/DSClasses.h"
#include "configfiles/ConfigFiles.h"
#include "dataservice/DSRules.h"
#include "dataservice/DSTemplate.h"
#include "odbc/ODBCPlatform.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// A run changes a configuration file under a lock that other runs wait for,
// checks every write against what it last left in the file, and reads back;
// the backup folder is used only when nothing can turn it elsewhere.

using namespace TestSupport;

namespace {

const QByteArray Sales = "[ODBC Data Sources]\nSales = SQLite3\n\n"
                         "[Sales]\nDriver = SQLite3\nDatabase = /srv/sales.db\nTimeout = 10\n";
// What "another program" that takes no lock writes over the file.
const QByteArray Other = "[ODBC Data Sources]\nOther = SQLite3\n\n[Other]\nDriver = SQLite3\n";

// quorin_writer_probe hold <file>: keeps the lock until its stdin ends.
class THolder
{
public:
    explicit THolder(const QString &File, const QStringList &Prefix = {})
    {
        const QStringList Arguments = Prefix + QStringList{QUORIN_WRITER_PROBE, "hold", File};
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert("QUORIN_PROBE_LOCK_WAIT_MS", "200");
        FProcess.setProcessEnvironment(Environment);
        FProcess.start(Arguments.first(), Arguments.mid(1));
        if (FProcess.waitForReadyRead(30000))
            LockFile = QString::fromUtf8(FProcess.readLine()).trimmed().remove(QRegularExpression("^held: "));
    }
    ~THolder() { Release(); }
    void Release()
    {
        FProcess.closeWriteChannel();
        FProcess.waitForFinished(30000);
    }
    QString LockFile;
    QByteArray Errors() { return FProcess.readAllStandardError(); }

private:
    QProcess FProcess;
};

TDataSourceName Record(const QString &Name, const QStringList &Params)
{
    TDataSourceName Result;
    Result.Name = Name;
    Result.Location = clUser;
    Result.DriverName = QStringLiteral("SQLite3");
    Result.Params = Params;
    return Result;
}

bool MakeFolder(const QString &Path, mode_t Mode)
{
    return QDir().mkpath(Path) && ::chmod(QFile::encodeName(Path).constData(), Mode) == 0;
}

bool GiveToNobody(const QString &Path)
{
    const passwd *Nobody = ::getpwnam("nobody");
    return Nobody && ::lchown(QFile::encodeName(Path).constData(), Nobody->pw_uid, Nobody->pw_gid) == 0;
}

}   // namespace

class TestWriteLock : public QObject
{
    Q_OBJECT

private slots:
    void init() { TConfigFileLock::SetWaitForTesting(300); }
    void cleanup() { TConfigFileLock::SetWaitForTesting(-1); }

    // Another run holding the lock, by whatever path it names the file,
    // makes this one wait and give up with the file's name; once it is gone
    // the lock is had, and its file goes with it.
    void oneLockForEveryPathToTheFile_data();
    void oneLockForEveryPathToTheFile();
    // Held twice in one process, it nests rather than waiting for itself.
    void lockNestsWithinOneProcess();
    // A user who may not write the file's folder locks in a folder of its own.
    void lockOutsideAFolderOfOthers();

    // A program that takes no lock writes the file between this run's
    // writes, or after the last: the next write is refused, or the read-back
    // fails, and either way its change is not written over.
    void writeOverwrittenElsewhereIsNotDone_data();
    void writeOverwrittenElsewhereIsNotDone();

    // A backup folder that is a link, open to others or another user's is
    // never written into nor changed: the window asks, the command line
    // refuses unless told to go on without a backup.
    void unusableBackupFolderIsNotUsed_data();
    void unusableBackupFolderIsNotUsed();
};

void TestWriteLock::oneLockForEveryPathToTheFile_data()
{
    QTest::addColumn<QString>("held");     // the path the other run locks, relative to the folder
    QTest::addColumn<QString>("wanted");   // the path this run asks for
    QTest::newRow("same path") << "odbc.ini"
                               << "odbc.ini";
    QTest::newRow("through a link") << "link.ini"
                                    << "odbc.ini";
    QTest::newRow("through a linked folder") << "linked/odbc.ini"
                                             << "real/odbc.ini";
    QTest::newRow("file not made yet") << "real/new.ini"
                                       << "linked/new.ini";
}

void TestWriteLock::oneLockForEveryPathToTheFile()
{
    QFETCH(QString, held);
    QFETCH(QString, wanted);
    QTemporaryDir Dir;
    QVERIFY(QDir(Dir.path()).mkpath("real"));
    TTempODBCEnv::writeFile(Dir.filePath("odbc.ini"), Sales);
    TTempODBCEnv::writeFile(Dir.filePath("real/odbc.ini"), Sales);
    QVERIFY(QFile::link(Dir.filePath("odbc.ini"), Dir.filePath("link.ini")));
    QVERIFY(QFile::link(Dir.filePath("real"), Dir.filePath("linked")));

    THolder Other(Dir.filePath(held));
    QVERIFY2(!Other.LockFile.isEmpty(), Other.Errors().constData());
    const QString Folder = QDir(QFileInfo(Dir.filePath(wanted)).path()).canonicalPath();
    QCOMPARE(QFileInfo(Other.LockFile).canonicalPath(), Folder);
    QVERIFY(QFileInfo(Other.LockFile).fileName().endsWith(".quorin-lock"));
    QString Error;
    QVERIFY(!TConfigFileLock::Acquire(Dir.filePath(wanted), Error));
    QVERIFY2(Error.contains(Dir.filePath(wanted)) && Error.contains("another program"), qPrintable(Error));
    QVERIFY(Error.contains(Other.LockFile));

    Other.Release();
    {
        const std::unique_ptr<TConfigFileLock> Lock = TConfigFileLock::Acquire(Dir.filePath(wanted), Error);
        QVERIFY2(Lock, qPrintable(Error));
        QCOMPARE(Lock->LockFile(), Other.LockFile);
        QVERIFY(QFileInfo::exists(Lock->LockFile()));
    }
    QVERIFY(!QFileInfo::exists(Other.LockFile));
}

void TestWriteLock::lockNestsWithinOneProcess()
{
    QTemporaryDir Dir;
    const QString File = Dir.filePath("odbc.ini");
    TTempODBCEnv::writeFile(File, Sales);
    QString Error;
    auto Outer = TConfigFileLock::Acquire(File, Error);
    QVERIFY(Outer);
    auto Inner = TConfigFileLock::Acquire(File, Error);
    QVERIFY2(Inner, qPrintable(Error));
    const QString LockFile = Outer->LockFile();
    Outer.reset();
    QVERIFY(TConfigFileLock::IsHeld(File));
    THolder Waiting(File);
    QVERIFY(Waiting.LockFile.isEmpty());   // still held here
    QVERIFY(Waiting.Errors().contains("another program"));
    Inner.reset();
    QVERIFY(!TConfigFileLock::IsHeld(File));
    QVERIFY(!QFileInfo::exists(LockFile));
}

void TestWriteLock::lockOutsideAFolderOfOthers()
{
    if (::geteuid() != 0)
        QSKIP("needs root to run the other side as nobody");
    QTemporaryDir Dir;
    QVERIFY(QFile::setPermissions(Dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString File = Dir.filePath("odbc.ini");
    TTempODBCEnv::writeFile(File, Sales);
    THolder AsNobody(
        File, {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "env", "-u", "XDG_RUNTIME_DIR"});
    QVERIFY2(!AsNobody.LockFile.isEmpty(), AsNobody.Errors().constData());
    const QString Private = QStringLiteral("/tmp/quorin-odbc-admin-%1").arg(::getpwnam("nobody")->pw_uid);
    QCOMPARE(QFileInfo(AsNobody.LockFile).path(), Private);
    QCOMPARE(FileMode(Private), 0700u);
    QCOMPARE(QFileInfo(Private).ownerId(), ::getpwnam("nobody")->pw_uid);
    QVERIFY(QDir(Dir.path()).entryList(QDir::Hidden | QDir::Files).filter("quorin-lock").isEmpty());
}

void TestWriteLock::writeOverwrittenElsewhereIsNotDone_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("overwriteAfter");   // the write after which the other program writes
    QTest::addColumn<QString>("error");        // a part of what the user is told
    QTest::newRow("next write refused") << "update" << 1 << "changed by another program while this one was changing it";
    QTest::newRow("last write, read back") << "update" << 2 << "the change may not be in it";
    QTest::newRow("import, next write refused") << "import" << 1 << "was left as it is";
    QTest::newRow("import, after the last write") << "import" << 4 << "was left as it is";
}

void TestWriteLock::writeOverwrittenElsewhereIsNotDone()
{
    QFETCH(QString, action);
    QFETCH(int, overwriteAfter);
    QFETCH(QString, error);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.userIni(), Sales);
    TMessageRecorder Messages;
    TDataService Service;
    int Writes = 0;
    Service.SetAfterWriteHookForTesting([&](const QString &File) {
        QCOMPARE(File, Env.userIni());
        if (++Writes == overwriteAfter)
            TTempODBCEnv::writeFile(File, Other);
    });
    QString Told;
    bool Done = false;
    if (action == "update") {
        TFileChange Change = Service.PrepareWrite(clUser);
        QVERIFY(Change);
        const TDataSourceName Before =
            Record("Sales", {"Driver=" + TTempODBCEnv::sqliteDriverPath(), "Database=/srv/sales.db", "Timeout=10"});
        const TDataSourceName After =
            Record("Sales", {"Driver=" + TTempODBCEnv::sqliteDriverPath(), "Database=/srv/new.db", "Timeout=20"});
        Done = Service.UpdateDataSource(Before, After);
        Told = Service.TakeWriteProblem();
        Done = Done && Change.Confirm(Told);
    } else {
        const DSTemplate::TImportOutcome Outcome = DSTemplate::ImportDataSources(
            Service, {Record("One", {"Database=/one.db"}), Record("Two", {"Database=/two.db"})}, clUser, false);
        Done = Outcome.Succeeded;
        Told = Outcome.Error;
        QVERIFY(!Outcome.Restored);
        QVERIFY(Outcome.Written.isEmpty());
    }
    Service.Release();
    QVERIFY(!Done);
    QVERIFY2(Told.contains(error) && Told.contains(Env.userIni()), qPrintable(Told));
    // The other program's content stays: nothing written over it, nothing
    // "turned back" over it.
    QCOMPARE(TTempODBCEnv::readFile(Env.userIni()), Other);
}

void TestWriteLock::unusableBackupFolderIsNotUsed_data()
{
    QTest::addColumn<QString>("folder");   // what stands at the backup folder's place
    QTest::addColumn<int>("policy");
    QTest::addColumn<int>("answer");       // to the question, when asked
    QTest::addColumn<QString>("reason");   // "" for a folder that is fine
    QTest::addColumn<bool>("written");
    const struct
    {
        const char *Folder;
        const char *Reason;
    } Folders[] = {{"link", "is a symbolic link"},
                   {"open", "can be opened by other users (mode 0755)"},
                   {"nobody's", "belongs to another user"}};
    for (const auto &F : Folders) {
        QTest::addRow("%s, asked, no", F.Folder)
            << F.Folder << int(TBackupPolicy::Ask) << int(QMessageBox::No) << F.Reason << false;
        QTest::addRow("%s, asked, yes", F.Folder)
            << F.Folder << int(TBackupPolicy::Ask) << int(QMessageBox::Yes) << F.Reason << true;
        QTest::addRow("%s, refused", F.Folder) << F.Folder << int(TBackupPolicy::Refuse) << 0 << F.Reason << false;
        QTest::addRow("%s, no backup", F.Folder) << F.Folder << int(TBackupPolicy::None) << 0 << QString() << true;
    }
    QTest::newRow("private, kept") << "private" << int(TBackupPolicy::Refuse) << 0 << QString() << true;
    QTest::newRow("missing, made") << "missing" << int(TBackupPolicy::Ask) << 0 << QString() << true;
}

void TestWriteLock::unusableBackupFolderIsNotUsed()
{
    QFETCH(QString, folder);
    QFETCH(int, policy);
    QFETCH(int, answer);
    QFETCH(QString, reason);
    QFETCH(bool, written);
    if (folder == "nobody's" && ::geteuid() != 0)
        QSKIP("needs root to give a folder to nobody");
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.userIni(), Sales);
    const QString Backups = ODBCPlatform::BackupFolder();
    const QString Target = Env.path() + "/elsewhere";
    QVERIFY(MakeFolder(Target, 0755));
    QVERIFY(MakeFolder(QFileInfo(Backups).path(), 0755));
    if (folder == "link")
        QVERIFY(QFile::link(Target, Backups));
    else if (folder == "open")
        QVERIFY(MakeFolder(Backups, 0755));
    else if (folder == "nobody's")
        QVERIFY(MakeFolder(Backups, 0700) && GiveToNobody(Backups));
    else if (folder == "private")
        QVERIFY(MakeFolder(Backups, 0700));
    const unsigned ModeBefore = folder == "missing" ? 0 : FileMode(Backups);

    TMessageRecorder Messages;
    Messages.Answers << QMessageBox::StandardButton(answer);
    TDataService Service;
    Service.SetBackupPolicy(TBackupPolicy(policy));
    QString Error;
    bool Done = false;
    if (TFileChange Change = Service.BeginFileChange(Env.userIni(), Error))
        Done = Service.SaveDataSourceToSysInfo(Record("New", {"Database=/new.db"})) && Change.Confirm(Error);
    Service.Release();

    QCOMPARE(Done, written);
    QCOMPARE(HasSection(Env.userIni(), "New"), written);
    const bool Asked = policy == int(TBackupPolicy::Ask) && !reason.isEmpty();
    QCOMPARE(Messages.Shown.size(), Asked ? 1 : 0);
    if (Asked)
        QVERIFY2(Messages.Shown.first().Text.contains(reason), qPrintable(Messages.Shown.first().Text));
    if (policy == int(TBackupPolicy::Refuse) && !reason.isEmpty())
        QVERIFY2(Error.contains(reason) && Error.contains("--no-backup"), qPrintable(Error));
    // Nothing went into the link's target, nor had its mode changed.
    QCOMPARE(QDir(Target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(FileMode(Target), 0755u);
    if (!reason.isEmpty() || policy == int(TBackupPolicy::None)) {
        if (folder != "missing")
            QCOMPARE(FileMode(Backups), ModeBefore);
        if (folder != "link" && folder != "missing")
            QVERIFY(QDir(Backups).entryList(QDir::Files).isEmpty());
        return;
    }
    // A folder that can be trusted, or one made now, holds the copy.
    QCOMPARE(FileMode(Backups), 0700u);
    const QStringList Copies = ConfigBackup::BackupsOf(Env.userIni());
    QCOMPARE(Copies.size(), 1);
    QCOMPARE(TTempODBCEnv::readFile(Copies.first()), Sales);
    QCOMPARE(FileMode(Copies.first()), 0600u);
}

QTEST_GUILESS_MAIN(TestWriteLock)
#include "tst_writelock.moc"
