// The data-source rules the editor, the actions and the service share.

#include "dataservice/DSRules.h"

#include <QtTest>

// Table-driven checks of the free functions in DSRules.h. Each *_data slot declares columns and
// rows, and the matching slot runs once per row with the fetched values. None of them needs files,
// a service or a library.
class TestRules : public QObject
{
    Q_OBJECT

private slots:
    // The installer folds only ASCII letters when it looks a section up.
    void sameDataSourceNameFoldsOnlyASCIILetters_data();
    void sameDataSourceNameFoldsOnlyASCIILetters();

    // An entry splits at its first "=": the value may hold more of them.
    void paramSplitsAtTheFirstEquals_data();
    void paramSplitsAtTheFirstEquals();

    // Only the word Driver counts, in any mix of ASCII letter case and with nothing around it.
    void isDriverKeywordFoldsOnlyASCIILetters_data();
    void isDriverKeywordFoldsOnlyASCIILetters();

    // Codes below 32 and 127 only; other characters are text.
    void containsControlCharacter_data();
    void containsControlCharacter();

    // A keyword whose first non-blank character is "[" would start a section.
    void startsSection_data();
    void startsSection();

    // The first thing the file cannot take is named, in field order.
    void findUnwritableTextNamesTheField_data();
    void findUnwritableTextNamesTheField();

    // A grid row's problem names the row as the user counts it and the cell.
    void findUnwritableRowNamesRowAndCell_data();
    void findUnwritableRowNamesRowAndCell();

    // Each page has its own add, configure and remove codes.
    void requestCodesOfEachLocation_data();
    void requestCodesOfEachLocation();
    // Which installer request codes count as adding and which as configuring; the removal codes
    // are neither.
    void requestKinds_data();
    void requestKinds();
};

void TestRules::sameDataSourceNameFoldsOnlyASCIILetters_data()
{
    QTest::addColumn<QString>("name1");
    QTest::addColumn<QString>("name2");
    QTest::addColumn<bool>("same");

    QTest::newRow("equal") << "Sales"
                           << "Sales" << true;
    // Only letters differ in case here, so the names match.
    QTest::newRow("ASCII letter case") << "Sales"
                                       << "sALES" << true;
    // Digits, underscores and hyphens stay as they are while the letters around them fold.
    QTest::newRow("digits and signs") << "A_1-b"
                                      << "a_1-B" << true;
    QTest::newRow("both empty") << ""
                                << "" << true;
    // The u with umlaut differs in case outside ASCII, so these stay different names even though a
    // Unicode fold would pair them.
    QTest::newRow("umlaut case") << QString::fromUtf8("Zürich") << QString::fromUtf8("ZÜRICH") << false;
    // The non-ASCII letter is the same on both sides and only ASCII letters change case, so these
    // match.
    QTest::newRow("same non-ASCII") << QString::fromUtf8("Zürich") << QString::fromUtf8("ZüRICH") << true;
    // A full Unicode fold would treat sharp s as SS, but ASCII-only folding keeps the names apart;
    // they also differ in length.
    QTest::newRow("sharp s") << QString::fromUtf8("straße") << "STRASSE" << false;
    // Nothing is trimmed, so a trailing blank makes another name.
    QTest::newRow("trailing blank") << "Sales"
                                    << "Sales " << false;
    QTest::newRow("prefix") << "Sale"
                            << "Sales" << false;
    // Folding by the case bit alone would pair these.
    QTest::newRow("underscore and DEL") << "A_"
                                        << "A\x7f" << false;
    // In ASCII, '@' is 64 and '`' is 96, just as '_' is 95 and DEL is 127. Each pair differs only
    // by the 32 that separates upper- from lower-case letters, yet neither pair holds a letter.
    QTest::newRow("at sign and grave accent") << "A@"
                                              << "A`" << false;
}

void TestRules::sameDataSourceNameFoldsOnlyASCIILetters()
{
    QFETCH(QString, name1);
    QFETCH(QString, name2);
    QFETCH(bool, same);
    // Checked in both orders, so every row shows the comparison is symmetric.
    QCOMPARE(SameDataSourceName(name1, name2), same);
    QCOMPARE(SameDataSourceName(name2, name1), same);
}

void TestRules::paramSplitsAtTheFirstEquals_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("value");

    QTest::newRow("key=value") << "Database=/tmp/a.db"
                               << "Database"
                               << "/tmp/a.db";
    // "Options=a=b;c=d" splits into keyword Options and value a=b;c=d.
    QTest::newRow("value with =") << "Options=a=b;c=d"
                                  << "Options"
                                  << "a=b;c=d";
    QTest::newRow("empty value") << "Timeout="
                                 << "Timeout"
                                 << "";
    QTest::newRow("empty keyword") << "=value"
                                   << ""
                                   << "value";
    // With no "=", the whole entry is the keyword and the value is empty.
    QTest::newRow("no =") << "ReadOnly"
                          << "ReadOnly"
                          << "";
    // Neither part is trimmed: the blanks on both sides of "=" stay in the keyword and the value.
    QTest::newRow("blanks kept") << " Key = v "
                                 << " Key "
                                 << " v ";
    // An empty entry gives two empty parts.
    QTest::newRow("empty entry") << ""
                                 << ""
                                 << "";
}

void TestRules::paramSplitsAtTheFirstEquals()
{
    QFETCH(QString, entry);
    QFETCH(QString, keyword);
    QFETCH(QString, value);
    QCOMPARE(ParamKeyword(entry), keyword);
    QCOMPARE(ParamValue(entry), value);
}

void TestRules::isDriverKeywordFoldsOnlyASCIILetters_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("driver");

    QTest::newRow("DRIVER") << "DRIVER" << true;
    QTest::newRow("Driver") << "Driver" << true;
    QTest::newRow("driver") << "driver" << true;
    // A longer word that starts with Driver does not count, nor does Driver with a leading blank.
    QTest::newRow("Drivers") << "Drivers" << false;
    QTest::newRow("leading blank") << " Driver" << false;
    QTest::newRow("dotted capital I") << QString::fromUtf8("DRİVER") << false;
    QTest::newRow("empty") << "" << false;
}

void TestRules::isDriverKeywordFoldsOnlyASCIILetters()
{
    QFETCH(QString, keyword);
    QFETCH(bool, driver);
    QCOMPARE(IsDriverKeyword(keyword), driver);
}

void TestRules::containsControlCharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("control");

    QTest::newRow("plain") << "/tmp/a.db" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << " " << false;
    // A line break would let a value start a new line of the file, here one that reads as a Driver
    // entry.
    QTest::newRow("line feed") << "a\nDriver = /tmp/evil.so" << true;
    QTest::newRow("carriage return") << "a\r" << true;
    // Tab is code 9, below 32, so it counts, though a blank (32) does not.
    QTest::newRow("tab") << "a\tb" << true;
    QTest::newRow("NUL") << QString(QChar(0)) << true;
    QTest::newRow("code 31") << QString(QChar(31)) << true;
    QTest::newRow("DEL") << QString(QChar(127)) << true;
    // Code 133 lies above 127, so it is text here even though Unicode calls it a control
    // character.
    QTest::newRow("code 133 (next line)") << QString(QChar(133)) << false;
    QTest::newRow("non-ASCII letters") << QString::fromUtf8("Zürich ✓") << false;
}

void TestRules::containsControlCharacter()
{
    QFETCH(QString, text);
    QFETCH(bool, control);
    QCOMPARE(ContainsControlCharacter(text), control);
}

void TestRules::startsSection_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("section");

    // After any leading blanks or tabs, a keyword that begins with "[" would be read as a section
    // header once written. A bracket later in the keyword, or a lone "]", does not start one.
    QTest::newRow("[Evil]") << "[Evil]" << true;
    QTest::newRow("lone [") << "[" << true;
    QTest::newRow("after blanks") << "  [x" << true;
    QTest::newRow("after a tab") << "\t[x" << true;
    QTest::newRow("inside") << "a[b]" << false;
    QTest::newRow("closing only") << "]" << false;
    QTest::newRow("empty") << "" << false;
}

void TestRules::startsSection()
{
    QFETCH(QString, keyword);
    QFETCH(bool, section);
    QCOMPARE(StartsSection(keyword), section);
}

void TestRules::findUnwritableTextNamesTheField_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("message");

    // Two harmless entries, reused by the rows that test the name and the description so only the
    // field under test can fail.
    const QStringList Good{"Database=/tmp/a.db", "Timeout=5"};
    QTest::newRow("all writable") << "Sales"
                                  << "Sales figures" << Good << "";
    // An empty message means writable, and an empty record has nothing unwritable.
    QTest::newRow("nothing at all") << ""
                                    << "" << QStringList() << "";
    QTest::newRow("name") << "Sa\nles"
                          << "d" << Good << "The data source name contains a line break or other control character.";
    QTest::newRow("description") << "Sales"
                                 << "two\nlines" << Good
                                 << "The description contains a line break or other control character.";
    // Both fields hold a tab, but the name is checked first, so its message wins.
    QTest::newRow("name before description")
        << "a\tb"
        << "c\td" << Good << "The data source name contains a line break or other control character.";
    // The message shows the keyword with its line feed printed as a blank, "Data base".
    QTest::newRow("keyword with a control character")
        << "Sales"
        << "" << QStringList{"Data\nbase=x"}
        << "The keyword \"Data base\" cannot be written to the configuration file.";
    // The first entry is fine, so the second keyword is reported; the message shows it as
    // "[Evil]", without the leading blank.
    QTest::newRow("keyword starting a section")
        << "Sales"
        << "" << QStringList{"Database=x", " [Evil]=1"}
        << "The keyword \"[Evil]\" cannot be written to the configuration file.";
    // The value holds a line break and then a section header. The message names the keyword,
    // DRIVER, taken from the part before the first "=".
    QTest::newRow("value") << "Sales"
                           << "" << QStringList{"DRIVER=x\n[Evil]"}
                           << "The value of the keyword \"DRIVER\" contains a line break or other control "
                              "character.";
    // A "[" or "=" inside a value is accepted. The split happens at the first "=", so the keyword
    // here is Options, and it does not start with "[".
    QTest::newRow("value may hold [ and =") << "Sales"
                                            << "" << QStringList{"Options=[a]=b"} << "";
    // Entries are checked in order. A's value ends in DEL (127), so A is reported even though the
    // next keyword, "[B", would start a section.
    QTest::newRow("first bad entry wins")
        << "Sales"
        << "" << QStringList{"A=1\x7f", "[B=2"}
        << "The value of the keyword \"A\" contains a line break or other control character.";
}

void TestRules::findUnwritableTextNamesTheField()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QStringList, params);
    QFETCH(QString, message);
    // DriverName gets a plain value so it never decides the outcome.
    TDataSourceName Record;
    Record.Name = name;
    Record.Description = description;
    Record.DriverName = QStringLiteral("SQLite3");
    Record.Params = params;
    QCOMPARE(FindUnwritableText(Record), message);
}

void TestRules::findUnwritableRowNamesRowAndCell_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("column");

    // Column picks the cell to point at: 0 for the keyword, 1 for the value. A writable row still
    // gets 0, with an empty message.
    QTest::newRow("writable") << "Database"
                              << "/tmp/a.db" << 1 << "" << 0;
    // The row number is echoed as given, so the message counts rows as the caller does.
    QTest::newRow("keyword") << "Data\nbase"
                             << "x" << 2 << "The keyword in row 2 contains a line break or other control character."
                             << 0;
    QTest::newRow("value") << "Database"
                           << "/tmp/x.db\nDriver = /tmp/evil.so" << 1
                           << "The value in row 1 contains a line break or other control character." << 1;
    QTest::newRow("keyword before value")
        << "a\tb"
        << "c\td" << 3 << "The keyword in row 3 contains a line break or other control character." << 0;
    // This keyword has no control character but starts with "[" after a blank. It gets its own
    // message and points at the keyword cell.
    QTest::newRow("section keyword")
        << " [Evil]"
        << "1" << 4
        << "The keyword in row 4 begins with \"[\", which the configuration file would read as "
           "a new section."
        << 0;
    // The keyword would also start a section, yet the value's line break is reported. With the row
    // above, this fixes the order of checks: keyword controls, then value controls, then a keyword
    // opening a section.
    QTest::newRow("control value before section keyword")
        << "[Evil]"
        << "a\nb" << 5 << "The value in row 5 contains a line break or other control character." << 1;
}

void TestRules::findUnwritableRowNamesRowAndCell()
{
    QFETCH(QString, keyword);
    QFETCH(QString, value);
    QFETCH(int, row);
    QFETCH(QString, message);
    QFETCH(int, column);
    // Starts at -1, so each row shows that FindUnwritableRow sets the column on every path,
    // writable rows included.
    int Column = -1;
    QCOMPARE(FindUnwritableRow(keyword, value, row, Column), message);
    QCOMPARE(Column, column);
}

void TestRules::requestCodesOfEachLocation_data()
{
    QTest::addColumn<TODBCConfigLocation>("location");
    QTest::addColumn<int>("add");
    QTest::addColumn<int>("configure");
    QTest::addColumn<int>("remove");

    // User pages use the plain add, configure and remove codes; system pages use the SYS variants.
    QTest::newRow("user") << clUser << int(ODBC_ADD_DSN) << int(ODBC_CONFIG_DSN) << int(ODBC_REMOVE_DSN);
    QTest::newRow("system") << clSystem << int(ODBC_ADD_SYS_DSN) << int(ODBC_CONFIG_SYS_DSN)
                            << int(ODBC_REMOVE_SYS_DSN);
}

void TestRules::requestCodesOfEachLocation()
{
    QFETCH(TODBCConfigLocation, location);
    QFETCH(int, add);
    QFETCH(int, configure);
    QFETCH(int, remove);
    // Casting to int compares the codes as numbers, whatever type the functions return.
    QCOMPARE(int(AddRequest(location)), add);
    QCOMPARE(int(ConfigRequest(location)), configure);
    QCOMPARE(int(RemoveRequest(location)), remove);
}

void TestRules::requestKinds_data()
{
    QTest::addColumn<int>("request");
    QTest::addColumn<bool>("isAdd");
    QTest::addColumn<bool>("isConfig");

    // The installer's numbers, which setup libraries receive as they are.
    QTest::newRow("1 add user") << 1 << true << false;
    QTest::newRow("2 configure user") << 2 << false << true;
    QTest::newRow("3 remove user") << 3 << false << false;
    QTest::newRow("4 add system") << 4 << true << false;
    QTest::newRow("5 configure system") << 5 << false << true;
    QTest::newRow("6 remove system") << 6 << false << false;
    // 0 and 7 lie outside the six codes, so each is neither an add nor a configure request.
    QTest::newRow("0") << 0 << false << false;
    QTest::newRow("7") << 7 << false << false;
}

void TestRules::requestKinds()
{
    QFETCH(int, request);
    QFETCH(bool, isAdd);
    QFETCH(bool, isConfig);
    // The request is passed as a 16-bit unsigned value.
    QCOMPARE(IsAddRequest(uint16_t(request)), isAdd);
    QCOMPARE(IsConfigRequest(uint16_t(request)), isConfig);
}

QTEST_GUILESS_MAIN(TestRules)
#include "tst_rules.moc"
