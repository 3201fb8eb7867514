/*
 * Quotes a value for a key=value item when its UTF-8 bytes hold a double quote, semicolon or
 * equals sign, doubling inner quotes, unless it already begins and ends with a quote; both checks
 * are virtual, so a derived class changes what the non-virtual quoting does.
 */
#include "connstr/ConnectionStringBuilder.h"

#include <QByteArray>

namespace {

constexpr char QuoteChar = '"';

constexpr TCharSet MakeCharSet(std::initializer_list<unsigned char> Chars)
{
    TCharSet Set{};
    for (unsigned char C : Chars)
        Set[C / 8] |= uint8_t(1u << (C % 8));
    return Set;
}

}   // namespace

bool CharInSet(char C, const TCharSet &Set)
{
    const auto Code = static_cast<unsigned char>(C);
    return (Set[Code / 8] >> (Code % 8)) & 1u;
}

bool TConnectionStringBuilder::IsQuotedValue(const QString &Value) const
{
    const QByteArray Bytes = Value.toUtf8();
    // A lone quote is one byte, so it does not count as quoted and is quoted into four quotes.
    return Bytes.size() >= 2 && Bytes.front() == QuoteChar && Bytes.back() == QuoteChar;
}

TCharSet TConnectionStringBuilder::SpecCharsForQuotation() const
{
    return MakeCharSet({'"', ';', '='});
}

bool TConnectionStringBuilder::NeedQuoteValue(const QString &Value) const
{
    const TCharSet Special = SpecCharsForQuotation();
    const QByteArray Bytes = Value.toUtf8();
    for (char C : Bytes) {
        if (CharInSet(C, Special))
            return true;
    }
    return false;
}

QString TConnectionStringBuilder::QuoteValue(const QString &Value) const
{
    if (IsQuotedValue(Value) || !NeedQuoteValue(Value))
        return Value;
    QString Inner = Value;
    Inner.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    // For example, x"y;z becomes "x""y;z".
    return QLatin1Char(QuoteChar) + Inner + QLatin1Char(QuoteChar);
}

QString TConnectionStringBuilder::Quote(const QString &Value)
{
    return TConnectionStringBuilder().QuoteValue(Value);
}
