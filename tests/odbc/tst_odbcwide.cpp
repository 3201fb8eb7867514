/*
 * Tests the conversions between QString and the text that wide ODBC entry points take and fill.
 * They cover UCS-4 strings with a closing 0, the split of 4-byte elements into UTF-16 units,
 * reading exactly a reported count from a 4-byte buffer, and decoding diagnostics that keep
 * readable characters and count the rest. TWideText and TWideBuffer are also tested, which send
 * and receive either 2- or 4-byte characters, and so is undoing bytewise widening of 8-bit text.
 * The helpers Elements, Units, WideElements and Filled turn the library's buffers into plain
 * lists, so each data row compares expected elements or units by value.
 */
#include "odbc/ODBCWide.h"
#include "odbc/ODBC_Classes.h"

#include <QTest>

using UCS4List = QList<uint>;
using UnitList = QList<ushort>;

namespace {

// The expected lists end in 0 because one element past size() is read.
UCS4List Elements(const UCS4String &Text)
{
    // size() + 1: the closing 0 belongs to what a wide entry point receives.
    return UCS4List(Text.data(), Text.data() + Text.size() + 1);
}

// Lists UTF-16 code units one by one, so a surrogate pair or a lone surrogate is compared as
// numbers.
UnitList Units(const QString &Text)
{
    UnitList Result;
    for (QChar C : Text)
        Result.append(C.unicode());
    return Result;
}

}   // namespace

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

    // The same text through either size of wide character, as iODBC (4
    // bytes) and unixODBC (2 bytes) take it: out to the entry point and back.
    void wideTextOfEitherSize_data();
    void wideTextOfEitherSize();
    void receivedUnitsOfEitherSize_data();
    void receivedUnitsOfEitherSize();
    // A 2-byte diagnostic: pairs joined, a lone surrogate no character.
    void twoByteDiagnosticKeepsWhatCanBeRead_data();
    void twoByteDiagnosticKeepsWhatCanBeRead();
    // unixODBC widens 8-bit text byte by byte; UTF-8 taken back whole, any
    // other text left alone.
    void bytewiseWideningIsUndoneOnlyForUTF8_data();
    void bytewiseWideningIsUndoneOnlyForUTF8();
};

// The wide entry points count characters, and an attribute list keeps its
// NULs: both depend on this conversion.
void TestODBCWide::stringToUCS4GivesOneElementPerCodePointAndAClosingZero_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<UCS4List>("elements");

    // An empty string still hands over its closing 0.
    QTest::newRow("empty") << QString() << UCS4List{0};
    QTest::newRow("e acute, two UTF-8 bytes") << QString::fromUtf8("\xC3\xA9") << UCS4List{0xE9, 0};
    QTest::newRow("U+1F600 from four UTF-8 bytes") << QString::fromUtf8("\xF0\x9F\x98\x80") << UCS4List{0x1F600, 0};
    // The explicit 16 keeps the NULs: 5 characters for DSN=A, one 0, 8 for DRIVER=B, two 0s; with
    // the closing 0 that is 17 elements.
    QTest::newRow("attribute list keeps its NULs")
        << QString::fromUtf8("DSN=A\0DRIVER=B\0\0", 16)
        << UCS4List{'D', 'S', 'N', '=', 'A', 0, 'D', 'R', 'I', 'V', 'E', 'R', '=', 'B', 0, 0, 0};
    // One, three and four UTF-8 bytes give one element each.
    QTest::newRow("mixed planes") << QString::fromUtf8("a\xE2\x82\xAC\xF0\x90\x80\x80")
                                  << UCS4List{'a', 0x20AC, 0x10000, 0};
}

void TestODBCWide::stringToUCS4GivesOneElementPerCodePointAndAClosingZero()
{
    QFETCH(QString, text);
    QFETCH(UCS4List, elements);

    const UCS4String Converted = StringToUCS4(text);
    QCOMPARE(Elements(Converted), elements);
    // size() leaves out the closing 0.
    QCOMPARE(qsizetype(Converted.size()), elements.size() - 1);
}

// Elements below 0x10000 keep their low 16 bits even where they are no
// valid code point; larger ones become a pair by the fixed formula.
void TestODBCWide::pucs4CharToWideStringSplitsByArithmeticAlone_data()
{
    QTest::addColumn<UCS4List>("elements");
    QTest::addColumn<UnitList>("units");

    // The pair comes from v − 0x10000 split into 10-bit halves: for 0x1F600 that is 0xF600, high
    // 0x3D + 0xD800 = 0xD83D, low 0x200 + 0xDC00 = 0xDE00.
    QTest::newRow("0x10000") << UCS4List{0x10000} << UnitList{0xD800, 0xDC00};
    QTest::newRow("0xFFFF") << UCS4List{0xFFFF} << UnitList{0xFFFF};
    QTest::newRow("U+1F600") << UCS4List{0x1F600} << UnitList{0xD83D, 0xDE00};
    QTest::newRow("0x10FFFF") << UCS4List{0x10FFFF} << UnitList{0xDBFF, 0xDFFF};
    // 0x110000 − 0x10000 = 0x100000; the row expects the high half kept to 10 bits, so 0x400
    // becomes 0 and the pair equals that of 0x10000.
    QTest::newRow("beyond Unicode wraps in the formula") << UCS4List{0x110000} << UnitList{0xD800, 0xDC00};
    QTest::newRow("lone surrogate value passes") << UCS4List{0xD800} << UnitList{0xD800};
    // A 0 inside the count is a unit, not an end.
    QTest::newRow("zero stays a unit") << UCS4List{'A', 0, 'B'} << UnitList{'A', 0, 'B'};
    QTest::newRow("mixed") << UCS4List{'x', 0xE9, 0x1F600} << UnitList{'x', 0xE9, 0xD83D, 0xDE00};
}

void TestODBCWide::pucs4CharToWideStringSplitsByArithmeticAlone()
{
    QFETCH(UCS4List, elements);
    QFETCH(UnitList, units);

    const std::vector<UCS4Char> Buffer(elements.cbegin(), elements.cend());
    // The count passed is the buffer's full size, so every element is converted.
    QCOMPARE(Units(PUCS4CharToWideString(Buffer.data(), int32_t(Buffer.size()))), units);
}

// The count the entry point reports decides, never a terminating 0.
void TestODBCWide::ubufToStringConvertsExactlyTheReportedCount_data()
{
    QTest::addColumn<UCS4List>("buffer");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");

    QTest::newRow("ABC0 with 3") << UCS4List{'A', 'B', 'C', 0} << 3 << QStringLiteral("ABC");
    // A count of 4 takes the 0 as a character of the text.
    QTest::newRow("ABC0 with 4") << UCS4List{'A', 'B', 'C', 0} << 4 << QString::fromUtf8("ABC\0", 4);
    QTest::newRow("shorter than the text") << UCS4List{'A', 'B', 'C', 0} << 2 << QStringLiteral("AB");
    QTest::newRow("U+1F600 to four UTF-8 bytes") << UCS4List{0x1F600, 0} << 1 << QString::fromUtf8("\xF0\x9F\x98\x80");
}

void TestODBCWide::ubufToStringConvertsExactlyTheReportedCount()
{
    QFETCH(UCS4List, buffer);
    QFETCH(int, count);
    QFETCH(QString, text);

    const std::vector<UCS4Char> Buffer(buffer.cbegin(), buffer.cend());
    // UBufToString needs no loaded library, so a temporary client serves.
    const QString Converted = TODBCSetup().UBufToString(Buffer.data(), count);
    QCOMPARE(Converted, text);
    // Also compares the UTF-8 bytes, where a stray 0 or a split character would show.
    QCOMPARE(Converted.toUtf8(), text.toUtf8());
}

// A failed call may report 0 or garbage below it with a buffer that was
// never written; a null buffer shows it is not touched.
void TestODBCWide::ubufToStringDoesNotReadTheBufferForCountsBelowOne_data()
{
    QTest::addColumn<int>("count");

    QTest::newRow("zero") << 0;
    QTest::newRow("minus one") << -1;
    // A count that would overflow if anything were added to it or it were negated.
    QTest::newRow("most negative") << int(std::numeric_limits<int32_t>::min());
}

void TestODBCWide::ubufToStringDoesNotReadTheBufferForCountsBelowOne()
{
    QFETCH(int, count);

    // A null buffer would crash on any read, so an empty result proves the buffer was not touched.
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
    // Trailing 0s are dropped and not counted as unreadable.
    QTest::newRow("valid text, closing NULs dropped")
        << UCS4List{'O', 'K', 0x20AC, 0x1F600, 0, 0} << QString::fromUtf8("OK\xE2\x82\xAC\xF0\x9F\x98\x80") << 0
        << QString::fromUtf8("OK\xE2\x82\xAC\xF0\x9F\x98\x80");
    // Line breaks, tab and carriage return are controls kept as text.
    QTest::newRow("line breaks and tab are text")
        << UCS4List{'a', '\n', 'b', '\t', 'c', '\r'} << QString("a\nb\tc\r") << 0 << QString("a\nb\tc\r");
    // Each packed element lies above 0x10FFFF, so both are unreadable and the message says none of
    // its 2 characters is valid.
    QTest::newRow("UTF-16 read as UCS-4: nothing readable")
        << Packed << QString() << 2
        << QString("The message could not be read: none of its 2 character(s) is valid text.");
    // The decoded text keeps its trailing space; the shown message ends the readable part at "[x]"
    // before the blank line and the note.
    QTest::newRow("readable start, packed rest")
        << (UCS4List{'[', 'x', ']', ' '} + Packed) << QString("[x] ") << 2
        << QString("[x]\n\n(2 character(s) of the message could not be read and are left out.)");
    QTest::newRow("lone surrogates")
        << UCS4List{'a', 0xD800, 'b', 0xDFFF} << QString("ab") << 2
        << QString("ab\n\n(2 character(s) of the message could not be read and are left out.)");
    // Both 0x110000 and 0xFFFFFFFF lie beyond Unicode.
    QTest::newRow("beyond Unicode") << UCS4List{0x110000, 'z', 0xFFFFFFFF} << QString("z") << 2
                                    << QString(
                                           "z\n\n(2 character(s) of the message could not be read and are left out.)");
    // Five unreadable elements: a C0 control, a 0 followed by more text, a C1 control, a
    // noncharacter and an unassigned point.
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
    // DecodeUCS4Text gives the readable text and the unreadable count; ReadableDiagnostic builds
    // the message shown from them.
    const TUCS4Text Decoded = DecodeUCS4Text(Buffer.data(), int32_t(Buffer.size()));
    QCOMPARE(Decoded.Text, text);
    QCOMPARE(Decoded.Unreadable, unreadable);
    QCOMPARE(ReadableDiagnostic(Buffer.data(), int32_t(Buffer.size())), shown);
    // Nothing outside the count is read.
    QVERIFY(DecodeUCS4Text(nullptr, 0).Text.isEmpty());
    // A negative count gives an empty string, not the message saying nothing could be read.
    QCOMPARE(ReadableDiagnostic(nullptr, -1), QString());
}

namespace {

// The elements a TWideText hands over, its closing 0 included.
UCS4List WideElements(const TWideText &Text)
{
    UCS4List Result;
    // Runs to Length() inclusive, so the closing 0 is read too.
    for (int32_t I = 0; I <= Text.Length(); ++I) {
        // The element type follows CharSize, 2 or 4 bytes.
        if (Text.CharSize() == 2)
            Result << static_cast<const char16_t *>(Text.Data())[I];
        else
            Result << static_cast<const char32_t *>(Text.Data())[I];
    }
    return Result;
}

// A receive buffer as an entry point leaves it.
TWideBuffer Filled(const UCS4List &Elements, int CharSize)
{
    // One slot more than the elements, which the count-beyond row expects to read as 0.
    TWideBuffer Buffer(int32_t(Elements.size()) + 1, CharSize);
    for (qsizetype I = 0; I < Elements.size(); ++I) {
        // For 2-byte buffers each element is cut to 16 bits, so rows for that size list units, not
        // code points.
        if (CharSize == 2)
            static_cast<char16_t *>(Buffer.Data())[I] = char16_t(Elements[I]);
        else
            static_cast<char32_t *>(Buffer.Data())[I] = char32_t(Elements[I]);
    }
    return Buffer;
}

const QString Emoji = QString::fromUtf8("\xF0\x9F\x98\x80");   // U+1F600

}   // namespace

void TestODBCWide::wideTextOfEitherSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<UCS4List>("elements");

    const QString Description = QStringLiteral("Sales ") + Emoji;
    // In 4 bytes the emoji stays one element.
    QTest::newRow("emoji, 4 bytes: one element")
        << Description << 4 << UCS4List{'S', 'a', 'l', 'e', 's', ' ', 0x1F600, 0};
    // In 2 bytes the emoji becomes a surrogate pair, and Length() counts both units.
    QTest::newRow("emoji, 2 bytes: a surrogate pair")
        << Description << 2 << UCS4List{'S', 'a', 'l', 'e', 's', ' ', 0xD83D, 0xDE00, 0};
    QTest::newRow("U+10FFFF, 2 bytes") << QString::fromUcs4(U"\U0010FFFF", 1) << 2 << UCS4List{0xDBFF, 0xDFFF, 0};
    QTest::newRow("e acute, 2 bytes: one unit") << QString::fromUtf8("\xC3\xA9") << 2 << UCS4List{0xE9, 0};
    // Seven characters, 5 for DSN=A and two NULs, plus the closing 0.
    QTest::newRow("attribute list keeps its NULs, 2 bytes")
        << QString::fromUtf8("DSN=A\0\0", 7) << 2 << UCS4List{'D', 'S', 'N', '=', 'A', 0, 0, 0};
    // Outgoing text replaces a lone surrogate with U+FFFD in either size.
    QTest::newRow("lone high surrogate, 4 bytes") << QString(QChar(0xD83D)) + 'x' << 4 << UCS4List{0xFFFD, 'x', 0};
    QTest::newRow("lone high surrogate, 2 bytes") << QString(QChar(0xD83D)) + 'x' << 2 << UCS4List{0xFFFD, 'x', 0};
    QTest::newRow("lone low surrogate, 2 bytes") << 'x' + QString(QChar(0xDE00)) << 2 << UCS4List{'x', 0xFFFD, 0};
    QTest::newRow("empty, 2 bytes") << QString() << 2 << UCS4List{0};
}

void TestODBCWide::wideTextOfEitherSize()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(UCS4List, elements);

    const TWideText Wide(text, size);
    QCOMPARE(Wide.CharSize(), size);
    QCOMPARE(WideElements(Wide), elements);
    // The length the entry point is told counts characters of that size.
    QCOMPARE(qsizetype(Wide.Length()), elements.size() - 1);
}

void TestODBCWide::receivedUnitsOfEitherSize_data()
{
    QTest::addColumn<UCS4List>("elements");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");

    QTest::newRow("emoji from a 4-byte buffer") << UCS4List{'a', 0x1F600} << 4 << 2 << QStringLiteral("a") + Emoji;
    QTest::newRow("emoji from a surrogate pair")
        << UCS4List{'a', 0xD83D, 0xDE00} << 2 << 3 << QStringLiteral("a") + Emoji;
    // Received text keeps a pair cut in half as a lone high unit, with no replacement.
    QTest::newRow("count cuts a pair in half")
        << UCS4List{'a', 0xD83D, 0xDE00} << 2 << 2 << QStringLiteral("a") + QChar(0xD83D);
    QTest::newRow("lone low surrogate stays a unit") << UCS4List{0xDE00, 'b'} << 2 << 2 << QString(QChar(0xDE00)) + 'b';
    QTest::newRow("NUL inside the count") << UCS4List{'A', 0, 'B'} << 2 << 3 << QString::fromUtf8("A\0B", 3);
    // The count stops at the buffer's three slots, and the spare slot reads as 0.
    QTest::newRow("count beyond the buffer") << UCS4List{'x', 'y'} << 2 << 100 << QStringLiteral("xy") + QChar(0);
    // A count of 0 gives empty text.
    QTest::newRow("count 0") << UCS4List{'x'} << 2 << 0 << QString();
}

void TestODBCWide::receivedUnitsOfEitherSize()
{
    QFETCH(UCS4List, elements);
    QFETCH(int, size);
    QFETCH(int, count);
    QFETCH(QString, text);

    const TWideBuffer Buffer = Filled(elements, size);
    QCOMPARE(Units(Buffer.Text(count)), Units(text));
    // Text that went out and came back is the same text, in either size.
    if (!text.isEmpty() && !text.contains(QChar(0xDE00)) && !text.endsWith(QChar(0xD83D))) {
        const TWideText Out(Buffer.Text(count), size);
        // The outgoing length serves as the received count, as an entry point would report it.
        QCOMPARE(Units(Filled(WideElements(Out), size).Text(Out.Length())), Units(text));
    }
}

void TestODBCWide::twoByteDiagnosticKeepsWhatCanBeRead_data()
{
    QTest::addColumn<UCS4List>("units");
    QTest::addColumn<QString>("shown");

    // The pair is joined, and the closing 0 is dropped.
    QTest::newRow("pair joined") << UCS4List{'o', 'k', 0xD83D, 0xDE00, 0} << QStringLiteral("ok") + Emoji;
    QTest::newRow("lone surrogates left out and counted")
        << UCS4List{'a', 0xD83D, 'b', 0xDE00}
        << QString("ab\n\n(2 character(s) of the message could not be read and are left out.)");
    // A 4-byte driver's "Co" read as 2-byte units: 'C', 0, 'o', 0.
    QTest::newRow("4-byte text read as 2-byte units")
        << UCS4List{'C', 0, 'o', 0}
        << QString("Co\n\n(1 character(s) of the message could not be read and are left out.)");
}

void TestODBCWide::twoByteDiagnosticKeepsWhatCanBeRead()
{
    QFETCH(UCS4List, units);
    QFETCH(QString, shown);

    const TWideBuffer Buffer = Filled(units, 2);
    // The count covers every unit placed in the buffer.
    QCOMPARE(Buffer.Diagnostic(int32_t(units.size())), shown);
}

void TestODBCWide::bytewiseWideningIsUndoneOnlyForUTF8_data()
{
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("text");

    // Reading UTF-8 bytes as Latin-1 mimics byte-by-byte widening; undoing it gives the proper
    // decode.
    QTest::newRow("UTF-8 e acute widened") << QString::fromLatin1("caf\xC3\xA9") << QString::fromUtf8("caf\xC3\xA9");
    QTest::newRow("UTF-8 emoji widened") << QString::fromLatin1("\xF0\x9F\x98\x80") << Emoji;
    // A lone 0xE9 is no valid UTF-8, so the text stays as received.
    QTest::newRow("Latin-1 e acute alone stays") << QString::fromLatin1("caf\xE9") << QString::fromLatin1("caf\xE9");
    QTest::newRow("ASCII stays") << QStringLiteral("plain") << QStringLiteral("plain");
    // A character above 0xFF cannot come from widening bytes, so the text stays.
    QTest::newRow("real wide text stays") << QString::fromUtf8("\xE2\x82\xAC") << QString::fromUtf8("\xE2\x82\xAC");
    // A truncated sequence is no valid UTF-8 and stays.
    QTest::newRow("cut UTF-8 stays") << QString::fromLatin1("a\xC3") << QString::fromLatin1("a\xC3");
}

void TestODBCWide::bytewiseWideningIsUndoneOnlyForUTF8()
{
    QFETCH(QString, received);
    QFETCH(QString, text);

    QCOMPARE(UndoBytewiseWidening(received), text);
}

QTEST_APPLESS_MAIN(TestODBCWide)
#include "tst_odbcwide.moc"
