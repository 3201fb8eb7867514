#include "odbc/ODBC_Classes.h"
#include "odbc/ODBCWide.h"

#include <QTest>

using UCS4List = QList<uint>;
using UnitList = QList<ushort>;

namespace {

UCS4List Elements(const UCS4String &Text)
{
    // size() + 1: the closing 0 belongs to what a wide entry point receives.
    return UCS4List(Text.data(), Text.data() + Text.size() + 1);
}

UnitList Units(const QString &Text)
{
    UnitList Result;
    for (QChar C : Text)
        Result.append(C.unicode());
    return Result;
}

} // namespace

class TestODBCWide : public QObject
{
    Q_OBJECT

private slots:
    void stringToUCS4GivesOneElementPerCodePointAndAClosingZero_data();
    void stringToUCS4GivesOneElementPerCodePointAndAClosingZero();
    void pucs4CharToWideStringSplitsByArithmeticAlone_data();
    void pucs4CharToWideStringSplitsByArithmeticAlone();
    void ubufToStringConvertsExactlyTheReportedCount_data();
    void ubufToStringConvertsExactlyTheReportedCount();
    void ubufToStringDoesNotReadTheBufferForCountsBelowOne_data();
    void ubufToStringDoesNotReadTheBufferForCountsBelowOne();
    void diagnosticKeepsWhatCanBeReadAndSaysWhatCannot_data();
    void diagnosticKeepsWhatCanBeReadAndSaysWhatCannot();
};

// The wide entry points count characters, and an attribute list keeps its
// NULs: both depend on this conversion.
void TestODBCWide::stringToUCS4GivesOneElementPerCodePointAndAClosingZero_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<UCS4List>("elements");

    QTest::newRow("empty") << QString() << UCS4List{0};
    QTest::newRow("e acute, two UTF-8 bytes")
        << QString::fromUtf8("\xC3\xA9") << UCS4List{0xE9, 0};
    QTest::newRow("U+1F600 from four UTF-8 bytes")
        << QString::fromUtf8("\xF0\x9F\x98\x80") << UCS4List{0x1F600, 0};
    QTest::newRow("attribute list keeps its NULs")
        << QString::fromUtf8("DSN=A\0DRIVER=B\0\0", 16)
        << UCS4List{'D', 'S', 'N', '=', 'A', 0, 'D', 'R', 'I', 'V', 'E', 'R', '=', 'B', 0, 0, 0};
    QTest::newRow("mixed planes")
        << QString::fromUtf8("a\xE2\x82\xAC\xF0\x90\x80\x80") << UCS4List{'a', 0x20AC, 0x10000, 0};
}

void TestODBCWide::stringToUCS4GivesOneElementPerCodePointAndAClosingZero()
{
    QFETCH(QString, text);
    QFETCH(UCS4List, elements);

    const UCS4String Converted = StringToUCS4(text);
    QCOMPARE(Elements(Converted), elements);
    QCOMPARE(qsizetype(Converted.size()), elements.size() - 1);
}

// Elements below 0x10000 keep their low 16 bits even where they are no
// valid code point; larger ones become a pair by the fixed formula.
void TestODBCWide::pucs4CharToWideStringSplitsByArithmeticAlone_data()
{
    QTest::addColumn<UCS4List>("elements");
    QTest::addColumn<UnitList>("units");

    QTest::newRow("0x10000") << UCS4List{0x10000} << UnitList{0xD800, 0xDC00};
    QTest::newRow("0xFFFF") << UCS4List{0xFFFF} << UnitList{0xFFFF};
    QTest::newRow("U+1F600") << UCS4List{0x1F600} << UnitList{0xD83D, 0xDE00};
    QTest::newRow("0x10FFFF") << UCS4List{0x10FFFF} << UnitList{0xDBFF, 0xDFFF};
    QTest::newRow("beyond Unicode wraps in the formula") << UCS4List{0x110000}
                                                         << UnitList{0xD800, 0xDC00};
    QTest::newRow("lone surrogate value passes") << UCS4List{0xD800} << UnitList{0xD800};
    QTest::newRow("zero stays a unit") << UCS4List{'A', 0, 'B'} << UnitList{'A', 0, 'B'};
    QTest::newRow("mixed") << UCS4List{'x', 0xE9, 0x1F600}
                           << UnitList{'x', 0xE9, 0xD83D, 0xDE00};
}

void TestODBCWide::pucs4CharToWideStringSplitsByArithmeticAlone()
{
    QFETCH(UCS4List, elements);
    QFETCH(UnitList, units);

    const std::vector<UCS4Char> Buffer(elements.cbegin(), elements.cend());
    QCOMPARE(Units(PUCS4CharToWideString(Buffer.data(), int32_t(Buffer.size()))), units);
}

// The count the entry point reports decides, never a terminating 0.
void TestODBCWide::ubufToStringConvertsExactlyTheReportedCount_data()
{
    QTest::addColumn<UCS4List>("buffer");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");

    QTest::newRow("ABC0 with 3") << UCS4List{'A', 'B', 'C', 0} << 3 << QStringLiteral("ABC");
    QTest::newRow("ABC0 with 4") << UCS4List{'A', 'B', 'C', 0} << 4
                                 << QString::fromUtf8("ABC\0", 4);
    QTest::newRow("shorter than the text") << UCS4List{'A', 'B', 'C', 0} << 2
                                           << QStringLiteral("AB");
    QTest::newRow("U+1F600 to four UTF-8 bytes") << UCS4List{0x1F600, 0} << 1
                                                 << QString::fromUtf8("\xF0\x9F\x98\x80");
}

void TestODBCWide::ubufToStringConvertsExactlyTheReportedCount()
{
    QFETCH(UCS4List, buffer);
    QFETCH(int, count);
    QFETCH(QString, text);

    const std::vector<UCS4Char> Buffer(buffer.cbegin(), buffer.cend());
    const QString Converted = TODBCSetup().UBufToString(Buffer.data(), count);
    QCOMPARE(Converted, text);
    QCOMPARE(Converted.toUtf8(), text.toUtf8());
}

// A failed call may report 0 or garbage below it with a buffer that was
// never written; a null buffer shows it is not touched.
void TestODBCWide::ubufToStringDoesNotReadTheBufferForCountsBelowOne_data()
{
    QTest::addColumn<int>("count");

    QTest::newRow("zero") << 0;
    QTest::newRow("minus one") << -1;
    QTest::newRow("most negative") << int(std::numeric_limits<int32_t>::min());
}

void TestODBCWide::ubufToStringDoesNotReadTheBufferForCountsBelowOne()
{
    QFETCH(int, count);

    QVERIFY(TODBCSetup().UBufToString(nullptr, count).isEmpty());
}

// A diagnostic is shown to the user: elements that are no character would
// be empty boxes. What can be read is kept, the rest counted and said.
void TestODBCWide::diagnosticKeepsWhatCanBeReadAndSaysWhatCannot_data()
{
    QTest::addColumn<UCS4List>("buffer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("unreadable");
    QTest::addColumn<QString>("shown");

    // "Conn" as a 2-byte driver writes it, read as 4-byte elements.
    const UCS4List Packed{0x006F0043, 0x006E006E};
    QTest::newRow("valid text, closing NULs dropped")
        << UCS4List{'O', 'K', 0x20AC, 0x1F600, 0, 0} << QString::fromUtf8("OK\xE2\x82\xAC\xF0\x9F\x98\x80") << 0
        << QString::fromUtf8("OK\xE2\x82\xAC\xF0\x9F\x98\x80");
    QTest::newRow("line breaks and tab are text") << UCS4List{'a', '\n', 'b', '\t', 'c', '\r'}
                                                  << QString("a\nb\tc\r") << 0 << QString("a\nb\tc\r");
    QTest::newRow("UTF-16 read as UCS-4: nothing readable")
        << Packed << QString() << 2 << QString("The message could not be read: none of its 2 character(s) is valid text.");
    QTest::newRow("readable start, packed rest")
        << (UCS4List{'[', 'x', ']', ' '} + Packed) << QString("[x] ") << 2
        << QString("[x]\n\n(2 character(s) of the message could not be read and are left out.)");
    QTest::newRow("lone surrogates") << UCS4List{'a', 0xD800, 'b', 0xDFFF} << QString("ab") << 2
                                     << QString("ab\n\n(2 character(s) of the message could not be read and are left out.)");
    QTest::newRow("beyond Unicode") << UCS4List{0x110000, 'z', 0xFFFFFFFF} << QString("z") << 2
                                    << QString("z\n\n(2 character(s) of the message could not be read and are left out.)");
    QTest::newRow("controls, NUL inside, noncharacter, unassigned")
        << UCS4List{'a', 0x01, 0, 0x9F, 0xFFFE, 0x0378, 'b'} << QString("ab") << 5
        << QString("ab\n\n(5 character(s) of the message could not be read and are left out.)");
}

void TestODBCWide::diagnosticKeepsWhatCanBeReadAndSaysWhatCannot()
{
    QFETCH(UCS4List, buffer);
    QFETCH(QString, text);
    QFETCH(int, unreadable);
    QFETCH(QString, shown);

    const std::vector<UCS4Char> Buffer(buffer.cbegin(), buffer.cend());
    const TUCS4Text Decoded = DecodeUCS4Text(Buffer.data(), int32_t(Buffer.size()));
    QCOMPARE(Decoded.Text, text);
    QCOMPARE(Decoded.Unreadable, unreadable);
    QCOMPARE(ReadableDiagnostic(Buffer.data(), int32_t(Buffer.size())), shown);
    // Nothing outside the count is read.
    QVERIFY(DecodeUCS4Text(nullptr, 0).Text.isEmpty());
    QCOMPARE(ReadableDiagnostic(nullptr, -1), QString());
}

QTEST_APPLESS_MAIN(TestODBCWide)
#include "tst_odbcwide.moc"
