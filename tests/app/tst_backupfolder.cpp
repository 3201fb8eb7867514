#include "AsUser.h"
#include "IniSection.h"
#include "TempODBCEnv.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// The backup folder of a user, as the real program meets it run by that user
// or by root with the user's HOME (sudo -E): a link, a folder open to others
// or one of another user is never written into nor changed, and the import
// goes ahead without a backup only with --no-backup; a folder it makes in the
// home is the home owner's, closed to others.

using namespace TestSupport;

namespace {

const QByteArray UserFile = "[ODBC Data Sources]\nMine = SQLite3\n\n[Mine]\nDriver = SQLite3\n";

// Every folder and file below Root, relative to it, with owner and mode.
QStringList Listing(const QString &Root)
{
    QStringList Lines;
    QDirIterator It(Root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Path = It.next();
        Lines
            << QStringLiteral("%1 %2 %3").arg(QDir(Root).relativeFilePath(Path), Owner(Path)).arg(FileMode(Path), 0, 8);
    }
    Lines.sort();
    return Lines;
}

bool Folder(const QString &Path, mode_t Mode, const QString &User)
{
    return QDir().mkpath(Path) && ::chmod(QFile::encodeName(Path).constData(), Mode) == 0
        && ChangeOwner(Path, User, User == "root" ? "root" : "nogroup");
}

}   // namespace

class TestBackupFolder : public QObject
{
    Q_OBJECT

private slots:
    void unusableFolderIsLeftAlone_data();
    void unusableFolderIsLeftAlone();
    void missingFolderIsMadeForTheHomeOwner_data();
    void missingFolderIsMadeForTheHomeOwner();
};

void TestBackupFolder::unusableFolderIsLeftAlone_data()
{
    QTest::addColumn<QString>("runAs");     // "" runs as root
    QTest::addColumn<QString>("backups");   // what stands at the backup folder's place
    QTest::addColumn<QString>("reason");
    QTest::newRow("root, a link to a system folder") << ""
                                                     << "link"
                                                     << "is a symbolic link";
    QTest::newRow("root, a folder open to others") << ""
                                                   << "open"
                                                   << "can be opened by other users (mode 0755)";
    QTest::newRow("root, a folder of a third user") << ""
                                                    << "daemon's"
                                                    << "belongs to another user";
    QTest::newRow("the user, a link") << "nobody"
                                      << "link"
                                      << "is a symbolic link";
    QTest::newRow("the user, root's folder") << "nobody"
                                             << "root's"
                                             << "belongs to another user";
}

void TestBackupFolder::unusableFolderIsLeftAlone()
{
    QFETCH(QString, runAs);
    QFETCH(QString, backups);
    QFETCH(QString, reason);
    if (!CanSwitchUser())
        QSKIP("needs root to set up another user's home");
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    // The user's home, with its odbc.ini and the program's own state folder.
    const QString Home = Env.home();
    const QString UserIni = Home + "/.odbc.ini";
    TTempODBCEnv::writeFile(UserIni, UserFile);
    QVERIFY(ChangeOwner(Home, "nobody", "nogroup") && ChangeOwner(UserIni, "nobody", "nogroup"));
    const QString State = Home + "/.local/state";
    QVERIFY(Folder(Home + "/.local", 0700, "nobody") && Folder(State, 0700, "nobody")
            && Folder(State + "/quorin-odbc-admin", 0755, "nobody"));
    const QString Backups = State + "/quorin-odbc-admin/backups";
    // A folder of the system, which root may write and which must stay as it is.
    const QString System = Env.path() + "/etc-like";
    QVERIFY(Folder(System, 0755, "root"));
    if (backups == "link")
        QVERIFY(QFile::link(System, Backups) && ChangeOwner(Backups, "nobody", "nogroup"));
    else if (backups == "open")
        QVERIFY(Folder(Backups, 0755, "nobody"));
    else if (backups == "daemon's")
        QVERIFY(Folder(Backups, 0700, "daemon"));
    else
        QVERIFY(Folder(Backups, 0755, "root"));
    const QString Template = Env.path() + "/new.ini";
    TTempODBCEnv::writeFile(Template, "[New]\nDriver = SQLite3\nDatabase = /srv/new.db\n");
    const QStringList SystemBefore = Listing(System);
    const QStringList HomeBefore = Listing(Home);
    QProcessEnvironment Changes;
    Changes.insert("ODBCINI", UserIni);

    const TProbeRun Refused = RunAs(runAs, "nogroup", QUORIN_ADMIN_PROGRAM, {"--import", Template}, Changes);
    QCOMPARE(Refused.ExitCode, 1);
    QVERIFY2(Refused.Errors.contains(reason.toUtf8()) && Refused.Errors.contains("--no-backup"),
             Refused.Errors.constData());
    QCOMPARE(TTempODBCEnv::readFile(UserIni), UserFile);
    QCOMPARE(Listing(Home), HomeBefore);

    const TProbeRun Imported =
        RunAs(runAs, "nogroup", QUORIN_ADMIN_PROGRAM, {"--import", "--no-backup", Template}, Changes);
    QCOMPARE(Imported.ExitCode, 0);
    QCOMPARE(Imported.Output, QByteArray("imported: New (new)\n"));
    QVERIFY(HasSection(UserIni, "New"));
    // Not a copy in the folder the link leads to, not a mode changed there,
    // and nothing new in the home but the data source (no lock file left).
    QCOMPARE(Listing(System), SystemBefore);
    QCOMPARE(Listing(Home), HomeBefore);
    QCOMPARE(Owner(UserIni), QStringLiteral("nobody"));
}

void TestBackupFolder::missingFolderIsMadeForTheHomeOwner_data()
{
    QTest::addColumn<QString>("runAs");
    QTest::addColumn<QString>("target");      // --user or --system
    QTest::addColumn<QString>("copyOwner");   // who the copy belongs to
    QTest::newRow("root, the user's file") << ""
                                           << "--user"
                                           << "nobody";
    QTest::newRow("root, the system's file") << ""
                                             << "--system"
                                             << "root";
    QTest::newRow("the user") << "nobody"
                              << "--user"
                              << "nobody";
}

void TestBackupFolder::missingFolderIsMadeForTheHomeOwner()
{
    QFETCH(QString, runAs);
    QFETCH(QString, target);
    QFETCH(QString, copyOwner);
    if (!CanSwitchUser())
        QSKIP("needs root to set up another user's home");
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    const QString Home = Env.home();
    const QString UserIni = Home + "/.odbc.ini";
    TTempODBCEnv::writeFile(UserIni, UserFile);
    TTempODBCEnv::writeFile(Env.systemIni(), UserFile);
    ::chmod(QFile::encodeName(Env.systemIni()).constData(), 0600);
    QVERIFY(ChangeOwner(Home, "nobody", "nogroup") && ChangeOwner(UserIni, "nobody", "nogroup"));
    const QString Template = Env.path() + "/new.ini";
    TTempODBCEnv::writeFile(Template, "[New]\nDriver = SQLite3\n");
    QProcessEnvironment Changes;
    Changes.insert("ODBCINI", UserIni);

    const TProbeRun Run = RunAs(runAs, "nogroup", QUORIN_ADMIN_PROGRAM, {"--import", target, Template}, Changes);
    QVERIFY2(Run.ExitCode == 0, Run.Errors.constData());
    // Each folder made on the way is the home owner's and closed to others.
    const QString State = Home + "/.local/state/quorin-odbc-admin/backups";
    for (QString Path = State; Path != Home; Path = QFileInfo(Path).path()) {
        QCOMPARE(Owner(Path), QStringLiteral("nobody"));
        QCOMPARE(FileMode(Path), 0700u);
    }
    const QStringList Copies = QDir(State).entryList(QDir::Files);
    QCOMPARE(Copies.size(), 1);
    QCOMPARE(TTempODBCEnv::readFile(State + '/' + Copies.first()), UserFile);
    QCOMPARE(FileMode(State + '/' + Copies.first()), 0600u);
    // A copy of the system's file, which the user may not read, stays root's.
    QCOMPARE(Owner(State + '/' + Copies.first()), copyOwner);
    QVERIFY(QDir(Home).entryList({"*quorin-lock*"}, QDir::Hidden | QDir::Files).isEmpty());
}

QTEST_GUILESS_MAIN(TestBackupFolder)
#include "tst_backupfolder.moc"
