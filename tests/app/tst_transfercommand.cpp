#include "TempODBCEnv.h"
#include "TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>

using TestSupport::FileMode;

namespace {

using TRun = TestSupport::TCommandRun;

// The program as a script runs it: no display, and a PATH without any
// unixODBC tool (or anything else), so it cannot lean on odbcinst.
TRun RunAdmin(const QStringList &Arguments, const QString &EmptyBin)
{
    return TestSupport::RunCommand(QStringLiteral(QUORIN_ADMIN_PROGRAM), Arguments, EmptyBin);
}

const QByteArray UserFile = "[ODBC Data Sources]\nSales = SQLite3\nStock = SQLite3\n\n"
                            "[Sales]\nDriver = SQLite3\nDatabase = /srv/sales.db\nPWD = s3cret\n\n"
                            "[Stock]\nDriver = SQLite3\nDescription = stock\n";

}   // namespace

class TestTransferCommand : public QObject
{
    Q_OBJECT

private slots:
    // Each command's output lines and exit code, and what it left in the
    // files: a failed import leaves the target byte for byte as it was.
    void commandLinePrintsOneLinePerDataSource_data();
    void commandLinePrintsOneLinePerDataSource();
    // A user file on which iODBC's own writer damages its heap (and dies):
    // the import succeeds and leaves the file iODBC writes for the same
    // import when its table is off the fault (three comment lines more at the
    // end, taken out again).
    void importIntoAFileAtIODBCsWriterFault();
    // A link at the template's name is replaced by the new file, never
    // followed: the file it led to stays as it was.
    void exportReplacesALinkAtItsName_data();
    void exportReplacesALinkAtItsName();
};

void TestTransferCommand::commandLinePrintsOneLinePerDataSource_data()
{
    QTest::addColumn<QStringList>("arguments");     // TEMPLATE stands for the template's path
    QTest::addColumn<QByteArray>("templateText");   // written before the run when not empty
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");             // a part of stderr
    QTest::addColumn<QString>("systemSection");   // a section the system file must hold afterwards
    QTest::addColumn<unsigned>("templateMode");   // 0: not checked

    QTest::newRow("export all") << QStringList{"--export", "TEMPLATE"} << QByteArray() << 0
                                << "exported: Sales (password left out)\nexported: Stock\n"
                                << ""
                                << "" << 0644u;
    QTest::newRow("export named with passwords")
        << QStringList{"--export", "--user", "--include-passwords", "Sales", "TEMPLATE"} << QByteArray() << 0
        << "exported: Sales\n"
        << ""
        << "" << 0600u;
    QTest::newRow("export unknown name") << QStringList{"--export", "Nope", "TEMPLATE"} << QByteArray() << 1 << ""
                                         << "No data source named \"Nope\""
                                         << "" << 0u;
    QTest::newRow("import into system") << QStringList{"--import", "--system", "TEMPLATE"}
                                        << QByteArray("[New]\nDriver = SQLite3\nDatabase = /n.db\n") << 0
                                        << "imported: New (new)\n"
                                        << ""
                                        << "New" << 0u;
    QTest::newRow("import conflict without replace")
        << QStringList{"--import", "TEMPLATE"} << QByteArray("[New]\nDriver = SQLite3\n[Sales]\nDriver = SQLite3\n")
        << 1 << ""
        << "\"Sales\" already exists"
        << "" << 0u;
    QTest::newRow("import with replace") << QStringList{"--import", "--replace", "TEMPLATE"}
                                         << QByteArray("[New]\nDriver = SQLite3\n[Sales]\nDriver = SQLite3\n") << 0
                                         << "imported: New (new)\nimported: Sales (replaced)\n"
                                         << ""
                                         << "" << 0u;
    QTest::newRow("malformed template") << QStringList{"--import", "TEMPLATE"}
                                        << QByteArray("[A]\nDriver = SQLite3\nnonsense\n") << 1 << ""
                                        << "Line 3:"
                                        << "" << 0u;
    QTest::newRow("driver not installed")
        << QStringList{"--import", "TEMPLATE"} << QByteArray("[A]\nDriver = Oracle\n") << 1 << ""
        << "not installed"
        << "" << 0u;
    QTest::newRow("usage error") << QStringList{"--import"} << QByteArray() << 2 << ""
                                 << "usage:"
                                 << "" << 0u;
    QTest::newRow("--no-backup with export")
        << QStringList{"--export", "--no-backup", "TEMPLATE"} << QByteArray() << 2 << ""
        << "--no-backup belongs to --register-drivers, --import"
        << "" << 0u;
    QTest::newRow("import without a backup") << QStringList{"--import", "--no-backup", "TEMPLATE"}
                                             << QByteArray("[New]\nDriver = SQLite3\n") << 0 << "imported: New (new)\n"
                                             << ""
                                             << "" << 0u;
}

void TestTransferCommand::commandLinePrintsOneLinePerDataSource()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, templateText);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QString, systemSection);
    QFETCH(unsigned, templateMode);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.userIni(), UserFile);
    const QString Template = Env.path() + "/template.ini";
    const QString EmptyBin = Env.path() + "/bin";
    QVERIFY(QDir().mkpath(EmptyBin));
    if (!templateText.isEmpty())
        TTempODBCEnv::writeFile(Template, templateText);
    arguments.replaceInStrings("TEMPLATE", Template);
    const QByteArray UserBefore = TTempODBCEnv::readFile(Env.userIni());
    const QByteArray SystemBefore = TTempODBCEnv::readFile(Env.systemIni());

    const TRun Run = RunAdmin(arguments, EmptyBin);
    QCOMPARE(Run.ExitCode, exitCode);
    QCOMPARE(Run.Out, out);
    QVERIFY2(Run.Err.contains(err), qPrintable(Run.Err));
    if (exitCode != 0) {
        QCOMPARE(TTempODBCEnv::readFile(Env.userIni()), UserBefore);
        QCOMPARE(TTempODBCEnv::readFile(Env.systemIni()), SystemBefore);
    }
    if (!systemSection.isEmpty())
        QVERIFY(TTempODBCEnv::readFile(Env.systemIni()).contains("[" + systemSection.toUtf8() + "]"));
    if (templateMode != 0) {
        QCOMPARE(FileMode(Template), templateMode);
        const QByteArray Written = TTempODBCEnv::readFile(Template);
        QVERIFY(Written.contains("[Sales]\nDriver = SQLite3\nDatabase = /srv/sales.db\n"));
        QCOMPARE(Written.contains("s3cret"), templateMode == 0600u);
    }
}

void TestTransferCommand::importIntoAFileAtIODBCsWriterFault()
{
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    const QString EmptyBin = Env.path() + "/bin";
    QVERIFY(QDir().mkpath(EmptyBin));
    const QString Template = Env.path() + "/template.ini";
    TTempODBCEnv::writeFile(Template, "[X]\nDriver = SQLite3\nDatabase = /srv/x.db\nDescription = added\n");
    const QByteArray Fixture = TTempODBCEnv::readFile(QUORIN_CRASH_FIXTURE);
    QVERIFY(!Fixture.isEmpty());
    const QByteArray Pad = ";oracle-pad";

    TTempODBCEnv::writeFile(Env.userIni(), Fixture + ("\n" + Pad).repeated(3) + "\n");
    const TRun OffTheFault = RunAdmin({"--import", Template}, EmptyBin);
    QCOMPARE(OffTheFault.ExitCode, 0);
    QList<QByteArray> Lines = TTempODBCEnv::readFile(Env.userIni()).split('\n');
    Lines.removeAll(Pad);
    const QByteArray Expected = Lines.join('\n');

    TTempODBCEnv::writeFile(Env.userIni(), Fixture);
    const TRun Run = RunAdmin({"--import", Template}, EmptyBin);
    QVERIFY2(Run.ExitCode == 0, qPrintable(Run.Err));
    QCOMPARE(Run.Out, QString("imported: X (new)\n"));
    QCOMPARE(TTempODBCEnv::readFile(Env.userIni()), Expected);
    QVERIFY(Expected.contains("[X]\nDriver      = " + TTempODBCEnv::sqliteDriverPath().toUtf8()));
}

void TestTransferCommand::exportReplacesALinkAtItsName_data()
{
    QTest::addColumn<bool>("passwords");
    QTest::newRow("plain") << false;
    QTest::newRow("with passwords") << true;
}

void TestTransferCommand::exportReplacesALinkAtItsName()
{
    QFETCH(bool, passwords);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.userIni(), UserFile);
    const QString Victim = Env.path() + "/victim.txt";
    TTempODBCEnv::writeFile(Victim, "not a template\n");
    ::chmod(QFile::encodeName(Victim).constData(), 0644);
    const QString Template = Env.path() + "/template.ini";
    QVERIFY(QFile::link(Victim, Template));
    const QString EmptyBin = Env.path() + "/bin";
    QVERIFY(QDir().mkpath(EmptyBin));

    QStringList Arguments{"--export"};
    if (passwords)
        Arguments << "--include-passwords";
    const TRun Run = RunAdmin(Arguments << Template, EmptyBin);
    QCOMPARE(Run.ExitCode, 0);
    QCOMPARE(TTempODBCEnv::readFile(Victim), QByteArray("not a template\n"));
    QCOMPARE(FileMode(Victim), 0644u);
    QVERIFY(!QFileInfo(Template).isSymLink());
    QVERIFY(TTempODBCEnv::readFile(Template).contains("[Stock]"));
    QCOMPARE(FileMode(Template), passwords ? 0600u : 0644u);
    // No new file left beside it.
    QCOMPARE(QDir(Env.path()).entryList({"*template*"}, QDir::Files | QDir::Hidden | QDir::System),
             QStringList{"template.ini"});
}

QTEST_GUILESS_MAIN(TestTransferCommand)
#include "tst_transfercommand.moc"
