/*
 * Tests reading, writing and importing data source templates in ini form. The parse functions turn
 * template text into TTemplateDataSource entries, each holding a record and the line of its
 * section header. Records() reduces these to plain records for ImportDataSources, which writes
 * into the user or system file and reports an outcome: success, the names written, any replaced
 * originals and whether the file was restored. The export side joins continuation keys into one
 * value with FormatTemplate and writes the file with FileIO::ReplaceAtomically. Most tests build
 * their own temporary ODBC environment with the SQLite3 driver registered, so every write lands in
 * throwaway files.
 */
#include "IniSection.h"
#include "MessageRecorder.h"
#include "PerDriverManager.h"
#include "TempODBCEnv.h"
#include "TestSupport.h"
#include "odbc/FileIO.h"
#include "configfiles/ConfigFiles.h"
#include "dataservice/DSTemplate.h"

#include <QtTest>

#include <sys/stat.h>

using namespace DSTemplate;

using TestSupport::FileMode;
using TestSupport::SectionLines;

namespace {

// Fixes the driver to "SQLite3", the name registerSQLiteDriver makes known, so imports of these
// records resolve a driver. Description defaults to empty.
TDataSourceName Record(const QString &Name, const QStringList &Params, const QString &Description = {})
{
    TDataSourceName DataSource;
    DataSource.Name = Name;
    DataSource.DriverName = "SQLite3";
    DataSource.Params = Params;
    DataSource.Description = Description;
    return DataSource;
}

// Drops the line numbers and keeps only the records, in template order, so an outcome's Written
// list can be compared with the template's section order.
std::vector<TDataSourceName> Records(const std::vector<TTemplateDataSource> &Parsed)
{
    std::vector<TDataSourceName> Result;
    for (const auto &Entry : Parsed)
        Result.push_back(Entry.Record);
    return Result;
}

// 2103 characters, too long for one stored key: the saved file splits it into pieces of 900, so
// Long, Long_1# (characters 900 to 1799) and Long_2# (the last 303).
const QString LongValue = QString(2100, 'L') + "end";

}   // namespace

class TestTemplate : public QObject
{
    Q_OBJECT

private slots:
    // A template is read strictly: anything that is not a section, a key
    // inside a section, a comment or blank is refused, naming its line.
    void malformedTemplateIsRefusedWithItsLine_data();
    void malformedTemplateIsRefusedWithItsLine();
    // The form unixODBC documents for "odbcinst -i -s -f": comments, blanks,
    // Driver by name, any letter case of the keys.
    void handWrittenTemplateIsImported();
    // Export then import into a fresh configuration gives the same sections,
    // long values whole and split again into continuation keys.
    void exportImportRoundTripKeepsEverySection();
    // Passwords stay out of a template unless asked for; a template holding
    // one is readable by its owner only, from its creation.
    void passwordsAreLeftOutUnlessIncluded_data();
    void passwordsAreLeftOutUnlessIncluded();
    // A name already in the target is replaced only when asked; the
    // originals come back for the caller to undo.
    void conflictsAreRefusedUnlessReplacing();
    // Refused before writing: a driver not installed, a name iODBC refuses.
    void unimportableDataSourcesWriteNothing_data();
    void unimportableDataSourcesWriteNothing();
    // A write refused half-way puts the file back byte for byte.
    void failedWriteRestoresTheFile();
    // Copying a data source to the other file is an import of its record:
    // keys and a long value arrive with their continuation keys.
    void copyToTheOtherFileKeepsLongValues();
    // "<name> copy", then "<name> copy 2": iODBC refuses parentheses in names.
    void freeCopyNameSkipsTakenNames();
};

void TestTemplate::malformedTemplateIsRefusedWithItsLine_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("key outside a section") << QByteArray("; c\nDriver = SQLite3\n") << "Line 2: ";
    QTest::newRow("neither key nor section") << QByteArray("[A]\nDriver = SQLite3\njunk\n") << "Line 3: ";
    QTest::newRow("section without driver")
        << QByteArray("[A]\nDriver = SQLite3\n\n[B]\nDatabase = x\n[C]\nDriver=SQLite3\n") << "Line 4: ";
    QTest::newRow("last section without driver") << QByteArray("[A]\nDatabase = x\n") << "Line 1: ";
    QTest::newRow("unclosed header") << QByteArray("[A\nDriver = SQLite3\n") << "Line 1: ";
    QTest::newRow("empty key") << QByteArray("[A]\nDriver = SQLite3\n = v\n") << "Line 3: ";
    QTest::newRow("key twice") << QByteArray("[A]\nDriver = SQLite3\nX=1\nx=2\n") << "Line 4: ";
    QTest::newRow("section twice") << QByteArray("[A]\nDriver = SQLite3\n[a]\nDriver = SQLite3\n") << "Line 3: ";
    QTest::newRow("list section") << QByteArray("[ODBC Data Sources]\nA = SQLite3\n") << "Line 1: ";
    QTest::newRow("empty driver") << QByteArray("[A]\nDriver =\n") << "Line 2: ";
    QTest::newRow("no data source") << QByteArray("; nothing\n\n") << "no data source";
    QTest::newRow("not UTF-8") << QByteArray("[A]\nDriver = \xff\n") << "not UTF-8";
}

// A failed parse must also leave Parsed empty, so a caller never acts on a partial list.
void TestTemplate::malformedTemplateIsRefusedWithItsLine()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    std::vector<TTemplateDataSource> Parsed;
    QString Error;
    QVERIFY(!ParseTemplate(text, Parsed, Error));
    QVERIFY2(Error.contains(expected), qPrintable(Error));
    QVERIFY(Parsed.empty());
}

void TestTemplate::handWrittenTemplateIsImported()
{
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.path() + "/template.ini", "# installed with odbcinst -i -s -f template.ini\n"
                                                          "[Sales]\r\n"
                                                          "Description     = Sales figures\n"
                                                          "Driver          = SQLite3\n"
                                                          "Database        = /srv/sales.db\n"
                                                          "  ; indented comment\n"
                                                          "\n"
                                                          "[Stock]\n"
                                                          "DRIVER=SQLite3\n"
                                                          "Timeout=100\n");
    std::vector<TTemplateDataSource> Parsed;
    QString Error;
    QVERIFY2(ReadTemplateFile(Env.path() + "/template.ini", Parsed, Error), qPrintable(Error));
    QCOMPARE(Parsed.size(), std::size_t(2));
    QCOMPARE(Parsed[1].Line, 8);
    TDataService Service;
    // Imports into the user's file with replacing off; both names are new there.
    const TImportOutcome Outcome = ImportDataSources(Service, Records(Parsed), clUser, false);
    QVERIFY2(Outcome.Succeeded, qPrintable(Outcome.Error));
    QCOMPARE(Outcome.Written, (QStringList{"Sales", "Stock"}));
    // The section stores the registered driver's path, not the name "SQLite3". Driver comes first
    // and Description after the other keys, whatever their order in the template.
    const QString Driver = "Driver=" + TTempODBCEnv::sqliteDriverPath();
    QCOMPARE(SectionLines(Env.userIni(), "Sales"),
             (QStringList{Driver, "Database=/srv/sales.db", "Description=Sales figures"}));
    QCOMPARE(SectionLines(Env.userIni(), "Stock"), (QStringList{Driver, "Timeout=100"}));
    // unixODBC needs no [ODBC Data Sources], and none is made for it.
    QCOMPARE(SectionLines(Env.userIni(), "ODBC Data Sources"), DriverManagerInUse().NeedsDataSourceList
                                                                   ? (QStringList{"Sales=SQLite3", "Stock=SQLite3"})
                                                                   : QStringList());
    // Importing into the user's file leaves the system file empty.
    QCOMPARE(TTempODBCEnv::readFile(Env.systemIni()), QByteArray());
}

void TestTemplate::exportImportRoundTripKeepsEverySection()
{
    // The template lives outside both environments, because Source is destroyed when the block
    // ends, before Target exists. The process id keeps parallel runs apart. The file is removed
    // once it has been read.
    const QString Template = QDir::tempPath() + "/quorin-roundtrip-" + QString::number(::getpid()) + ".ini";
    QStringList Before;
    {
        TTempODBCEnv Source;
        Source.registerSQLiteDriver();
        TDataService Service;
        QVERIFY(Service.SaveDataSourceToSysInfo(Record("One", {"Database=/tmp/one.db", "Long=" + LongValue}, "first")));
        QVERIFY(Service.SaveDataSourceToSysInfo(Record("Two", {"Opt=a;b=c", "Empty="})));
        // Confirms the save really split the value, so the round trip exercises the joining and
        // the re-splitting.
        QVERIFY(SectionLines(Source.userIni(), "One").contains("Long_1#=" + LongValue.mid(900, 900)));
        TDataSourceList Loaded;
        QString Error;
        QVERIFY2(LoadForExport(Service, clUser, {}, Loaded, Error), qPrintable(Error));
        std::vector<const TDataSourceName *> Chosen;
        for (const auto &R : Loaded)
            Chosen.push_back(R.get());
        // Passwords are left out. The export joins the continuation keys back into one "Long =
        // ..." line. It writes "Key = value" with Driver by name and Description straight after
        // the header.
        const QByteArray Text = FormatTemplate(Chosen, false);
        QVERIFY(Text.contains("Long = " + LongValue.toUtf8() + "\n"));
        QVERIFY(!Text.contains("Long_1#"));
        QVERIFY(Text.contains("[One]\nDriver = SQLite3\nDescription = first\n"));
        QVERIFY(FileIO::ReplaceAtomically(Template, Text, 0644, Error));
        // Taken from the source before it is destroyed: the exact lines the target must end up
        // with.
        Before = SectionLines(Source.userIni(), "One") + SectionLines(Source.userIni(), "Two");
    }
    TTempODBCEnv Target;
    Target.registerSQLiteDriver();
    std::vector<TTemplateDataSource> Parsed;
    QString Error;
    QVERIFY2(ReadTemplateFile(Template, Parsed, Error), qPrintable(Error));
    QFile::remove(Template);
    TDataService Service;
    // A fresh system file must receive identical lines, including the re-split continuation keys
    // and the empty "Empty=" value.
    const TImportOutcome Outcome = ImportDataSources(Service, Records(Parsed), clSystem, false);
    QVERIFY2(Outcome.Succeeded, qPrintable(Outcome.Error));
    QCOMPARE(SectionLines(Target.systemIni(), "One") + SectionLines(Target.systemIni(), "Two"), Before);
}

void TestTemplate::passwordsAreLeftOutUnlessIncluded_data()
{
    QTest::addColumn<bool>("include");
    QTest::newRow("left out") << false;
    QTest::newRow("included") << true;
}

// Password keys are matched whatever their letter case: "pwd" and "PassWord" are both dropped
// unless include is set, while UID always stays. TemplateHoldsPassword must give the same answer.
void TestTemplate::passwordsAreLeftOutUnlessIncluded()
{
    QFETCH(bool, include);
    QTemporaryDir Dir;
    const TDataSourceName Secret = Record("Secret", {"UID=ann", "pwd=s3cret", "PassWord=other"});
    const TDataSourceName Plain = Record("Plain", {"UID=bob"});
    const std::vector<const TDataSourceName *> Chosen{&Secret, &Plain};
    const QByteArray Text = FormatTemplate(Chosen, include);
    QCOMPARE(Text.contains("s3cret"), include);
    QCOMPARE(Text.contains("other"), include);
    QVERIFY(Text.contains("UID = ann"));
    QCOMPARE(TemplateHoldsPassword(Chosen, include), include);
    const QString Path = Dir.path() + "/out.ini";
    // An existing 0644 file is overwritten. The resulting mode must come from the call, not from
    // the old file.
    TTempODBCEnv::writeFile(Path, "old content\n");
    ::chmod(QFile::encodeName(Path).constData(), 0644);
    QString Error;
    QVERIFY(FileIO::ReplaceAtomically(Path, Text, include ? 0600 : 0644, Error));
    QCOMPARE(FileMode(Path), include ? 0600u : 0644u);
    QCOMPARE(TTempODBCEnv::readFile(Path), Text);
    // Only the target file remains, so the atomic replace leaves no temporary file behind.
    QCOMPARE(QDir(Dir.path()).entryList(QDir::Files), QStringList{"out.ini"});
}

void TestTemplate::conflictsAreRefusedUnlessReplacing()
{
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TDataService Service;
    QVERIFY(Service.SaveDataSourceToSysInfo(Record("Sales", {"Database=/old.db", "OldKey=1"}, "old")));
    const QByteArray Before = TTempODBCEnv::readFile(Env.userIni());
    // "SALES" differs from the stored "Sales" only in case and still counts as a conflict. "New"
    // comes first so a partial write would show.
    const std::vector<TDataSourceName> Incoming{Record("New", {"A=1"}), Record("SALES", {"Database=/new.db"})};

    // The refusal happens before any write: the file stays byte-equal, and "New" is not written
    // either.
    const TImportOutcome Refused = ImportDataSources(Service, Incoming, clUser, false);
    QVERIFY(!Refused.Succeeded);
    QVERIFY2(Refused.Error.contains("\"SALES\" already exists"), qPrintable(Refused.Error));
    QCOMPARE(TTempODBCEnv::readFile(Env.userIni()), Before);

    // With replacing on, the old record comes back with its description and keys, so a caller can
    // undo. Its section is replaced under the incoming name's spelling, and a backup of the file
    // exists.
    const TImportOutcome Replaced = ImportDataSources(Service, Incoming, clUser, true);
    QVERIFY2(Replaced.Succeeded, qPrintable(Replaced.Error));
    QCOMPARE(Replaced.Written, (QStringList{"New", "SALES"}));
    QCOMPARE(Replaced.ReplacedOriginals.size(), std::size_t(1));
    QCOMPARE(Replaced.ReplacedOriginals[0].Description, QStringLiteral("old"));
    QVERIFY(Replaced.ReplacedOriginals[0].Params.contains("OldKey=1"));
    QCOMPARE(SectionLines(Env.userIni(), "SALES"),
             (QStringList{"Driver=" + TTempODBCEnv::sqliteDriverPath(), "Database=/new.db"}));
    QVERIFY(SectionLines(Env.userIni(), "Sales").isEmpty());
    QVERIFY(!ConfigBackup::BackupsOf(Env.userIni()).isEmpty());
}

void TestTemplate::unimportableDataSourcesWriteNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("expected");
    // "same name twice" clashes with Record("A") in the same batch, ignoring case.
    QTest::newRow("driver not installed") << "B"
                                          << "NoSuchDriver"
                                          << "not installed";
    QTest::newRow("parenthesis in name") << "B (copy)"
                                         << "SQLite3"
                                         << "refuses";
    QTest::newRow("same name twice") << "a"
                                     << "SQLite3"
                                     << "listed twice";
}

void TestTemplate::unimportableDataSourcesWriteNothing()
{
    QFETCH(QString, name);
    QFETCH(QString, driver);
    QFETCH(QString, expected);
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    // Seeds the user's file so the byte comparison proves nothing at all was written.
    TTempODBCEnv::writeFile(Env.userIni(), "[ODBC Data Sources]\nKept = SQLite3\n\n[Kept]\nDriver = x\n");
    const QByteArray Before = TTempODBCEnv::readFile(Env.userIni());
    TDataSourceName Bad = Record(name, {"K=v"});
    Bad.DriverName = driver;
    TDataService Service;
    // The bad record comes after a valid one and replacing is on, so every check must finish
    // before the first write: "A" must not be written either.
    const TImportOutcome Outcome = ImportDataSources(Service, {Record("A", {}), Bad}, clUser, true);
    QVERIFY(!Outcome.Succeeded);
    QVERIFY2(Outcome.Error.contains(expected), qPrintable(Outcome.Error));
    QVERIFY(Outcome.Written.isEmpty());
    QCOMPARE(TTempODBCEnv::readFile(Env.userIni()), Before);
}

void TestTemplate::failedWriteRestoresTheFile()
{
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TTempODBCEnv::writeFile(Env.userIni(), "[ODBC Data Sources]\nSales = SQLite3\n\n"
                                           "# hand-written comment\n[Sales]\nDriver = SQLite3\nDatabase = /old.db\n");
    ::chmod(QFile::encodeName(Env.userIni()).constData(), 0600);
    const QByteArray Before = TTempODBCEnv::readFile(Env.userIni());
    // The variables name the section and key at which the fixture installer library, set below,
    // fails, along with the driver manager's real installer library. Failing on "Third", the last
    // record, means "First" and "Sales" were already written.
    TestSupport::TScopedEnv Section("QUORIN_FAIL_WRITE_SECTION", "Third");
    TestSupport::TScopedEnv Key("QUORIN_FAIL_WRITE_KEY", "Database");
    TestSupport::TScopedEnv Real("QUORIN_FAIL_REAL_INSTALLER", DriverManagerInUse().InstallerLibrary().toUtf8());
    TDataService Service;
    Service.SetLibraryNamesForTesting(QString(), FIXTURE_FAILING_INSTALLER_LIB);
    const TImportOutcome Outcome =
        ImportDataSources(Service,
                          {Record("First", {"Database=/1.db"}), Record("Sales", {"Database=/new.db"}),
                           Record("Third", {"Database=/3.db"})},
                          clUser, true);
    // Restored, the byte-equal file (including its hand-written comment) and the kept 0600 mode
    // show the whole file was put back, not only the failed section.
    QVERIFY(!Outcome.Succeeded);
    QVERIFY(Outcome.Restored);
    QVERIFY2(Outcome.Error.contains("Disk full while writing Database"), qPrintable(Outcome.Error));
    QVERIFY(Outcome.Written.isEmpty());
    QCOMPARE(TTempODBCEnv::readFile(Env.userIni()), Before);
    QCOMPARE(FileMode(Env.userIni()), 0600u);
}

void TestTemplate::copyToTheOtherFileKeepsLongValues()
{
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TDataService Service;
    // The description is long too (1000 characters), so it goes through the same path as the long
    // option.
    TDataSourceName Original = Record("Long", {"Database=/tmp/l.db", "Options=" + LongValue}, QString(1000, 'd'));
    Original.Location = clUser;
    QVERIFY(Service.SaveDataSourceToSysInfo(Original));
    TDataSourceName Loaded;
    Loaded.Name = "Long";
    Loaded.DriverName = "SQLite3";
    Loaded.Location = clUser;
    // Reads the stored keys back from the user's file, long values joined, as the source of the
    // copy.
    Service.LoadDataSourceParams(Loaded);
    const TImportOutcome Outcome = ImportDataSources(Service, {Loaded}, clSystem, false);
    QVERIFY2(Outcome.Succeeded, qPrintable(Outcome.Error));
    QCOMPARE(SectionLines(Env.systemIni(), "Long"), SectionLines(Env.userIni(), "Long"));
    // Options_2# holds characters 1800 to 2102: mid(1800, 900) returns only the 303 that remain.
    QVERIFY(SectionLines(Env.systemIni(), "Long").contains("Options_2#=" + LongValue.mid(1800, 900)));
    TDataSourceName Copied;
    Copied.Name = "Long";
    Copied.Location = clSystem;
    Service.LoadDataSourceParams(Copied);
    QCOMPARE(Copied.Description, QString(1000, 'd'));
    QVERIFY(Copied.Params.contains("Options=" + LongValue));
}

void TestTemplate::freeCopyNameSkipsTakenNames()
{
    TTempODBCEnv Env;
    Env.registerSQLiteDriver();
    TDataService Service;
    // A name is free when no data source in the chosen file has it, ignoring case. "SALES COPY 2"
    // therefore blocks "Sales copy 2" and the answer is "copy 3". The system file has neither
    // name, so there it stays "Sales copy".
    QCOMPARE(FreeCopyName(Service, "Sales", clUser), QStringLiteral("Sales copy"));
    QVERIFY(Service.SaveDataSourceToSysInfo(Record("Sales copy", {})));
    QVERIFY(Service.SaveDataSourceToSysInfo(Record("SALES COPY 2", {})));
    QCOMPARE(FreeCopyName(Service, "Sales", clUser), QStringLiteral("Sales copy 3"));
    QCOMPARE(FreeCopyName(Service, "Sales", clSystem), QStringLiteral("Sales copy"));
}

QUORIN_TEST_MAIN_PER_DRIVER_MANAGER(TestTemplate)
#include "tst_template.moc"
