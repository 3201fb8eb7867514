#include "AsUser.h"
#include "TempODBCEnv.h"
#include "TestSupport.h"

#include <QDir>
#include <QTest>

// A user without the right to change the system file: the write is refused,
// nothing changes in either file, the message says which file and why, and
// the editor comes back with what was typed.
class TestRefusedWrite : public QObject
{
    Q_OBJECT

private slots:
    void refusedSystemWriteKeepsTheEditsAndBothFiles_data();
    void refusedSystemWriteKeepsTheEditsAndBothFiles();
};

void TestRefusedWrite::refusedSystemWriteKeepsTheEditsAndBothFiles_data()
{
    QTest::addColumn<QString>("newName");
    QTest::newRow("rename") << "Renamed";
    QTest::newRow("new spelling of the same name") << "SHARED";
}

void TestRefusedWrite::refusedSystemWriteKeepsTheEditsAndBothFiles()
{
    QFETCH(QString, newName);
    if (!CanSwitchUser())
        QSKIP("needs root to start a child as nobody");
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.userIni(), "[ODBC Data Sources]\nMine = SQLite3\n\n[Mine]\nDriver = SQLite3\n");
    TTempODBCEnv::writeFile(Env.systemIni(), "[ODBC Data Sources]\nShared = SQLite3\n\n[Shared]\n"
                                             "Driver = SQLite3\nDatabase = /srv/shared.db\n");
    // The user's own files and folders are the user's; the system file stays root's.
    const QString State = Env.path() + QStringLiteral("/state");
    QVERIFY(QDir().mkpath(State));
    for (const QString &Path : {Env.home(), Env.userIni(), State})
        QVERIFY(ChangeOwner(Path, QStringLiteral("nobody"), QStringLiteral("nogroup")));
    const QByteArray UserBefore = TTempODBCEnv::readFile(Env.userIni());
    const QByteArray SystemBefore = TTempODBCEnv::readFile(Env.systemIni());

    QProcessEnvironment Changes;
    Changes.insert(QStringLiteral("XDG_STATE_HOME"), State);
    const TProbeRun Run =
        RunProbeAs(QStringLiteral("nobody"), QStringLiteral("nogroup"),
                   {QStringLiteral("rename"), QStringLiteral("system"), QStringLiteral("Shared"), newName}, Changes);
    QCOMPARE(Run.ExitCode, 0);
    // iODBC's own word first, then what the program knows of why.
    QCOMPARE(QString::fromUtf8(Run.Output),
             QStringLiteral("message: Request failed\n\nThe file %1 cannot be written by this user. "
                            "Changing system data sources needs administrator rights.\n"
                            "reopened: %2\n")
                 .arg(Env.systemIni(), newName));
    QCOMPARE(TTempODBCEnv::readFile(Env.systemIni()), SystemBefore);
    QCOMPARE(TTempODBCEnv::readFile(Env.userIni()), UserBefore);
}

QTEST_GUILESS_MAIN(TestRefusedWrite)
#include "tst_refusedwrite.moc"
