/*
 * Compares the program's ini reader with TReaderDifferential over a fixed set of files: hostile
 * files built here, plus every .ini and .expected file under the test sources. Each row puts its
 * bytes into one of the four file roles. The other three roles get fixed companion files, so only
 * one file varies at a time. Both test slots read the same rows from AddRows and share one
 * TReaderDifferential made in initTestCase. Each slot measures its own comparison by how much
 * QuestionsAsked grows around the call.
 */
#include "ReaderDifferential.h"

#include <QDir>
#include <QDirIterator>
#include <QtTest>

// The program's reader of odbc.ini and odbcinst.ini answers every question
// as iODBC answers it (through the access layer, as Configure reads), for
// files that do everything an ini file can: comments and inline comments,
// quotes, CRLF and other line ends, a byte-order mark, duplicate sections
// and keys, blank and indented lines, long values and key lists, non-ASCII
// text, lists that name missing sections, a thousand sections; and for the
// configuration files the other tests use. A difference fails with the
// smallest file that still shows it.

namespace {

using TRole = TReaderDifferential::TRole;

// Companion files for the roles a row leaves alone, so those roles still hold listed data sources,
// driver sections and a pooling section for the comparison to ask about.
const QByteArray OtherUserIni =
    "[ODBC Data Sources]\nOther = SQLite3\n\n[Other]\nDriver = SQLite3\nDescription = user\n";
// systemonly is listed in lower case, and its value names a driver that OtherSystemInst does not
// register. Shared does not appear in the user file.
const QByteArray OtherSystemIni = "[ODBC Data Sources]\nShared = SQLite3\nsystemonly = Other Driver\n\n"
                                  "[Shared]\nDescription = from the system file\nDriver = SQLite3\n\n"
                                  "[systemonly]\nDescription = system\nTimeout = 5\n";
// SQLite3 carries a version and a pool timeout while System Only has only a Driver key, and the
// pooling section comes after both driver sections.
const QByteArray OtherSystemInst = "[ODBC Drivers]\nSQLite3 = Installed\nSystem Only = Installed\n\n"
                                   "[SQLite3]\nDriver = /usr/lib/libsqlite3odbc.so\nDriverODBCVer = 03.00\n"
                                   "CPTimeout = 60\n\n[System Only]\nDriver = /opt/only.so\n\n"
                                   "[ODBC Connection Pooling]\nRetry Wait = 10\n";

// Joins Count copies of Pattern, replacing every "%" in each copy with that copy's index. For
// example, Repeated("K% = %\n", 2) gives "K0 = 0\nK1 = 1\n", and a Count of zero or less gives an
// empty array.
QByteArray Repeated(const QByteArray &Pattern, int Count)
{
    QByteArray Text;
    for (int Index = 0; Index < Count; ++Index)
        Text += QByteArray(Pattern).replace("%", QByteArray::number(Index));
    return Text;
}

// Counts from 0: index 3 has a section but is not listed, and index 5 is listed without a section.
// Index 38 is neither, since 38 % 7 == 3 and 38 % 11 == 5. For 1,000 that makes 857 listed names
// and 909 sections.
QByteArray ManySections(int Count)
{
    // Every seventh section is not listed, every eleventh name has no section.
    QByteArray List = "[ODBC Data Sources]\n";
    QByteArray Body;
    for (int Index = 0; Index < Count; ++Index) {
        const QByteArray N = QByteArray::number(Index);
        if (Index % 7 != 3)
            List += "DS" + N + " = SQLite3\n";
        if (Index % 11 != 5)
            Body += "\n[DS" + N + "]\nDriver = SQLite3\nDescription = number " + N + "\n";
    }
    return List + Body;
}

// Values of 4,095, 4,096, 8,191 and 10,000 bytes, followed by a short key that must still be read.
// [Chunks] spreads values over _1# and _2# keys with a case change, skips _3# to leave a gap at
// _4#, and has a chunk with no base key. Description and Database both open with exactly 900
// bytes: the Database part is 899 z plus one byte, split where its next chunk's value says "cut
// character".
QByteArray LongValues()
{
    return "[ODBC Data Sources]\nLong = SQLite3\nChunks = SQLite3\n\n[Long]\nDescription = " + QByteArray(10000, 'd')
         + "\nExact4095 = " + QByteArray(4095, 'a') + "\nExact4096 = " + QByteArray(4096, 'b')
         + "\nExact8191 = " + QByteArray(8191, 'c') + "\nAfter = x\n\n[Chunks]\nDescription = " + QByteArray(900, 'x')
         + "\nDescription_1# = " + QByteArray(900, 'y') + "\nDESCRIPTION_2# = tail\nDescription_4# = past a gap\n"
         + "Orphan_1# = no base\nDatabase = " + QByteArray(899, 'z') + "\xc3\nDatabase_1# = \xa9 cut character\n";
}

// Lists 600 data-source names of at least 46 bytes each before " =". Adds a section of 700 keys
// and a section whose name alone is 5,000 bytes.
QByteArray LongKeyLists()
{
    return "[ODBC Data Sources]\n" + Repeated("A data source with a rather long name number % = SQLite3\n", 600)
         + "\n[Wide]\n" + Repeated("KeyWithALongishName% = value %\n", 700) + "\n[" + QByteArray(5000, 'S')
         + "]\nKey = in a long section name\n";
}

// Every % in NamePattern and in the section lines becomes the same index. So DriverList(2, "D%")
// registers D0 and D1 as Installed, with Driver = /opt/0.so and /opt/1.so and DriverODBCVer =
// 00.00 and 01.00.
QByteArray DriverList(int Count, const QByteArray &NamePattern)
{
    return "[ODBC Drivers]\n" + Repeated(NamePattern + " = Installed\n", Count) + "\n"
         + Repeated("[" + NamePattern + "]\nDriver = /opt/%.so\nDriverODBCVer = 0%.00\n", Count);
}

// Role selects which of the four file slots Content replaces. Name points at a string literal or
// into the static Names of FilesOfTheTests, both still alive when AddRows uses it.
struct TCase
{
    const char *Name;
    TRole Role;
    QByteArray Content;
};

// Cases named "drivers: ..." go into an odbcinst.ini slot, all but one of them the system's. The
// rest go into an odbc.ini slot, all but one of them the user's. For "drivers: more than 4,096
// bytes of names", the 300 names hold 12,490 bytes before their " = Installed".
std::vector<TCase> HostileFiles()
{
    return {
        {"empty", TRole::UserIni, ""},
        {"only a byte-order mark", TRole::UserIni, "\xef\xbb\xbf"},
        {"byte-order mark", TRole::UserIni,
         "\xef\xbb\xbf[ODBC Data Sources]\nA = SQLite3\n\n[A]\nDescription = after a BOM\n"},
        {"comments", TRole::UserIni,
         "; top\n# hash\n[ODBC Data Sources]\nA = Drv ; trailing\nB = Drv;not a comment\nC = Drv #hash\n"
         "  ; indented comment\n\t# tabbed comment\n[A]\nDriver = Drv\nDescription = text ;comment\n"
         "Database=x#y\nKey2 = a #b\nKey3 =;first\nKey4 =#first\nKey5 = \t;after a tab\n;Commented = out\n"
         "#Hashed = out\n[B] ; after a header\nDescription = b\n[C]#no blank\nDescription = c\n"},
        {"quotes", TRole::UserIni,
         "[ODBC Data Sources]\nQ = Drv\n'Quoted name' = Drv\n\n[Q]\nDescription = \"a ;b\" ;c\n"
         "Tick = it's ;not a comment\nDouble = \"unterminated ;x\n\"Quoted Key\" = v1\n'Single' = v2\n"
         "Mid\"dle = v3\n\"\" = all quotes\n'' = q2\nKey=\"=\" ; c\nBoth = 'a\"b' ;c\n"},
        {"line ends", TRole::UserIni,
         "[ODBC Data Sources]\r\nA = SQLite3\r\nB = SQLite3\rC = SQLite3\x1a[A]\r\nDescription = crlf \r\n"
         "Key = value\t\r\n\r\n[B]\rDescription = cr\r[C]\x1a"
         "Description = ctrl-z\x1a\r\n"},
        {"duplicate sections and keys", TRole::UserIni,
         "[ODBC Data Sources]\nA = one\na = two\nA = three\n\n[A]\nDescription = first\nDESCRIPTION = second\n"
         "Key = 1\nkey = 2\n\n[a]\nDescription = third\nExtra = e\n\n[ODBC DATA SOURCES]\nZ = later\n\n[A]\n"
         "Description = fourth\n"},
        {"blank and indented lines", TRole::UserIni,
         "\n\n   \n[ODBC Data Sources]\n\n  A = SQLite3\nA = SQLite3\n\t[A]\nDescription = x\n   continued line\n"
         "\tDescription = tabbed\n\f[B]\n  [ C ]\nKey = c\n\v[D]\n\vVT = 1\n"},
        {"long values", TRole::UserIni, LongValues()},
        {"long key lists", TRole::UserIni, LongKeyLists()},
        {"non-ASCII", TRole::UserIni,
         "[ODBC Data Sources]\nGr\xc3\xbc\xc3\x9f"
         "e = Tr\xc3\xa9iber\n\xc3\x89t\xc3\xa9 = SQLite3\n"
         "\xc3\xa9t\xc3\xa9 = lower\nLatin\xe9 = \xe9\n\n[Gr\xc3\xbc\xc3\x9f"
         "e]\nDescription = \xe2\x82\xac 1\n"
         "\xc3\x84nderung = \xc3\xa4\n[\xc3\x89T\xc3\x89]\nDescription = case of \xc3\x89\n[Latin\xe9]\n"
         "Description = \xff\xfe\n"},
        {"missing entries", TRole::UserIni,
         "[ODBC Data Sources]\nListed = SQLite3\nNoSection = SQLite3\n\n[Listed]\nDescription = here\n\n"
         "[Unlisted]\nDescription = not listed\n"},
        {"no list", TRole::UserIni, "[A]\nDescription = no [ODBC Data Sources]\n"},
        {"1,000 sections", TRole::UserIni, ManySections(1000)},
        {"section headers", TRole::UserIni,
         "[ spaced ]\nKey = 1\n[]\nKey = 2\n[ ]\nKey = 3\n[unclosed\nKey = 4\n[a]b\nKey = 5\n[b]]\nKey = 6\n"
         "[[c]\nKey = 7\n  [indented]\nKey = 8\n[tab\t]\nKey = 9\n[vt\v]\nKey = 10\n"},
        {"key lines", TRole::UserIni,
         "[ODBC Data Sources]\nK = SQLite3\n[K]\n=empty key\nNo equals here\n\vVT=1\nKey\t=\ttabbed\nEmpty = \n"
         "Empty2=\nDouble==x\nSpace In Key = y\nTrail   = z   \nKey\v = vt\nUpper = A\nUPPER = B\n"},
        {"last line open", TRole::UserIni, "[ODBC Data Sources]\nA = SQLite3\n[A]\nDescription = open   "},
        {"last line blanks", TRole::UserIni, "[A]\nKey = v\n   "},
        {"keys before any section", TRole::UserIni, "Lost = 1\nDescription = x\n[A]\nKey = 1\n"},
        {"system file", TRole::SystemIni, ManySections(30) + "\n[Shared]\nDescription = \n"},
        {"drivers: values of [ODBC Drivers]", TRole::SystemInst,
         "[ODBC Drivers]\nA = Installed\nB = installed\nC = INSTALLED\nD = Installed ;c\nE = Installed extra\n"
         "F = \"Installed\"\nG = Not\nH =\nI = Installed\n'J' = Installed\n\"K\" = Installed\n"
         "b = Installed\n\n[A]\nDriver = /a.so\nSetup = /a-setup.so\n[B]\nDriver = /b.so\n[I]\nDriverODBCVer =\n"},
        {"drivers: an empty name ends the list", TRole::SystemInst,
         "[ODBC Drivers]\nFirst = Installed\n= Installed\nAfter = Installed\n"},
        {"drivers: sorted", TRole::SystemInst,
         "[ODBC Drivers]\nzeta = Installed\nAlpha = Installed\nalpha = Installed\n_under = Installed\n"
         "\xc3\x84rger = Installed\nAlp = Installed\nBeta 2 = Installed\nbeta 10 = Installed\n"},
        {"drivers: more than 4,096 bytes of names", TRole::SystemInst,
         DriverList(300, "A driver of a rather long name, number %")},
        {"drivers: more than 512", TRole::SystemInst, DriverList(600, "D%")},
        {"drivers: the user's file", TRole::UserInst,
         "[ODBC Drivers]\nSQLite3 = Installed\nMine = Installed\nSystem Only = Not\n\n[SQLite3]\n"
         "Driver = /home/me/sqlite.so\nCPProbe = select 1\n[Mine]\nDriver = /home/me/mine.so\nCPTimeout = 5\n"
         "[Unregistered]\nDriver = /home/me/unregistered.so\n[ODBC Connection Pooling]\nRetry Wait = 3\n"},
        {"drivers: unregistered sections", TRole::SystemInst,
         "[ODBC Drivers]\nListed = Installed\n[Listed]\nDriver = /l.so\n[Unlisted]\nDriver = /u.so\n"
         "Setup = /u-setup.so\n[NoDriverKey]\nSetup = /n.so\n[ODBC]\nTrace = 0\n[Default]\nDriver = /d.so\n"},
    };
}

// The configuration files of the tests: those kept beside them (saving
// fixtures and their expected results, iODBC's writer-fault file) and those
// the tests write, gathered into reader-corpus (see
// scripts/harvest-reader-corpus.sh).
std::vector<TCase> FilesOfTheTests()
{
    std::vector<TCase> Cases;
    // Static, so the UTF-8 names that each case's Name points into outlive this call and the
    // returned vector.
    static std::vector<QByteArray> Names;
    // QUORIN_TEST_SOURCES names the tests' source directory. The walk covers every subdirectory
    // but takes only regular files named *.ini or *.expected.
    const QDir Tests(QStringLiteral(QUORIN_TEST_SOURCES));
    QDirIterator Files(Tests.path(), {QStringLiteral("*.ini"), QStringLiteral("*.expected")}, QDir::Files,
                       QDirIterator::Subdirectories);
    QStringList Paths;
    while (Files.hasNext())
        Paths << Files.next();
    // QDirIterator gives no set order, so sorting keeps each file on the same row in every run.
    Paths.sort();
    // Reserving first keeps the vector from reallocating while this call appends to it.
    Names.reserve(size_t(Paths.size()));
    for (const QString &Path : Paths) {
        // Rows are named by the path under the test sources, not by the absolute path.
        Names.push_back(Tests.relativeFilePath(Path).toUtf8());
        // A file whose name contains odbcinst, such as odbcinst.ini.expected, goes into the system
        // drivers slot. Every other file, .expected results included, goes into the user's
        // odbc.ini slot.
        const TRole Role =
            QFileInfo(Path).fileName().contains(QLatin1String("odbcinst")) ? TRole::SystemInst : TRole::UserIni;
        Cases.push_back({Names.back().constData(), Role, TTempODBCEnv::readFile(Path)});
    }
    return Cases;
}

}   // namespace

// Two table-driven checks over the same rows. readerAnswersAsIODBC compares the reader's answers,
// and listLoadsAgree compares the list pages' loads. Both need initTestCase to have created
// FDifferential.
class TestReaderCorpus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // Every question about the file, in every configuration.
    void readerAnswersAsIODBC_data();
    void readerAnswersAsIODBC();
    // The list pages' loads through the reader and through the installer.
    void listLoadsAgree_data();
    void listLoadsAgree();

private:
    void AddRows();
    TReaderDifferential::TFiles FilesWith(TRole Role, const QByteArray &Content) const;
    // Shared by every row of both slots, so its QuestionsAsked count only grows and each row must
    // take its own before-and-after difference.
    std::unique_ptr<TReaderDifferential> FDifferential;
};

void TestReaderCorpus::initTestCase()
{
    FDifferential = std::make_unique<TReaderDifferential>();
}

void TestReaderCorpus::cleanupTestCase()
{
    FDifferential.reset();
}

// Starts from the companion files with no user odbcinst.ini and overwrites only the slot that Role
// selects. For UserInst, that turns the missing user drivers file into one holding Content.
TReaderDifferential::TFiles TestReaderCorpus::FilesWith(TRole Role, const QByteArray &Content) const
{
    TReaderDifferential::TFiles Files{OtherUserIni, OtherSystemIni, std::nullopt, OtherSystemInst};
    TReaderDifferential::FileOf(Files, Role) = Content;
    return Files;
}

// Adds the hostile cases first, then each test file. A system drivers file gets a second row,
// marked "as the user's", that puts the same content in the UserInst slot. Both data functions
// call this, so the two slots run identical rows.
void TestReaderCorpus::AddRows()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QByteArray>("content");
    for (const TCase &Case : HostileFiles())
        QTest::newRow(Case.Name) << int(Case.Role) << Case.Content;
    for (const TCase &Case : FilesOfTheTests()) {
        QTest::addRow("test file %s", Case.Name) << int(Case.Role) << Case.Content;
        // A drivers file of the tests, also as the user's own.
        if (Case.Role == TRole::SystemInst)
            QTest::addRow("test file %s as the user's", Case.Name) << int(TRole::UserInst) << Case.Content;
    }
}

void TestReaderCorpus::readerAnswersAsIODBC_data()
{
    AddRows();
}

void TestReaderCorpus::readerAnswersAsIODBC()
{
    QFETCH(int, role);
    QFETCH(QByteArray, content);
    const TReaderDifferential::TFiles Files = FilesWith(TRole(role), content);
    // Taken before the comparison, so the check below counts this row's questions only.
    const int Before = FDifferential->QuestionsAsked();
    // On a difference, Report gets false as its last argument because the difference came from
    // FirstDifference, not from the list loads.
    const QString Difference = FDifferential->FirstDifference(Files);
    if (!Difference.isEmpty())
        QFAIL(qPrintable(FDifferential->Report(Files, TRole(role), Difference, false)));
    // Even an empty file is asked for its sections and for the names the
    // program looks for, in three configurations and two files.
    const int Asked = FDifferential->QuestionsAsked() - Before;
    // A floor of 100 catches a comparison that asked next to nothing and so proved nothing.
    QVERIFY2(Asked >= 100, qPrintable(QString::number(Asked)));
}

void TestReaderCorpus::listLoadsAgree_data()
{
    AddRows();
}

void TestReaderCorpus::listLoadsAgree()
{
    QFETCH(int, role);
    QFETCH(QByteArray, content);
    const TReaderDifferential::TFiles Files = FilesWith(TRole(role), content);
    // The exact count of 7 fails on a skipped load as well as on an extra one.
    const int Before = FDifferential->QuestionsAsked();
    // On a difference, Report gets true, marking it as one from the list loads.
    const QString Difference = FDifferential->FirstServiceDifference(Files);
    if (!Difference.isEmpty())
        QFAIL(qPrintable(FDifferential->Report(Files, TRole(role), Difference, true)));
    // Four data-source loads, the drivers, the unregistered drivers, pooling.
    QCOMPARE(FDifferential->QuestionsAsked() - Before, 7);
}

// Builds main with a QCoreApplication, so no GUI is created.
QTEST_GUILESS_MAIN(TestReaderCorpus)
#include "tst_readercorpus.moc"
