/*
 * Checks the quoting rules of TConnectionStringBuilder: which values need quotes, how they are
 * enclosed, what counts as already quoted, the exact special-character set, and the bit layout
 * CharInSet reads. Each _data function lists named rows, and QTest runs the matching test once per
 * row, fetching the columns with QFETCH. TBraceBuilder overrides the two virtual hooks, so the
 * last test shows that QuoteValue and NeedQuoteValue dispatch to the derived rules.
 */
#include "connstr/ConnectionStringBuilder.h"

#include <QTest>

// A builder with other rules, to show that the quoting follows the class it
// is asked through.
class TBraceBuilder : public TConnectionStringBuilder
{
public:
    // One character cannot pass, since it would have to be both '{' and '}'.
    bool IsQuotedValue(const QString &Value) const override
    {
        return Value.startsWith(QLatin1Char('{')) && Value.endsWith(QLatin1Char('}'));
    }
    TCharSet SpecCharsForQuotation() const override
    {
        TCharSet Set = TConnectionStringBuilder::SpecCharsForQuotation();
        // A blank is code 32, so it sets bit 0 of byte 4, added to the base set of 34, 59 and 61.
        Set[' ' / 8] |= uint8_t(1u << (' ' % 8));
        return Set;
    }
};

class TestConnectionStringBuilder : public QObject
{
    Q_OBJECT

private slots:
    void quoteValueEnclosesOnlyValuesWithSyntaxCharacters_data();
    void quoteValueEnclosesOnlyValuesWithSyntaxCharacters();
    void isQuotedValueNeedsQuotesAtBothEndsOfAtLeastTwoBytes_data();
    void isQuotedValueNeedsQuotesAtBothEndsOfAtLeastTwoBytes();
    void specialCharactersAreExactlyQuoteSemicolonAndEquals();
    void charInSetTestsTheBitOfTheCharacterCode_data();
    void charInSetTestsTheBitOfTheCharacterCode();
    void derivedBuilderDecidesWhatIsQuotedAndWhatForcesQuotes_data();
    void derivedBuilderDecidesWhatIsQuotedAndWhatForcesQuotes();
};

// Values loaded from odbc.ini go into key=value items; every case of the
// rule, including the ones that must stay untouched, is one row.
void TestConnectionStringBuilder::quoteValueEnclosesOnlyValuesWithSyntaxCharacters_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("quoted");
    QTest::addColumn<bool>("needsQuote");

    QTest::newRow("empty") << ""
                           << "" << false;
    QTest::newRow("plain") << "localhost"
                           << "localhost" << false;
    // Blanks are not special, so the value keeps them without quotes.
    QTest::newRow("blanks at the ends") << " a b "
                                        << " a b " << false;
    QTest::newRow("braces") << "{x}"
                            << "{x}" << false;
    QTest::newRow("non-ASCII") << QString::fromUtf8("Zürich ✓") << QString::fromUtf8("Zürich ✓") << false;
    QTest::newRow("semicolon") << "a;b"
                               << "\"a;b\"" << true;
    QTest::newRow("equals") << "a=b"
                            << "\"a=b\"" << true;
    QTest::newRow("inner quote doubled") << "ab\"cd"
                                         << "\"ab\"\"cd\"" << true;
    // Starting and ending with a quote counts as already quoted, so the value comes back
    // unchanged, even though NeedQuoteValue still reports true for its specials.
    QTest::newRow("already quoted with specials inside") << "\"a;b=\"c\""
                                                         << "\"a;b=\"c\"" << true;
    QTest::newRow("two quotes only") << "\"\""
                                     << "\"\"" << true;
    // A lone quote is not a pair: it is doubled to two and then enclosed, giving four quotes.
    QTest::newRow("one quote only") << "\""
                                    << "\"\"\"\"" << true;
    // The leading quote has no partner, so it is doubled like any inner quote before the value is
    // enclosed.
    QTest::newRow("leading quote only") << "\"abc"
                                        << "\"\"\"abc\"" << true;
    QTest::newRow("trailing quote only") << "abc\""
                                         << "\"abc\"\"\"" << true;
    QTest::newRow("non-ASCII with semicolon") << QString::fromUtf8("é;ü") << QString::fromUtf8("\"é;ü\"") << true;
}

void TestConnectionStringBuilder::quoteValueEnclosesOnlyValuesWithSyntaxCharacters()
{
    QFETCH(QString, value);
    QFETCH(QString, quoted);
    QFETCH(bool, needsQuote);

    // All three routes, member NeedQuoteValue and QuoteValue and the static Quote, must agree on
    // every row.
    const TConnectionStringBuilder Builder;
    QCOMPARE(Builder.NeedQuoteValue(value), needsQuote);
    QCOMPARE(Builder.QuoteValue(value), quoted);
    QCOMPARE(TConnectionStringBuilder::Quote(value), quoted);
}

// The "already quoted" test looks at bytes, so a lone quote is not a pair.
void TestConnectionStringBuilder::isQuotedValueNeedsQuotesAtBothEndsOfAtLeastTwoBytes_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("quoted");

    QTest::newRow("empty") << "" << false;
    QTest::newRow("one quote") << "\"" << false;
    QTest::newRow("two quotes") << "\"\"" << true;
    QTest::newRow("quoted word") << "\"abc\"" << true;
    QTest::newRow("leading only") << "\"abc" << false;
    QTest::newRow("trailing only") << "abc\"" << false;
    // The blank comes first, so the first byte is not a quote.
    QTest::newRow("blank outside the quotes") << " \"abc\"" << false;
}

void TestConnectionStringBuilder::isQuotedValueNeedsQuotesAtBothEndsOfAtLeastTwoBytes()
{
    QFETCH(QString, value);
    QFETCH(bool, quoted);

    QCOMPARE(TConnectionStringBuilder().IsQuotedValue(value), quoted);
}

// Anything beyond these three would quote values the drivers read as they are.
void TestConnectionStringBuilder::specialCharactersAreExactlyQuoteSemicolonAndEquals()
{
    // Every byte code from 0 to 255 is probed, so any extra member would show up in the list.
    const TCharSet Set = TConnectionStringBuilder().SpecCharsForQuotation();
    QList<int> Members;
    for (int Code = 0; Code < 256; ++Code) {
        // For codes of 128 and above, char(Code) is negative where char is signed; the set must
        // still find them at their high bit.
        if (CharInSet(char(Code), Set))
            Members.append(Code);
    }
    QCOMPARE(Members, (QList<int>{34, 59, 61}));
}

// Bit c of the set is bit c mod 8 of byte c div 8, high codes included.
void TestConnectionStringBuilder::charInSetTestsTheBitOfTheCharacterCode_data()
{
    QTest::addColumn<int>("code");

    QTest::newRow("NUL") << 0;
    QTest::newRow("7, last bit of byte 0") << 7;
    QTest::newRow("8, first bit of byte 1") << 8;
    QTest::newRow("A") << 65;
    QTest::newRow("0xC3, UTF-8 lead byte") << 0xC3;
    QTest::newRow("255") << 255;
}

void TestConnectionStringBuilder::charInSetTestsTheBitOfTheCharacterCode()
{
    QFETCH(int, code);

    TCharSet Set{};
    // For 0xC3 (195) this sets bit 3 of byte 24; every other code must then read as absent.
    Set[code / 8] = uint8_t(1u << (code % 8));
    for (int Other = 0; Other < 256; ++Other)
        QCOMPARE(CharInSet(char(Other), Set), Other == code);
}

// QuoteValue and NeedQuoteValue reach the overridden rules of a derived
// builder instead of the base ones.
void TestConnectionStringBuilder::derivedBuilderDecidesWhatIsQuotedAndWhatForcesQuotes_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("quoted");

    QTest::newRow("blank now forces quotes") << "a b"
                                             << "\"a b\"";
    QTest::newRow("braced counts as quoted") << "{a;b}"
                                             << "{a;b}";
    // The derived rules no longer see the quotes as a pair: both are doubled and the result is
    // enclosed, giving three quotes at each end.
    QTest::newRow("quotes no longer count as quoted") << "\"a;b\""
                                                      << "\"\"\"a;b\"\"\"";
    QTest::newRow("plain stays") << "ab"
                                 << "ab";
}

void TestConnectionStringBuilder::derivedBuilderDecidesWhatIsQuotedAndWhatForcesQuotes()
{
    QFETCH(QString, value);
    QFETCH(QString, quoted);

    const TBraceBuilder Builder;
    QCOMPARE(Builder.QuoteValue(value), quoted);
}

// No QCoreApplication is created; these checks need neither an event loop nor widgets.
QTEST_APPLESS_MAIN(TestConnectionStringBuilder)
#include "tst_connectionstringbuilder.moc"
