/*
 * Checks the program's command line from outside and inside: each mode and each usage error run as
 * a child process with exit status and first line compared, the parsed result of
 * CommandLine::Parse for a few command lines, and that the option table from CommandLine::Options
 * is named both in the manual page and in the README. Each run in everyModeRunsWithoutADisplay
 * builds its own user, system and file DSN entries, so the listed data sources come from the test
 * alone. LongOptionNames is shared by the manual page and README tests.
 */
#include "app/CommandLine.h"

#include "TempODBCEnv.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

using TRun = TestSupport::TCommandRun;

// The empty bin folder the test makes is handed to RunCommand with the program and its arguments.
TRun RunAdmin(const QStringList &Arguments, const QString &EmptyBin)
{
    return TestSupport::RunCommand(QStringLiteral(QUORIN_ADMIN_PROGRAM), Arguments, EmptyBin);
}

// Text up to the first newline, or all of it when there is none.
QString FirstLine(const QString &Text)
{
    return Text.section(QLatin1Char('\n'), 0, 0);
}

// Takes the last of each entry's names as the long option and prefixes it with two dashes.
QStringList LongOptionNames()
{
    QStringList Names;
    for (const TOptionEntry &Entry : CommandLine::Options())
        Names.append(QStringLiteral("--") + Entry.Names.constLast());
    return Names;
}

}   // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Every mode and usage error as a script meets it: exit status and the
    // first line of what it prints, on stdout when it succeeds and stderr
    // when not. Nothing may need a display.
    void everyModeRunsWithoutADisplay_data();
    void everyModeRunsWithoutADisplay();
    // What a parsed command line asks for, mode by mode.
    void parsingGivesTheModeAndItsOptions_data();
    void parsingGivesTheModeAndItsOptions();
    // The manual page is made from the option table, names every option and
    // passes man's own checks (as lintian runs them).
    void manualPageNamesEveryOptionWithoutWarnings();
    // The README's table of options is the table the program parses.
    void readmeListsEveryOption();
};

void TestCommandLine::everyModeRunsWithoutADisplay_data()
{
    // Each row gives the arguments, the expected exit status, the first line of the output (stdout
    // on success, stderr otherwise) and, when not empty, the whole stdout.
    QTest::addColumn<QStringList>("arguments");   // DIR stands for the test's folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("wholeOutput");   // checked when not empty

    // The first line of the help text; usage errors must also print it, after their own message.
    const QString Usage = "usage: quorin-odbc-admin [--driver-manager iodbc|unixodbc]";
    // The literal and the version macro are joined at compile time into one string.
    const QString Version = "Quorin ODBC Administrator " QUORIN_VERSION;
    QTest::newRow("--help") << QStringList{"--help"} << 0 << Usage << "";
    QTest::newRow("-h") << QStringList{"-h"} << 0 << Usage << "";
    // Help given with a mode still exits 0 with the usage text.
    QTest::newRow("help wins over a mode") << QStringList{"--import", "--help"} << 0 << Usage << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << Version << "";
    QTest::newRow("--version of unixODBC")
        << QStringList{"--version", "--driver-manager", "unixodbc"} << 0 << Version << "";
    // The same files through unixODBC: every section a driver (iODBC's
    // [ODBC Drivers] left out), nothing to register.
    QTest::newRow("--list --drivers through unixODBC")
        << QStringList{"--driver-manager", "unixodbc", "--list", "--drivers"} << 0
        << "SQLite3\t" + TTempODBCEnv::sqliteDriverPath() + "\tOK (no setup dialog)"
        << "SQLite3\t" + TTempODBCEnv::sqliteDriverPath() + "\tOK (no setup dialog)\n";
    // The driver manager's name is matched here in mixed case; Sales comes before stock though the
    // file lists stock first, and stock has no description, so its line ends in a tab.
    QTest::newRow("--list through unixODBC")
        << QStringList{"--list", "--driver-manager", "UnixODBC"} << 0 << "Sales\tSQLite3\tSales figures"
        << "Sales\tSQLite3\tSales figures\nstock\tSQLite3\t\n";
    QTest::newRow("--register-drivers through unixODBC")
        << QStringList{"--register-drivers", "--driver-manager", "unixodbc"} << 0
        << "nothing to register: unixODBC lists every driver section of odbcinst.ini"
        << "";
    // DIR in the expected line is replaced by the test's folder before comparing.
    QTest::newRow("--check-configuration through unixODBC")
        << QStringList{"--check-configuration", "--driver-manager", "unixodbc"} << 0
        << "user odbc.ini: DIR/user-odbc.ini: OK"
        << "";
    QTest::newRow("-v") << QStringList{"-v"} << 0 << Version << "";
    QTest::newRow("--list") << QStringList{"--list"} << 0 << "Sales\tSQLite3\tSales figures"
                            << "Sales\tSQLite3\tSales figures\nstock\tSQLite3\t\n";
    QTest::newRow("--list --user") << QStringList{"--list", "--user"} << 0 << "Sales\tSQLite3\tSales figures"
                                   << "";
    // The system description holds a tab, yet the line shows "One tab", so the tab-separated
    // columns stay three.
    QTest::newRow("--list --system") << QStringList{"--list", "--system"} << 0 << "Shared\tSQLite3\tOne tab"
                                     << "Shared\tSQLite3\tOne tab\n";
    QTest::newRow("--list --drivers") << QStringList{"--list", "--drivers"} << 0
                                      << "SQLite3\t" + TTempODBCEnv::sqliteDriverPath() + "\tOK (no setup dialog)"
                                      << "";
    QTest::newRow("--list --file-dsn") << QStringList{"--list", "--file-dsn"} << 0 << "archive\tSQLite3\tOld orders"
                                       << "archive\tSQLite3\tOld orders\n";
    QTest::newRow("--check-configuration")
        << QStringList{"--check-configuration"} << 0 << "user odbc.ini: DIR/user-odbc.ini: OK"
        << "";

    // Every usage error below exits 2, and its message starts with the program's name.
    const QString Prefix = "quorin-odbc-admin: ";
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << Prefix + "Unknown option 'frobnicate'."
                                    << "";
    QTest::newRow("unknown option of a mode")
        << QStringList{"--list", "--everything"} << 2 << Prefix + "Unknown option 'everything'."
        << "";
    // A modifier alone is an error that names every mode it belongs to.
    QTest::newRow("modifier without its mode")
        << QStringList{"--user"} << 2 << Prefix + "--user belongs to --list, --register-drivers, --export, --import"
        << "";
    QTest::newRow("operand in window mode") << QStringList{"Sales"} << 2 << Prefix + "unexpected argument Sales"
                                            << "";
    QTest::newRow("two modes") << QStringList{"--list", "--export", "f"} << 2
                               << Prefix + "--list and --export cannot be given together"
                               << "";
    QTest::newRow("two subjects") << QStringList{"--list", "--drivers", "--system"} << 2
                                  << Prefix + "--system and --drivers cannot be given together"
                                  << "";
    QTest::newRow("option of another mode")
        << QStringList{"--list", "--replace"} << 2 << Prefix + "--replace belongs to --import"
        << "";
    QTest::newRow("missing value") << QStringList{"--register-drivers", "--force"} << 2
                                   << Prefix + "Missing value after '--force'."
                                   << "";
    QTest::newRow("unknown driver manager") << QStringList{"--list", "--driver-manager", "odbc"} << 2
                                            << Prefix + "--driver-manager takes iodbc or unixodbc, once"
                                            << "";
    QTest::newRow("driver manager twice") << QStringList{"--driver-manager", "iodbc", "--driver-manager", "unixodbc"}
                                          << 2 << Prefix + "--driver-manager takes iodbc or unixodbc, once"
                                          << "";
    QTest::newRow("export without a file") << QStringList{"--export"} << 2 << Prefix + "--export needs a template FILE"
                                           << "";
    QTest::newRow("import of two files") << QStringList{"--import", "a", "b"} << 2
                                         << Prefix + "--import takes one template FILE and no names"
                                         << "";
    // A Qt window option together with a command mode is refused.
    QTest::newRow("window option with a command") << QStringList{"--list", "-platform", "offscreen"} << 2
                                                  << Prefix + "-platform belongs to the window, not to --list"
                                                  << "";
}

// Builds a user odbc.ini with two data sources, a system one with a description holding a tab and
// one file DSN in FILEDSNPATH, then runs the program with the row's arguments.
void TestCommandLine::everyModeRunsWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, firstLine);
    QFETCH(QString, wholeOutput);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.userIni(), "[ODBC Data Sources]\nstock = SQLite3\nSales = SQLite3\n\n"
                                           "[stock]\nDriver = SQLite3\n\n"
                                           "[Sales]\nDriver = SQLite3\nDescription = Sales figures\n");
    TTempODBCEnv::writeFile(Env.systemIni(), "[ODBC Data Sources]\nShared = SQLite3\n\n"
                                             "[Shared]\nDriver = SQLite3\nDescription = One\ttab\n");
    // The file DSN folder is read from the environment and made if missing before the DSN is
    // written into it.
    const QString FileDSNFolder = qEnvironmentVariable("FILEDSNPATH");
    QVERIFY(QDir().mkpath(FileDSNFolder));
    TTempODBCEnv::writeFile(FileDSNFolder + "/archive.dsn",
                            "[ODBC]\nDRIVER = SQLite3\nDESCRIPTION = Old orders\nDatabase = /srv/a.db\n");
    const QString EmptyBin = Env.path() + "/bin";
    QVERIFY(QDir().mkpath(EmptyBin));
    // Both the arguments and the expected first line get the test's real folder in place of DIR.
    arguments.replaceInStrings("DIR", Env.path());
    firstLine.replace("DIR", Env.path());

    const TRun Run = RunAdmin(arguments, EmptyBin);
    // On a wrong exit status both streams are shown to explain it.
    QVERIFY2(Run.ExitCode == exitCode, qPrintable(Run.Out + Run.Err));
    const QString Shown = exitCode == 0 ? Run.Out : Run.Err;
    QCOMPARE(FirstLine(Shown), firstLine);
    // The whole output, when given, is always compared with stdout, even for a failure.
    if (!wholeOutput.isEmpty())
        QCOMPARE(Run.Out, wholeOutput);
    // A usage error prints the usage text after its message on stderr and nothing on stdout.
    if (exitCode == 2)
        QVERIFY2(Run.Err.contains("\nusage: quorin-odbc-admin") && Run.Out.isEmpty(), qPrintable(Run.Err));
    // A version row's second line names the driver manager: unixODBC 2. when the argument list
    // holds "unixodbc" exactly, iODBC 3. otherwise.
    if (firstLine.startsWith("Quorin ODBC Administrator"))
        QVERIFY2(Run.Out.section('\n', 1, 1).startsWith(arguments.contains("unixodbc") ? "unixODBC 2." : "iODBC 3."),
                 qPrintable(Run.Out));
}

// Each row gives the arguments after the program name and the expected mode, system location,
// names, file and names given to --force.
void TestCommandLine::parsingGivesTheModeAndItsOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("system");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("force");

    using enum TRunMode;
    // No arguments at all, or Qt's own options only, give window mode.
    QTest::newRow("window") << QStringList{} << int(Window) << false << QStringList{} << "" << QStringList{};
    QTest::newRow("window with Qt's options") << QStringList{"-platform", "offscreen", "-reverse"} << int(Window)
                                              << false << QStringList{} << "" << QStringList{};
    // Registering drivers targets the system location unless --user is given, while export and
    // import target the user one unless --system is given.
    QTest::newRow("register: system by default")
        << QStringList{"--register-drivers"} << int(RegisterDrivers) << true << QStringList{} << "" << QStringList{};
    // --force may be repeated, with its value either as the next argument or after an equals sign;
    // "A B" stays one name.
    QTest::newRow("register --user, forced twice")
        << QStringList{"--register-drivers", "--user", "--force", "A B", "--force=C"} << int(RegisterDrivers) << false
        << QStringList{} << "" << QStringList{"A B", "C"};
    QTest::newRow("export: user by default, names then file")
        << QStringList{"--export", "Sales", "Stock", "out.ini"} << int(Export) << false << QStringList{"Sales", "Stock"}
        << "out.ini" << QStringList{};
    // After "--" an argument that starts with a dash is taken as a name.
    QTest::newRow("export of a name that looks like an option")
        << QStringList{"--export", "--system", "--", "-odd", "out.ini"} << int(Export) << true << QStringList{"-odd"}
        << "out.ini" << QStringList{};
    // --replace is accepted with --import, but no column checks it.
    QTest::newRow("import --system") << QStringList{"--import", "--system", "--replace", "in.ini"} << int(Import)
                                     << true << QStringList{} << "in.ini" << QStringList{};
}

void TestCommandLine::parsingGivesTheModeAndItsOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, mode);
    QFETCH(bool, system);
    QFETCH(QStringList, names);
    QFETCH(QString, file);
    QFETCH(QStringList, force);
    TCommandLine Options;
    QString Error;
    // The program name is put first, where Parse expects argv[0].
    QVERIFY2(CommandLine::Parse(QStringList{"quorin-odbc-admin"} + arguments, Options, Error), qPrintable(Error));
    QCOMPARE(int(Options.Mode), mode);
    QCOMPARE(Options.SystemLocation, system);
    QCOMPARE(Options.Names, names);
    QCOMPARE(Options.File, file);
    QCOMPARE(Options.ForceNames, force);
}

// Reads the manual page at QUORIN_MANPAGE and renders it with man when installed; any warning on
// stderr fails the test.
void TestCommandLine::manualPageNamesEveryOptionWithoutWarnings()
{
    QFile Page(QUORIN_MANPAGE);
    QVERIFY2(Page.open(QIODevice::ReadOnly), qPrintable(Page.errorString()));
    const QString Text = QString::fromUtf8(Page.readAll());
    // The title line escapes the hyphens in the program's name, as roff needs.
    QVERIFY(Text.startsWith(".TH QUORIN\\-ODBC\\-ADMIN 1 "));
    // Name is a copy so the replacement escapes it only for this check; --user must appear as
    // \fB\-\-user\fR, bold and escaped.
    for (QString Name : LongOptionNames())
        QVERIFY2(Text.contains("\\fB" + Name.replace("-", "\\-") + "\\fR"), qPrintable(Name));

    const QString Man = QStandardPaths::findExecutable("man");
    if (Man.isEmpty())
        QSKIP("man is not installed");
    QProcess Render;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    // A fixed locale and width make the rendering, and any warning about it, the same on every
    // machine.
    Environment.insert("LC_ALL", "C.UTF-8");
    Environment.insert("MANROFFSEQ", "");
    Environment.insert("MANWIDTH", "80");
    Render.setProcessEnvironment(Environment);
    // man renders the local page file with warnings on; the test needs exit status 0 and an empty
    // stderr.
    Render.start(Man, {"--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", QUORIN_MANPAGE});
    // Waiting up to 30 seconds for man to finish.
    QVERIFY(Render.waitForFinished(30000));
    QCOMPARE(Render.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(Render.readAllStandardError()), QString());
}

// Each long option must start a table cell in the README, e.g. "| `--list".
void TestCommandLine::readmeListsEveryOption()
{
    QFile Readme(QUORIN_SOURCE_DIR "/README.md");
    QVERIFY(Readme.open(QIODevice::ReadOnly));
    const QString Text = QString::fromUtf8(Readme.readAll());
    for (const QString &Name : LongOptionNames())
        QVERIFY2(Text.contains("| `" + Name), qPrintable(Name + " is not in the README's option table"));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
